// Draws the pictures of the shared styled controls (sliders, battery, feature
// and effect icons, check marks, list highlight, on-board memory button), of
// the home page, of the macro editor, of the mouse's lighting zones, the
// lighting editor's tool cursors and the on-screen key picker into
// resources/image/.
// Built and run by scripts/make-widget-images.sh; the PNGs are committed.

#include <QDir>
#include "../image-drawing/imagedrawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

QPen line(const QColor &c, qreal width = 4.5)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Two strokes of an arrow head whose tip is at `tip`, pointing along `degrees`
// (0 = right, 90 = down).
void arrowHead(QPainter &p, QPointF tip, qreal degrees, qreal size = 9)
{
    for (qreal side : {150.0, -150.0}) {
        const qreal a = qDegreesToRadians(degrees + side);
        p.drawLine(tip, tip + QPointF(std::cos(a) * size, std::sin(a) * size));
    }
}

QPointF onCircle(QPointF c, qreal r, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    return c + QPointF(std::cos(a) * r, std::sin(a) * r);
}

// Arc drawn clockwise on screen from `from` to `to` degrees (0 = right, 90 = down).
void arc(QPainter &p, QPointF c, qreal r, qreal from, qreal to)
{
    QPainterPath path(onCircle(c, r, from));
    path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -from, -(to - from));
    p.drawPath(path);
}

void keycap(QPainter &p, QRectF r)
{
    p.drawRoundedRect(r, 7, 7);
}

