#pragma once
// LED dot of a keyboard or headset canvas: a soft radial glow in one colour,
// painted beneath the device picture. A key shows a bright core inside a faint
// halo; a light zone (name "light") glows over its whole area.

#include <QColor>
#include <QLabel>

#include "page/lumera/dotsprite.h"

class LumeraLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LumeraLabel(QWidget *parent = nullptr);

    // The canvas scale; sets the radius of a key's core.
    void setScale(float scale) { m_scale = scale; }
    float scale() const { return m_scale; }
    // The element kind of the dot's key.
    void setName(const QString &name);
    QString name() const { return m_name; }
    void setColor(const QColor &color);
    // Stores the colour without a repaint, for a canvas that repaints its
    // changed dots together; true when it changed.
    bool storeColor(const QColor &color);
    QColor color() const { return m_color; }
    // What the dot paints at its size, for a canvas that paints it itself;
    // held as DotSprite::image holds it.
    const QImage &sprite() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_scale = 1.0f;
    QString m_name;
    DotSprite::Shape m_shape = DotSprite::Shape::Key;
    QColor m_color;
};
