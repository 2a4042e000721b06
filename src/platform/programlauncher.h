#pragma once
// Starts a program that the user assigned to a device key: detached, with the
// path as it stands and no arguments, never through a shell. Tests put a
// recording layer in its place, so that nothing is started.

#include <QString>

class ProgramLauncher
{
public:
    virtual ~ProgramLauncher();

    // True when the program started.
    virtual bool start(const QString &path) = 0;

    // The layer in use: the system's unless another was set.
    static ProgramLauncher &instance();
    // Puts `layer` (kept by the caller) in place; null brings back the system's.
    static void setInstance(ProgramLauncher *layer);
};
