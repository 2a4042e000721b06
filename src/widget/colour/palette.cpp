/*
 * Lets the user pick a colour from a hue disc, a brightness ring, swatches, typed channels or
 * gradient presets. The state is a colour lifted to full brightness, m_ringColor, and the ring
 * angle m_value; color() combines them. The form is made late, by build(), when the widget is
 * polished or a method first needs it; a scale or language set before then is marked as due and
 * caught up. deviceType chooses the layout, so set it before calling setRibbonsVisible, and call
 * loadRibbon before loadDefaultRibbons to have a saved gradient shown.
 */
#include "widget/colour/palette.h"
#include "ui_palette.h"
#include "widget/mstackedwidget.h"

#include "core/global.h"
#include "core/settingsxml.h"
#include "widget/colour/colourdisc.h"
#include "widget/colour/ribbon.h"
#include "widget/colour/ribbonslider.h"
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

// btnColor1 to btnColor21: fifteen general swatches, then six red-blue ones.
const QColor SwatchColours[21] = {
    {255, 0, 0},   {255, 255, 0}, {0, 255, 0},     {255, 102, 0}, {255, 204, 0},   {153, 255, 0},
    {255, 0, 102}, {255, 255, 153}, {51, 204, 153}, {255, 0, 255}, {0, 255, 255},   {0, 0, 255},
    {204, 51, 255}, {255, 255, 255}, {0, 0, 0},
    {255, 0, 0},   {255, 0, 85},  {255, 0, 170},   {255, 0, 255}, {128, 0, 255},   {0, 0, 255}};
const int SwatchColumns[3] = {76, 96, 116};
const int TransparentSwatch = 14;     // btnColor15
const int EditorDeviceType = 100;     // the lighting editor
// The brightness ring spans 360 degrees for 255 levels of the brightest channel.
const float LevelPerDegree = 0.7083333f;

QString swatchStyle(const QColor &c, bool framed)
{
    const QString rgb = QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    return QStringLiteral("QPushButton{background-color:%1;%2border-radius:2px;}"
                          "QPushButton:hover{border:2px solid rgb(204,204,204);}")
        .arg(rgb, framed ? QStringLiteral("border:2px solid rgb(102,102,102);") : QStringLiteral("border:none;"));
}

} // namespace

Palette::Palette(QWidget *parent)
    : QWidget(parent)
{
    // A radius to work with until setScale() derives the real one, which may be much later.
    R = 55;
    setFixedHeight(scaled(310));
    // On a page that is laid out when first shown, that layout scales the
    // palette; scaling it now would lay out its texts for nothing.
    if (!MStackedWidget::laidOutWithItsPage(this))
        setScale();
    ribbonPath = dataPath + QStringLiteral("/xml/quor_ribbon.xml");
}

Palette::~Palette()
{
    delete ui;
}

// Makes the form once; later calls return at once, so methods that touch its widgets can call it
// freely. ui is set before setScale and setLanguage run, because both leave the widgets alone
// while it is null.
void Palette::build()
{
    if (ui)
        return;
    // The form's own size would undo whatever the page's layout gave the picker.
    const QRect placed = geometry();
    ui = new Ui::Palette;
    ui->setupUi(this);
    setGeometry(placed);
    if (scaleDue)
        setScale();
    for (QLineEdit *edit : {ui->editR, ui->editG, ui->editB})
        edit->setValidator(new QIntValidator(0, 255, this));
    for (Ribbon *ribbon : presets())
        ribbon->installEventFilter(this);
    const QList<QPushButton *> buttons = swatches();
    for (int i = 0; i < buttons.size(); ++i) {
        buttons.at(i)->setStyleSheet(swatchStyle(SwatchColours[i], i == TransparentSwatch));
        buttons.at(i)->installEventFilter(this);
        // The six red-blue swatches stay hidden until setRibbonsVisible(false) runs for device
        // type 2.
        if (i >= 15)
            buttons.at(i)->hide();
    }
    if (languageDue)
        setLanguage();
    keepTabOrder();
    // Polished already: the toolkit walked the children before there were any.
    if (testAttribute(Qt::WA_WState_Polished))
        polishChildren();
}

