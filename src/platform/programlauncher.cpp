/*
 * Starts programs through QProcess, or through the layer last given to setInstance, which must
 * outlive its use because only its pointer is kept.
 */
#include "platform/programlauncher.h"

#include <QProcess>

namespace {

ProgramLauncher *current = nullptr;

class DetachedLauncher : public ProgramLauncher
{
public:
    // The path goes in whole: spaces in it do not split off arguments.
    bool start(const QString &path) override { return QProcess::startDetached(path, QStringList()); }
};

} // namespace

ProgramLauncher::~ProgramLauncher() = default;

ProgramLauncher &ProgramLauncher::instance()
{
    static DetachedLauncher system;
    return current ? *current : system;
}

void ProgramLauncher::setInstance(ProgramLauncher *layer)
{
    current = layer;
}
