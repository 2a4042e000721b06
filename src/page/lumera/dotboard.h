#pragma once
// The frame of an editor canvas. It paints the canvas's dots and picture
// itself, over its own panel and under the buttons: a colour frame then
// repaints one region with one painter, instead of sending a paint event to
// every dot and to the picture, each clipped against a hundred siblings. The
// dot and picture widgets keep their places, colours and masks but do not
// paint on their own (their updates are off).

#include <QColor>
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

    // The plain colour that shows beneath the board. Given one, the board
    // paints it itself and is opaque, so a colour frame repaints the board
    // alone instead of first painting the window and every transparent
    // widget between them. An invalid or translucent colour (the default)
    // leaves the board transparent.
    void setBackdrop(const QColor &colour);
    QColor backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_backdrop;
};
