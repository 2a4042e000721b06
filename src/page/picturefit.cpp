/*
 * Measures the space that shown panels claim and turns the room left into a picture zoom.
 * shownWidth and shownHeight do the measuring, and zoomFor picks the zoom. The Watch filters,
 * children of the page, call the given refit when a panel's visibility or a widget's font changes.
 */
#include "page/picturefit.h"

#include "core/global.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace PictureFit {

namespace {

// The events come to the panel itself whether or not the page is on screen.
class Watch : public QObject
{
public:
    Watch(QObject *parent, std::initializer_list<QEvent::Type> types, std::function<void()> refit)
        : QObject(parent)
        , m_types(types)
        , m_refit(std::move(refit))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A refit may itself show panels or set fonts, which sends the same events straight back
        // here. The flag stops that recursion; events arriving meanwhile start no second run.
        if (!m_running && std::find(m_types.begin(), m_types.end(), event->type()) != m_types.end()) {
            m_running = true;
            m_refit();
            m_running = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QEvent::Type> m_types;
    std::function<void()> m_refit;
    bool m_running = false;
};

} // namespace

float zoomFor(float pageZoom, QSize design, QSize room)
{
    const float s = scaleFactor;
    if (design.isEmpty() || s <= 0)
        return pageZoom;
    // A 1000x400 design at scale 1.5 needs 1500x600. Room of 1200x600 gives 0.8 and 1.0, so a page
    // zoom of 1 becomes 0.8. Negative room counts as 0.
    const float byWidth = float(std::max(room.width(), 0)) / (float(design.width()) * s);
    const float byHeight = float(std::max(room.height(), 0)) / (float(design.height()) * s);
    return std::min({pageZoom, byWidth, byHeight});
}

int shownWidth(const QWidget *page, std::initializer_list<const QWidget *> columns)
{
    int width = 0;
    for (const QWidget *column : columns) {
        // isVisibleTo ignores whether the page itself is on screen, so a hidden page still
        // measures correctly.
        if (column->isVisibleTo(page))
            width += std::max(column->minimumWidth(), column->minimumSizeHint().width());
    }
    return width;
}

int shownHeight(const QWidget *page, const QWidget *panel)
{
    if (!panel->isVisibleTo(page))
        return 0;
    return std::max(panel->minimumHeight(), panel->minimumSizeHint().height());
}

void whenShownOrHidden(QWidget *page, std::initializer_list<QWidget *> panels, std::function<void()> refit)
{
    auto *watch = new Watch(page, {QEvent::ShowToParent, QEvent::HideToParent}, std::move(refit));
    for (QWidget *panel : panels)
        panel->installEventFilter(watch);
}

void whenFontChanged(QWidget *page, std::initializer_list<QWidget *> widgets, std::function<void()> refit)
{
    auto *watch = new Watch(page, {QEvent::FontChange}, std::move(refit));
    for (QWidget *widget : widgets)
        widget->installEventFilter(watch);
}

} // namespace PictureFit
