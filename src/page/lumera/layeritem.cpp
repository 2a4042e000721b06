/*
 * Shows one layer as a row and passes the user's changes to power and opacity on as signals
 * carrying the layer's index. setLayer copies the record into public fields and then fills the
 * widgets from them. The look depends on power and selected together, so a change to either goes
 * through applyPowerLook.
 */
#include "page/lumera/layeritem.h"
#include "ui_layeritem.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

LayerItem::LayerItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LayerItem)
{
    ui->setupUi(this);
    ui->layout->setContentsMargins(scaledMargins(0, 0, 13, 0));
    ui->hLayout->setContentsMargins(scaledMargins(13, 0, 3, 0));
    // The product is truncated: a factor of 1.25 gives 7 pixels, not 7.5.
    ui->leftLayout->setSpacing(int(6 * scaleFactor));
    ui->btnPower->setFixedSize(scaledSize(17, 12));
    ui->spinBox->setFixedSize(scaledSize(38, 16));
    const QFont font = WidgetStyle::uiFont(11);
    ui->labName->setFont(font);
    ui->spinBox->setFont(font);
}

LayerItem::~LayerItem()
{
    delete ui;
}

void LayerItem::setLayer(const LumeraLayer &layer)
{
    index = layer.index;
    name = layer.name;
    tran = layer.tran;
    power = layer.power;
    effects = layer.effects;
    // setChecked does not emit clicked, so loading a layer does not report powerChanged.
    ui->btnPower->setChecked(power);
    ui->btnPower->setStyleSheet(QStringLiteral("QPushButton{border-image:url(:/image/layer_power%1.png);}")
                                    .arg(power ? 1 : 2));
    // Needs index to be set already, since the caption contains it.
    setLanguage();
    ui->spinBox->setValue(tran);
}

void LayerItem::setLanguage()
{
    ui->labName->setText(QStringLiteral("%1 %2").arg(languageText(QStringLiteral("effectLayer"))).arg(index));
}

// Pictures 1 and 2 are on and off, 3 and 4 the same on the selected row.
void LayerItem::applyPowerLook()
{
    // Off and selected, for example, gives 2 + 2 = 4.
    const int picture = (power ? 1 : 2) + (selected ? 2 : 0);
    ui->btnPower->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/layer_power%1.png);}").arg(picture));
}

void LayerItem::setSelected(bool selected)
{
    // The parameter hides the field of the same name. The field must be set first because
    // applyPowerLook reads it.
    this->selected = selected;
    applyPowerLook();
    if (selected) {
        ui->hLayout->setStyleSheet(QStringLiteral("QWidget#hLayout{background-color:rgb(26,26,26)}"));
        ui->labName->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,90,50);}"));
        ui->spinBox->setStyleSheet(QStringLiteral(
            "QSpinBox{border-image:url(:/image/def_border2.png);border-left:3px;border-top:3px;border-right:3px;"
            "border-bottom:3px;color:rgb(255,90,50);selection-background-color:rgba(255,90,50,50%);}"));
    } else {
        ui->hLayout->setStyleSheet(QStringLiteral("QWidget#hLayout{background:transparent}"));
        ui->labName->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);}"));
        ui->spinBox->setStyleSheet(QStringLiteral(
            "QSpinBox{border-image:url(:/image/def_border1.png);border-left:3px;border-top:3px;border-right:3px;"
            "border-bottom:3px;color:rgb(204,204,204);selection-background-color:rgba(255,90,50,50%);}"));
    }
}

void LayerItem::on_btnPower_clicked(bool checked)
{
    // Stored before the repaint and the signal, so both the picture and a listener reading the row
    // see the new value.
    power = checked;
    applyPowerLook();
    emit powerChanged(index, power);
}

// Runs for setValue calls in code as well as for user edits, whenever the value changes.
void LayerItem::on_spinBox_valueChanged(int arg1)
{
    tran = arg1;
    emit tranChanged(index, arg1);
}
