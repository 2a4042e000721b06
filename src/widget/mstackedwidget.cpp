/*
 * Stacks pages, keeps two picture strips in front of or behind them, and can put off polishing a
 * page until it first shows. While polish is held, a filter on the application swallows Polish
 * events from widgets in pages and lists them per page. The first showing, noticed by a raise, a
 * show or a change of current page, sends them again and then emits pageShowing. Until then the
 * size hints leave that page out. An AdoptPages scope works through file-wide state that the first
 * stack built inside it picks up.
 */
#include "widget/mstackedwidget.h"

#include "core/global.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>

// Exported by Qt's widgets module: the minimum size a layout gives a widget,
// as the stack's own layout takes it for each page.
QSize qSmartMinSize(const QWidget *widget);

namespace {
// One scope at a time: the end of a nested scope would clear the outer one's state as well.
bool adopting = false;
MStackedWidget::Polish adoptingPolish = MStackedWidget::PolishNow;
MStackedWidget *adoptingStack = nullptr;
}

MStackedWidget::AdoptPages::AdoptPages(Polish polish)
{
    adopting = true;
    adoptingPolish = polish;
}

MStackedWidget::AdoptPages::~AdoptPages()
{
    adopting = false;
    adoptingPolish = PolishNow;
    adoptingStack = nullptr;
}

QWidget *MStackedWidget::pageParent(QWidget *given)
{
    return given ? given : adoptingStack;
}

MStackedWidget::MStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
    // Only the first stack built in the scope takes the role; a further one created while it lasts
    // finds the pointer set and stays ordinary.
    if (adopting && !adoptingStack) {
        adoptingStack = this;
        if (adoptingPolish == HoldPolish)
            holdPolish();
    }
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MStackedWidget"));
    resize(240, 320);
    setWindowTitle(QStringLiteral("Form"));

    // The strips are never given to addWidget, so they have no page index and no layout moves
    // them; placeStrips does.
    topLabel = new QLabel(this);
    topLabel->setStyleSheet(QStringLiteral("QLabel{border-image:url(:/image/tab_bg1.png);}"));
    bottomLabel = new QLabel(this);
    bottomLabel->setStyleSheet(QStringLiteral("QLabel{border-image:url(:/image/tab_bg2.png);}"));
    placeStrips();
    topLabel->lower();
    bottomLabel->lower();

    connect(this, &QStackedWidget::currentChanged, this, &MStackedWidget::onCurrentChanged);
}

void MStackedWidget::onCurrentChanged(int index)
{
    // Shown some way that did not raise it first.
    firstShowing(currentWidget());
    // Switching has just raised the new page, so the strips must be brought to the front again on
    // each return to index 0.
    if (index == 0) {
        topLabel->raise();
        bottomLabel->raise();
    } else {
        topLabel->lower();
        bottomLabel->lower();
    }
}

void MStackedWidget::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    placeStrips();
}

void MStackedWidget::placeStrips()
{
    // The strip is 39 design pixels high and cut to whole pixels only at the end: at factor 1.25
    // it is 48.75, so the height is 48 and, in a stack 320 high, the lower strip starts at 271.
    const double strip = 39.0 * double(scaleFactor);
    topLabel->setGeometry(0, 0, width(), int(strip));
    bottomLabel->setGeometry(0, int(double(height()) - strip), width(), int(strip));
}

// ---- held polish ----------------------------------------------------------

void MStackedWidget::holdPolish()
{
    if (holding)
        return;
    holding = true;
    // Set on the application because each widget gets its own Polish event, however deep it lies;
    // a filter on the page would see only the page's.
    qApp->installEventFilter(this);
}

void MStackedWidget::endHold()
{
    if (!holding)
        return;
    holding = false;
    // Only the application's filter goes. Those that childEvent put on the pages stay, so first
    // showings are still noticed.
    qApp->removeEventFilter(this);
}

