/*
 * Paints a half-transparent gradient as the preview of an effect and lets a press place its
 * centre. The mode picks the gradient's shape, the ribbon gives its colour stops, and paintEvent
 * builds the brush anew from the stored fields each time. The centre is kept in design
 * coordinates, multiplied by UI scale and zoom for drawing and divided by them on a press. Setting
 * mode, ribbon or centre does not repaint, so set them before a call that does, such as setWidth
 * or setScale.
 */
#include "widget/picture/colorwindow.h"
#include "ui_colorwindow.h"

#include "core/global.h"

#include <QConicalGradient>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include <cmath>

namespace {

constexpr int StopAlpha = 150;

QColor stopColor(const QColor &color)
{
    // An invalid colour becomes black. The colour's own alpha is dropped in both cases, so stops
    // are equally transparent.
    if (!color.isValid())
        return QColor(0, 0, 0, StopAlpha);
    return QColor(color.red(), color.green(), color.blue(), StopAlpha);
}

// Colour of the first stop that lies below the right end; black when none.
QColor firstStopColor(const QList<RibbonItem> &ribbon)
{
    // List order decides, not the lowest point: points 1.0, 0.6 and 0.2 give the colour at 0.6.
    for (const RibbonItem &item : ribbon) {
        if (item.point < 1.0f)
            return stopColor(item.color);
    }
    return stopColor(QColor());
}

} // namespace

ColorWindow::ColorWindow(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ColorWindow)
{
    ui->setupUi(this);
    centerMarker = new QLabel(this);
    centerMarker->setPixmap(QPixmap(QStringLiteral(":/image/icon_center.png")));
    centerMarker->setScaledContents(true);
    centerMarker->setFixedSize(scaledSize(18, 18));
    centerMarker->hide();
}

ColorWindow::~ColorWindow()
{
    delete ui;
}

void ColorWindow::setMode(int kind, int direction)
{
    // Clearing everything first leaves at most one flag set. An unknown kind or wave direction
    // leaves none, and then only an outline is painted.
    wheelClockwise = wheelCounterClockwise = false;
    waveLeft = waveRight = waveUp = waveDown = waveSpread = waveGather = false;
    if (kind == 0) {
        (direction == 0 ? wheelClockwise : wheelCounterClockwise) = true;
    } else if (kind == 1) {
        switch (direction) {
        case 0: waveRight = true; break;
        case 1: waveLeft = true; break;
        case 2: waveSpread = true; break;
        case 3: waveGather = true; break;
        case 4: waveDown = true; break;
        case 5: waveUp = true; break;
        default: break;
        }
    }
}

void ColorWindow::setRibbon(const QList<RibbonItem> &list)
{
    ribbon = list;
}

void ColorWindow::setCenter(int x, int y)
{
    cx = x;
    cy = y;
}

void ColorWindow::setWidth(int v)
{
    // The division is done in float: 3 gives 1.5, where whole numbers would give 1.
    widthFactor = float(v) / 6.0f + 1.0f;
    update();
}

void ColorWindow::setScale(float z)
{
    zoom = z;
    placeMarker();
    update();
}

void ColorWindow::setCenterVisible(bool b)
{
    // Also decides whether presses move the centre, so hiding the marker locks it in place.
    centerEditable = b;
    if (b) {
        centerMarker->show();
        placeMarker();
    } else {
        centerMarker->hide();
    }
}

void ColorWindow::placeMarker()
{
    const QRect rect = scaledRect(zoom * float(cx - 9), zoom * float(cy - 9), 18, 18);
    // Follows a scale factor that changed after construction.
    centerMarker->setFixedSize(rect.size());
    centerMarker->setGeometry(rect);
}

