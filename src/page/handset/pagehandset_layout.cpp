// Scale and texts of the headset page.

#include "page/handset/pagehandset.h"
#include "ui_pagehandset.h"

#include "core/global.h"
#include "manager/dhmanager.h"
#include "page/pagelists.h"

#include <QStandardItemModel>

namespace {

struct AudioSlider
{
    const char *caption;
    const char *icon;
    int maximum;
};

// Captions the same in every language.
const AudioSlider audioSliders[5] = {
    {"灵敏度", ":/image/hs_lmd.png", 10}, {"脚步声", ":/image/hs_jbs.png", 10}, {"人声", ":/image/hs_rs.png", 10},
    {"高音", ":/image/hs_gy.png", 12},   {"低音", ":/image/hs_dy.png", 12},
};

} // namespace

void PageHandset::setScale()
{
    if (currentManager)
        setCurrentTab(m_currentTab);

    // The audio panel.
    ui->leftLayout1->setFixedWidth(int(360 * scaleFactor));
    ui->leftLayout1->setContentsMargins(scaledMargins(32, 26, 0, 26));
    ui->v3dLayout->setSpacing(int(5 * scaleFactor));
    ui->v3dLayout1->setSpacing(int(5 * scaleFactor));
    ui->v3dBox->setFixedWidth(int(150 * scaleFactor));
    ui->v3dBox->clear();
    ui->v3dBox->addItems(v3dModes);
    ui->mvsLayout->setContentsMargins(scaledMargins(0, 15, 0, 35));
    ui->sceneLayout->setSpacing(int(5 * scaleFactor));
    ui->sceneBox->setFixedWidth(int(150 * scaleFactor));
    ui->mvsLayout1->setContentsMargins(scaledMargins(0, 20, 0, 0));
    ui->mvsLayout2->setContentsMargins(scaledMargins(0, 20, 0, 0));
    MvSlider *sliders[5] = {ui->mvSlider1, ui->mvSlider2, ui->mvSlider3, ui->mvSlider4, ui->mvSlider5};
    for (MvSlider *slider : sliders)
        slider->setFixedSize(scaledSize(110, 148));
    ui->sceneBox->clear();
    ui->sceneBox->addItems(scenes);
    for (int i = 0; i < 5; ++i) {
        sliders[i]->setText(QString::fromUtf8(audioSliders[i].caption));
        sliders[i]->setIcon(QLatin1String(audioSliders[i].icon));
        sliders[i]->setMinimum(0);
        sliders[i]->setMaximum(audioSliders[i].maximum);
        sliders[i]->setStep(1);
    }
    ui->mvsBtnLayout->setContentsMargins(scaledMargins(0, 0, 50, 0));
    ui->mvsBtnLayout->setSpacing(int(10 * scaleFactor));
    ui->btnDataSave->setFixedSize(scaledSize(80, 22));
    ui->btnDataCancel->setFixedSize(scaledSize(80, 22));
    enableAudioButtons(false);

    // The effect list.
    ui->leftLayout2->setFixedWidth(int(360 * scaleFactor));
    ui->listLayout2->setContentsMargins(scaledMargins(32, 26, 0, 0));
    ui->itemLayout2->setFixedWidth(int(180 * scaleFactor));
    PageLists::fillFeatureRows(this, ui->listView1, zoneModel1, zoneEffects1);
    if (zoneModel1->rowCount() > 0)
        ui->listView1->setCurrentIndex(zoneModel1->index(0, 0));

    // No battery on this page.
    ui->battery->hide();

    ui->btnDataSave->setText(languageText(QStringLiteral("button4")));
    ui->btnDataCancel->setText(languageText(QStringLiteral("button3")));

    if (currentManager && !currentManager->device.name.isEmpty())
        setCurrentDevice(currentManager->device.name);
}

void PageHandset::setLanguage()
{
    ui->btnDataSave->setText(languageText(QStringLiteral("button4")));
    ui->btnDataCancel->setText(languageText(QStringLiteral("button3")));
}
