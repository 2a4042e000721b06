#pragma once
// The main window's page stack. Two picture strips lie over its top and bottom
// edges: in front of the home page (index 0), behind every other page.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStackedWidget>

class QLabel;

class MStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit MStackedWidget(QWidget *parent = nullptr);

    // A form builds its stack's pages without a parent and adds them after.
    // Moving a finished page under a styled window polishes every one of its
    // widgets once more, which is most of the main window's start-up. While a
    // form is being built inside an AdoptPages scope, the stack it creates
    // hands itself to the pages as their parent from the start, and holds
    // their polish from the start when asked to (holdPolish).
    enum Polish { PolishNow, HoldPolish };
    class AdoptPages
    {
    public:
        explicit AdoptPages(Polish polish = PolishNow);
        ~AdoptPages();
        AdoptPages(const AdoptPages &) = delete;
        AdoptPages &operator=(const AdoptPages &) = delete;
    };
    // `given`, or the adopting stack when `given` is null.
    static QWidget *pageParent(QWidget *given);

    // Polishing every widget of every page is most of what building and first
    // showing a window costs (style rules, pictures), and only the current
    // page is seen then. While the stack holds polish, a widget of a page is
    // not polished when it asks to be; its page is polished, in the order the
    // toolkit would have, just before it first comes on screen, and until
    // then the stack's size leaves it out. A page laid out while it is held
    // is to be released first: its layout reads polished sizes.
    void holdPolish();
    // Widgets asking from now on are polished at once; the pages held so far
    // still wait for their first showing.
    void endHold();
    // Polishes what was held of `page`; it is never held again.
    void releasePolish(QWidget *page);
    // True when `page` lies in a stack that holds its pages' polish: such a
    // page is laid out when it first comes on screen (pageShowing), not when built.
    static bool laysOutOnShowing(const QWidget *page);
    // True when `widget` lies on such a page: the page's layout scales it.
    static bool laidOutWithItsPage(const QWidget *widget);
    // True while `page` waits for its polish.
    bool holdsPolish(const QWidget *page) const { return heldPages.contains(const_cast<QWidget *>(page)); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QLabel *topLabel = nullptr;
    QLabel *bottomLabel = nullptr;

signals:
    // A page is about to come on screen for the first time, its polish done.
    void pageShowing(QWidget *page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onCurrentChanged(int index);

private:
    void placeStrips();
    // The page (a widget of the stack) that `widget` is or lies in, else null.
    QWidget *pageOf(QObject *object) const;
    void firstShowing(QWidget *page);
    // Over the pages whose size counts, as the stack's layout does over all.
    template<class F> QSize pagesSize(F &&size) const;

    bool holding = false;
    QList<QWidget *> heldPages;
    QList<QWidget *> releasedPages;
    QList<QWidget *> shownPages;
    // Per held page, its widgets whose polish was held, in the order it was asked for.
    QHash<QWidget *, QList<QPointer<QWidget>>> unpolished;
};
