// Scale and texts of the headset page.

#include "page/handset/pagehandset.h"
#include "ui_pagehandset.h"

#include "core/global.h"
#include "manager/dhmanager.h"
#include "page/pagelists.h"
#include "page/pagesheets.h"
#include "page/picturefit.h"
#include "widget/widgetstyle.h"

#include <QListView>
#include <QStandardItemModel>

using WidgetStyle::scaledNumber;
using WidgetStyle::uiFont;
using namespace PageSheets;

namespace {

// Caption, icon and upper end of one audio slider. The table's order is that of mvSlider1 to
// mvSlider5, and setScaleContent and layOut both pair the two by index, so a row moved here moves
// in both places.
struct AudioSlider
{
    const char *caption;
    const char *icon;
    // The lower end is 0 and the step 1, so a maximum of 10 gives 11 positions and 12 gives 13.
    int maximum;
};

// Captions the same in every language.
const AudioSlider audioSliders[5] = {
    {"灵敏度", ":/image/hs_lmd.png", 10}, {"脚步声", ":/image/hs_jbs.png", 10}, {"人声", ":/image/hs_rs.png", 10},
    {"高音", ":/image/hs_gy.png", 12},   {"低音", ":/image/hs_dy.png", 12},
};

} // namespace

// The full pass: sizes and fonts first, then the contents. ensureScaled is the shorter one, which
// leaves the audio lists and slider ranges alone.
void PageHandset::setScale()
{
    layOut();
    setScaleContent();
}

// Refills the lists and ranges that a profile is shown in, then selects the current headset again
// at the end, when they are ready.
void PageHandset::setScaleContent()
{
    if (currentManager)
        setCurrentTab(m_currentTab);

    // The audio panel's lists and sliders, which a profile is shown in.
    ui->v3dBox->clear();
    // The rows have to be there before loadAudio picks one by number: setCurrentIndex on an empty
    // combo box selects nothing.
    ui->v3dBox->addItems(v3dModes);
    ui->sceneBox->clear();
    ui->sceneBox->addItems(scenes);
    MvSlider *sliders[5] = {ui->mvSlider1, ui->mvSlider2, ui->mvSlider3, ui->mvSlider4, ui->mvSlider5};
    for (int i = 0; i < 5; ++i) {
        sliders[i]->setMinimum(0);
        sliders[i]->setMaximum(audioSliders[i].maximum);
        sliders[i]->setStep(1);
    }
    // Setting up the sliders can run their valueChanged slots, which enable Save and Cancel, so
    // the buttons are turned off after the loop.
    enableAudioButtons(false);

    // The effect list, made again at the new scale.
    m_featureRowsDue = true;
    // With no headset and a page never laid out the fill is put off. The flag stays set, and
    // ensureScaled makes up for it later.
    if (currentManager || m_pageScale.everLaidOut())
        ensureFeatureRows();
    // No battery on this page.
    ui->battery->hide();
    ui->btnDataSave->setText(languageText(QStringLiteral("button4")));
    ui->btnDataCancel->setText(languageText(QStringLiteral("button3")));

    // Comes last because the boxes, ranges and rows above must exist first. The device name is the
    // key, so an empty one is skipped.
    if (currentManager && !currentManager->device.name.isEmpty())
        setCurrentDevice(currentManager->device.name);
}

// Fills the effect list once for each time setScaleContent marks it as due; further calls return
// at once.
void PageHandset::ensureFeatureRows()
{
    if (!m_featureRowsDue)
        return;
    // Cleared before the fill, so a call that comes back here meanwhile does not start a second
    // one.
    m_featureRowsDue = false;
    PageLists::fillFeatureRows(this, ui->listView1, zoneModel1, zoneEffects1);
    // This makes row 0 current without a click, so on_listView1_clicked does not run and no effect
    // options open.
    if (zoneModel1->rowCount() > 0)
        ui->listView1->setCurrentIndex(zoneModel1->index(0, 0));
    PageSheets::fillEffectPanel(ui);
}

// Catches up on a scale change that the page has not been laid out for, and costs one test when
// there is none.
void PageHandset::ensureScaled()
{
    if (m_pageScale.upToDate())
        return;
    layOut();
    ensureFeatureRows();
    // Selecting the headset again follows the new layout and rows, so it works on widgets of the
    // right size.
    if (currentManager && !currentManager->device.name.isEmpty())
        setCurrentDevice(currentManager->device.name);
}