void Palette::keepTabOrder()
{
    // The fields were made last, so the window's focus chain holds them at its
    // end; Tab is to reach them right after what comes before the picker.
    QWidget *before = previousInFocusChain();
    // The focus chain is a ring, so the walk back stops at the palette itself or at the window if
    // nothing before it takes the focus.
    while (before != this && before->focusPolicy() == Qt::NoFocus && before != window())
        before = before->previousInFocusChain();
    if (before == this || before->focusPolicy() == Qt::NoFocus)
        return;
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child->focusPolicy() == Qt::NoFocus)
            continue;
        // Each child is hooked in behind the one before it, in the order in which findChildren
        // lists them.
        QWidget::setTabOrder(before, child);
        before = child;
    }
}

void Palette::polishChildren()
{
    // Direct children are enough, as ensurePolished() goes on to theirs, and it passes over
    // widgets already polished.
    for (QObject *child : children()) {
        if (child->isWidgetType())
            static_cast<QWidget *>(child)->ensurePolished();
    }
}

bool Palette::event(QEvent *event)
{
    if (event->type() != QEvent::Polish)
        return QWidget::event(event);
    // Done before the base class sees the event, so the form exists when the polish is handled.
    build();
    const bool done = QWidget::event(event);
    // A page that held its polish hands it out widget by widget, and the
    // form's widgets were not there to be counted; they follow their parent.
    polishChildren();
    return done;
}

// In the order of SwatchColours, so that one index serves both. Needs the form: ui is used
// unchecked.
QList<QPushButton *> Palette::swatches() const
{
    return {ui->btnColor1,  ui->btnColor2,  ui->btnColor3,  ui->btnColor4,  ui->btnColor5,  ui->btnColor6,
            ui->btnColor7,  ui->btnColor8,  ui->btnColor9,  ui->btnColor10, ui->btnColor11, ui->btnColor12,
            ui->btnColor13, ui->btnColor14, ui->btnColor15, ui->btnColor16, ui->btnColor17, ui->btnColor18,
            ui->btnColor19, ui->btnColor20, ui->btnColor21};
}

QList<Ribbon *> Palette::presets() const
{
    return {ui->ribbon1, ui->ribbon2, ui->ribbon3, ui->ribbon4};
}

// ------------------------------------------------------------------ layout

void Palette::placeStandard(float swatchTop, float fieldTop)
{
    ui->widgetColor->setGeometry(scaledRect(0, swatchTop, 58, 30));
    const QList<QWidget *> labels = {ui->labR, ui->labG, ui->labB};
    const QList<QWidget *> fields = {ui->editR, ui->editG, ui->editB};
    for (int i = 0; i < 3; ++i) {
        labels.at(i)->setGeometry(scaledRect(0, fieldTop + 20 * i, 20, 16));
        fields.at(i)->setGeometry(scaledRect(20, fieldTop + 20 * i, 38, 16));
    }
    const QList<QPushButton *> buttons = swatches();
    // Five rows of three: index 7 falls in column 1 and row 2, at x 96 and 40 below swatchTop.
    for (int i = 0; i < 15; ++i)
        buttons.at(i)->setGeometry(scaledRect(SwatchColumns[i % 3], swatchTop + 20 * (i / 3), 16, 16));
    // The buttons end 94 below fieldTop, which gives the fixed heights in setRibbonsVisible: 216 +
    // 94 = 310 and 188 + 94 = 282.
    ui->btnLayout->setGeometry(scaledRect(0, fieldTop + 72, 132, 22));
    ui->horizontalLayout->setSpacing(scaled(5));
    ui->btnCancel->setFixedHeight(scaled(22));
    ui->btnOk->setFixedHeight(scaled(22));
}

void Palette::setScale()
{
    // Set even without a form, because painting and hit tests use R as well.
    R = int(55 * scaleFactor);
    scaleDue = !ui;
    if (!ui)
        return;
    const QList<Ribbon *> ribbons = presets();
    for (int i = 0; i < ribbons.size(); ++i)
        ribbons.at(i)->setGeometry(scaledRect(35 * i, 148, 27, 18));
    // This is the layout with the presets shown. Where they are hidden, setRibbonsVisible(false)
    // has to run again after a change of scale.
    placeStandard(176, 216);
    const QList<QPushButton *> buttons = swatches();
    // Two rows of three: index 18 opens the second row, at x 76 and y 168.
    for (int i = 15; i < 21; ++i)
        buttons.at(i)->setGeometry(scaledRect(SwatchColumns[i % 3], 148 + 20 * ((i - 15) / 3), 16, 16));

    const QString edge = WidgetStyle::scaledNumber(1);
    const QString fieldStyle =
        QStringLiteral("QLineEdit{border-image:url(:/image/def_edit3.png);border-left: %1px;border-top: %1px;"
                       "border-right: %1px;border-bottom: %1px;color:rgb(204,204,204);"
                       "selection-background-color:rgba(255,90,50,50%);}")
            .arg(edge);
    const QFont small = WidgetStyle::uiFont(11);
    for (QLineEdit *edit : {ui->editR, ui->editG, ui->editB}) {
        edit->setStyleSheet(fieldStyle);
        edit->setFont(small);
    }
    ui->btnOk->setFont(small);
    ui->btnCancel->setFont(small);
    const QFont large = WidgetStyle::uiFont(14);
    for (QLabel *label : {ui->labR, ui->labG, ui->labB})
        label->setFont(large);
    update();
}

