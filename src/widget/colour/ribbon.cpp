#include "widget/colour/ribbon.h"

#include <QFrame>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOption>

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
    , stops(defaultStops())
{
    // A form that places the strip keeps the name it gave it.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Ribbon"));
    resize(240, 77);
    setWindowTitle(QStringLiteral("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    // The frame only fills the layout; its panel border would be drawn over
    // the gradient.
    frame->setStyleSheet(QStringLiteral("QFrame#frame{border:none;background:transparent;}"));
    gridLayout->addWidget(frame, 0, 0);
}

QList<RibbonItem> Ribbon::defaultStops()
{
    return {{QColor(255, 0, 255), 0.0f},  {QColor(255, 0, 0), 0.17f}, {QColor(255, 255, 0), 0.33f},
            {QColor(0, 255, 0), 0.5f},    {QColor(0, 255, 255), 0.67f}, {QColor(0, 0, 255), 0.83f}};
}

QList<RibbonItem> Ribbon::ribbonList() const
{
    return stops;
}

void Ribbon::setRibbonList(const QList<RibbonItem> &list)
{
    if (!list.isEmpty())
        stops = list;
    update();
}

void Ribbon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A style-sheet background (the checkerboard behind translucent stops)
    // shows through the gradient.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);

    const int w = width();
    QLinearGradient gradient(0, 0, w, 0);
    // Of several stops at the smallest point the first in the list wins.
    float bound = 255;
    QColor lowest;
    for (const RibbonItem &item : stops) {
        if (item.point < bound) {
            bound = item.point;
            lowest = item.color;
        }
    }
    gradient.setColorAt(0, lowest);
    gradient.setColorAt(1, lowest);
    for (const RibbonItem &item : stops) {
        // The gradient takes positions from 0 to 1 only; others are left out.
        if (item.point >= 0 && item.point <= 1)
            gradient.setColorAt(item.point, item.color);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, w, height()), 4, 4);
}