QWidget *MStackedWidget::pageOf(QObject *object) const
{
    if (!object->isWidgetType())
        return nullptr;
    for (auto *w = static_cast<QWidget *>(object); w; w = w->parentWidget()) {
        // The picture strips are children too, but no pages.
        if (w->parentWidget() == this)
            return indexOf(w) >= 0 ? w : nullptr;
        // A dialog owned by something in a page is a window of its own and is not held with that
        // page.
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// The child may still be under construction when it is added, so only its widget flag is tested,
// not its class or page index.
void MStackedWidget::childEvent(QChildEvent *event)
{
    // Every page is watched for its first showing.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QStackedWidget::childEvent(event);
}

void MStackedWidget::firstShowing(QWidget *page)
{
    if (!page || shownPages.contains(page))
        return;
    // One switch can lead here several times, so the page is listed before anything else happens;
    // events caused by the release or by a receiver then return at once. Polish comes before the
    // signal so that receivers can read polished sizes.
    shownPages.append(page);
    releasePolish(page);
    emit pageShowing(page);
}

bool MStackedWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (holding) {
            QWidget *page = pageOf(watched);
            if (page && !releasedPages.contains(page)) {
                if (!heldPages.contains(page))
                    heldPages.append(page);
                // The widget never sees the swallowed event, so this list is what releasePolish
                // makes it up from. The list holds QPointers because a widget may be deleted
                // before its page shows.
                unpolished[page].append(static_cast<QWidget *>(watched));
                return true;
            }
        }
        break;
    case QEvent::ZOrderChange:
        // Switching to a page makes it current, then raises it, then shows it;
        // a page merely added is lowered.
        if (watched == currentWidget())
            firstShowing(currentWidget());
        break;
    case QEvent::Show:
        // Catches a page shown directly instead of by switching. The widget test must come before
        // the cast, and indexOf leaves out the strips.
        if (watched->parent() == this && watched->isWidgetType() && indexOf(static_cast<QWidget *>(watched)) >= 0)
            firstShowing(static_cast<QWidget *>(watched));
        break;
    default:
        break;
    }
    return QStackedWidget::eventFilter(watched, event);
}

bool MStackedWidget::laysOutOnShowing(const QWidget *page)
{
    const auto *stack = qobject_cast<const MStackedWidget *>(page->parentWidget());
    // Follows the stack's holding state, not its list of held pages, so it turns false after
    // endHold even for a page still waiting.
    return stack && stack->holding;
}

bool MStackedWidget::laidOutWithItsPage(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (laysOutOnShowing(w))
            return true;
    }
    return false;
}

void MStackedWidget::releasePolish(QWidget *page)
{
    if (!page || releasedPages.contains(page))
        return;
    // Must precede the sending below, or the filter would swallow the same events again. A page
    // with nothing held is marked too, so its later widgets are polished at once.
    releasedPages.append(page);
    if (!heldPages.removeOne(page))
        return;
    const QList<QPointer<QWidget>> widgets = unpolished.take(page);
    for (const QPointer<QWidget> &widget : widgets) {
        if (widget) {
            QEvent polish(QEvent::Polish);
            QCoreApplication::sendEvent(widget, &polish);
        }
    }
    // The page counts in the size hints from now on, so the surrounding layout has to ask for them
    // again.
    updateGeometry();
}

// Takes the largest width and the largest height separately: pages of 300x200 and 250x400 give
// 300x400, to which the margins are added. An Ignored size policy counts as 0 in its direction.
template<class F>
QSize MStackedWidget::pagesSize(F &&size) const
{
    QSize total(0, 0);
    for (int i = 0; i < count(); ++i) {
        QWidget *page = widget(i);
        if (heldPages.contains(page))
            continue;
        QSize s = size(page);
        if (page->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            s.setWidth(0);
        if (page->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
            s.setHeight(0);
        total = total.expandedTo(s);
    }
    const QMargins frame = contentsMargins();
    return total + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

QSize MStackedWidget::sizeHint() const
{
    if (heldPages.isEmpty())
        return QStackedWidget::sizeHint();
    return pagesSize([](QWidget *page) { return page->sizeHint(); });
}

QSize MStackedWidget::minimumSizeHint() const
{
    if (heldPages.isEmpty())
        return QStackedWidget::minimumSizeHint();
    return pagesSize([](QWidget *page) { return qSmartMinSize(page); });
}
