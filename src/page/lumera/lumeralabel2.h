#pragma once
// LED dot of a mouse canvas: one radial glow, full colour out to 0.3 of its
// half-diagonal. The canvas may clip it to its zone's shape with a mask.

#include <QColor>
#include <QLabel>

#include "page/lumera/dotsprite.h"

class LumeraLabel2 : public QLabel
{
    Q_OBJECT

public:
    explicit LumeraLabel2(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    // Stores the colour without a repaint; true when it changed.
    bool storeColor(const QColor &color);
    QColor color() const { return m_color; }
    // What the dot paints at its size, for a canvas that paints it itself;
    // held as DotSprite::image holds it.
    const QImage &sprite() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
