#pragma once
// The frame of an editor canvas. It paints the canvas's dots and picture
// itself, over its own panel and under the buttons: a colour frame then
// repaints one region with one painter, instead of sending a paint event to
// every dot and to the picture, each clipped against a hundred siblings. The
// dot and picture widgets keep their places, colours and masks but do not
// paint on their own (their updates are off).

#include <QFrame>

#include <functional>

class DotBoard : public QFrame
{
    Q_OBJECT

public:
    explicit DotBoard(QWidget *parent = nullptr);

    // Paints the canvas's items; `region` is what is being repainted, in the
    // frame's coordinates.
    std::function<void(QPainter &painter, const QRegion &region)> paintItems;

    // Repaints an item: itself, or where its updates are off, its area of
    // the parent that paints it.
    static void repaintItem(QWidget *item);

protected:
    void paintEvent(QPaintEvent *event) override;
};