// The 64 x 64 glyph of one feature or effect key, stroked in `c`.
void glyph(QPainter &p, const QString &key, const QColor &c)
{
    p.setPen(line(c));
    p.setBrush(Qt::NoBrush);
    const QPointF mid(32, 32);
    auto fill = [&] { p.setBrush(c); p.setPen(Qt::NoPen); };
    auto stroke = [&] { p.setBrush(Qt::NoBrush); p.setPen(line(c)); };

    if (key == QLatin1String("feature1")) {          // default: turn back
        arc(p, mid, 20, -50, 220);
        arrowHead(p, onCircle(mid, 20, -50), -50 - 90);
    } else if (key == QLatin1String("feature2")) {   // macro: a list played back
        for (int y : {18, 32, 46})
            p.drawLine(QPointF(8, y), QPointF(28, y));
        fill();
        p.drawPolygon(QVector<QPointF>{QPointF(36, 18), QPointF(58, 32), QPointF(36, 46)});
    } else if (key == QLatin1String("feature3")) {   // remap: a key exchanged
        keycap(p, QRectF(6, 6, 52, 52));
        p.drawLine(QPointF(18, 25), QPointF(46, 25));
        arrowHead(p, QPointF(46, 25), 0, 7);
        p.drawLine(QPointF(46, 39), QPointF(18, 39));
        arrowHead(p, QPointF(18, 39), 180, 7);
    } else if (key == QLatin1String("feature4")) {   // key combination
        keycap(p, QRectF(3, 21, 20, 22));
        keycap(p, QRectF(41, 21, 20, 22));
        p.drawLine(QPointF(32, 27), QPointF(32, 37));
        p.drawLine(QPointF(27, 32), QPointF(37, 32));
    } else if (key == QLatin1String("feature5")) {   // multimedia
        p.drawEllipse(mid, 24, 24);
        fill();
        p.drawPolygon(QVector<QPointF>{QPointF(26, 20), QPointF(45, 32), QPointF(26, 44)});
    } else if (key == QLatin1String("feature6")) {   // mouse function
        p.drawRoundedRect(QRectF(17, 6, 30, 52), 15, 15);
        p.drawLine(QPointF(32, 6), QPointF(32, 26));
        p.drawLine(QPointF(17, 26), QPointF(47, 26));
    } else if (key == QLatin1String("feature7")) {   // text
        p.drawLine(QPointF(14, 12), QPointF(50, 12));
        p.drawLine(QPointF(32, 12), QPointF(32, 52));
        p.drawLine(QPointF(24, 52), QPointF(40, 52));
        p.drawLine(QPointF(14, 12), QPointF(14, 18));
        p.drawLine(QPointF(50, 12), QPointF(50, 18));
    } else if (key == QLatin1String("feature8")) {   // launch a program
        p.drawRoundedRect(QRectF(6, 10, 52, 44), 5, 5);
        p.drawLine(QPointF(6, 21), QPointF(58, 21));
        p.drawLine(QPointF(22, 46), QPointF(40, 30));
        arrowHead(p, QPointF(40, 30), -41.6, 9);
    } else if (key == QLatin1String("feature9")) {   // disable
        p.drawEllipse(mid, 23, 23);
        p.drawLine(onCircle(mid, 23, 225), onCircle(mid, 23, 45));
    } else if (key == QLatin1String("feature10")) {  // switch profile
        p.drawPolyline(QVector<QPointF>{QPointF(20, 14), QPointF(20, 7), QPointF(57, 7), QPointF(57, 42),
                                 QPointF(50, 42)});
        p.drawRoundedRect(QRectF(7, 16, 43, 41), 5, 5);
        p.drawLine(QPointF(16, 37), QPointF(40, 37));
        arrowHead(p, QPointF(40, 37), 0, 8);
    } else if (key == QLatin1String("feature11")) {  // Fn key
        keycap(p, QRectF(5, 9, 54, 46));
        p.drawLine(QPointF(18, 22), QPointF(18, 43));
        p.drawLine(QPointF(18, 22), QPointF(29, 22));
        p.drawLine(QPointF(18, 32), QPointF(27, 32));
        QPainterPath n(QPointF(35, 43));
        n.lineTo(35, 30);
        n.moveTo(35, 35);
        n.cubicTo(35, 27, 47, 27, 47, 35);
        n.lineTo(47, 43);
        p.drawPath(n);
    } else if (key == QLatin1String("light1")) {     // wheel
        p.drawEllipse(mid, 24, 24);
        for (qreal a : {0.0, 60.0, 120.0})
            p.drawLine(onCircle(mid, 24, a), onCircle(mid, 24, a + 180));
        fill();
        p.drawEllipse(mid, 6, 6);
    } else if (key == QLatin1String("light2")) {     // wave
        QPainterPath w(QPointF(6, 32));
        for (int i = 0; i < 4; ++i) {
            const qreal x = 6 + i * 13;
            const qreal dy = (i % 2 == 0) ? -16 : 16;
            w.cubicTo(x + 4.3, 32 + dy, x + 8.7, 32 + dy, x + 13, 32);
        }
        p.drawPath(w);
    } else if (key == QLatin1String("light3")) {     // colour shift
        p.drawEllipse(QPointF(32, 22), 14, 14);
        p.drawEllipse(QPointF(22, 41), 14, 14);
        p.drawEllipse(QPointF(42, 41), 14, 14);
    } else if (key == QLatin1String("light4")) {     // breath
        fill();
        p.drawEllipse(mid, 9, 9);
        stroke();
        p.drawEllipse(mid, 17, 17);
        QColor faint = c;
        faint.setAlpha(110);
        p.setPen(line(faint));
        p.drawEllipse(mid, 25, 25);
    } else if (key == QLatin1String("light5")) {     // twinkle
        auto sparkle = [&](QPointF m, qreal r) {
            QPainterPath s(m + QPointF(0, -r));
            s.quadTo(m, m + QPointF(r, 0));
            s.quadTo(m, m + QPointF(0, r));
            s.quadTo(m, m + QPointF(-r, 0));
            s.quadTo(m, m + QPointF(0, -r));
            p.drawPath(s);
        };
        fill();
        sparkle(QPointF(26, 36), 22);
        sparkle(QPointF(50, 14), 10);
    } else if (key == QLatin1String("light6")) {     // reactive
        keycap(p, QRectF(17, 26, 30, 30));
        p.drawLine(QPointF(32, 6), QPointF(32, 16));
        p.drawLine(QPointF(12, 12), QPointF(19, 19));
        p.drawLine(QPointF(52, 12), QPointF(45, 19));
    } else if (key == QLatin1String("light7")) {     // laser
        p.drawLine(QPointF(14, 32), QPointF(56, 32));
        p.drawLine(QPointF(50, 24), QPointF(58, 24));
        p.drawLine(QPointF(50, 40), QPointF(58, 40));
        fill();
        p.drawEllipse(QPointF(12, 32), 7, 7);
    } else if (key == QLatin1String("light8")) {     // ripple
        const QPointF corner(10, 54);
        for (qreal r : {16.0, 29.0, 42.0})
            arc(p, corner, r, -90, 0);
        fill();
        p.drawEllipse(corner, 5, 5);
    } else if (key == QLatin1String("light9")) {     // snake
        QPainterPath s(QPointF(8, 50));
        s.cubicTo(8, 22, 30, 22, 30, 36);
        s.cubicTo(30, 50, 53, 50, 53, 24);
        p.drawPath(s);
        fill();
        p.drawEllipse(QPointF(53, 17), 6, 6);
    } else if (key == QLatin1String("light10")) {    // typing speed
        const QPointF c0(32, 40);
        arc(p, c0, 25, 160, 380);
        p.drawLine(c0, onCircle(c0, 18, -50));
        fill();
        p.drawEllipse(c0, 5, 5);
    } else if (key == QLatin1String("light11")) {    // custom colours per key
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const QRectF cell(7 + col * 18, 7 + row * 18, 14, 14);
                if ((row + col) % 2 == 0) {
                    fill();
                    p.drawRoundedRect(cell, 3, 3);
                } else {
                    p.setBrush(Qt::NoBrush);
                    p.setPen(line(c, 3));
                    p.drawRoundedRect(cell.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
                }
            }
    } else if (key == QLatin1String("light12")) {    // musical rhythm
        p.drawLine(QPointF(42, 46), QPointF(42, 9));
        QPainterPath flag(QPointF(42, 9));
        flag.cubicTo(48, 16, 56, 18, 54, 30);
        p.drawPath(flag);
        fill();
        p.save();
        p.translate(33, 47);
        p.rotate(-25);
        p.drawEllipse(QPointF(0, 0), 11, 8);
        p.restore();
    } else if (key == QLatin1String("light13")) {    // colours synchronised from outside
        arc(p, mid, 21, 200, 330);
        arrowHead(p, onCircle(mid, 21, 330), 330 + 90);
        arc(p, mid, 21, 20, 150);
        arrowHead(p, onCircle(mid, 21, 150), 150 + 90);
        fill();
        p.drawEllipse(mid, 6, 6);
    } else if (key == QLatin1String("light14")) {    // static
        QPainterPath bulb(QPointF(24, 44));
        bulb.cubicTo(24, 36, 12, 32, 12, 24);
        bulb.cubicTo(12, 12, 22, 5, 32, 5);
        bulb.cubicTo(42, 5, 52, 12, 52, 24);
        bulb.cubicTo(52, 32, 40, 36, 40, 44);
        bulb.closeSubpath();
        p.drawPath(bulb);
        p.drawLine(QPointF(25, 51), QPointF(39, 51));
        p.drawLine(QPointF(28, 58), QPointF(36, 58));
    } else if (key == QLatin1String("light15")) {    // collision
        p.drawLine(QPointF(5, 32), QPointF(23, 32));
        arrowHead(p, QPointF(23, 32), 0, 8);
        p.drawLine(QPointF(59, 32), QPointF(41, 32));
        arrowHead(p, QPointF(41, 32), 180, 8);
        p.drawLine(QPointF(32, 10), QPointF(32, 20));
        p.drawLine(QPointF(32, 44), QPointF(32, 54));
        p.drawLine(QPointF(22, 16), QPointF(26, 22));
        p.drawLine(QPointF(42, 16), QPointF(38, 22));
        p.drawLine(QPointF(22, 48), QPointF(26, 42));
        p.drawLine(QPointF(42, 48), QPointF(38, 42));
    } else if (key == QLatin1String("light16")) {    // DPI indicator
        p.drawEllipse(mid, 18, 18);
        p.drawLine(QPointF(32, 5), QPointF(32, 20));
        p.drawLine(QPointF(32, 44), QPointF(32, 59));
        p.drawLine(QPointF(5, 32), QPointF(20, 32));
        p.drawLine(QPointF(44, 32), QPointF(59, 32));
        fill();
        p.drawEllipse(mid, 4, 4);
    } else if (key == QLatin1String("light17")) {    // spread
        for (qreal a : {-90.0, 0.0, 90.0, 180.0, -45.0, 45.0, 135.0, 225.0}) {
            const bool diagonal = int(a) % 90 != 0;
            const qreal end = diagonal ? 22 : 27;
            p.drawLine(onCircle(mid, 13, a), onCircle(mid, end, a));
            if (!diagonal)
                arrowHead(p, onCircle(mid, end, a), a, 7);
        }
        fill();
        p.drawEllipse(mid, 6, 6);
    } else if (key == QLatin1String("light18")) {    // audio meter
        fill();
        const int heights[5] = {20, 38, 50, 30, 42};
        for (int i = 0; i < 5; ++i)
            p.drawRoundedRect(QRectF(5 + i * 11.5, 57 - heights[i], 8, heights[i]), 2, 2);
    }
}

