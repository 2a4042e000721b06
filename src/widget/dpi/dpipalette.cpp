/*
 * Keeps the edited colour as two members, `full` and `brightnessAngle`: setColor splits a colour
 * into the pair, a drag on the ring changes the angle alone, and color() joins them again for
 * colorChanged. Disc clicks, typed components and presets go through setColor; sliders and box
 * report by their own signals, with programSets marking slider values that come from the program.
 * Geometry is given in design pixels, and setScale has to run again when scaleFactor changes,
 * because the stored radius `r` must match what painting and hit tests compute from scaleFactor.
 */
#include "widget/dpi/dpipalette.h"
#include "ui_dpipalette.h"

#include "core/global.h"
#include "widget/colour/colourdisc.h"
#include "widget/pictureonpolish.h"
#include "widget/widgetstyle.h"

#include <QConicalGradient>
#include <QIntValidator>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// btnColor1 to btnColor15, as their style sheets paint them.
const QColor PresetColours[15] = {
    {255, 0, 0},   {255, 255, 0},   {0, 255, 0},    {255, 102, 0}, {255, 204, 0},
    {153, 255, 0}, {255, 0, 102},   {255, 255, 153}, {51, 204, 153}, {255, 0, 255},
    {0, 255, 255}, {0, 0, 255},     {204, 51, 255}, {0, 0, 255},   {20, 20, 184}};
// Left edges of the preset columns: setScale takes button i's column from i % 3 and its row from i
// / 3, so btnColor6 (i = 5) lands at x 271, y 55.
const int PresetColumns[3] = {231, 251, 271};

// Centre of the disc and the ring, in design pixels.
const float CentreX = 83;
const float CentreY = 88;

int largest(int red, int green, int blue)
{
    return std::max({red, green, blue});
}

} // namespace

DpiPalette::DpiPalette(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DpiPalette)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    ui->btnClose->installEventFilter(this);
    for (QLineEdit *edit : {ui->editR, ui->editG, ui->editB})
        edit->setValidator(new QIntValidator(0, 255, this));
    setScale();
    for (QPushButton *button : presets())
        button->installEventFilter(this);
}

DpiPalette::~DpiPalette()
{
    delete ui;
}

QList<QPushButton *> DpiPalette::presets() const
{
    // The order is a contract: a button's place here picks its entry in PresetColours and its cell
    // in the grid of setScale.
    return {ui->btnColor1,  ui->btnColor2,  ui->btnColor3,  ui->btnColor4,  ui->btnColor5,
            ui->btnColor6,  ui->btnColor7,  ui->btnColor8,  ui->btnColor9,  ui->btnColor10,
            ui->btnColor11, ui->btnColor12, ui->btnColor13, ui->btnColor14, ui->btnColor15};
}

// ------------------------------------------------------------------ layout

void DpiPalette::setScale()
{
    using WidgetStyle::scaledNumber;
    r = int(50 * scaleFactor);
    ui->btnClose->setGeometry(scaledRect(290, 8, 15, 15));
    ui->btnClose->setIconSize(scaledSize(11, 11));
    ui->labColor->setGeometry(scaledRect(155, 35, 58, 30));
    const QList<QLabel *> labels = {ui->labR, ui->labG, ui->labB};
    const QList<QLineEdit *> fields = {ui->editR, ui->editG, ui->editB};
    const QFont fieldFont = WidgetStyle::uiFont(11);
    for (int i = 0; i < 3; ++i) {
        labels.at(i)->setGeometry(scaledRect(155, 75 + 20 * i, 20, 16));
        labels.at(i)->setFont(WidgetStyle::uiFont(14));
        fields.at(i)->setGeometry(scaledRect(175, 75 + 20 * i, 38, 16));
        fields.at(i)->setFont(fieldFont);
    }
    const QList<QPushButton *> buttons = presets();
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setGeometry(scaledRect(PresetColumns[i % 3], 35 + 20 * (i / 3), 16, 16));
    ui->checkBox->setGeometry(scaledRect(55, 170, 11, 11));
    ui->labTitle->setGeometry(scaledRect(22, xyEnabled ? 182 : 170, 77, 18));
    const QFont small = WidgetStyle::uiFont(8);
    for (QLabel *label : {ui->labMin, ui->labMax, ui->labTitle})
        label->setFont(small);
    // Comes after the fonts, since applyLayout ends in fitMaxLabel, which measures labMax in its
    // current font. Passing separateLayout keeps the layout that is on.
    applyLayout(separateLayout);

    const QString sliderStyle = QStringLiteral(
        "QSlider::groove:horizontal{height: %1px;border-radius:%2px;}"
        "QSlider::sub-page:horizontal {background-color:rgb(255,90,50);height: %1px;border-radius: %2px;}"
        "QSlider::add-page:horizontal {background-color:rgb(204,204,204);height: %1px;border-radius: %2px;}"
        "QSlider::handle:horizontal{border-image:url(:/image/def_slider3.png);width: %3px;margin-top: %4px;margin-bottom: %4px;}"
        "QSlider::handle:horizontal:hover{border-image:url(:/image/def_slider4.png);width: %3px;margin-top: %4px;margin-bottom: %4px;}")
        .arg(scaledNumber(2), scaledNumber(1), scaledNumber(8), scaledNumber(-3));
    ui->hSlider1->setStyleSheet(sliderStyle);
    ui->hSlider2->setStyleSheet(sliderStyle);
    ui->checkBox->setStyleSheet(
        QStringLiteral("QCheckBox{color:rgb(204,204,204);}QCheckBox:checked{color:rgb(255,90,50);}"
                       "QCheckBox::indicator:checked{width:%1px;height:%1px;image:url(:/image/def_radio3.png);}"
                       "QCheckBox::indicator:unchecked{width:%1px;height:%1px;image:url(:/image/def_radio1.png);}")
            .arg(scaledNumber(11)));
    update();
}

