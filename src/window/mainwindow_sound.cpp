// The audio road: a page's sound-driven mode starts the loopback capture; one
// block per audio timer tick is analysed, its level goes to the four pages and
// its spectrum, folded into 40 bars, to the keyboard page.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "audio/audiolevels.h"
#include "audio/soundmanager.h"
#include "core/global.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

namespace {

constexpr int SpectrumBarCount = 40;

} // namespace

void MainWindow::on_pageKeyboard_soundLinkage()
{
    startSoundCapture();
}

void MainWindow::on_pageMouse_soundLinkage()
{
    startSoundCapture();
}

void MainWindow::on_pageHandset_soundLinkage()
{
    startSoundCapture();
}

void MainWindow::startSoundCapture()
{
    // The timer runs exactly while a capture is active.
    if (audioTimer->isActive())
        return;
    audioTimer->start();
    spectrumBars.resize(SpectrumBarCount);
    spectrumAnalyser.cancelSpectrum();
    disconnect(&spectrumAnalyser, &SpectrumAnalyser::spectrumChanged, this, &MainWindow::spectrumChanged);
    connect(&spectrumAnalyser, &SpectrumAnalyser::spectrumChanged, this, &MainWindow::spectrumChanged);

    audioFormat = AudioFormat();
    audioFormat.setSampleRate(SoundCapture::SampleRate);
    audioFormat.setChannelCount(SoundCapture::Channels);
    audioFormat.setSampleSize(16);
    audioFormat.setCodec(QStringLiteral("audio/pcm"));
    audioFormat.setByteOrder(AudioFormat::LittleEndian);
    audioFormat.setSampleType(AudioFormat::SignedInt);

    endSoundCapture();

    soundManager = new SoundManager(nullptr, newSoundCapture());
    captureThread = new QThread;
    soundManager->moveToThread(captureThread);
    connect(captureThread, &QThread::started, soundManager, &SoundManager::recordAudioStream);
    connect(soundManager, &SoundManager::dataChanged, this, &MainWindow::audioDataChanged);
    // Both go once the thread has ended: the capture on that thread as it
    // finishes, the thread object here. A capture left running (below) thus
    // still goes when its read finally returns.
    connect(captureThread, &QThread::finished, soundManager, &QObject::deleteLater);
    connect(captureThread, &QThread::finished, captureThread, &QObject::deleteLater);
    captureThread->start(QThread::InheritPriority);
}

void MainWindow::endSoundCapture()
{
    if (!soundManager)
        return;
    disconnect(soundManager, &SoundManager::dataChanged, this, &MainWindow::audioDataChanged);
    soundManager->stopCapture();
    captureThread->quit();
    // The capture is gone with its thread's end. A set-up or read that the
    // sound server never answers would hold the window for good: it is left
    // to end on its own.
    if (captureThread->wait(captureStopWaitMs))
        delete captureThread;
    else
        qWarning() << "sound capture: the sound server does not answer; the old capture ends on its own";
    soundManager = nullptr;
    captureThread = nullptr;
}

void MainWindow::onTimerOut()
{
    if (isSuspended)
        return;
    analysisGate = true;

    const QStringList outputs = outputDeviceNames();
    if (!outputs.isEmpty() && outputs.first() != lastOutputName) {
        audioTimer->stop();
        startSoundCapture();
        lastOutputName = outputs.first();
    }
}

void MainWindow::audioDataChanged(QByteArray byArr)
{
    if (!analysisGate || isSuspended)
        return;
    spectrumAnalyser.requestSpectrum(byArr, audioFormat);
    measureLevel(byArr);
    analysisGate = false;
}

void MainWindow::measureLevel(const QByteArray &block)
{
    const float level = levelMeter.updateLevel(blockPeak(block));
    ui->pageKeyboard->setVolume(level);
    ui->pageMouse->setVolume(level);
    ui->pageHandset->setVolume(level);
    ui->pageLumera->setVolume(level);
}

void MainWindow::spectrumChanged(FrequencySpectrum spectrum)
{
    foldSpectrum(spectrum, spectrumBars);
    ui->pageKeyboard->setSpectrum(spectrumBars);
}
