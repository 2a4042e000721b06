/*
 * Starts a desktop's settings program for the keyboard or the mouse by trying a fixed list in
 * order. Callers go through instance(), which gives the layer set by setInstance() or else one
 * built-in desktop layer. Both kinds share the search in startFirst(), but each has its own list
 * and its own flag for the warning that nothing was found.
 */
#include "platform/controlpanel.h"

#include <QDebug>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Not owned: whoever sets a layer keeps it alive until another one, or null, is put in its place.
ControlPanel *current = nullptr;

} // namespace

ControlPanel::~ControlPanel() = default;

ControlPanel &ControlPanel::instance()
{
    static DesktopControlPanel desktop;
    return current ? *current : desktop;
}

void ControlPanel::setInstance(ControlPanel *layer)
{
    current = layer;
}

// The common desktops' own settings programs, most widespread first.
const QVector<DesktopControlPanel::Program> &DesktopControlPanel::keyboardPrograms()
{
    // The order is the preference: where several of these are installed, the first that starts
    // wins. An empty argument list is for a program started without naming a page.
    static const QVector<Program> programs = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("keyboard")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_keyboard")}},
        {QStringLiteral("systemsettings5"), {QStringLiteral("kcm_keyboard")}},
        {QStringLiteral("xfce4-keyboard-settings"), {}},
        {QStringLiteral("cinnamon-settings"), {QStringLiteral("keyboard")}},
        {QStringLiteral("mate-keyboard-properties"), {}},
        {QStringLiteral("lxqt-config-input"), {}},
    };
    return programs;
}

const QVector<DesktopControlPanel::Program> &DesktopControlPanel::mousePrograms()
{
    static const QVector<Program> programs = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("mouse")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_mouse")}},
        {QStringLiteral("systemsettings5"), {QStringLiteral("kcm_mouse")}},
        {QStringLiteral("xfce4-mouse-settings"), {}},
        {QStringLiteral("cinnamon-settings"), {QStringLiteral("mouse")}},
        {QStringLiteral("mate-mouse-properties"), {}},
        {QStringLiteral("lxqt-config-input"), {}},
    };
    return programs;
}

bool DesktopControlPanel::openKeyboardSettings()
{
    return startFirst(keyboardPrograms(), keyboardLogged, "keyboard");
}

bool DesktopControlPanel::openMouseSettings()
{
    return startFirst(mousePrograms(), mouseLogged, "mouse");
}

bool DesktopControlPanel::startFirst(const QVector<Program> &programs, bool &logged, const char *what)
{
    // A program that is found but does not start is logged, and the search goes on with the next
    // one. `logged` is the caller's flag for its kind, set at the first fruitless search, so later
    // ones return false without repeating the final warning.
    for (const Program &program : programs) {
        const QString path = QStandardPaths::findExecutable(program.name);
        if (path.isEmpty())
            continue;
        if (QProcess::startDetached(path, program.arguments))
            return true;
        qWarning() << "could not start" << path;
    }
    if (!logged) {
        logged = true;
        qWarning().noquote() << QStringLiteral("no desktop %1 settings program found").arg(QLatin1String(what));
    }
    return false;
}
