#pragma once
// A gradient strip: paints its colour stops left to right in a rounded
// rectangle, the stretch beyond the last stop blending back into the lowest
// one so that the strip reads as a cycle. Display only; no signals.

#include <QList>
#include <QWidget>

#include "core/keyrecords.h"

class QFrame;
class QGridLayout;

class Ribbon : public QWidget
{
    Q_OBJECT

public:
    explicit Ribbon(QWidget *parent = nullptr);

    QList<RibbonItem> ribbonList() const;
    // An empty list keeps the stops: the strip always has one to paint.
    void setRibbonList(const QList<RibbonItem> &list);

    // The six stops a new strip shows.
    static QList<RibbonItem> defaultStops();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGridLayout *gridLayout;
    QFrame *frame;
    QList<RibbonItem> stops;
};
