/*
 * Keeps a gradient's stops in list and mirrors them in the strip and in arrowList, where marker i
 * belongs to stop i. Adding or removing a stop goes through setRibbonList, which replaces the
 * markers and so drops the selection. Recolouring and dragging change one entry in place and hand
 * the list to the strip again. Presses on the strip arrive through the event filter, presses on a
 * marker through its clicked signal.
 */
#include "widget/colour/ribbonslider.h"

#include "core/global.h"
#include "core/settingsxml.h"
#include "widget/colour/ribbon.h"
#include "widget/colour/ribbonarrow.h"

#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

RibbonSlider::RibbonSlider(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("RibbonSlider"));
    resize(306, 50);
    setWindowTitle(QStringLiteral("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    layout = new QVBoxLayout();
    layout->setObjectName(QStringLiteral("layout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    // Only the markers show in the marker area, not a panel border.
    frame->setStyleSheet(QStringLiteral("QFrame#frame{border:none;background:transparent;}"));
    layout->addWidget(frame, 1);
    hLayout = new QHBoxLayout();
    hLayout->setObjectName(QStringLiteral("hLayout"));
    hLayout->setSpacing(0);
    widget = new Ribbon(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(0, 18);
    hLayout->addWidget(widget);
    layout->addLayout(hLayout);
    gridLayout->addLayout(layout, 0, 0);

    applyScale();
    widget->installEventFilter(this);
}

void RibbonSlider::applyScale()
{
    // Inset by half a marker on each side, so that a marker's middle stands
    // above its stop.
    hLayout->setContentsMargins(scaledMargins(5, 0, 5, 0));
    widget->setFixedHeight(scaled(18));
}

void RibbonSlider::setRibbonList(const QList<RibbonItem> &stops)
{
    // The strip ignores an empty list, so it still holds the stops it last painted, and these are
    // taken back here.
    list = stops.isEmpty() ? widget->ribbonList() : stops;
    widget->setRibbonList(list);
    rebuildArrows();
}

QList<RibbonItem> RibbonSlider::ribbonList() const
{
    // Reads the strip, which has its default stops even before setRibbonList is first called. Only
    // the copy is sorted: reordering list itself would break the match between markers and stops.
    QList<RibbonItem> sorted = widget->ribbonList();
    SettingsXml::sortRibbonItems(sorted);
    return sorted;
}

void RibbonSlider::setCurrentColor(const QColor &color)
{
    const int i = selectedArrow();
    if (i < 0)
        return;
    list[i].color = color;
    arrowList.at(i)->setColor(color);
    widget->setRibbonList(list);
}

void RibbonSlider::setScale()
{
    applyScale();
    widget->setRibbonList(list);
    rebuildArrows();
}

void RibbonSlider::setMosaic(bool on)
{
    widget->setStyleSheet(on ? QStringLiteral("QWidget#widget{background-image:url(:/image/mosaic.png);"
                                              "background-repeat:repeat-xy;border-radius:5px;}")
                             : QString());
}

void RibbonSlider::arrow_clicked(int index)
{
    for (int i = 0; i < arrowList.size(); ++i)
        arrowList.at(i)->setSelected(i == index);
}

int RibbonSlider::selectedArrow() const
{
    for (int i = 0; i < arrowList.size(); ++i) {
        if (arrowList.at(i)->isSelected())
            return i;
    }
    return -1;
}

void RibbonSlider::rebuildArrows()
{
    // Deferred: the marker being dragged when its stop goes must outlive the
    // move handler that removed it.
    for (RibbonArrow *arrow : qAsConst(arrowList))
        arrow->deleteLater();
    arrowList.clear();
    const int w = widget->width();
    for (int i = 0; i < list.size(); ++i) {
        auto *arrow = new RibbonArrow(frame);
        // The left edge needs no correction because the strip starts half a marker in. At scale 1,
        // with a strip 296 wide and a point of 0.5, the marker starts at 148 and its middle is at
        // 153, which is also 5 + 148, the stop's place on the strip.
        arrow->setGeometry(int(w * list.at(i).point), 0, scaled(10), scaled(17));
        arrow->setIndex(i);
        arrow->setColor(list.at(i).color);
        arrow->setFocusPolicy(Qt::NoFocus);
        // A child made after its parent became visible stays hidden until shown.
        arrow->show();
        connect(arrow, &RibbonArrow::clicked, this, &RibbonSlider::arrow_clicked);
        arrowList.append(arrow);
    }
}

void RibbonSlider::mouseMoveEvent(QMouseEvent *event)
{
    const int i = selectedArrow();
    if (i < 0)
        return;
    RibbonArrow *arrow = arrowList.at(i);
    const int w = widget->width();
    const int x = qRound(event->localPos().x());
    // The event position is in the slider's coordinates, so half a marker, the strip's inset,
    // comes off first: x = 153 with a marker 10 wide gives 148 / 296 = 0.5. The bounds hold the
    // stop at an end when the drag goes past it.
    const float point = qBound(0.0f, (x - arrow->width() / 2.0f) / float(w), 1.0f);
    list[i].point = point;
    arrow->move(int(w * point), 0);
    // Must come before the removal below: if the last stop is removed, setRibbonList gets an empty
    // list and restores that stop from the strip.
    widget->setRibbonList(list);

    const int y = qRound(event->localPos().y());
    // Measured from the slider's top edge; at scale 1, y = 51 or y = -51 removes the stop and y =
    // 50 keeps it.
    const float limit = 50 * scaleFactor;
    if (y > limit || y < -limit) {
        list.removeAt(i);
        // The new markers start unselected, so further moves of the same drag end at the check at
        // the top.
        setRibbonList(list);
    }
}

bool RibbonSlider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget && event->type() == QEvent::MouseButtonPress && list.size() < MaxStops) {
        const auto *press = static_cast<QMouseEvent *>(event);
        const int x = qRound(press->localPos().x());
        // Here the position is in the strip's own coordinates, so no inset comes off: x = 74 on a
        // strip 296 wide gives 0.25. The stop goes to the end of the list wherever it lies.
        list.append({QColor(255, 0, 0), x / float(widget->width())});
        setRibbonList(list);
    }
    return QWidget::eventFilter(watched, event);
}