void DpiPalette::applyLayout(bool separate)
{
    separateLayout = separate;
    if (separate) {
        ui->hSlider1->setGeometry(scaledRect(92, 170, 195, 8));
        ui->labMin->setGeometry(scaledRect(92, 201, 18, 7));
        ui->labMax->setGeometry(scaledRect(269, 201, 22, 7));
        ui->hSlider2->setGeometry(scaledRect(92, 190, 195, 8));
        ui->hSlider2->show();
    } else {
        ui->hSlider1->setGeometry(scaledRect(92, 175, 195, 8));
        ui->labMin->setGeometry(scaledRect(92, 186, 18, 7));
        ui->labMax->setGeometry(scaledRect(269, 186, 22, 7));
        ui->hSlider2->hide();
    }
    // The geometry set above put labMax back to its designed width, so the fit has to be made
    // anew.
    fitMaxLabel();
}

// The designed width holds "16000" in the font it was made for; in a wider
// one the right-aligned label grows to the left, so no digit is cut off and
// its end stays under the slider's.
void DpiPalette::fitMaxLabel()
{
    // Measuring the ink loads the label's glyphs at its size; an editor that
    // is not on screen measures when it is shown.
    maxLabelUnfitted = !isVisible();
    if (maxLabelUnfitted)
        return;
    const QRect at = ui->labMax->geometry();
    const QRect ink = ui->labMax->fontMetrics().tightBoundingRect(ui->labMax->text());
    // ink.x() is the gap before the first digit, which needs room too. At scale 1 an ink 26 wide
    // starting at 1 gives a width of 27; with the right edge at 290 the label then starts at 264
    // instead of 269.
    const int width = qMax(scaled(22), ink.width() + qMax(0, ink.x()));
    ui->labMax->setGeometry(at.right() + 1 - width, at.y(), width, at.height());
}

// `n` counts steps of 100 DPI, so 160 is labelled "16000". QSlider clamps a value above its
// maximum, so the maximum belongs before setDpiLevel.
void DpiPalette::setMaxDpi(int n)
{
    ui->hSlider1->setMaximum(n);
    ui->hSlider2->setMaximum(n);
    ui->labMax->setText(QString::number(n * 100));
    fitMaxLabel();
}

void DpiPalette::setXYEnabled(bool on)
{
    // setDpiLevel reads this flag when it chooses between one slider and two; the layout is not
    // touched here, so the flag is set before the level.
    xyEnabled = on;
    ui->checkBox->setVisible(on);
    ui->labTitle->setGeometry(scaledRect(22, on ? 182 : 170, 77, 18));
    setLanguage();
}

void DpiPalette::setLanguage()
{
    ui->labTitle->setText(xyEnabled ? languageText(QStringLiteral("enableXY")) : QStringLiteral("DPI："));
}

// ------------------------------------------------------------------ level

