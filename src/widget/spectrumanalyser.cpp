/*
 * Creates an object that logs its creation and does nothing else.
 */
#include "widget/spectrumanalyser.h"

#include <QDebug>

SpectrumAnalyser::SpectrumAnalyser(QObject *parent)
    : QObject(parent)
{
    qDebug() << "SpectrumAnalyser created";
}
