/*
 * Presents one or four slot rows for a device and forwards each row's choice with its slot number.
 * The constructor sets up what is the same for every device; setDevice then picks the row count,
 * sizes the window and fills the visible rows from the device's profiles and its mr1 to mr4
 * values. Choices come back through one small slot per row and leave as mrIndexChanged.
 */
#include "widget/popup/onboardpopup.h"
#include "ui_onboardpopup.h"

#include "core/global.h"
#include "core/product.h"
#include "widget/widgetstyle.h"

namespace {

const QColor Slot1(255, 0, 0);
const QColor Slot2(255, 0, 255);
const QColor Slot3(0, 255, 0);
const QColor Slot4(0, 255, 255);

} // namespace

OnboardPopUp::OnboardPopUp(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::OnboardPopUp)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // However it closes (a click outside, Escape), nothing else frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(scaledSize(110, 182));

    ui->layout->setStyleSheet(QStringLiteral("QFrame{background-color:rgb(15,15,15);}"));
    const QString lineStyle =
        QStringLiteral("QLabel{background-color:rgb(26,26,26);border-radius:%1px;}").arg(WidgetStyle::scaledNumber(2));
    for (QBoxLayout *row : {ui->layout2_1, ui->layout3_1, ui->layout4_1})
        row->setContentsMargins(scaledMargins(0, 3, 0, 3));
    for (QLabel *line : {ui->line2, ui->line3, ui->line4}) {
        line->setFixedSize(scaledSize(90, 4));
        line->setStyleSheet(lineStyle);
    }

    // These rows appear only in the four-slot form, so their titles are set once. The first row's
    // title depends on the device and is left to setDevice.
    ui->widget2->setTitle(QStringLiteral("MR2"), Slot2);
    ui->widget3->setTitle(QStringLiteral("MR3"), Slot3);
    ui->widget4->setTitle(QStringLiteral("MR4"), Slot4);
}

OnboardPopUp::~OnboardPopUp()
{
    delete ui;
}

bool OnboardPopUp::hasFourSlots(const Device &device)
{
    // Either condition is enough: the product id or the model number.
    return device.pid == Product::pidFourSlotKeyboard || device.model == 10;
}

// Before scaling, one row is 38 high, and each of the three separators takes 4 plus margins of 3
// above and below. Four rows need 4 * 38 + 3 * 10 = 182, so a change to the row height or the
// separators has to be carried into these sizes.
void OnboardPopUp::showSlots(bool four)
{
    for (QWidget *container : {ui->layout2, ui->layout3, ui->layout4})
        container->setVisible(four);
    // The form's layout sets no minimum size: the window takes exactly its
    // scaled size, whatever the rows' texts would ask for.
    resize(four ? scaledSize(110, 182) : scaledSize(110, 38));
}

void OnboardPopUp::setDevice(const Device &device)
{
    // The hidden rows are not filled for a one-slot device; its only slot is held in mr1.
    if (!hasFourSlots(device)) {
        showSlots(false);
        ui->widget1->setTitle(QStringLiteral("MR"), Slot1);
        ui->widget1->setConfigs(device.configs, device.mr1);
        return;
    }
    showSlots(true);
    ui->widget1->setTitle(QStringLiteral("MR1"), Slot1);
    ui->widget1->setConfigs(device.configs, device.mr1);
    ui->widget2->setConfigs(device.configs, device.mr2);
    ui->widget3->setConfigs(device.configs, device.mr3);
    ui->widget4->setConfigs(device.configs, device.mr4);
}

void OnboardPopUp::on_widget1_indexChanged(int index)
{
    // The single "MR" row is this same widget, so a one-slot device reports slot 1 too.
    emit mrIndexChanged(1, index);
}

void OnboardPopUp::on_widget2_indexChanged(int index)
{
    emit mrIndexChanged(2, index);
}

void OnboardPopUp::on_widget3_indexChanged(int index)
{
    emit mrIndexChanged(3, index);
}

void OnboardPopUp::on_widget4_indexChanged(int index)
{
    emit mrIndexChanged(4, index);
}
