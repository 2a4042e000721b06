#include "page/lumera/canvasplaces.h"

#include <QVector>

#include <algorithm>
#include <limits>
#include <tuple>

namespace CanvasPlaces {

bool isFree(const QRect &r, const QList<QRect> &taken)
{
    for (const QRect &t : taken) {
        if (r.intersects(t))
            return false;
    }
    return true;
}

namespace {

// A start on one axis keeps the canvas within [lo, lo + extent); a canvas
// larger than that fits only at lo.
bool fits(int start, int length, int lo, int extent)
{
    if (length > extent)
        return start == lo;
    return start >= lo && start + length <= lo + extent;
}

qint64 areaOf(const QRect &r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

} // namespace

QPoint place(QPoint saved, QSize size, const QList<QRect> &taken, const QRect &view, const QRect &area)
{
    const int w = size.width();
    const int h = size.height();
    if (isFree(QRect(saved, size), taken))
        return saved;

    // The nearest free place keeps the saved coordinate on an axis, or lies
    // against an edge of the area, of the view or of a placed canvas.
    QVector<int> xs{saved.x(), area.left(), area.left() + area.width() - w, view.left(), view.left() + view.width() - w};
    QVector<int> ys{saved.y(), area.top(), area.top() + area.height() - h, view.top(), view.top() + view.height() - h};
    for (const QRect &t : taken) {
        xs << t.left() + t.width() << t.left() - w;
        ys << t.top() + t.height() << t.top() - h;
    }

    // Least of it outside the view first, then the shortest way, then the
    // higher and the further left, so that ties always end alike.
    using Score = std::tuple<qint64, qint64, int, int>;
    Score best{std::numeric_limits<qint64>::max(), 0, 0, 0};
    bool found = false;
    for (const int y : qAsConst(ys)) {
        if (!fits(y, h, area.top(), area.height()))
            continue;
        for (const int x : qAsConst(xs)) {
            if (!fits(x, w, area.left(), area.width()))
                continue;
            const QRect r(x, y, w, h);
            if (!isFree(r, taken))
                continue;
            const qint64 dx = x - saved.x();
            const qint64 dy = y - saved.y();
            const Score score{areaOf(r) - areaOf(r & view), dx * dx + dy * dy, y, x};
            if (!found || score < best) {
                best = score;
                found = true;
            }
        }
    }
    if (found)
        return QPoint(std::get<3>(best), std::get<2>(best));

    // The area is full: below everything, at the area's left edge.
    int bottom = area.top();
    for (const QRect &t : taken)
        bottom = std::max(bottom, t.top() + t.height());
    return QPoint(area.left(), bottom);
}

} // namespace CanvasPlaces