void ColorWindow::mousePressEvent(QMouseEvent *event)
{
    // Consumed either way: the keys below must not see a press on the preview.
    event->accept();
    if (!centerEditable)
        return;
    const QPoint pos = event->localPos().toPoint();
    // Reverses the drawing scale: a press at 300 with UI scale 1.5 and zoom 2 gives 100. The zoom
    // must not be zero.
    cx = int(float(pos.x()) / scaleFactor / zoom);
    cy = int(float(pos.y()) / scaleFactor / zoom);
    placeMarker();
    centerMarker->show();
    update();
}

void ColorWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    const QPointF centre(cx * scaleFactor * zoom, cy * scaleFactor * zoom);
    const QColor first = firstStopColor(ribbon);

    // The turn starts at twelve o'clock. Both ends get the same colour so that the seam closes,
    // unless a ribbon item at exactly 0 or 1 replaces it. Reversing mirrors the points, so 0.2
    // becomes 0.8.
    auto wheel = [&](bool reversed) {
        QConicalGradient g(centre, 90);
        g.setColorAt(1, first);
        g.setColorAt(0, first);
        for (const RibbonItem &item : qAsConst(ribbon))
            g.setColorAt(reversed ? 1.0 - double(item.point) : double(item.point), stopColor(item.color));
        return QBrush(g);
    };
    auto linear = [&](QPointF from, QPointF to, bool reversed) {
        QLinearGradient g(from, to);
        // With an empty ribbon no stops are set, and Qt falls back to its own black to white
        // gradient.
        if (!ribbon.isEmpty()) {
            g.setColorAt(0, first);
            g.setColorAt(1, first);
            for (const RibbonItem &item : qAsConst(ribbon))
                g.setColorAt(reversed ? 1.0 - double(item.point) : double(item.point), stopColor(item.color));
        }
        return QBrush(g);
    };
    auto radial = [&](bool gather) {
        QRadialGradient g(centre, std::sqrt(w * w + h * h) * double(widthFactor), centre);
        if (!ribbon.isEmpty()) {
            g.setColorAt(gather ? 1 : 0, first);
            for (const RibbonItem &item : qAsConst(ribbon)) {
                // The ribbon is squeezed into half the radius and drawn twice. Point 0.4 lands at
                // 0.2 and 0.7001 when gathering, at 0.3 and 0.8001 when spreading.
                const double a = gather ? double(item.point) / 2 : (1.0 - double(item.point)) / 2;
                const QColor c = stopColor(item.color);
                g.setColorAt(a, c);
                // The extra 0.0001 keeps the second copy's start from overwriting the first copy's
                // end at 0.5. The cap is needed because setColorAt rejects positions above 1.
                g.setColorAt(qMin(1.0, a + 0.5001), c);
            }
        }
        return QBrush(g);
    };

    QBrush brush;
    bool kind = true;
    // A width factor above 1 makes a wave's gradient longer than the widget: at 1.5 only its first
    // two thirds, counted from the left or top edge, are seen. Mirroring the points for waveRight
    // and swapping the end points for waveDown have the same effect.
    if (wheelClockwise)
        brush = wheel(false);
    else if (wheelCounterClockwise)
        brush = wheel(true);
    else if (waveLeft)
        brush = linear(QPointF(0, 0), QPointF(w * widthFactor, 0), false);
    else if (waveRight)
        brush = linear(QPointF(0, 0), QPointF(w * widthFactor, 0), true);
    else if (waveUp)
        brush = linear(QPointF(0, 0), QPointF(0, h * widthFactor), false);
    else if (waveDown)
        brush = linear(QPointF(0, h * widthFactor), QPointF(0, 0), false);
    else if (waveSpread)
        brush = radial(false);
    else if (waveGather)
        brush = radial(true);
    else
        kind = false;

    if (kind) {
        painter.setPen(QPen(QColor(0, 160, 230), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(brush);
    }
    // The rectangle lies on the widget's edge, so half of the 2 pixel line is clipped. Without a
    // mode, the painter's initial pen draws it with no fill.
    const QRect frame(0, 0, width(), height());
    painter.drawRects(&frame, 1);
}