void DpiPalette::setDpiLevel(const DpiLevel &given)
{
    level = given;
    const QColor c = colorFromHex(level.rgb);
    setColor(c.isValid() ? c : QColor(0, 0, 0));
    // Whole steps of 100: 1650 DPI puts the slider at 16, while `level` keeps 1650.
    setSliderValue(1, level.dpiX / 100);
    setSliderValue(2, level.dpiY / 100);
    const bool separate = xyEnabled && level.isXY != 0;
    // setChecked does not emit clicked, so on_checkBox_clicked is not run and the layout has to be
    // applied here.
    ui->checkBox->setChecked(separate);
    applyLayout(separate);
}

void DpiPalette::setSliderValue(int no, int value)
{
    // A slider keeps the focus after the user let go of it; what is set here
    // is still not the user's.
    programSets = true;
    if (no == 1)
        ui->hSlider1->setValue(value);
    else if (no == 2)
        ui->hSlider2->setValue(value);
    // setValue emits valueChanged before it returns, so the flag has covered the slot's run and
    // can be dropped.
    programSets = false;
}

// ------------------------------------------------------------------ colour

void DpiPalette::showComponents(int red, int green, int blue)
{
    red = std::min(red, 255);
    green = std::min(green, 255);
    blue = std::min(blue, 255);
    ui->labColor->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(%1,%2,%3);border-radius:2px}")
                                    .arg(red)
                                    .arg(green)
                                    .arg(blue));
    const int values[3] = {red, green, blue};
    QLineEdit *const fields[3] = {ui->editR, ui->editG, ui->editB};
    ColourDisc::showChannels(fields, values);
}

void DpiPalette::setColor(const QColor &c)
{
    const int m = largest(c.red(), c.green(), c.blue());
    // F is the colour scaled until its largest component is 255; the angle keeps how large that
    // component was. (51, 204, 153) has m = 204, which gives F (63, 255, 191) and 288 degrees.
    // Black has no ratio to scale by and would divide by zero, so it stays black at angle 0.
    full = m == 0 ? QColor(0, 0, 0) : QColor(c.red() * 255 / m, c.green() * 255 / m, c.blue() * 255 / m);
    showComponents(c.red(), c.green(), c.blue());
    brightnessAngle = m * 360.0f / 255;
    update();
}

QColor DpiPalette::color() const
{
    // A black or unset F has no component at 255 and is returned undimmed; setColor gives any
    // other colour a full one.
    if (!full.isValid() || (full.red() != 255 && full.green() != 255 && full.blue() != 255))
        return full;
    const double f = std::clamp(int(brightnessAngle), 0, 360) / 360.0;
    return QColor(int(full.red() * f), int(full.green() * f), int(full.blue() * f));
}

void DpiPalette::setBrightness(int red, int green, int blue)
{
    brightnessAngle = largest(red, green, blue) * 360.0f / 255;
    update();
}

void DpiPalette::typeComponent(int component, const QString &text)
{
    const QColor c = full.isValid() ? full : QColor(0, 0, 0);
    setColor(ColourDisc::withChannel(c, component, ColourDisc::typedLevel(text)));
    emit colorChanged(color());
}

void DpiPalette::on_editR_textChanged(const QString &text)
{
    // textChanged also fires when the program writes the field, as showComponents does after each
    // change of colour. The focus check lets through what is typed here; without it one change
    // would run back into setColor from the other fields.
    if (ui->editR->hasFocus())
        typeComponent(0, text);
}

void DpiPalette::on_editG_textChanged(const QString &text)
{
    if (ui->editG->hasFocus())
        typeComponent(1, text);
}

void DpiPalette::on_editB_textChanged(const QString &text)
{
    if (ui->editB->hasFocus())
        typeComponent(2, text);
}

// ------------------------------------------------------------------ sliders, box, close

void DpiPalette::on_hSlider1_valueChanged(int value)
{
    // Values the program sets are not the user's.
    if (ui->hSlider1->hasFocus() && !programSets)
        emit slider_valueChanged(1, value * 100);
}

void DpiPalette::on_hSlider2_valueChanged(int value)
{
    if (ui->hSlider2->hasFocus() && !programSets)
        emit slider_valueChanged(2, value * 100);
}

void DpiPalette::on_hSlider1_sliderReleased()
{
    emit slider_valueChanged();
}

void DpiPalette::on_hSlider2_sliderReleased()
{
    emit slider_valueChanged();
}

