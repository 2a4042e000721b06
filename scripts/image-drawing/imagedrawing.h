#pragma once
// What the picture-drawing programs share: the palette and the drawing of
// one transparent PNG into the output folder.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>

inline const QColor Accent(255, 90, 50);
inline const QColor Grey(204, 204, 204);
inline const QColor Dim(102, 102, 102);
inline const QColor Panel(26, 26, 26);

// Where save() writes; main() sets it from its argument.
inline QString outDir;

inline void save(const QString &name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    image.save(outDir + QLatin1Char('/') + name, "PNG");
}
