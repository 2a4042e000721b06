// Draws the lighting editor's pictures (tool icons, layer power switch, field
// borders, buttons, tip marks, light-mode list highlight) into resources/image/.
// Built and run by scripts/make-lumera-images.sh; the PNGs are committed.

#include "../image-drawing/imagedrawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

// Round caps reach half the pen width past each end point, so with the default width of 3 a stroke
// ending at y = 8 paints up to y = 6.5. Keep coordinates at least that far inside the canvas.
QPen line(const QColor &c, qreal width = 3)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Tool glyphs on a 48 x 48 canvas.
void glyph(QPainter &p, int tool, const QColor &c)
{
    p.setPen(line(c));
    p.setBrush(Qt::NoBrush);
    // The outline pen and empty brush set above hold for every case unless it changes them. A
    // number outside 1 to 10 draws nothing.
    switch (tool) {
    case 1: {   // select: dashed frame
        QPen pen = line(c);
        // Qt counts dash lengths in pen widths, so 2.0 at width 3 means 6 pixels. The round caps
        // then lengthen each dash by 3 and shorten each gap to 3.
        pen.setDashPattern({2.0, 2.0});
        p.setPen(pen);
        p.drawRect(QRectF(10, 10, 28, 28));
        break;
    }
    case 2:   // magic wand
        p.drawLine(QPointF(12, 38), QPointF(30, 20));
        p.drawLine(QPointF(34, 8), QPointF(34, 16));
        p.drawLine(QPointF(30, 12), QPointF(38, 12));
        p.drawLine(QPointF(40, 20), QPointF(40, 24));
        break;
    case 3: {   // pen
        QPainterPath path;
        path.moveTo(12, 36);
        path.lineTo(14, 28);
        path.lineTo(32, 10);
        path.lineTo(38, 16);
        path.lineTo(20, 34);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 4: {   // paint bucket
        QPainterPath path;
        path.moveTo(14, 22);
        path.lineTo(26, 10);
        path.lineTo(38, 22);
        path.lineTo(26, 34);
        path.closeSubpath();
        p.drawPath(path);
        // Filled only now, so that the bucket above stays an outline and just the drop is solid.
        p.setBrush(c);
        p.drawEllipse(QPointF(38, 34), 3, 4);
        break;
    }
    case 5:   // move: four arrows
        p.drawLine(QPointF(24, 8), QPointF(24, 40));
        p.drawLine(QPointF(8, 24), QPointF(40, 24));
        for (const QPointF &tip : {QPointF(24, 8), QPointF(24, 40), QPointF(8, 24), QPointF(40, 24)}) {
            // Each tip lies 16 from the centre, so d is a step of 5 back towards it and n the same
            // length sideways. For the tip (24, 8), d is (0, 5) and n is (-5, 0), and the strokes
            // end at (19, 13) and (29, 13).
            const QPointF d = (QPointF(24, 24) - tip) / 16.0 * 5;
            const QPointF n(-d.y(), d.x());
            p.drawLine(tip, tip + d + n);
            p.drawLine(tip, tip + d - n);
        }
        break;
    case 6:   // eraser
        p.drawRoundedRect(QRectF(10, 18, 28, 14), 3, 3);
        p.drawLine(QPointF(22, 18), QPointF(22, 32));
        p.drawLine(QPointF(10, 38), QPointF(38, 38));
        break;
    case 7:
    case 8:   // zoom in, zoom out
        p.drawEllipse(QPointF(21, 21), 11, 11);
        p.drawLine(QPointF(29, 29), QPointF(39, 39));
        p.drawLine(QPointF(16, 21), QPointF(26, 21));
        // Both zooms share the lens, the handle and the minus; this upright turns the minus into a
        // plus.
        if (tool == 7)
            p.drawLine(QPointF(21, 16), QPointF(21, 26));
        break;
    case 9:
    case 10: {   // undo, redo
        p.save();
        if (tool == 10) {
            // Translating before scaling maps x to 48 - x, so the undo arrow's tip at x = 14 lands
            // at 34 for redo. The save() and restore() around it keep the mirroring from the
            // caller's painter.
            p.translate(48, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        path.moveTo(14, 20);
        path.lineTo(30, 20);
        path.cubicTo(42, 20, 42, 38, 30, 38);
        path.lineTo(20, 38);
        p.drawPath(path);
        p.drawLine(QPointF(14, 20), QPointF(20, 14));
        p.drawLine(QPointF(14, 20), QPointF(20, 26));
        p.restore();
        break;
    }
    }
}

void powerSwitch(const QString &name, const QColor &c)
{
    save(name, 34, 24, [c](QPainter &p) {
        p.setPen(line(c, 2.5));
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from the right.
        // Starting at 120 and sweeping 300 ends at 60, which leaves a 60 degree gap at the top for
        // the upright stroke.
        p.drawArc(QRectF(9, 4, 16, 16), 120 * 16, 300 * 16);
        p.drawLine(QPointF(17, 2.5), QPointF(17, 11));
    });
}

void border(const QString &name, const QColor &edge)
{
    save(name, 24, 24, [edge](QPainter &p) {
        p.setPen(QPen(edge, 1.5));
        p.setBrush(QColor(15, 15, 15));
        // The inset is half the 1.5 pen, so the outline's outer edge falls exactly on 0 and 24 and
        // isn't clipped.
        p.drawRoundedRect(QRectF(0.75, 0.75, 22.5, 22.5), 3, 3);
    });
}

void button(const QString &name, const QColor &edge, const QColor &fill)
{
    save(name, 24, 24, [edge, fill](QPainter &p) {
        p.setPen(QPen(edge, 1.5));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0.75, 0.75, 22.5, 22.5), 3, 3);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Has to be set before the first save(), which builds its path from it. Without an argument
    // the pictures go to the current directory.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    for (int tool = 1; tool <= 10; ++tool) {
        save(QStringLiteral("icon_lumera%1_1.png").arg(tool), 48, 48, [tool](QPainter &p) { glyph(p, tool, Grey); });
        save(QStringLiteral("icon_lumera%1_2.png").arg(tool), 48, 48, [tool](QPainter &p) { glyph(p, tool, Accent); });
    }
    // The pen and the bucket start in their resting look.
    for (int tool : {3, 4})
        save(QStringLiteral("icon_lumera%1_4.png").arg(tool), 48, 48, [tool](QPainter &p) { glyph(p, tool, Dim); });
    // The active tool: its glyph in the accent colour on a raised panel.
    for (int tool = 1; tool <= 5; ++tool)
        save(QStringLiteral("icon_lumera%1_3.png").arg(tool), 48, 48, [tool](QPainter &p) {
            // The panel goes first because the glyph is painted over it. glyph() sets its own pen
            // and brush, so the ones used here don't affect it.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(51, 51, 51));
            p.drawRoundedRect(QRectF(1, 1, 46, 46), 8, 8);
            glyph(p, tool, Accent);
        });

    powerSwitch(QStringLiteral("layer_power1.png"), Grey);
    powerSwitch(QStringLiteral("layer_power2.png"), QColor(68, 68, 68));
    powerSwitch(QStringLiteral("layer_power3.png"), Accent);
    // Half of Accent in each channel, rounded up: 255, 90, 50 gives 128, 45, 25.
    powerSwitch(QStringLiteral("layer_power4.png"), QColor(128, 45, 25));

    border(QStringLiteral("def_border1.png"), Dim);
    border(QStringLiteral("def_border2.png"), Accent);
    button(QStringLiteral("default_button1.png"), QColor(51, 51, 51), Panel);
    button(QStringLiteral("default_button2.png"), Accent, Panel);
    button(QStringLiteral("default_button3.png"), QColor(38, 38, 38), QColor(20, 20, 20));

    // Light-mode list highlight: the accent bar on the right.
    save(QStringLiteral("feature_bg_r.png"), 296, 56, [](QPainter &p) {
        p.fillRect(QRect(0, 0, 296, 56), Panel);
        p.fillRect(QRect(290, 0, 6, 56), Accent);
    });

    save(QStringLiteral("icon_ribEdit1.png"), 32, 32, [](QPainter &p) {
        p.setPen(line(Grey, 2.5));
        p.drawLine(QPointF(8, 24), QPointF(22, 10));
        p.drawLine(QPointF(6, 27), QPointF(26, 27));
    });
    save(QStringLiteral("icon_tip.png"), 24, 24, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(QRectF(1, 1, 22, 22));
        p.setPen(line(Qt::white, 3));
        p.drawLine(QPointF(12, 6), QPointF(12, 13));
        // A point takes its shape from the pen, so the round cap makes this a dot 3 pixels wide.
        p.drawPoint(QPointF(12, 18));
    });
    save(QStringLiteral("tip_border.png"), 12, 12, [](QPainter &p) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        // The half-pixel offset centres the 1-pixel pen on pixels 0 and 11, which keeps the frame
        // sharp under antialiasing. No brush is set, so the inside stays transparent.
        p.drawRect(QRectF(0.5, 0.5, 11, 11));
    });
    // def_more1, icon_add1 and icon_delete1 are the macro editor's pictures, shared.
    return 0;
}