// Sets sizes, margins, style sheets and fonts from the scale factor. Nothing in the body reads
// currentManager, so it can run with no headset present.
void PageHandset::layOut()
{
    // This is what lets ensureScaled return early the next time.
    m_pageScale.laidOut();

    // The audio panel.
    ui->leftLayout1->setFixedWidth(int(360 * scaleFactor));
    ui->leftLayout1->setContentsMargins(scaledMargins(32, 26, 0, 26));
    ui->v3dLayout->setSpacing(int(5 * scaleFactor));
    ui->v3dLayout1->setSpacing(int(5 * scaleFactor));
    ui->v3dBox->setFixedWidth(int(150 * scaleFactor));
    ui->mvsLayout->setContentsMargins(scaledMargins(0, 15, 0, 35));
    ui->sceneLayout->setSpacing(int(5 * scaleFactor));
    ui->sceneBox->setFixedWidth(int(150 * scaleFactor));
    ui->mvsLayout1->setContentsMargins(scaledMargins(0, 20, 0, 0));
    ui->mvsLayout2->setContentsMargins(scaledMargins(0, 20, 0, 0));
    MvSlider *sliders[5] = {ui->mvSlider1, ui->mvSlider2, ui->mvSlider3, ui->mvSlider4, ui->mvSlider5};
    for (int i = 0; i < 5; ++i) {
        sliders[i]->setFixedSize(scaledSize(110, 148));
        // Captions and icons are only looked at: they wait for the showing.
        sliders[i]->setText(QString::fromUtf8(audioSliders[i].caption));
        sliders[i]->setIcon(QLatin1String(audioSliders[i].icon));
    }
    ui->mvsBtnLayout->setContentsMargins(scaledMargins(0, 0, 50, 0));
    ui->mvsBtnLayout->setSpacing(int(10 * scaleFactor));
    ui->btnDataSave->setFixedSize(scaledSize(80, 22));
    ui->btnDataCancel->setFixedSize(scaledSize(80, 22));

    // The effect list.
    ui->leftLayout2->setFixedWidth(scaled(360));
    ui->listLayout2->setContentsMargins(scaledMargins(32, 26, 0, 0));
    ui->itemLayout2->setFixedWidth(scaled(180));

    // The editor's list.
    ui->leftLayout3->setFixedWidth(scaled(180));
    // This layout is named by a string, so the compiler does not notice if it is renamed in the
    // form.
    setMargins(this, "listLayout3", 32, 26, 0, 26);
    setMargins(this, "btnLayout3", 0, 0, 32, 0);
    ui->btnEditLumera->setFixedHeight(scaled(23));
    ui->btnEditLumera->setStyleSheet(EditorButtonSheet);

    // The effect's options and the colour editor.
    scaleEffectPanel(this, ui);
    // Kept as a list because the same ten buttons get a style sheet here and a font further down.
    const std::initializer_list<QWidget *> radios = {
        ui->radioDirection1, ui->radioDirection2, ui->radioDirection3, ui->radioDirection4, ui->radioDirection5,
        ui->radioDirection6, ui->radioDirection7, ui->radioDirection8, ui->radioColor1, ui->radioColor2};
    const QString radioSheet = RadioSheet.arg(scaledNumber(11));
    for (QWidget *radio : radios)
        radio->setStyleSheet(radioSheet);

    // The device area.
    scaleDeviceHeader(this, ui);
    ui->labDeviceName->setFixedHeight(scaled(35));
    ui->btnLightDefault->setFixedSize(scaledSize(100, 22));
    ui->btnLightLumera->setFixedSize(scaledSize(100, 22));
    setMargins(this, "rightBottomLayout", 0, 44, 0, 0);
    setSpacing(this, "rightBottomLayout", 22);

    // Fonts, the drop-downs and the profile bar.
    setFonts({ui->v3dPower, ui->labScene, ui->btnDataSave, ui->btnDataCancel}, 11);
    setFonts(radios, 11);
    setFonts({ui->btnLightCancel, ui->btnLightSave, ui->btnLightErase, ui->btnCenter}, 11);
    const QFont font11 = uiFont(11);
    // The combo box frees the view it replaces.
    for (QComboBox *box : {ui->v3dBox, ui->sceneBox}) {
        // A new view is made on each pass and gets its font and sheet before the box takes it
        // over.
        auto *view = new QListView(this);
        view->setFont(font11);
        view->setStyleSheet(PopupListSheet.arg(scaledNumber(6), QStringLiteral("rgb(26,26,26)")));
        box->setView(view);
        box->setFont(font11);
        box->setStyleSheet(audioComboSheet());
    }
    styleProfileBar(this, ui);

    const QString checkSheet = CheckSheet.arg(scaledNumber(11));
    for (QWidget *w : {ui->lightPower, ui->dpsPower, ui->v3dPower})
        w->setStyleSheet(checkSheet);
    // setScaleContent hides the battery, yet it is scaled here and translated in setLanguage like
    // the other widgets.
    ui->battery->setScale();
    ui->battery->setFixedHeight(scaled(15));
    setFonts({ui->btnLightDefault, ui->btnLightLumera}, 11);
    setFonts({ui->labLd1, ui->labLd2, ui->labSd1, ui->labSd2, ui->labKd1, ui->labKd2}, 9);
    setFonts({ui->labDirection, ui->labColor, ui->labBrightness, ui->labSpeed, ui->labWidth, ui->btnEditLumera}, 11);
    setFonts({ui->lightPower, ui->dpsPower}, 11);
    QFont nameFont = uiFont(16);
    // Absolute spacing counts in pixels, so the letters sit one pixel closer whatever the scale.
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    ui->labDeviceName->setFont(nameFont);
}

