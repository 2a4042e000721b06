#include "page/mouse/pagemouse.h"
#include "ui_pagemouse.h"

#include "core/global.h"
#include "manager/dmmanager.h"
#include "widget/item/featureitem.h"

#include <QStandardItemModel>

#include <algorithm>

// Scaling, placement and texts.

void PageMouse::computeZoom()
{
    const float s = scaleFactor;
    zoom = std::min(width() / (1280 * s), height() / (564 * s));
}

void PageMouse::setScale()
{
    if (currentManager)
        setCurrentTab(m_currentTab);

    // The list of assignment kinds, row 0 chosen.
    replaceModel(ui->listViewZdy, &featureModel);
    QStandardItemModel *model = featureModel;
    for (int i = 0; i < featureNames.size(); ++i) {
        auto *item = new QStandardItem;
        item->setSizeHint(scaledSize(148, 35));
        auto *feature = new FeatureItem(this);
        feature->setFeature(i, featureNames.at(i));
        feature->setSelected(i == 0);
        if (i == 0)
            ui->labGnTitle->setText(languageText(featureNames.at(i)));
        model->appendRow(item);
        ui->listViewZdy->setIndexWidget(model->index(i, 0), feature);
    }
    ui->listViewZdy->setCurrentIndex(model->index(0, 0));

    if (currentManager && !currentManager->device.name.isEmpty())
        setCurrentDevice(currentManager->device.name);
}

void PageMouse::setLanguage() {}

void PageMouse::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    computeZoom();
}

void PageMouse::showToolTip(QWidget *anchor, const QString &title, const QString &text)
{
    Q_UNUSED(anchor)
    Q_UNUSED(title)
    Q_UNUSED(text)
}
