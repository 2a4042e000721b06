#pragma once
// A launcher that notes the paths it is asked to start and starts nothing,
// put in place of the system's for as long as it lives.

#include <QStringList>

#include "platform/programlauncher.h"

namespace QuorTest {

class FakeProgramLauncher : public ProgramLauncher
{
public:
    FakeProgramLauncher() { ProgramLauncher::setInstance(this); }
    ~FakeProgramLauncher() override { ProgramLauncher::setInstance(nullptr); }
    FakeProgramLauncher(const FakeProgramLauncher &) = delete;
    FakeProgramLauncher &operator=(const FakeProgramLauncher &) = delete;

    QStringList started;

    bool start(const QString &path) override
    {
        started << path;
        return true;
    }
};

} // namespace QuorTest
