// Draws the pictures of the home page and the language chooser (row
// backgrounds, store icon, scroll arrows, carousel indicators, drop-down
// arrows) into resources/image/. Built and run by scripts/make-home-images.sh;
// the PNGs are committed. Drawn at twice the design size, so they stay sharp
// up to 200 %.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor Accent(255, 90, 50);
const QColor Grey(204, 204, 204);
const QColor Dark(15, 15, 15);
const QColor Panel(26, 26, 26);

QString outDir;

void save(const QString &name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    image.save(outDir + QLatin1Char('/') + name, "PNG");
}

QPen line(const QColor &c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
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

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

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
    return 0;
}
