/*
 * Turns design sizes and colours into fonts, pens, style sheets and tick positions. Scaling
 * happens at the moment of the call, so a value obtained earlier does not follow a later change of
 * scaleFactor. A button's colour lives in its style sheet text, written by one function and parsed
 * back by another.
 */
#include "widget/widgetstyle.h"

#include "core/global.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QIcon>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QWidget>

#include <cmath>

namespace WidgetStyle {

QString scaledNumber(float length)
{
    return QString::number(double(length) * double(scaleFactor), 'g', 6);
}

void installFontSubstitutes()
{
    // One pan-CJK family covers Latin, Han and Hangul alike.
    QFont::insertSubstitutions(FontFamily, {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC"),
                                            QStringLiteral("Noto Sans CJK KR")});
}

QFont uiFont(float pixelSize)
{
    QFont font(FontFamily);
    font.setWeight(QFont::Normal);
    // A small size at a low scale may come out as 0, which Qt rejects as a pixel size.
    font.setPixelSize(qMax(1, scaled(pixelSize)));
    return font;
}

QVector<int> tickOffsets(int intervals, int usableLength)
{
    QVector<int> offsets;
    if (intervals < 0)
        return offsets;
    // A one-value range has a single tick at the start.
    const double step = intervals > 0 ? double(usableLength) / intervals : 0.0;
    const double start = 3 * double(scaleFactor);
    // Both ends get a tick: 4 intervals over 90 pixels at scale 1 give 3, 25, 48, 70, 93.
    for (int i = 0; i <= intervals; ++i)
        offsets.append(int(std::trunc(i * step + start)));
    return offsets;
}

QPen tickPen()
{
    return QPen(QColor(204, 204, 204), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QString colorButtonStyle(const QColor &color)
{
    // Each arg() fills its placeholder in both rules. colorOfButtonStyle matches the first rule's
    // exact text, so change the two together.
    return QStringLiteral("QPushButton{background-color:rgb(%1,%2,%3);border-radius:2px}"
                          "QPushButton:hover{border:2px solid rgb(204,204,204);background-color:rgb(%1,%2,%3);"
                          "border-radius:2px;}")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

QColor colorOfButtonStyle(const QString &styleSheet)
{
    static const QRegularExpression first(
        QStringLiteral("^QPushButton\\{background-color:rgb\\((\\d{1,3}),(\\d{1,3}),(\\d{1,3})\\);"));
    const QRegularExpressionMatch m = first.match(styleSheet);
    if (!m.hasMatch())
        return QColor();
    return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

void setIconPath(QAbstractButton *button, const QString &path)
{
    button->setIcon(QIcon(path));
    button->setProperty("iconPath", path);
}

QSvgRenderer *svgRenderer(const QString &path)
{
    // Owned by the application object, so it goes with it.
    static QHash<QString, QPointer<QSvgRenderer>> renderers;
    QPointer<QSvgRenderer> &renderer = renderers[path];
    // Null for a path just inserted, and again once its renderer has been destroyed.
    if (!renderer)
        renderer = new QSvgRenderer(path, qApp);
    return renderer;
}

void setShown(QWidget *widget, bool visible)
{
    // Hiding always goes through, since an explicit hide keeps the widget hidden when its parent
    // shows.
    if (visible && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->parentWidget()
        && !widget->parentWidget()->isVisible())
        return;
    widget->setVisible(visible);
}

} // namespace WidgetStyle
