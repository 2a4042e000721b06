#pragma once
// One run of the simulated-devices application (simapp/main.cpp) with
// devices plugged in, in a home folder of its own, and what a whole-program
// quit test checks afterwards: how it ended, and that every device a manager
// served received its leave reports whole as the last reports of its
// transcript.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace QuorTest {

struct SimAppRun
{
    // Product ids: 0201 a mouse, 0301 a headset, any other a keyboard.
    QStringList pids;
    // QUOR_SIM_CLICKS entries, "ms:objectName".
    QStringList clicks;
    // Folder put first on PATH (a stand-in desktop tool), if any.
    QString pathFirst;
    // How long the URL handler's answer is waited for; 0: the program's own.
    int answerLimitMs = 0;
    // The fixture catalogue copied in at the start; false: the data folder's
    // own, as the home holds it.
    bool fixtureCatalogue = true;
    QTemporaryDir home;
    QProcess process;

    QString transcript() const { return home.filePath(QStringLiteral("transcript.txt")); }
    // The program's data folder.
    QString dataFolder() const { return home.filePath(QStringLiteral("data/Kestro/Quor Engine")); }
    // Started once the process has started; its stdout is dropped, its
    // stderr forwarded.
    void start();
    // The program is past its first steps: the devices are set up and the
    // transcript open, the window not yet built or just.
    bool settingUp() const;
    // The start-up has handed the devices to the pages, which take them over.
    bool handedOver() const;
    // Checks the ended run; empty when it holds, else what went wrong.
    // `moments` gets when the leave reports began.
    QString verdict(QStringList &moments) const;
    // Everything the program logged.
    QString log() const;
};

} // namespace QuorTest
