#pragma once
// Half-transparent preview of a Wheel or Wave effect over the keyboard
// picture: the gradient laid out the way the effect moves, a blue frame, and
// a centre marker that a press moves while the centre is being placed. The
// owner reads the centre back; there are no signals.

#include <QList>
#include <QPoint>
#include <QWidget>

#include "core/keyrecords.h"

class QLabel;

namespace Ui {
class ColorWindow;
}

class ColorWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ColorWindow(QWidget *parent = nullptr);
    ~ColorWindow() override;

    // kind is the effect's mode number (0 Wheel, 1 Wave), direction its option.
    void setMode(int kind, int direction);
    void setRibbon(const QList<RibbonItem> &ribbon);
    // Design coordinates of the picture; neither repaints nor moves the marker.
    void setCenter(int x, int y);
    QPoint center() const { return QPoint(cx, cy); }
    // Stretch of the gradient: v / 6 + 1.
    void setWidth(int v);
    void setScale(float z);
    void setCenterVisible(bool b);

    float widthFactorValue() const { return widthFactor; }
    QLabel *marker() const { return centerMarker; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeMarker();

    bool wheelClockwise = false;
    bool wheelCounterClockwise = false;
    bool waveLeft = false;
    bool waveRight = false;
    bool waveUp = false;
    bool waveDown = false;
    bool waveSpread = false;
    bool waveGather = false;
    Ui::ColorWindow *ui;
    float zoom = 1.0f;
    float widthFactor = 1.0f;
    bool centerEditable = false;
    int cx = 0;
    int cy = 0;
    QList<RibbonItem> ribbon;
    QLabel *centerMarker = nullptr;
};