void drawBattery(QPainter &p, int segments, const QColor &segmentColor)
{
    p.setPen(line(Grey, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 5, 82, 38), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    p.drawRoundedRect(QRectF(87, 16, 7, 16), 2, 2);
    p.setBrush(segmentColor);
    const qreal left = 10, width = 68, gap = 3;
    const qreal seg = (width - 4 * gap) / 5;
    for (int i = 0; i < segments; ++i)
        p.drawRoundedRect(QRectF(left + i * (seg + gap), 12, seg, 24), 2, 2);
}

// A slider handle: grey at rest, white with an accent rim under the pointer.
void handle(const QString &name, int w, int h, qreal radius, bool hover)
{
    save(name, w, h, [&](QPainter &p) {
        const QRectF r(1.5, 1.5, w - 3, h - 3);
        p.setPen(hover ? line(Accent, 3) : Qt::NoPen);
        p.setBrush(hover ? QColor(255, 255, 255) : QColor(220, 220, 220));
        p.drawRoundedRect(r, radius, radius);
    });
}

// A device row's card, 430 x 86 at design size: dark, rounded, with a thin
// edge; the connected card carries the accent along its edge and a bar at
// its right end behind the title.
void card(QPainter &p, bool connected)
{
    const QRectF r(1.5, 1.5, 860 - 3, 172 - 3);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(34, 34, 34, 235));
    fill.setColorAt(1, QColor(20, 20, 20, 235));
    p.setBrush(fill);
    p.setPen(QPen(connected ? Accent : QColor(64, 64, 64), 3));
    p.drawRoundedRect(r, 14, 14);
    if (connected) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRoundedRect(QRectF(842, 58, 6, 56), 3, 3);
    }
}

// Chevron inside a ring, 16 x 16 at design size.
void arrow(QPainter &p, bool up, const QColor &c)
{
    p.setPen(line(c, 2.5));
    p.setBrush(QColor(15, 15, 15, 200));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    const qreal tip = up ? 11.5 : 20.5;
    const qreal foot = up ? 19.5 : 12.5;
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QVector<QPointF>{QPointF(10, foot), QPointF(16, tip), QPointF(22, foot)});
}

// A shopping bag, 30 x 30 at design size.
void bag(QPainter &p)
{
    p.setPen(line(Accent, 4));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(12, 20);
    body.lineTo(48, 20);
    body.lineTo(52, 54);
    body.lineTo(8, 54);
    body.closeSubpath();
    p.drawPath(body);
    QPainterPath handle(QPointF(21, 26));
    handle.lineTo(21, 15);
    handle.cubicTo(21, 4, 39, 4, 39, 15);
    handle.lineTo(39, 26);
    p.drawPath(handle);
}

// The home page's and the language chooser's pictures (row backgrounds,
// store icon, scroll arrows, carousel indicators, drop-down arrows), drawn at
// twice their design size.
void homePictures()
{
    save(QStringLiteral("home_item_bg1.png"), 860, 172, [](QPainter &p) { card(p, false); });
    save(QStringLiteral("home_item_bg2.png"), 860, 172, [](QPainter &p) { card(p, true); });
    save(QStringLiteral("home_icon1.png"), 60, 60, bag);
    save(QStringLiteral("icon_arrow_up1.png"), 32, 32, [](QPainter &p) { arrow(p, true, Grey); });
    save(QStringLiteral("icon_arrow_up2.png"), 32, 32, [](QPainter &p) { arrow(p, true, Accent); });
    save(QStringLiteral("icon_arrow_down1.png"), 32, 32, [](QPainter &p) { arrow(p, false, Grey); });
    save(QStringLiteral("icon_arrow_down2.png"), 32, 32, [](QPainter &p) { arrow(p, false, Accent); });
    save(QStringLiteral("icon_bar_in.png"), 24, 24, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(QRectF(3, 3, 18, 18));
    });
    save(QStringLiteral("icon_bar_out.png"), 24, 24, [](QPainter &p) {
        p.setPen(QPen(Grey, 2.5));
        p.setBrush(QColor(15, 15, 15, 160));
        p.drawEllipse(QRectF(4, 4, 16, 16));
    });
    // Drop-down arrows of the language chooser, 7 x 4 at design size.
    for (const auto &[name, colour] : {std::pair<QString, QColor>{QStringLiteral("drop_down_arrow1.png"), Grey},
                                       {QStringLiteral("drop_down_arrow2.png"), Accent}}) {
        const QColor c = colour;
        save(name, 14, 8, [c](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QVector<QPointF>{QPointF(0.5, 0.5), QPointF(13.5, 0.5), QPointF(7, 7.5)});
        });
    }
}


