#pragma once
// Opens the desktop's keyboard or mouse settings, where the device pages
// offer the system's own properties. The desktop layer starts the first
// settings program of a short fixed list that is on the PATH, detached, with
// an argument list and never through a shell; with none installed it logs
// once per kind and answers false, so the page can say so. Tests put a
// recording layer in its place.

#include <QString>
#include <QStringList>
#include <QVector>

class ControlPanel
{
public:
    virtual ~ControlPanel();

    // True when a settings program was started.
    virtual bool openKeyboardSettings() = 0;
    virtual bool openMouseSettings() = 0;

    // The layer in use: the desktop's unless another was set.
    static ControlPanel &instance();
    // Puts `layer` (kept by the caller) in place; null brings back the desktop's.
    static void setInstance(ControlPanel *layer);
};

class DesktopControlPanel : public ControlPanel
{
public:
    // A settings program and the arguments that open the wanted page.
    struct Program
    {
        QString name;
        QStringList arguments;
    };

    bool openKeyboardSettings() override;
    bool openMouseSettings() override;

    static const QVector<Program> &keyboardPrograms();
    static const QVector<Program> &mousePrograms();

private:
    // True when one of `programs` was started.
    bool startFirst(const QVector<Program> &programs, bool &logged, const char *what);

    bool keyboardLogged = false;
    bool mouseLogged = false;
};
