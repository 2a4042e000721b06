#pragma once
// The run-time style sheets and scaling steps the device pages share. Sheets carry their lengths at the current scale factor, as the
// untruncated decimal text style sheets take.

#include <QColor>
#include <QListView>
#include <QString>

#include <initializer_list>

#include "core/global.h"
#include "widget/widgetstyle.h"

class QObject;
class QStandardItemModel;
class QWidget;

namespace PageSheets {

// Filled with the indicator size.
extern const QString RadioSheet;
extern const QString CheckSheet;
extern const QString EditorButtonSheet;
// %1 the left padding, %2 the item background.
extern const QString PopupListSheet;

// The option boxes: framed, grey text, the frame lit under the pointer.
QString comboSheet();
// The headset's audio boxes: as comboSheet, the frame lit all the time, and
// a dim frame and text while disabled.
QString audioComboSheet();
// The profile box: a dark panel with accent text.
QString profileComboSheet();
// A picture button whose picture changes under the pointer.
QString borderImageSheet(const QString &normal, const QString &hover);
// The frame of the profile rename row.
QString renameFrameSheet();
// The small buttons of the profile bar.
QString profileBarButtonSheet();
// The gradient's edit button.
QString smallDarkButtonSheet();

// Margins and spacing of a layout itself, or of the layout a widget holds,
// found by object name under `page`.
void setMargins(QObject *page, const char *name, float l, float t, float r, float b);
void setSpacing(QObject *page, const char *name, float spacing);
void setFonts(std::initializer_list<QWidget *> widgets, float pixelSize);

// Each row's FeatureItem re-reads its text; the view's current row then runs
// its click handler again, so its options follow the language.
void retranslateRows(QListView *view, QStandardItemModel *model);

// The steps both pages' forms share, by the object names both forms use.

// The effect's options, the colour editor and the light buttons below them.
template<class Form>
void scaleEffectPanel(QObject *page, Form *ui)
{
    setMargins(page, "itemLayout2_1", 24, 36, 24, 0);
    setSpacing(page, "itemLayout2_1", 7);
    setMargins(page, "itemRadioLayout4", 0, 3, 0, 12);
    setSpacing(page, "itemRadioLayout4", 10);
    setMargins(page, "itemColorLayout", 0, 3, 0, 12);
    setSpacing(page, "colorRadioLayout", 10);
    setSpacing(page, "colorRadioBtnLayout", 5);
    setMargins(page, "sliderLayout1", 0, 3, 0, 12);
    setMargins(page, "sliderLayout2", 0, 3, 0, 12);
    setMargins(page, "itemImageLayout", 0, 0, 0, 12);
    ui->btnStaticColor->setFixedSize(scaledSize(20, 16));
    ui->btnColor1->setFixedSize(scaledSize(16, 16));
    ui->btnColor2->setFixedSize(scaledSize(16, 16));
    setSpacing(page, "itemColorLayout", 2);
    ui->colorRibbon->setFixedHeight(scaled(18));
    ui->btnRibEdit->setFixedSize(scaledSize(18, 18));
    ui->btnRibEdit->setIconSize(scaledSize(16, 16));
    ui->palette1->setScale();
    ui->itemImageLayout->setFixedSize(scaledSize(132, 54));
    ui->btnLightCancel->setFixedHeight(scaled(22));
    ui->btnLightSave->setFixedHeight(scaled(22));
    ui->btnLightErase->setFixedHeight(scaled(22));
    ui->btnRibEdit->setStyleSheet(smallDarkButtonSheet());
    setMargins(page, "itemLayout2_2", 24, 36, 24, 0);
    setSpacing(page, "itemLayout2_2", 7);
    ui->ribbonSlider->setFixedHeight(scaled(35));
    ui->ribbonSlider->setScale();
    setMargins(page, "sliderLayout3", 0, 3, 0, 12);
    setMargins(page, "ribEditLayout", 0, 3, 0, 12);
    setMargins(page, "centerBtnLayout", 0, 3, 0, 12);
    ui->btnCenter->setFixedHeight(scaled(22));
    setMargins(page, "itemBtnLayout2", 24, 12, 24, 0);
    setSpacing(page, "itemBtnLayout2", 5);
}

// The effect panel's settings that are no layout: the sliders' ranges (a value set before them would be clamped later, and the clamp sent
// to the device) and the colour buttons' first colours (a profile's colours
// set after them must not be painted over).
template<class Form>
void fillEffectPanel(Form *ui)
{
    ui->btnColor1->setStyleSheet(WidgetStyle::colorButtonStyle(QColor(255, 0, 0)));
    ui->btnColor2->setStyleSheet(WidgetStyle::colorButtonStyle(QColor(0, 255, 0)));
    ui->sliderBrightness->setMinimum(0);
    ui->sliderBrightness->setMaximum(9);
    ui->sliderBrightness->setStep(1);
    ui->sliderSpeed->setMinimum(1);
    ui->sliderSpeed->setMaximum(3);
    ui->sliderSpeed->setStep(1);
    ui->sliderWidth->setMinimum(0);
    ui->sliderWidth->setMaximum(4);
    ui->sliderWidth->setStep(1);
}

// The device column's header: power, device name, profile box and rename row.
// The name and button row over the device picture spans `width` (unscaled)
// where the page has the room; on a narrower page it gives way rather than
// run under the profile column.
template<class Form>
void fitDeviceHeader(Form *ui, int width)
{
    ui->rtLayout2->setMinimumWidth(0);
    ui->rtLayout2->setMaximumWidth(int(width * scaleFactor));
    ui->horizontalLayout_3->setStretchFactor(ui->rtLayout2, 1);
}

template<class Form>
void scaleDeviceHeader(QObject *page, Form *ui)
{
    ui->rightTopLayout->setFixedHeight(scaled(100));
    ui->rtLayout1->setFixedWidth(scaled(136));
    setMargins(page, "rtLayout1", 26, 32, 0, 0);
    setSpacing(page, "rtLayout1", 8);
    setMargins(page, "rtLayout2", 0, 32, 0, 0);
    setMargins(page, "rtLayout3", 0, 32, 26, 0);
    setSpacing(page, "rtbLayout", 5);
    ui->rtbLayout->setFixedHeight(scaled(35));
    setSpacing(page, "rtBoxLayout", 4);
    ui->rtBoxLayout->setFixedWidth(scaled(110));
    ui->configBox->setFixedSize(scaledSize(110, 18));
    ui->rtEditLayout->setFixedSize(scaledSize(110, 18));
    setSpacing(page, "rtEditLayout", 5);
    ui->lineEdit->setFixedHeight(scaled(18));
    ui->btnEditOk->setFixedSize(scaledSize(12, 12));
    ui->btnEditCancel->setFixedSize(scaledSize(12, 12));
}

// The profile box with its scaled drop-down (a child of `page`; the box
// frees the view it replaces), the rename row and the profile menu's button.
template<class Form>
void styleProfileBar(QWidget *page, Form *ui)
{
    const QFont font11 = WidgetStyle::uiFont(11);
    auto *profileView = new QListView(page);
    profileView->setFont(font11);
    profileView->setStyleSheet(PopupListSheet.arg(WidgetStyle::scaledNumber(6), QStringLiteral("rgb(15,15,15)")));
    ui->configBox->setView(profileView);
    ui->configBox->setFont(font11);
    ui->configBox->setStyleSheet(profileComboSheet());
    ui->rtEditLayout->setStyleSheet(renameFrameSheet());
    ui->lineEdit->setFont(font11);
    ui->btnEditOk->setStyleSheet(
        borderImageSheet(QStringLiteral(":/image/macro_ok1.png"), QStringLiteral(":/image/macro_ok2.png")));
    ui->btnEditCancel->setStyleSheet(
        borderImageSheet(QStringLiteral(":/image/macro_cancel1.png"), QStringLiteral(":/image/macro_cancel2.png")));
    ui->btnConfigEdit->setFixedSize(scaledSize(53, 18));
    ui->btnConfigEdit->setIconSize(scaledSize(10, 10));
    ui->btnConfigEdit->setStyleSheet(profileBarButtonSheet());
}

} // namespace PageSheets