// Pictures of the gradient stop markers, the number fields of the colour
// palette and the checkerboard shown behind translucent colours.
void colourPictures()
{
    for (const auto &[suffix, colour] : {std::pair<QString, QColor>{QStringLiteral("1"), Grey},
                                         {QStringLiteral("2"), Accent}}) {
        const QColor c = colour;
        save(QStringLiteral("ribbon_border%1.png").arg(suffix), 14, 14, [c](QPainter &p) {
            p.setPen(QPen(c, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
        });
        save(QStringLiteral("ribbon_arrow%1.png").arg(suffix), 14, 9, [c](QPainter &p) {
            p.setPen(QPen(c, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QVector<QPointF>{QPointF(0.5, 0.5), QPointF(13.5, 0.5), QPointF(7, 8.5)});
        });
    }
    save(QStringLiteral("mosaic.png"), 20, 20, [](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(0, 0, 20, 20), Qt::white);
        p.fillRect(QRect(0, 0, 10, 10), QColor(133, 131, 131));
        p.fillRect(QRect(10, 10, 10, 10), QColor(133, 131, 131));
    });
    save(QStringLiteral("def_edit3.png"), 94, 35, [](QPainter &p) {
        p.setPen(QPen(Dim, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1, 1, 92, 33), 6, 6);
    });
}

// The macro editor's pictures, drawn at twice their design size: the list
// and event buttons, the record button, the row editor's parts and the
// event row's icons. Suffix 1 is the resting look, 2 the pointer or current.
void macroPictures()
{
    const std::pair<int, QColor> looks[] = {{1, Grey}, {2, Accent}};
    auto both = [&](const QString &stem, int w, int h, const std::function<void(QPainter &, const QColor &)> &draw) {
        for (const auto &[n, colour] : looks) {
            const QColor c = colour;
            save(QStringLiteral("%1%2.png").arg(stem).arg(n), w, h, [&](QPainter &p) { draw(p, c); });
        }
    };
    // List and event buttons, 17 x 17.
    both(QStringLiteral("icon_add"), 34, 34, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 3));
        p.drawLine(QPointF(17, 9), QPointF(17, 25));
        p.drawLine(QPointF(9, 17), QPointF(25, 17));
    });
    both(QStringLiteral("icon_import"), 34, 34, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 3));
        p.drawLine(QPointF(17, 7), QPointF(17, 20));
        p.drawPolyline(QVector<QPointF>{QPointF(12, 15), QPointF(17, 20), QPointF(22, 15)});
        p.drawPolyline(QVector<QPointF>{QPointF(9, 21), QPointF(9, 26), QPointF(25, 26), QPointF(25, 21)});
    });
    both(QStringLiteral("icon_insert"), 34, 34, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 3));
        p.drawLine(QPointF(8, 10), QPointF(26, 10));
        p.drawLine(QPointF(8, 24), QPointF(26, 24));
        p.drawLine(QPointF(17, 13.5), QPointF(17, 20.5));
        p.drawLine(QPointF(13.5, 17), QPointF(20.5, 17));
    });
    both(QStringLiteral("icon_clear"), 34, 34, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 3));
        p.drawLine(QPointF(10, 10), QPointF(24, 24));
        p.drawLine(QPointF(24, 10), QPointF(10, 24));
    });
    both(QStringLiteral("icon_delete"), 34, 34, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 2.5));
        p.drawLine(QPointF(8, 11), QPointF(26, 11));
        p.drawLine(QPointF(14, 11), QPointF(15, 7.5));
        p.drawLine(QPointF(20, 11), QPointF(19, 7.5));
        p.drawLine(QPointF(15, 7.5), QPointF(19, 7.5));
        p.drawPolyline(QVector<QPointF>{QPointF(11, 11), QPointF(12, 27), QPointF(22, 27), QPointF(23, 11)});
    });
    both(QStringLiteral("icon_moveUp"), 34, 34, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 3));
        p.drawLine(QPointF(17, 9), QPointF(17, 26));
        p.drawPolyline(QVector<QPointF>{QPointF(11, 15), QPointF(17, 9), QPointF(23, 15)});
    });
    both(QStringLiteral("icon_moveDown"), 34, 34, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 3));
        p.drawLine(QPointF(17, 8), QPointF(17, 25));
        p.drawPolyline(QVector<QPointF>{QPointF(11, 19), QPointF(17, 25), QPointF(23, 19)});
    });

    // The record button's dot, 11 x 11: accent at rest, dark on the filled
    // hover face, a square while recording.
    save(QStringLiteral("macro_record1.png"), 22, 22, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(QRectF(2, 2, 18, 18));
    });
    save(QStringLiteral("macro_record2.png"), 22, 22, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0));
        p.drawEllipse(QRectF(2, 2, 18, 18));
    });
    save(QStringLiteral("macro_record3.png"), 22, 22, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRoundedRect(QRectF(3, 3, 16, 16), 3, 3);
    });
    // Its face, 240 x 40: an accent outline, filled under the pointer.
    save(QStringLiteral("macro_record_btn1.png"), 480, 80, [](QPainter &p) {
        p.setPen(QPen(Accent, 3));
        p.setBrush(QColor(15, 15, 15));
        p.drawRoundedRect(QRectF(1.5, 1.5, 477, 77), 10, 10);
    });
    save(QStringLiteral("macro_record_btn2.png"), 480, 80, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRoundedRect(QRectF(0, 0, 480, 80), 10, 10);
    });

    // Line edit frames: grey when inactive, accent when in use.
    for (const auto &[name, colour] : {std::pair<QString, QColor>{QStringLiteral("def_edit1.png"), Dim},
                                       {QStringLiteral("def_edit2.png"), Accent}}) {
        const QColor c = colour;
        save(name, 70, 36, [c](QPainter &p) {
            p.setPen(QPen(c, 2));
            p.setBrush(QColor(15, 15, 15));
            p.drawRect(QRectF(1, 1, 68, 34));
        });
    }
    // The row editor: its frame, the "more" dots, confirm and cancel.
    save(QStringLiteral("macro_edit_bg.png"), 400, 48, [](QPainter &p) {
        p.setPen(QPen(Accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1, 1, 398, 46), 6, 6);
    });
    both(QStringLiteral("def_more"), 20, 20, [](QPainter &p, const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (qreal x : {4.0, 10.0, 16.0})
            p.drawEllipse(QPointF(x, 10), 2, 2);
    });
    both(QStringLiteral("macro_ok"), 24, 24, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 2.5));
        p.drawPolyline(QVector<QPointF>{QPointF(4, 12.5), QPointF(10, 18), QPointF(20, 6)});
    });
    both(QStringLiteral("macro_cancel"), 24, 24, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 2.5));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });

    // Event row icons: the delay clock (11 x 11), key and mouse events
    // (17 x 12), press and release (10 x 12).
    both(QStringLiteral("icon_time"), 22, 22, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 2));
        p.drawEllipse(QPointF(11, 11), 9, 9);
        p.drawPolyline(QVector<QPointF>{QPointF(11, 6), QPointF(11, 11), QPointF(15, 13)});
    });
    both(QStringLiteral("icon_key_event"), 34, 24, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 2));
        p.drawRoundedRect(QRectF(2, 3, 30, 18), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 5; ++col)
                p.drawRect(QRectF(6 + col * 5, 7 + row * 4.5, 2.5, 2.5));
        }
        p.drawRect(QRectF(10, 16, 14, 2));
    });
    both(QStringLiteral("icon_mouse_event"), 34, 24, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 2));
        p.drawRoundedRect(QRectF(10, 1.5, 14, 21), 7, 7);
        p.drawLine(QPointF(17, 3), QPointF(17, 9));
    });
    both(QStringLiteral("icon_key_down"), 20, 24, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 2.5));
        p.drawLine(QPointF(10, 3), QPointF(10, 20));
        p.drawPolyline(QVector<QPointF>{QPointF(4, 14), QPointF(10, 20), QPointF(16, 14)});
    });
    both(QStringLiteral("icon_key_up"), 20, 24, [](QPainter &p, const QColor &c) {
        p.setPen(line(c, 2.5));
        p.drawLine(QPointF(10, 4), QPointF(10, 21));
        p.drawPolyline(QVector<QPointF>{QPointF(4, 10), QPointF(10, 4), QPointF(16, 10)});
    });
    // Scroll bar arrows, 6 x 6.
    for (const auto &[n, colour] : looks) {
        const QColor c = colour;
        save(QStringLiteral("scroll_arrow_up%1.png").arg(n), 12, 12, [c](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QVector<QPointF>{QPointF(1, 9), QPointF(11, 9), QPointF(6, 3)});
        });
        save(QStringLiteral("scroll_arrow_down%1.png").arg(n), 12, 12, [c](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QVector<QPointF>{QPointF(1, 3), QPointF(11, 3), QPointF(6, 9)});
        });
    }
}