void Palette::setLanguage()
{
    languageDue = !ui;
    if (!ui)
        return;
    ui->btnOk->setText(languageText(QStringLiteral("button1")));
    ui->btnCancel->setText(languageText(QStringLiteral("button3")));
}

// Chooses among four layouts: one with the presets, and without them one each for device type 5,
// type 2 and the rest. Each branch sets the height and shows or hides the labels, fields and
// swatches afresh, so nothing is left over from the layout before.
void Palette::setRibbonsVisible(bool visible)
{
    build();
    const QList<QPushButton *> buttons = swatches();
    const QList<QWidget *> labels = {ui->labR, ui->labG, ui->labB};
    const QList<QWidget *> fields = {ui->editR, ui->editG, ui->editB};
    for (Ribbon *ribbon : presets())
        ribbon->setVisible(visible);

    auto showStandard = [&] {
        for (QWidget *w : labels + fields)
            w->show();
        for (int i = 0; i < buttons.size(); ++i)
            buttons.at(i)->setVisible(i < 15);
    };

    if (visible) {
        setFixedHeight(scaled(310));
        showStandard();
        placeStandard(176, 216);
        return;
    }
    if (deviceType == 5) {
        setFixedHeight(scaled(176));
        for (QWidget *w : labels)
            w->hide();
        ui->editR->hide();
        ui->editG->hide();
        for (QPushButton *b : buttons)
            b->hide();
        ui->editB->show();
        ui->editB->setGeometry(scaledRect(76, 148, 40, 16));
        ui->widgetColor->setGeometry(scaledRect(0, 148, 58, 30));
    } else if (deviceType == 2) {
        setFixedHeight(scaled(215));
        ui->labG->hide();
        ui->editG->hide();
        // Type 2 mixes red and blue only, so the green field goes and the six red-blue swatches
        // replace the fifteen general ones.
        for (int i = 0; i < buttons.size(); ++i)
            buttons.at(i)->setVisible(i >= 15);
        for (QWidget *w : QList<QWidget *>{ui->labR, ui->labB, ui->editR, ui->editB})
            w->show();
        ui->widgetColor->setGeometry(scaledRect(0, 148, 58, 36));
        ui->labR->setGeometry(scaledRect(0, 198, 20, 16));
        ui->editR->setGeometry(scaledRect(20, 198, 35, 16));
        ui->labB->setGeometry(scaledRect(76, 198, 20, 16));
        ui->editB->setGeometry(scaledRect(96, 198, 35, 16));
    } else {
        setFixedHeight(scaled(282));
        showStandard();
        placeStandard(148, 188);
    }
}

void Palette::setButtonsVisible(bool visible)
{
    build();
    ui->btnLayout->setVisible(visible);
    if (visible)
        return;
    // Only hiding changes the height. Call this after setRibbonsVisible, whose own fixed height
    // would replace it.
    setFixedHeight(scaled(deviceType == 5 ? 176 : deviceType == 2 ? 215 : 264));
}

void Palette::setDeviceType(int type)
{
    build();
    deviceType = type;
    // In the editor this swatch stands for transparent, as in eventFilter(), and shows a mosaic;
    // elsewhere it is plain black.
    if (type == EditorDeviceType) {
        ui->btnColor15->setStyleSheet(QStringLiteral(
            "QPushButton{border:2px solid rgb(102,102,102);background-image:url(:/image/mosaic.png);"
            "background-repeat:repeat-xy;border-radius:2px}QPushButton:hover{border:2px solid rgb(204,204,204);"
            "background-image:url(:/image/mosaic.png);background-repeat:repeat-xy;border-radius:2px;}"));
    } else {
        ui->btnColor15->setStyleSheet(swatchStyle(SwatchColours[TransparentSwatch], true));
    }
    update();
}