void DpiPalette::on_checkBox_clicked(bool checked)
{
    applyLayout(checked);
    emit checkStateChanged(checked);
}

void DpiPalette::on_btnClose_clicked()
{
    emit closed();
}

// ------------------------------------------------------------------ disc and ring

void DpiPalette::paintEvent(QPaintEvent *)
{
    const float s = scaleFactor;
    const QPointF centre(CentreX * s, CentreY * s);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    WidgetStyle::svgRenderer(QStringLiteral(":/image/ring.svg"))->render(&painter, scaledRect(25, 30, 116, 116));

    QConicalGradient hue(centre, 90);
    ColourDisc::setHueStops(hue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hue);
    painter.drawEllipse(centre, r, r);

    QRadialGradient white(centre, r);
    ColourDisc::setWhiteStops(white);
    painter.setBrush(white);
    painter.drawEllipse(centre, r, r);

    // Turns the painter about the centre, so the marker is drawn last. Unturned, its middle is at
    // (83, 32), 56 above the centre and on the ring; 90 degrees take it clockwise to (139, 88).
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(brightnessAngle);
    turn.translate(-centre.x(), -centre.y());
    painter.setWorldTransform(turn);
    WidgetStyle::svgRenderer(QStringLiteral(":/image/ring_point.svg"))->render(&painter, QRectF(79 * s, 28 * s, 8 * s, 8 * s));
}

void DpiPalette::mousePressEvent(QMouseEvent *event)
{
    const float s = scaleFactor;
    const int x = qRound(event->localPos().x());
    const int y = qRound(event->localPos().y());
    const int dx = int(x - CentreX * s);
    const int dy = int(y - CentreY * s);
    const double d = std::sqrt(double(dx * dx + dy * dy));
    // The square encloses the disc, 50 design pixels each way from the centre. Its corners hold
    // parts of the ring, taken up to a distance of 58; outside the square the ring is taken up to
    // 10 beyond the disc. At scale 1 a press at (83, 34) is outside, at distance 54, and starts a
    // drag.
    if (x > 33 * s && x < 133 * s && y > 38 * s && y < 138 * s) {
        if (d <= r) {
            dragging = false;
            const QColor picked = ColourDisc::paintedAt(this, x, y);
            setColor(QColor(picked.red(), picked.green(), picked.blue()));
            emit colorChanged(color());
            update();
        } else if (d <= 58 * s) {
            dragging = true;
        }
    } else if (d > r && d < r + 10 * s) {
        dragging = true;
    }
}

void DpiPalette::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging)
        return;
    const float s = scaleFactor;
    const int x = qRound(event->localPos().x());
    const int y = qRound(event->localPos().y());
    // atan2 gets the offsets to the left and upwards, so theta is 0 at the top, negative on the
    // right and positive on the left. The next line makes it clockwise: -90 on the right becomes
    // 90, 180 at the bottom stays 180, 90 on the left becomes 270, and straight up gives 360, full
    // brightness, not 0.
    const float theta = qRadiansToDegrees(std::atan2(CentreX * s - x, CentreY * s - y));
    brightnessAngle = theta < 0 ? -theta : std::abs(180 - theta) + 180;
    const float f = brightnessAngle / 360;
    // F itself is left alone, so a colour dragged to dark comes back whole. At 90 degrees F (255,
    // 102, 0) is shown as (63, 25, 0).
    const QColor base = full.isValid() ? full : QColor(0, 0, 0);
    showComponents(int(base.red() * f), int(base.green() * f), int(base.blue() * f));
    update();
    emit colorChanged(color());
}

void DpiPalette::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The widget already counts as visible when Qt delivers this event, so the call measures
    // instead of putting the fit off again.
    if (maxLabelUnfitted)
        fitMaxLabel();
}

bool DpiPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->btnClose) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter)
            ui->btnClose->setIcon(QIcon(QStringLiteral(":/image/dpi_close2.png")));
        else if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
            ui->btnClose->setIcon(QIcon(QStringLiteral(":/image/dpi_close1.png")));
    } else if (event->type() == QEvent::MouseButtonPress
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A watched object that is not a preset gives -1. The event still reaches its target, as
        // the base filter returns false.
        const int i = presets().indexOf(qobject_cast<QPushButton *>(watched));
        if (i >= 0) {
            setColor(PresetColours[i]);
            emit colorChanged(color());
        }
    }
    return QWidget::eventFilter(watched, event);
}
