/*
 * Fills the profile box, swaps it with the rename row, and carries out menu choices on the device
 * manager. runChoice changes no profile widgets itself: it returns an After value telling the page
 * what to reload. Since choosers and device operations can outlast the manager, it checks again
 * after each wait.
 */
#include "page/profilebar.h"

#include "core/global.h"
#include "manager/devicemanager.h"
#include "page/pagemanagers.h"
#include "widget/popup/filedialog.h"

#include <QCoreApplication>

namespace ProfileBar {

QPoint menuPoint(const Widgets &w)
{
    // The gap is truncated to whole pixels: at scale 1.25, 2.5 becomes 2.
    return w.editButton->mapToGlobal(QPoint(0, w.editButton->height() + int(2 * scaleFactor)));
}

void fillNames(QComboBox *box, const Device &device)
{
    box->clear();
    for (const DeviceConfig &config : device.configs)
        box->addItem(config.name);
}

int fillBox(QComboBox *box, const Device &device)
{
    int row = 0;
    for (int i = 0; i < device.configs.size(); ++i) {
        // The device holds a profile number, not a list position: with profiles numbered 3, 5, 7
        // and current number 5, the row is 1.
        if (device.configs.at(i).index == device.index) {
            row = i;
            break;
        }
    }
    // Refilling clears the selection, so the row is set only afterwards.
    fillNames(box, device);
    box->setCurrentIndex(row);
    return row;
}

void startRename(const Widgets &w, const QString &name)
{
    w.box->hide();
    w.renameRow->show();
    w.nameEdit->setText(name);
    w.nameEdit->setFocus(Qt::OtherFocusReason);
}

void endRename(const Widgets &w)
{
    w.box->show();
    w.renameRow->hide();
}

After runChoice(QWidget *page, DeviceManager *manager, const QString &type,
                const QList<RibbonItem> &gradient, int position,
                const std::function<bool(DeviceManager *)> &stillCurrent)
{
    if (!manager)
        return After::Nothing;
    const auto tr = [](const char *text) { return QCoreApplication::translate("ProfileBar", text); };
    const DeviceManager::WaitGuard guard(manager);
    // stillServes comes first, so stillCurrent is not asked about a manager that has left. Without
    // a stillCurrent, only the guard decides.
    const auto gone = [&] { return !guard.stillServes() || (stillCurrent && !stillCurrent(manager)); };
    // The operations wait for the device and the web service: a page whose
    // device left or changed meanwhile shows what is current already.
    const auto reload = [&] { return gone() ? After::Nothing : After::Reload; };
    if (type == QLatin1String("create")) {
        manager->createConfig(gradient);
        return reload();
    }
    if (type == QLatin1String("rename"))
        return After::Rename;
    if (type == QLatin1String("delete")) {
        if (!manager->deleteConfig(position)) {
            PageManagers::showWarning(page, QStringLiteral("deleteLastProfile"));
            return After::Nothing;
        }
        return reload();
    }
    if (type == QLatin1String("import")) {
        const QString path = FileDialog::openFileName(page, tr("Open File"), QStringLiteral("."), QStringLiteral("*.tp"));
        // The manager may have left while the chooser was open, so this check must come before
        // importConfig uses it.
        if (path.isEmpty() || gone())
            return After::Nothing;
        if (!manager->importConfig(path)) {
            // A failed import is reported only while the manager is still the page's current one.
            if (!gone())
                PageManagers::showWarning(page, QStringLiteral("importFail"));
            return After::Nothing;
        }
        return reload();
    }
    if (type == QLatin1String("export")) {
        const QString path = FileDialog::saveFileName(page, tr("Save File"), QString(), QStringLiteral("*.tp"));
        if (!path.isEmpty() && !gone() && !manager->exportConfig(path))
            PageManagers::showWarning(page, QStringLiteral("writeFail"));
        return After::Nothing;
    }
    if (type == QLatin1String("reset")) {
        manager->resetConfig();
        return gone() ? After::Nothing : After::Reset;
    }
    // An unknown choice changes nothing.
    return After::Nothing;
}

} // namespace ProfileBar