void Palette::setColorMode(int mode)
{
    // The current colour changes only at the next setColor(); until then the mode affects just the
    // painting.
    colorMode = mode;
    update();
}

// ------------------------------------------------------------------ colour

void Palette::showPreview(const QColor &c)
{
    build();
    ui->labColor->setStyleSheet(QStringLiteral("QLabel{background-color:rgba(%1,%2,%3,%4);border-radius:2px}")
                                    .arg(c.red())
                                    .arg(c.green())
                                    .arg(c.blue())
                                    .arg(c.alpha()));
    const int channels[3] = {c.red(), c.green(), c.blue()};
    QLineEdit *const fields[3] = {ui->editR, ui->editG, ui->editB};
    ColourDisc::showChannels(fields, channels);
}

// Splits a colour into a full-brightness colour and a ring angle, then places the disc marker and
// the knob to match. It does not emit colorChanged, so callers that act for the user do that
// themselves.
void Palette::setColor(const QColor &given)
{
    QColor c = given;
    // Modes 3 and 4 allow one colour each, so the given one is dropped, alpha included.
    if (colorMode == 3)
        c = QColor(255, 255, 255);
    else if (colorMode == 4)
        c = QColor(0, 200, 255);

    const int r = c.red(), g = c.green(), b = c.blue();
    const int m = std::max({r, g, b});
    // Raises the brightest channel to 255: (128,64,0) has a lift of 1.99 and becomes (255,127,0).
    // Black gets 0, which avoids a division by zero.
    const float lift = m == 0 ? 0.0f : 255.0f / m;
    m_ringColor = QColor(int(r * lift), int(g * lift), int(b * lift), c.alpha());
    showPreview(c);

    // Where the hue and whiteness lie on the disc; phi counter-clockwise from the top.
    const float s = scaleFactor;
    const float cx = 66 * s;
    const float D = R - s;
    float phi = 0;
    int whiteness = -1;
    // One branch for each sixth of the wheel. The lowest channel is the whiteness, and the middle
    // one moves phi within the sixth: (255,128,0) gives whiteness 0 and phi 30.1. A grey matches
    // no branch and leaves whiteness at -1.
    if (r >= g && g >= b && r > b) {
        phi = 60.0f * g / 255;
        whiteness = b;
    } else if (g > r && r >= b) {
        phi = 120 - 60.0f * r / 255;
        whiteness = b;
    } else if (g >= b && b > r) {
        phi = 120 + 60.0f * b / 255;
        whiteness = r;
    } else if (b > g && g >= r) {
        phi = 240 - 60.0f * g / 255;
        whiteness = r;
    } else if (b >= r && r > g) {
        phi = 240 + 60.0f * r / 255;
        whiteness = g;
    } else if (r > b && b > g) {
        phi = 360 - 60.0f * b / 255;
        whiteness = g;
    }
    if (whiteness >= 0) {
        // Whiteness 0 lies at the rim and 255 in the middle. At scale 1, (255,128,0) has d = 54
        // and lands at (39, 20).
        const float d = D - (whiteness / 255.0f) * D;
        const float rad = qDegreesToRadians(phi);
        pointX = int(cx - int(d * std::sin(rad)));
        pointY = int(cx - int(d * std::cos(rad)));
    } else if (m == 0 || m == 255) {
        // Black and white sit in the middle; any other grey keeps the point.
        pointX = int(cx);
        pointY = int(cx);
    }
    // A brightest channel of 255 gives 360 degrees, and 128 gives about 181.
    m_value = m / LevelPerDegree;
    update();
}

QColor Palette::color() const
{
    const QColor &c = m_ringColor;
    // A colour without a full channel, such as black or the transparent swatch, is returned
    // undimmed.
    if (c.red() != 255 && c.green() != 255 && c.blue() != 255)
        return c;
    // At 180 degrees f is 0.5, so (255,127,0) comes out as (127,63,0); fractions are cut off.
    const float f = std::clamp(int(m_value), 0, 360) / 360.0f;
    return QColor(int(f * c.red()), int(f * c.green()), int(f * c.blue()), c.alpha());
}

float Palette::ringValueAt(int x, int y) const
{
    const float cx = 66 * scaleFactor;
    // With these differences atan2 gives the angle counter-clockwise from the top, and the next
    // line turns it clockwise. At scale 1, (132,66) gives -90 and so 90, while (0,66) gives 270.
    // Straight up yields 360 and not 0, thus full brightness.
    const float a = qRadiansToDegrees(std::atan2(cx - x, cx - y));
    return a < 0 ? -a : 360 - a;
}