// The on-board memory button's icons, 26 x 12 at design size: a memory chip,
// grey at rest, accent under the pointer; when a slot holds the shown profile,
// the chip is filled with that slot's colour in the on-board pop-up and
// carries one dot per slot number.
void onboardPictures()
{
    auto chip = [](QPainter &p, const QColor &edge, const QColor &body, int dots) {
        p.setPen(line(edge, 2));
        for (int i = 0; i < 5; ++i) {
            const qreal x = 15 + i * 5.5;
            p.drawLine(QPointF(x, 1.5), QPointF(x, 4.5));
            p.drawLine(QPointF(x, 19.5), QPointF(x, 22.5));
        }
        p.setBrush(body);
        p.drawRoundedRect(QRectF(10, 5, 32, 14), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(15, 15, 15));
        for (int i = 0; i < dots; ++i)
            p.drawEllipse(QPointF(26 - (dots - 1) * 3.5 + i * 7, 12), 2.2, 2.2);
    };
    save(QStringLiteral("icon_onboard1.png"), 52, 24,
         [&](QPainter &p) { chip(p, Grey, Qt::transparent, 0); });
    save(QStringLiteral("icon_onboard2.png"), 52, 24,
         [&](QPainter &p) { chip(p, Accent, Qt::transparent, 0); });
    const QColor slotColours[] = {QColor(255, 0, 0), QColor(255, 0, 255), QColor(0, 255, 0), QColor(0, 255, 255)};
    for (int slot = 1; slot <= 4; ++slot) {
        const QColor c = slotColours[slot - 1];
        save(QStringLiteral("icon_onboard_in%1.png").arg(slot), 52, 24,
             [&](QPainter &p) { chip(p, Grey, c, slot); });
    }
}
} // namespace

// Pictures of the device pictures: the edited-key flag, the L-shaped Enter
// key (only its alpha is used, as a mask) and the effect centre marker.
void devicePictures()
{
    save(QStringLiteral("icon_edited.png"), 17, 18, [](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(254, 90, 50));
        p.drawPolygon(QVector<QPointF>{QPointF(0, 0), QPointF(17, 0), QPointF(17, 18)});
    });

    // Drawn pixel by pixel so the mask edges are exact: opaque rows 0-89 over
    // the full width; from row 90 the left notch widens over a rounded corner
    // from 17 to 24 columns by row 97, then stays 24 columns down to row 185;
    // the rightmost column is clear in rows 0-94.
    QImage enter(139, 186, QImage::Format_ARGB32);
    enter.fill(QColor(40, 40, 40));
    for (int y = 0; y < enter.height(); ++y) {
        const int notch = y < 90 ? 0 : qMin(24, 17 + (y - 90));
        for (int x = 0; x < notch; ++x)
            enter.setPixel(x, y, qRgba(0, 0, 0, 0));
        if (y <= 94)
            enter.setPixel(enter.width() - 1, y, qRgba(0, 0, 0, 0));
    }
    {
        QPainter p(&enter);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(line(Grey, 6));
        p.drawLine(QPointF(100, 60), QPointF(100, 120));
        p.drawLine(QPointF(100, 120), QPointF(50, 120));
        arrowHead(p, QPointF(50, 120), 180, 16);
    }
    enter.save(outDir + QStringLiteral("/uk_enter.png"), "PNG");

    save(QStringLiteral("icon_center.png"), 36, 36, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(QPointF(18, 18), 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 230));
        p.drawEllipse(QPointF(18, 18), 5, 5);
    });
}

