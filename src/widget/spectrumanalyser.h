#pragma once
// Spectrum analysis of the captured sound (placeholder until it is built).

#include <QObject>

// One analysed spectrum (placeholder until the analysis is built).
struct FrequencySpectrum
{
};

class SpectrumAnalyser : public QObject
{
    Q_OBJECT

public:
    explicit SpectrumAnalyser(QObject *parent = nullptr);
};