void Palette::typeChannel(int channel, const QString &text)
{
    const int v = ColourDisc::typedLevel(text);
    QColor c = m_ringColor.isValid() ? m_ringColor : QColor(0, 0, 0);
    if (channel == 0 && deviceType == 5)
        c.setRgb(v, v, v, c.alpha());
    else
        c = ColourDisc::withChannel(c, channel, v);
    setColor(c);
    emit colorChanged(color());
}

void Palette::on_editR_textChanged(const QString &text)
{
    // Text set by showPreview() raises this signal too, and acting on it would feed setColor()
    // back into itself. Focus tells typing apart from that.
    if (ui->editR->hasFocus())
        typeChannel(0, text);
}

void Palette::on_editG_textChanged(const QString &text)
{
    if (ui->editG->hasFocus())
        typeChannel(1, text);
}

void Palette::on_editB_textChanged(const QString &text)
{
    if (ui->editB->hasFocus())
        typeChannel(2, text);
}

void Palette::on_btnOk_clicked()
{
    emit btnOk_clicked();
}

void Palette::on_btnCancel_clicked()
{
    emit btnCancel_clicked();
}

// ------------------------------------------------------------------ disc and ring

void Palette::paintEvent(QPaintEvent *)
{
    const float s = scaleFactor;
    const float cx = 66 * s;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    WidgetStyle::svgRenderer(QStringLiteral(":/image/ring.svg"))->render(&painter, scaledRect(3, 3, 126, 126));

    // With the centre at 11 * s, this puts the middle of the disc at 66 on both axes at scale 1,
    // the same as cx.
    painter.translate(R, R);
    const QPointF centre(11 * s, 11 * s);
    QConicalGradient hue(centre, 90);
    if (deviceType == 5) {
        if (colorMode == 3) {
            hue.setColorAt(0, Qt::white);
            hue.setColorAt(1, Qt::white);
        } else if (colorMode == 4) {
            hue.setColorAt(0, QColor(0, 200, 255));
            hue.setColorAt(1, QColor(0, 200, 255));
        }
    } else if (deviceType == 2) {
        hue.setColorAt(0, Qt::red);
        hue.setColorAt(0.01, Qt::red);
        hue.setColorAt(0.5, Qt::magenta);
        hue.setColorAt(0.99, Qt::blue);
        hue.setColorAt(1, Qt::blue);
    } else {
        ColourDisc::setHueStops(hue);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(hue);
    painter.drawEllipse(centre, R, R);

    if (deviceType != 2 && deviceType != 5) {
        QRadialGradient white(QPointF(0, 0), R, centre);
        ColourDisc::setWhiteStops(white);
        painter.setBrush(white);
        painter.drawEllipse(centre, R, R);

        // pointX and pointY are widget coordinates, so the shift by R has to go first.
        painter.resetTransform();
        const int k = int(3 * s);
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::transparent);
        painter.drawEllipse(QRect(pointX - k, pointY - k, 2 * k, 2 * k));
    }

    QTransform knob;
    // Turns about the centre of the disc. The picture is drawn at the top, so m_value 0 leaves it
    // there and 90 takes it to the right, matching ringValueAt().
    knob.translate(cx, cx);
    knob.rotate(m_value);
    knob.translate(-cx, -cx);
    painter.setWorldTransform(knob);
    WidgetStyle::svgRenderer(QStringLiteral(":/image/ring_point.svg"))->render(&painter, QRectF(60 * s, 0, 10 * s, 10 * s));
}

void Palette::mousePressEvent(QMouseEvent *event)
{
    const float s = scaleFactor;
    const int x = event->pos().x();
    const int y = event->pos().y();
    if (!(x < 132 * s && y < 132 * s))
        return;
    const float cx = 66 * s;
    const int dx = int(x - cx);
    const int dy = int(y - cx);
    if (std::sqrt(float(dx * dx + dy * dy)) > R) {
        // The ring: the brightness follows the drag, reported from the first move.
        ringDrag = true;
        m_value = ringValueAt(x, y);
        update();
        return;
    }
    // Otherwise moving on after a press on the disc would turn the brightness.
    ringDrag = false;
    // Sampled before the marker moves to the pressed point. The disc is painted undimmed, so what
    // is read serves as the ring colour directly.
    m_ringColor = ColourDisc::paintedAt(this, x, y);
    showPreview(m_ringColor);
    pointX = x;
    pointY = y;
    // A sample with a channel at 255 turns the knob to 360, so such a press brings full brightness
    // back.
    m_value = std::max({m_ringColor.red(), m_ringColor.green(), m_ringColor.blue()}) / LevelPerDegree;
    update();
    emit colorChanged(color());
}