// The DPI strip and the DPI editor.
void dpiPictures()
{
    // The close cross at rest; the about box's dpi_close2.png is its hover look.
    save(QStringLiteral("dpi_close1.png"), 36, 36, [](QPainter &p) {
        p.setPen(line(Grey, 3));
        p.drawLine(QPointF(8, 8), QPointF(28, 28));
        p.drawLine(QPointF(28, 8), QPointF(8, 28));
    });
    // Check box of a DPI level: an empty frame, or the accent with a tick.
    save(QStringLiteral("def_checkbox3.png"), 44, 44, [](QPainter &p) {
        p.setPen(line(Dim, 4));
        p.drawRoundedRect(QRectF(4, 4, 36, 36), 6, 6);
    });
    save(QStringLiteral("def_checkbox4.png"), 44, 44, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRoundedRect(QRectF(2, 2, 40, 40), 7, 7);
        p.setPen(line(Panel, 5));
        p.drawPolyline(QVector<QPointF>{QPointF(11, 22), QPointF(19, 30), QPointF(33, 13)});
    });
    // The mark on a level's colour swatch: a small dark diamond.
    save(QStringLiteral("icon_logo2.png"), 22, 22, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawPolygon(QVector<QPointF>{QPointF(11, 5), QPointF(17, 11), QPointF(11, 17), QPointF(5, 11)});
    });
}

// Pictures of the mouse's lighting zones: a mouse seen from above with the
// zone lit (grey for an unchecked button, dark on the accent of a checked
// one), the linkage arrows between the main zone and a secondary zone, and
// the panel behind the zone buttons.
namespace {

enum class MouseZone { Edge, Logo, Scroll };

void mouseZone(QPainter &p, MouseZone zone, const QColor &c)
{
    // 72 x 88: the body, the split between the two buttons, the wheel, the logo.
    const QRectF body(10, 4, 52, 80);
    QPainterPath shell;
    shell.addRoundedRect(body, 26, 30);
    p.setPen(line(c, zone == MouseZone::Edge ? 6 : 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shell);
    p.setPen(line(c, 3));
    p.drawLine(QPointF(36, 4), QPointF(36, 22));
    const QRectF wheel(31, 14, 10, 18);
    const QPointF logo(36, 60);
    if (zone == MouseZone::Scroll) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(wheel.adjusted(-2, -2, 2, 2), 6, 6);
    } else {
        p.setPen(line(c, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(wheel, 5, 5);
    }
    if (zone == MouseZone::Logo) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QVector<QPointF>{logo + QPointF(0, -12), logo + QPointF(11, 8), logo + QPointF(-11, 8)});
    } else {
        p.setPen(line(c, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QVector<QPointF>{logo + QPointF(0, -9), logo + QPointF(8, 6), logo + QPointF(-8, 6)});
    }
}

// 44 x 40: a downward arrow from the main zone to a secondary zone; solid in
// the accent colour when linked, dashed grey when not.
void linkageArrow(QPainter &p, bool linked)
{
    QPen pen = line(linked ? Accent : Dim, 4);
    if (!linked)
        pen.setDashPattern({1.5, 1.5});
    p.setPen(pen);
    p.drawLine(QPointF(22, 4), QPointF(22, 34));
    p.setPen(line(linked ? Accent : Dim, 4));
    arrowHead(p, QPointF(22, 36), 90, 12);
}

} // namespace

void mousePictures()
{
    const QColor Dark(15, 15, 15);
    const std::pair<int, MouseZone> zones[] = {{1, MouseZone::Edge}, {2, MouseZone::Logo}, {3, MouseZone::Scroll}};
    for (const auto &[n, zone] : zones) {
        const MouseZone z = zone;
        save(QStringLiteral("icon_mouse_light%1_1.png").arg(n), 72, 88, [z](QPainter &p) { mouseZone(p, z, Grey); });
        save(QStringLiteral("icon_mouse_light%1_2.png").arg(n), 72, 88, [z, Dark](QPainter &p) { mouseZone(p, z, Dark); });
    }
    save(QStringLiteral("mouse_linkage_arrow1.png"), 44, 40, [](QPainter &p) { linkageArrow(p, true); });
    save(QStringLiteral("mouse_linkage_arrow2.png"), 44, 40, [](QPainter &p) { linkageArrow(p, false); });
    save(QStringLiteral("mouse_linkage_bg.png"), 376, 416, [](QPainter &p) {
        p.setPen(QPen(QColor(51, 51, 51), 2));
        p.setBrush(Panel);
        p.drawRoundedRect(QRectF(1, 1, 374, 414), 12, 12);
    });
    // Unchecked mark of the zone buttons' linkage box (the checked one is def_radio3).
    save(QStringLiteral("def_radio4.png"), 44, 44, [](QPainter &p) {
        p.setPen(line(Accent, 4));
        p.drawEllipse(QPointF(22, 22), 18, 18);
    });
}

// Cursors of the lighting editor's canvas tools, drawn at twice their size
// (the page scales them down keeping the aspect): white strokes with a dark
// edge, the working point where the page puts the hot spot.
void cursorPictures()
{
    auto outlined = [](QPainter &p, const QPainterPath &path, qreal width) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0), width + 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    };
    // Magic wand: the sparkle at the top-left corner.
    save(QStringLiteral("cursorSimilar.png"), 34, 38, [&](QPainter &p) {
        QPainterPath path;
        path.moveTo(2, 2);
        path.lineTo(10, 2);
        path.moveTo(2, 2);
        path.lineTo(2, 10);
        path.moveTo(2, 2);
        path.lineTo(8, 8);
        path.moveTo(12, 12);
        path.lineTo(31, 35);
        outlined(p, path, 3);
    });
    // Pen: the nib at the bottom-left corner.
    save(QStringLiteral("cursorPen.png"), 36, 32, [&](QPainter &p) {
        QPainterPath path;
        path.moveTo(2, 30);
        path.lineTo(5, 21);
        path.lineTo(24, 3);
        path.lineTo(31, 10);
        path.lineTo(12, 28);
        path.closeSubpath();
        outlined(p, path, 2.5);
    });
    // Paint bucket: the drop at the middle of the right edge.
    save(QStringLiteral("cursorPaint.png"), 38, 36, [&](QPainter &p) {
        QPainterPath path;
        path.moveTo(4, 18);
        path.lineTo(17, 5);
        path.lineTo(30, 18);
        path.lineTo(17, 31);
        path.closeSubpath();
        outlined(p, path, 2.5);
        p.setPen(QPen(QColor(0, 0, 0), 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(34, 19), 3, 4);
    });
    // Move: four arrows around the centre.
    save(QStringLiteral("cursorMove.png"), 36, 36, [&](QPainter &p) {
        QPainterPath path;
        path.moveTo(18, 2);
        path.lineTo(18, 34);
        path.moveTo(2, 18);
        path.lineTo(34, 18);
        for (const QPointF &tip : {QPointF(18, 2), QPointF(18, 34), QPointF(2, 18), QPointF(34, 18)}) {
            const QPointF d = (QPointF(18, 18) - tip) / 16.0 * 6;
            const QPointF n(-d.y(), d.x());
            path.moveTo(tip + d + n);
            path.lineTo(tip);
            path.lineTo(tip + d - n);
        }
        outlined(p, path, 2.5);
    });
}