// Puts new texts on the existing widgets and rows, so a change of language needs no new layout.
void PageHandset::setLanguage()
{
    auto T = [](const char *key) { return languageText(QLatin1String(key)); };

    retranslateRows(ui->listView1, zoneModel1);

    const std::pair<QLabel *, const char *> labels[] = {
        {ui->labDirection, "lightMode1"}, {ui->labColor, "lightMode2"}, {ui->labBrightness, "lightMode3"},
        {ui->labSpeed, "lightMode4"},     {ui->labWidth, "lightMode5"}};
    for (const auto &[label, key] : labels)
        label->setText(T(key));
    QAbstractButton *const directions[8] = {ui->radioDirection1, ui->radioDirection2, ui->radioDirection3,
                                            ui->radioDirection4, ui->radioDirection5, ui->radioDirection6,
                                            ui->radioDirection7, ui->radioDirection8};
    // The keys count from 1 and the array from 0: index 0 takes direction1 and index 7 takes
    // direction8.
    for (int i = 0; i < 8; ++i)
        directions[i]->setText(languageText(QStringLiteral("direction%1").arg(i + 1)));
    ui->radioColor1->setText(T("color1"));
    ui->radioColor2->setText(T("color2"));
    const std::pair<QLabel *, const char *> ends[] = {{ui->labLd1, "lightness1"}, {ui->labLd2, "lightness2"},
                                                      {ui->labSd1, "speed1"},     {ui->labSd2, "speed2"},
                                                      {ui->labKd1, "width1"},     {ui->labKd2, "width2"}};
    for (const auto &[label, key] : ends)
        label->setText(T(key));
    ui->palette1->setLanguage();
    // The lighting and audio buttons share their keys: button4 for both Saves and button3 for both
    // Cancels.
    const std::pair<QAbstractButton *, const char *> buttons[] = {
        {ui->btnCenter, "setCenter"},       {ui->btnLightSave, "button4"}, {ui->btnLightCancel, "button3"},
        {ui->btnLightErase, "button5"},     {ui->btnEditLumera, "editLumera"}, {ui->btnDataSave, "button4"},
        {ui->btnDataCancel, "button3"}};
    for (const auto &[button, key] : buttons)
        button->setText(T(key));
    ui->battery->setLanguage();
    ui->lightPower->setText(T("lightPower"));
    ui->btnLightDefault->setText(T("normalMode"));
    ui->btnLightLumera->setText(T("lumeraMode"));
}

// ---- the picture's room ---------------------------------------------------------

void PageHandset::fitPicture()
{
    const QSize design(ui->device->imageWidth, ui->device->imageHeight);
    // The picture gets what the side panels, header and bottom row leave. If the panels take 360
    // of a page 1200 wide, 840 remain.
    const QSize room(width() - PictureFit::shownWidth(this, {ui->leftLayout1, ui->leftLayout2, ui->leftLayout3}),
                     height() - ui->rightTopLayout->minimumHeight()
                         - PictureFit::shownHeight(this, ui->rightBottomLayout));
    // Starts from computePageZoom each time and not from the last pageZoom, so a picture made
    // small for a narrow room can grow again.
    pageZoom = PictureFit::zoomFor(computePageZoom(), design, room);
    // pageZoom is stored without the scale factor, which comes in only here. A zoom of 0.5 at
    // scale 1.5 gives 0.75, so a picture 800 wide is shown 600 wide.
    const float zoom = pageZoom * scaleFactor;
    ui->device->setFixedSize(int(zoom * design.width()), int(zoom * design.height()));
}