void Palette::mouseMoveEvent(QMouseEvent *event)
{
    if (!ringDrag)
        return;
    m_value = ringValueAt(event->pos().x(), event->pos().y());
    // m_ringColor stays as it is, so dragging down to black and up again loses no hue. At 90
    // degrees (255,0,0) previews with red at 63.
    const float f = m_value / 360;
    const QColor &c = m_ringColor;
    showPreview(QColor(std::min(int(c.red() * f), 255), std::min(int(c.green() * f), 255),
                       std::min(int(c.blue() * f), 255), c.alpha()));
    update();
    emit colorChanged(color());
}

bool Palette::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress
        || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    for (Ribbon *ribbon : presets()) {
        if (watched == ribbon)
            emit ribbonChanged(ribbon->ribbonList());
    }
    const QList<QPushButton *> buttons = swatches();
    // Found by address: a preset is no button and must not be cast to one.
    const auto found = std::find(buttons.cbegin(), buttons.cend(), watched);
    if (found != buttons.cend()) {
        const int i = int(found - buttons.cbegin());
        const bool transparent = i == TransparentSwatch && deviceType == EditorDeviceType;
        // Goes through setColor(), so that marker, knob, preview and colour mode are all applied
        // to the swatch.
        setColor(transparent ? QColor(0, 0, 0, 0) : SwatchColours[i]);
        emit colorChanged(color());
    }
    // The base class returns false, so the press still reaches the button or preset.
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ gradients

void Palette::loadDefaultRibbons(int mode)
{
    build();
    const RibbonTable &table = deviceType >= 10 && deviceType <= 16 ? defRibbonList
                               : deviceType == 6                    ? defRibbonMouse
                                                                    : defRibbonKeyboard;
    const auto entry = table.constFind(mode);
    if (entry == table.constEnd())
        return;
    const QMap<int, QList<RibbonItem>> &ribbons = entry.value();
    if (ribbons.contains(1)) {
        ui->ribbon1->setRibbonList(ribbons.value(1));
        // The fourth preset holds the user's own gradient, or a copy of the first while none is
        // loaded.
        ui->ribbon4->setRibbonList(userRibbonList.isEmpty() ? ribbons.value(1) : userRibbonList);
    }
    if (ribbons.contains(2))
        ui->ribbon2->setRibbonList(ribbons.value(2));
    if (ribbons.contains(3))
        ui->ribbon3->setRibbonList(ribbons.value(3));
}

QColor Palette::colorFromRgbaText(const QString &text)
{
    // Too short to hold three pairs of digits: opaque black.
    if (text.size() <= 5)
        return QColor(0, 0, 0);
    int channels[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = text.mid(2 * i, 2).toInt(&ok, 16);
        // A pair that is missing or not a hex number stays 0: "ff8000" gives (255,128,0) with
        // alpha 0, and "ff8000ff" the same with alpha 255.
        if (!ok)
            continue;
        // Two characters can fall below zero only with a sign, as in "-5"; the whole colour is
        // then invalid.
        if (v < 0 || v > 255)
            return QColor();
        channels[i] = v;
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

void Palette::loadRibbon(const QString &name)
{
    // Emptied first: a name that is not in the file leaves the list empty, and loadDefaultRibbons
    // then falls back on the first preset.
    userRibbonList.clear();
    // The last of its name: the one the writer replaces and leaves last.
    const QDomElement owner = SettingsXml::rootElement(ribbonPath).lastChildElement(name);
    // No gradient holds more stops than the stop editor lets the user make.
    for (QDomElement stop = owner.firstChildElement(); !stop.isNull() && userRibbonList.size() < RibbonSlider::MaxStops;
         stop = stop.nextSiblingElement()) {
        RibbonItem item;
        item.color = colorFromRgbaText(stop.attribute(QStringLiteral("rgb")));
        item.point = stop.attribute(QStringLiteral("point")).toFloat();
        userRibbonList.append(item);
    }
}

bool Palette::saveRibbon(const QList<RibbonItem> &list, const QString &name)
{
    // Kept in memory whether or not the write succeeds; the result speaks only for the file.
    userRibbonList = list;
    return SettingsXml::writeRibbon(list, name, ribbonPath);
}