// Pictures of the keyboard page: the Win-lock and Windows-properties marks,
// the properties boxes' background and the colour-broadcast mark.
void keyboardPagePictures()
{
    save(QStringLiteral("icon_win_lock.png"), 64, 64, [](QPainter &p) {
        p.setPen(line(Accent, 4));
        p.drawRoundedRect(QRectF(14, 28, 36, 28), 4, 4);
        arc(p, QPointF(32, 28), 11, 180, 360);
        p.drawLine(QPointF(21, 28), QPointF(21, 22));
        p.drawLine(QPointF(43, 28), QPointF(43, 22));
        p.drawLine(QPointF(32, 38), QPointF(32, 46));
    });
    // A plain window with a title bar: the desktop's keyboard settings.
    save(QStringLiteral("icon_windows.png"), 64, 64, [](QPainter &p) {
        p.setPen(line(Accent, 4));
        p.drawRoundedRect(QRectF(8, 12, 48, 40), 4, 4);
        p.drawLine(QPointF(8, 22), QPointF(56, 22));
        p.drawLine(QPointF(18, 34), QPointF(46, 34));
        p.drawLine(QPointF(18, 42), QPointF(38, 42));
    });
    save(QStringLiteral("key_shuxing_bg.png"), 120, 80, [](QPainter &p) {
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(Panel);
        p.drawRoundedRect(QRectF(1, 1, 118, 78), 8, 8);
    });
    // Four coloured rays from one point: colours broadcast by another program.
    save(QStringLiteral("colour_broadcast.png"), 128, 128, [](QPainter &p) {
        const QColor colours[4] = {QColor(230, 60, 60), QColor(60, 200, 90), QColor(60, 120, 230), QColor(240, 200, 40)};
        for (int i = 0; i < 4; ++i) {
            p.setPen(line(colours[i], 10));
            p.drawLine(onCircle(QPointF(64, 64), 18, i * 90 + 45), onCircle(QPointF(64, 64), 54, i * 90 + 45));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Grey);
        p.drawEllipse(QPointF(64, 64), 12, 12);
    });
}

// The gradient-edit button under the mouse: the pen of icon_ribEdit1 in the accent colour.
void hoverPictures()
{
    save(QStringLiteral("icon_ribEdit2.png"), 32, 32, [](QPainter &p) {
        p.setPen(line(Accent, 2.5));
        p.drawLine(QPointF(8, 24), QPointF(22, 10));
        p.drawLine(QPointF(6, 27), QPointF(26, 27));
    });
}

// Background of the on-screen key picker, stretched over the whole picker
// (997 x 340 design pixels): a dark card whose top strip holds the title.
void keyPickerPicture()
{
    save(QStringLiteral("virtual_keyboard.png"), 1496, 496, [](QPainter &p) {
        const QRectF card(1, 1, 1494, 494);
        p.setPen(QPen(QColor(64, 64, 64), 2));
        p.setBrush(QColor(26, 26, 26, 245));
        p.drawRoundedRect(card, 14, 14);
        // Title strip: the label is 38 design pixels high.
        QPainterPath strip;
        strip.addRoundedRect(card, 14, 14);
        QPainterPath top;
        top.addRect(QRectF(0, 0, 1496, 56));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(34, 34, 34, 245));
        p.drawPath(strip.intersected(top));
        p.setPen(QPen(QColor(64, 64, 64), 2));
        p.drawLine(QPointF(2, 56), QPointF(1494, 56));
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRect(QRectF(2, 16, 5, 24));
    });
}

