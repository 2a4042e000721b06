/*
 * Shows one DPI level as a row with an enabling check box, a radio button for the current level,
 * the resolution and a colour swatch. The row keeps its own copy of the level, and applyLook
 * derives the colours from it; a state of 0 means enabled. The constructor runs setScale first
 * because that hides the sniper label and the separate X and Y text, which setSniper and
 * setDpiLevel may show afterwards.
 */
#include "widget/dpi/dpiitem.h"
#include "ui_dpiitem.h"

#include "core/global.h"
#include "widget/pictureonpolish.h"
#include "widget/widgetstyle.h"

namespace {

QColor swatchColour(const QString &rgb)
{
    const QColor c = colorFromHex(rgb);
    // Text that gives no valid colour shows as black.
    return c.isValid() ? c : QColor(0, 0, 0);
}

} // namespace

DpiItem::DpiItem(QWidget *parent)
    : QPushButton(parent)
    , ui(new Ui::DpiItem)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    setScale();
}

DpiItem::~DpiItem()
{
    delete ui;
}

void DpiItem::setDpiLevel(const DpiLevel &given)
{
    // Stored first, because setEnabledStyle leads to applyLook, which reads the swatch colour from
    // level.
    level = given;
    ui->checkBox->setChecked(level.state == 0);
    setEnabledStyle(level.state == 0);
    ui->labDpi1->setText(QStringLiteral("X/Y : %1").arg(level.dpiX));
    ui->labDpi2->setText(QStringLiteral("X : %1    Y : %2").arg(level.dpiX).arg(level.dpiY));
    // Both labels are filled and one is shown: with isXY at 0 and dpiX at 800 the row reads "X/Y :
    // 800" and dpiY does not appear; otherwise both values do.
    ui->labDpi1->setVisible(level.isXY == 0);
    ui->labDpi2->setVisible(level.isXY != 0);
}

void DpiItem::setCurrent(bool current)
{
    ui->radioButton->setChecked(current);
    // The current level has no check box, so the user cannot switch it off.
    ui->checkBox->setVisible(!current);
}

bool DpiItem::isCurrent() const
{
    return ui->radioButton->isChecked();
}

void DpiItem::applyLook(bool enabled)
{
    const QColor c = swatchColour(level.rgb);
    QString text;
    QString swatch;
    if (enabled) {
        // The accent colour follows the button's own checked state, not the radio button. A
        // disabled row is dimmed whether checked or not.
        text = isChecked() ? QStringLiteral("QLabel{color:rgb(255,90,50);}") : QStringLiteral("QLabel{color:rgb(204,204,204);}");
        swatch = QStringLiteral("QLabel{background-color:rgb(%1,%2,%3);border-radius:2px;}");
    } else {
        text = QStringLiteral("QLabel{color:rgba(204,204,204,70);}");
        swatch = QStringLiteral("QLabel{background-color:rgba(%1,%2,%3,70);border-radius:2px;}");
    }
    ui->labDpi1->setStyleSheet(text);
    ui->labDpi2->setStyleSheet(text);
    ui->labColor->setStyleSheet(swatch.arg(c.red()).arg(c.green()).arg(c.blue()));
}

void DpiItem::updateStyle()
{
    // Nothing here reacts when the button's checked state changes, so a caller that changes it
    // needs this call to recolour the text.
    applyLook(level.state == 0);
}

void DpiItem::setEnabledStyle(bool enabled)
{
    ui->radioButton->setEnabled(enabled);
    applyLook(enabled);
}

void DpiItem::setSniper(bool on)
{
    // Works one way: false does not bring the tools back. The label is as wide as the tool column
    // it replaces, so the text beside it keeps its place.
    if (!on)
        return;
    ui->toolLayout->hide();
    ui->labSniper->show();
}

void DpiItem::setScale()
{
    ui->layout->setSpacing(scaled(9));
    ui->layout->setContentsMargins(scaledMargins(9, 0, 9, 0));
    ui->toolLayout->setFixedWidth(scaled(40));
    ui->toolLayout->setContentsMargins(scaledMargins(0, 0, 5, 0));
    ui->horizontalLayout->setSpacing(scaled(13));
    ui->checkBox->setFixedSize(scaledSize(11, 11));
    ui->radioButton->setFixedSize(scaledSize(11, 11));
    ui->labColor->setFixedSize(scaledSize(11, 11));
    ui->labColor->setContentsMargins(scaledMargins(2, 2, 2, 2));
    ui->labSniper->setFixedWidth(scaled(40));
    ui->labSniper->hide();
    ui->labDpi2->hide();
    ui->dpiLayout->setContentsMargins(scaledMargins(14, 0, 0, 0));

    const QString side = WidgetStyle::scaledNumber(11);
    ui->checkBox->setStyleSheet(
        QStringLiteral("QCheckBox{color:rgb(204,204,204);}QCheckBox:checked{color:rgb(255,90,50);}"
                       "QCheckBox::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_checkbox4.png);}"
                       "QCheckBox::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_checkbox3.png);}")
            .arg(side));
    ui->radioButton->setStyleSheet(
        QStringLiteral("QRadioButton{color:rgb(204,204,204);}QRadioButton:checked{color:rgb(255,90,50);}"
                       "QRadioButton::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio2.png);}"
                       "QRadioButton::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio1.png);}")
            .arg(side));
    const QFont font = WidgetStyle::uiFont(11);
    ui->labSniper->setFont(font);
    ui->labDpi1->setFont(font);
    ui->labDpi2->setFont(font);
}

void DpiItem::on_checkBox_clicked(bool checked)
{
    // The stored state runs opposite to the tick, and so does the signal's second argument:
    // ticking stores 0 and emits false, unticking stores 1 and emits true.
    level.state = checked ? 0 : 1;
    setEnabledStyle(checked);
    emit boxChecked(level.index, level.state != 0);
}

void DpiItem::on_radioButton_clicked()
{
    // A click on a checked radio button that is not in an exclusive group would clear it, so the
    // mark is set again. Only this row changes; other rows are left to whoever receives
    // radioClicked.
    ui->radioButton->setChecked(true);
    ui->checkBox->hide();
    emit radioClicked(level.index);
}
