/*
 * So far it only logs its construction; nothing is measured here.
 */
#include "widget/levelmeter.h"

#include <QDebug>

LevelMeter::LevelMeter(QObject *parent)
    : QObject(parent)
{
    qDebug() << "LevelMeter created";
}
