#include "page/lumera/pagelumera.h"
#include "ui_pagelumera.h"

#include "core/global.h"

#include <QDebug>

PageLumera::PageLumera(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PageLumera)
{
    ui->setupUi(this);
    qDebug() << "PageLumera created";
}

PageLumera::~PageLumera()
{
    delete ui;
}

void PageLumera::setDeviceList(QList<Device> devices)
{
    qDebug() << "PageLumera setDeviceList" << devices.size();
    StandIn::note(calls, QStringLiteral("setDeviceList"));
    deviceList = devices;
}

void PageLumera::finishEdit(int choice)
{
    qDebug() << "PageLumera finishEdit" << choice;
    if (choice == 0 || choice == 1)
        isEdited = false;
}

void PageLumera::setLanguage()
{
    struct Caption {
        QWidget *widget;
        const char *key;
    };
    const Caption captions[] = {
        {ui->labTip2, "keyTip"},         {ui->labDirection, "lightMode1"}, {ui->labAngle, "lightMode7"},
        {ui->labColor, "lightMode2"},    {ui->labSpeed, "lightMode4"},     {ui->labWidth, "lightMode5"},
        {ui->radioDirection1, "direction5"}, {ui->radioDirection2, "direction6"},
        {ui->radioDirection3, "direction7"}, {ui->radioDirection4, "direction8"},
        {ui->radioColor1, "color1"},     {ui->radioColor2, "color2"},      {ui->labSd1, "speed1"},
        {ui->labSd2, "speed2"},          {ui->labKd1, "width1"},           {ui->labKd2, "width2"},
        {ui->btnCenter, "setCenter"},    {ui->labLumera, "lumeraEditor"},  {ui->labQuick1, "quickSel"},
        {ui->btnSave, "button4"},        {ui->labLayer, "layer"},          {ui->labTitle, "opacity"},
        {ui->labTip, "mixedMode"},
    };
    for (const Caption &c : captions) {
        const QString text = languageText(QLatin1String(c.key));
        if (auto *label = qobject_cast<QLabel *>(c.widget))
            label->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(c.widget))
            button->setText(text);
    }
    ui->btnQuick->setFixedSize(languageCode == QLatin1String("zh") ? scaledSize(70, 17) : scaledSize(105, 17));
}

// The slots' work arrives with the editor's behaviour; the form binds them now.
void PageLumera::on_listView1_clicked(QModelIndex) {}
void PageLumera::on_radioDirection1_clicked() {}
void PageLumera::on_radioDirection2_clicked() {}
void PageLumera::on_radioDirection3_clicked() {}
void PageLumera::on_radioDirection4_clicked() {}
void PageLumera::on_spinAngle_valueChanged(int) {}
void PageLumera::on_btnRibEdit_clicked() {}
void PageLumera::on_radioColor1_clicked() {}
void PageLumera::on_radioColor2_clicked() {}
void PageLumera::on_btnColor1_clicked() {}
void PageLumera::on_btnColor2_clicked() {}
void PageLumera::on_btnStaticColor_clicked() {}
void PageLumera::on_sliderSpeed_valueChanged(int) {}
void PageLumera::on_sliderWidth_valueChanged(int) {}
void PageLumera::on_btnCenter_clicked() {}
void PageLumera::btnCenterOk_clicked() {}
void PageLumera::on_palette1_colorChanged(QColor) {}
void PageLumera::on_palette1_ribbonChanged(QList<RibbonItem>) {}
void PageLumera::on_palette1_btnCancel_clicked() {}
void PageLumera::on_palette1_btnOk_clicked() {}
void PageLumera::onQuickAllChecked(bool) {}
void PageLumera::onQuickItemChecked(QString, int, bool) {}
void PageLumera::onQuickShow(bool) {}
void PageLumera::on_btnCon1_clicked() {}
void PageLumera::on_btnCon2_clicked() {}
void PageLumera::on_btnCon3_clicked() {}
void PageLumera::on_btnCon4_clicked() {}
void PageLumera::on_btnCon5_clicked() {}
void PageLumera::on_btnCon6_clicked() {}
void PageLumera::on_btnConMax_clicked() {}
void PageLumera::on_btnConMin_clicked() {}
void PageLumera::on_btnBack_clicked() {}
void PageLumera::on_btnForword_clicked() {}
void PageLumera::on_btnSave_clicked() {}
void PageLumera::on_btnAdd_clicked() {}
void PageLumera::on_btnDelete_clicked() {}
void PageLumera::on_cboxMode_activated(int) {}
void PageLumera::on_btnTool_clicked() {}
void PageLumera::on_btnEditOk_clicked() {}
void PageLumera::on_btnEditCancel_clicked() {}
void PageLumera::onMenuPopUpItemClicked(QString) {}
void PageLumera::on_listView2_clicked(QModelIndex) {}
void PageLumera::onLayerItemPowerChanged(int, bool) {}
void PageLumera::onLayerItemTranChanged(int, int) {}
void PageLumera::keyboard_btn_clicked(QString, int) {}
void PageLumera::keyboard_btn_hover(QString, int) {}
void PageLumera::keyboard_btn_leave(QString, int) {}
void PageLumera::onColorChanged(QMap<QString, QMap<int, QColor>>) {}
void PageLumera::onDeviceKeyStateChanged(QString, int, int) {}
void PageLumera::onTimerOut() {}
