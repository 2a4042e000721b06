#include "page/profilebar.h"

#include "core/global.h"
#include "manager/devicemanager.h"
#include "widget/popup/filedialog.h"

#include <QCoreApplication>
#include <QPointer>

namespace ProfileBar {

QPoint menuPoint(const Widgets &w)
{
    QPoint p = w.boxPanel->pos() + w.editButton->pos();
    if ((w.widePanels[0] && w.widePanels[0]->isVisible()) || (w.widePanels[1] && w.widePanels[1]->isVisible()))
        p.rx() += int(360 * scaleFactor);
    else if (w.narrowPanel && w.narrowPanel->isVisible())
        p.rx() += int(180 * scaleFactor);
    QPoint g = w.page->mapToGlobal(p);
    g.ry() += int(w.editButton->height() + 2 * scaleFactor);
    return g;
}

int fillBox(QComboBox *box, const Device &device)
{
    int row = 0;
    for (int i = 0; i < device.configs.size(); ++i) {
        if (device.configs.at(i).index == device.index) {
            row = i;
            break;
        }
    }
    box->clear();
    for (const DeviceConfig &config : device.configs)
        box->addItem(config.name);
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
                const QList<RibbonItem> &gradient, int position)
{
    if (!manager)
        return After::Nothing;
    const auto tr = [](const char *text) { return QCoreApplication::translate("ProfileBar", text); };
    if (type == QLatin1String("create")) {
        manager->createConfig(gradient);
        return After::Reload;
    }
    if (type == QLatin1String("rename"))
        return After::Rename;
    if (type == QLatin1String("delete")) {
        manager->deleteConfig(position);
        return After::Reload;
    }
    if (type == QLatin1String("import")) {
        QPointer<DeviceManager> guard(manager);
        const QString path = FileDialog::openFileName(page, tr("Open File"), QStringLiteral("."), QStringLiteral("*.tp"));
        if (path.isEmpty() || !guard)
            return After::Nothing;
        manager->importConfig(path);
        return After::Reload;
    }
    if (type == QLatin1String("export")) {
        QPointer<DeviceManager> guard(manager);
        const QString path = FileDialog::saveFileName(page, tr("Save File"), QString(), QStringLiteral("*.tp"));
        if (!path.isEmpty() && guard)
            manager->exportConfig(path);
        return After::Nothing;
    }
    if (type == QLatin1String("reset")) {
        manager->resetConfig();
        return After::Reset;
    }
    return After::Nothing;
}

} // namespace ProfileBar
