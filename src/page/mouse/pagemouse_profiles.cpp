#include "page/mouse/pagemouse.h"
#include "ui_pagemouse.h"

#include "core/global.h"
#include "manager/dmmanager.h"
#include "widget/popup/configmenupopup.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/onboardpopup.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/dpi/dpiitem.h"

#include <QEvent>

// Profiles and on-board memory.

QPoint PageMouse::popUpPosition() const
{
    const float s = scaleFactor;
    QPoint p = ui->rtBoxLayout->pos() + ui->btnConfigEdit->pos();
    if (ui->leftLayout1->isVisibleTo(this) || ui->leftLayout2->isVisibleTo(this))
        p.setX(int(p.x() + 360 * s));
    else if (ui->leftLayout3->isVisibleTo(this))
        p.setX(int(p.x() + 180 * s));
    QPoint g = mapToGlobal(p);
    g.setY(int(g.y() + ui->btnConfigEdit->height() + 2 * s));
    return g;
}

void PageMouse::on_btnConfigEdit_clicked()
{
    auto *menu = new ConfigMenuPopUp(this);
    menu->setType(m_currentTab);
    menu->move(popUpPosition());
    menu->show();
    connect(menu, &ConfigMenuPopUp::itemClicked, this, &PageMouse::onMenuPopUpItemClicked);
}

void PageMouse::showAgain()
{
    const QString name = currentManager->device.name;
    setCurrentDevice(name);
    setCurrentTab(m_currentTab);
    emit lumeraPowerChanged(name, false);
}

void PageMouse::onMenuPopUpItemClicked(QString type)
{
    if (!currentManager)
        return;
    if (type == QLatin1String("create")) {
        currentManager->createConfig(ui->colorRibbon->ribbonList());
        showAgain();
    } else if (type == QLatin1String("rename")) {
        ui->configBox->hide();
        ui->rtEditLayout->show();
        ui->lineEdit->setText(currentManager->currentConfig.name);
        ui->lineEdit->setFocus(Qt::OtherFocusReason);
    } else if (type == QLatin1String("delete")) {
        currentManager->deleteConfig(ui->configBox->currentIndex());
        showAgain();
    } else if (type == QLatin1String("import")) {
        const QString path = FileDialog::openFileName(this, tr("Open File"), QStringLiteral("."), QStringLiteral("*.tp"));
        if (path.isEmpty())
            return;
        currentManager->importConfig(path);
        showAgain();
    } else if (type == QLatin1String("export")) {
        const QString path = FileDialog::saveFileName(this, tr("Save File"), QString(), QStringLiteral("*.tp"));
        if (!path.isEmpty())
            currentManager->exportConfig(path);
    } else if (type == QLatin1String("reset")) {
        currentManager->resetConfig();
        ui->device->setButtonTexts(buttonTexts());
        DeviceConfig &config = currentManager->currentConfig;
        currentManager->defaultDpiLevels(config.dpiLevels);
        // The defaults on show are also the mouse's and the file's.
        currentManager->setDpiLevels(true);
        showDpiLevels();
        ui->sliderReportRate->setValue(config.reportRate);
        ui->sliderCorrection->setValue(config.correction);
        on_btnKeyCancel_clicked();
    }
}

void PageMouse::on_btnEditOk_clicked()
{
    const QString name = ui->lineEdit->text();
    if (!name.isEmpty() && currentManager) {
        currentManager->renameConfig(name);
        Device &device = currentManager->device;
        int position = 0;
        for (int i = 0; i < device.configs.size(); ++i) {
            if (device.configs.at(i).index == device.index) {
                position = i;
                break;
            }
        }
        if (!device.configs.isEmpty()) {
            currentManager->currentConfig = device.configs.at(position);
            ui->configBox->clear();
            ui->cBoxConfig->clear();
            for (const DeviceConfig &config : qAsConst(device.configs)) {
                ui->configBox->addItem(config.name);
                ui->cBoxConfig->addItem(config.name);
            }
            ui->configBox->setCurrentIndex(position);
        }
    }
    ui->configBox->show();
    ui->rtEditLayout->hide();
}

void PageMouse::on_btnEditCancel_clicked()
{
    ui->configBox->show();
    ui->rtEditLayout->hide();
}

void PageMouse::on_btnOnboard_clicked()
{
    if (!currentManager)
        return;
    auto *popUp = new OnboardPopUp(this);
    popUp->setDevice(currentManager->device);
    popUp->move(popUpPosition());
    popUp->show();
    // Queued: writing a slot may wait on the mouse, and the pop-up may close
    // and be freed meanwhile.
    connect(popUp, &OnboardPopUp::mrIndexChanged, this, &PageMouse::onMrIndexChanged, Qt::QueuedConnection);
}

void PageMouse::onMrIndexChanged(int mr, int index)
{
    if (!currentManager)
        return;
    currentManager->setMrConfig(mr, index);
    // The slot just changed may not be the one the icon showed: the icon
    // follows every slot again.
    showOnboardIcon();
}

void PageMouse::showOnboardIcon()
{
    const QString icon = currentManager ? onboardIcon(currentManager->device, currentManager->currentConfig.index)
                                        : QStringLiteral(":/image/icon_onboard1.png");
    ui->btnOnboard->setIcon(QIcon(icon));
}

void PageMouse::profileControlsEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->btnConfigEdit) {
        if (type == QEvent::Enter)
            ui->btnConfigEdit->setIcon(QIcon(QStringLiteral(":/image/def_more2.png")));
        else if (type == QEvent::Leave)
            ui->btnConfigEdit->setIcon(QIcon(QStringLiteral(":/image/def_more1.png")));
    } else if (watched == ui->btnEditOk) {
        if (type == QEvent::Enter)
            renameHover = true;
        else if (type == QEvent::Leave)
            renameHover = false;
    } else if (watched == ui->lineEdit) {
        // Leaving the field cancels the rename, except for a click on OK.
        if (type == QEvent::FocusOut && !renameHover)
            on_btnEditCancel_clicked();
    } else if (watched == ui->btnOnboard) {
        if (type == QEvent::Enter) {
            ui->btnOnboard->setIcon(QIcon(QStringLiteral(":/image/icon_onboard2.png")));
            if (currentManager && ui->rtEditLayout->isHidden())
                showToolTip(ui->btnOnboard, languageText(QStringLiteral("onboard")), languageText(QStringLiteral("onboardTip")));
        } else if (type == QEvent::Leave) {
            toolTipPopUp->hide();
            showOnboardIcon();
        }
    }
}