// The remaining pictures of the lighting editor and the mouse page: the side
// arrows of horizontal scroll bars, the disabled check marks, the mouse
// page's panel backgrounds and panel icons. Twice the design size.
void editorAndMousePictures()
{
    const std::pair<int, QColor> looks[] = {{1, Grey}, {2, Accent}};
    for (const auto &[n, colour] : looks) {
        const QColor c = colour;
        save(QStringLiteral("scroll_arrow_left%1.png").arg(n), 12, 12, [c](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QVector<QPointF>{QPointF(9, 1), QPointF(9, 11), QPointF(3, 6)});
        });
        save(QStringLiteral("scroll_arrow_right%1.png").arg(n), 12, 12, [c](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QVector<QPointF>{QPointF(3, 1), QPointF(3, 11), QPointF(9, 6)});
        });
    }
    // Disabled check marks: unchecked and checked, both dimmed.
    save(QStringLiteral("def_checkbox5.png"), 44, 44, [](QPainter &p) {
        p.setPen(line(Dim, 4));
        p.drawEllipse(QPointF(22, 22), 18, 18);
    });
    save(QStringLiteral("def_checkbox6.png"), 44, 44, [](QPainter &p) {
        p.setPen(line(Dim, 4));
        p.drawEllipse(QPointF(22, 22), 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(Dim);
        p.drawEllipse(QPointF(22, 22), 9, 9);
    });
    // The panels of the bottom row: a dark card with a faint edge.
    auto panel = [](const QString &name, int w, int h) {
        save(name, w, h, [w, h](QPainter &p) {
            p.setPen(QPen(QColor(60, 60, 60), 2));
            p.setBrush(Panel);
            p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 10, 10);
        });
    };
    panel(QStringLiteral("mouse_shuxing_bg1.png"), 632, 282);
    panel(QStringLiteral("mouse_shuxing_bg2.png"), 632, 184);
    panel(QStringLiteral("mouse_shuxing_bg3.png"), 712, 466);
    // DPI panel: a gauge; performance panel: a pulse.
    save(QStringLiteral("icon_mouse_dpi.png"), 114, 138, [](QPainter &p) {
        p.setPen(line(Accent, 6));
        arc(p, QPointF(57, 76), 40, 150, 390);
        p.drawLine(QPointF(57, 76), onCircle(QPointF(57, 76), 30, 300));
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(QPointF(57, 76), 6, 6);
    });
    save(QStringLiteral("icon_mouse_property.png"), 114, 138, [](QPainter &p) {
        p.setPen(line(Accent, 6));
        p.drawPolyline(QVector<QPointF>{QPointF(12, 76), QPointF(36, 76), QPointF(46, 50), QPointF(62, 104),
                                        QPointF(74, 66), QPointF(82, 76), QPointF(102, 76)});
    });
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/image");
    QDir().mkpath(outDir);

    QStringList keys;
    for (int i = 1; i <= 11; ++i)
        keys << QStringLiteral("feature%1").arg(i);
    for (int i = 1; i <= 18; ++i)
        keys << QStringLiteral("light%1").arg(i);
    for (const QString &key : qAsConst(keys)) {
        save(QStringLiteral("icon_%1_1.png").arg(key), 64, 64, [&](QPainter &p) { glyph(p, key, Grey); });
        save(QStringLiteral("icon_%1_2.png").arg(key), 64, 64, [&](QPainter &p) { glyph(p, key, Accent); });
    }

    // Selected row of a feature list: a raised panel with an accent edge.
    save(QStringLiteral("feature_bg.png"), 296, 56, [](QPainter &p) {
        p.fillRect(QRect(0, 0, 296, 56), Panel);
        p.fillRect(QRect(0, 0, 6, 56), Accent);
    });

    handle(QStringLiteral("def_slider1.png"), 20, 52, 6, false);
    handle(QStringLiteral("def_slider2.png"), 20, 52, 6, true);
    handle(QStringLiteral("def_slider3.png"), 32, 32, 15, false);
    handle(QStringLiteral("def_slider4.png"), 32, 32, 15, true);
    handle(QStringLiteral("def_slider5.png"), 48, 32, 10, false);
    handle(QStringLiteral("def_slider6.png"), 48, 32, 10, true);

    // Check box marks of the device buttons.
    save(QStringLiteral("def_radio1.png"), 44, 44, [](QPainter &p) {
        p.setPen(line(Dim, 4));
        p.drawEllipse(QPointF(22, 22), 18, 18);
    });
    save(QStringLiteral("def_radio2.png"), 44, 44, [](QPainter &p) {
        p.setPen(line(Accent, 4));
        p.drawEllipse(QPointF(22, 22), 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(QPointF(22, 22), 9, 9);
    });

    // Default icon of the vertical slider: a microphone.
    save(QStringLiteral("hs_lmd.png"), 128, 128, [](QPainter &p) {
        p.setPen(line(Grey, 8));
        p.drawRoundedRect(QRectF(46, 12, 36, 62), 18, 18);
        arc(p, QPointF(64, 58), 32, 0, 180);
        p.drawLine(QPointF(64, 90), QPointF(64, 112));
        p.drawLine(QPointF(44, 114), QPointF(84, 114));
    });

    // Icons of the other audio sliders: footsteps, voice, treble and bass.
    save(QStringLiteral("hs_jbs.png"), 128, 128, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Grey);
        for (const QPointF &at : {QPointF(42, 78), QPointF(86, 38)}) {
            p.drawEllipse(QRectF(at.x() - 14, at.y() - 24, 28, 40));
            p.drawEllipse(QRectF(at.x() - 10, at.y() + 20, 20, 16));
        }
    });
    save(QStringLiteral("hs_rs.png"), 128, 128, [](QPainter &p) {
        p.setPen(line(Grey, 8));
        p.drawEllipse(QPointF(52, 44), 22, 22);
        arc(p, QPointF(52, 112), 40, 180, 360);
        arc(p, QPointF(84, 44), 22, -50, 50);
        arc(p, QPointF(84, 44), 38, -50, 50);
    });
    auto note = [](QPainter &p, bool high) {
        p.setPen(line(Grey, 8));
        const qreal stemTop = high ? 14 : 30;
        p.drawLine(QPointF(78, stemTop), QPointF(78, 92));
        p.setPen(Qt::NoPen);
        p.setBrush(Grey);
        p.drawEllipse(QRectF(40, 80, 42, 30));
        p.setPen(line(Grey, 8));
        if (high) {
            p.drawLine(QPointF(78, 14), QPointF(106, 32));
            p.drawLine(QPointF(78, 34), QPointF(106, 52));
        } else {
            p.drawLine(QPointF(18, 118), QPointF(110, 118));
        }
    };
    save(QStringLiteral("hs_gy.png"), 128, 128, [&](QPainter &p) { note(p, true); });
    save(QStringLiteral("hs_dy.png"), 128, 128, [&](QPainter &p) { note(p, false); });
    // Frame of a disabled box.
    save(QStringLiteral("def_border3.png"), 24, 24, [](QPainter &p) {
        p.setPen(QPen(QColor(51, 51, 51), 1.5));
        p.setBrush(QColor(15, 15, 15));
        p.drawRoundedRect(QRectF(0.75, 0.75, 22.5, 22.5), 3, 3);
    });

    for (int level = 0; level <= 5; ++level)
        save(QStringLiteral("battery%1.png").arg(level), 96, 48,
             [level](QPainter &p) { drawBattery(p, level, Grey); });
    save(QStringLiteral("batteryFull.png"), 96, 48, [](QPainter &p) { drawBattery(p, 5, Accent); });
    save(QStringLiteral("batteryAdd.png"), 96, 48, [](QPainter &p) {
        drawBattery(p, 0, Grey);
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawPolygon(QVector<QPointF>{QPointF(48, 8), QPointF(30, 27), QPointF(43, 27), QPointF(38, 40),
                                QPointF(58, 21), QPointF(45, 21)});
    });
    homePictures();
    colourPictures();
    devicePictures();
    macroPictures();
    dpiPictures();
    mousePictures();
    onboardPictures();
    keyboardPagePictures();
    cursorPictures();
    keyPickerPicture();
    hoverPictures();
    editorAndMousePictures();
    return 0;
}
