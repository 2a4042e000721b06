#pragma once
// The gradient stop editor: a strip with one marker per stop above it. A press
// on a marker selects it, a sideways drag moves its stop, a drag far above or
// below removes it (never the last one), and a press on the strip adds a red
// stop. The owner recolours the selected stop with setCurrentColor and reads
// the stops with ribbonList; the editor emits nothing.

#include <QList>
#include <QWidget>

#include "core/keyrecords.h"

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class Ribbon;
class RibbonArrow;

class RibbonSlider : public QWidget
{
    Q_OBJECT

public:
    // Presses on the strip add stops up to this many.
    static constexpr int MaxStops = 20;

    explicit RibbonSlider(QWidget *parent = nullptr);

    // An empty list takes the strip's current stops. Clears the selection.
    void setRibbonList(const QList<RibbonItem> &list);
    // The stops ordered by point, equal points in list order.
    QList<RibbonItem> ribbonList() const;
    // Recolours the selected stop; nothing without a selection.
    void setCurrentColor(const QColor &color);
    void setScale();
    // Checkerboard behind the strip, for translucent stops.
    void setMosaic(bool on);

    // The markers, in stop order (for the owner's tests and look).
    QList<RibbonArrow *> arrows() const { return arrowList; }
    Ribbon *strip() const { return widget; }

public slots:
    void arrow_clicked(int index);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyScale();
    void rebuildArrows();
    int selectedArrow() const;

    QGridLayout *gridLayout;
    QVBoxLayout *layout;
    QFrame *frame;            // where the markers stand
    QHBoxLayout *hLayout;
    Ribbon *widget;           // the strip
    QList<RibbonItem> list;   // the stops being edited
    QList<RibbonArrow *> arrowList;
};
