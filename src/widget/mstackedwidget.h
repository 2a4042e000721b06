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
    // hands itself to the pages as their parent from the start.
    class AdoptPages
    {
    public:
        AdoptPages();
        ~AdoptPages();
        AdoptPages(const AdoptPages &) = delete;
        AdoptPages &operator=(const AdoptPages &) = delete;
    };
    // `given`, or the adopting stack when `given` is null.
    static QWidget *pageParent(QWidget *given);

    // Polishing every widget of every page is most of what a window's first
    // showing costs (style rules, pictures), and only the current page is
    // seen then. While a PolishHold lives, the widgets of the given pages (but
    // the current one) are not polished; such a page is polished, in the
    // order the toolkit would have, just before it first comes on screen,
    // and until then the stack's size leaves it out. A page that is laid out
    // while it is held is released first: its layout reads polished sizes.
    class PolishHold
    {
    public:
        PolishHold(MStackedWidget *stack, const QList<const QWidget *> &pages);
        ~PolishHold();
        PolishHold(const PolishHold &) = delete;
        PolishHold &operator=(const PolishHold &) = delete;

    private:
        MStackedWidget *stack;
    };
    // Polishes what was held of `page` (nothing when nothing is held).
    void releasePolish(QWidget *page);
    // True while `page` waits for its polish.
    bool holdsPolish(const QWidget *page) const { return heldPages.contains(const_cast<QWidget *>(page)); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QLabel *topLabel = nullptr;
    QLabel *bottomLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onCurrentChanged(int index);

private:
    void placeStrips();
    // The page (a widget of the stack) that `widget` is or lies in, else null.
    QWidget *pageOf(QObject *object) const;
    // Over the pages whose size counts, as the stack's layout does over all.
    template<class F> QSize pagesSize(F &&size) const;

    bool holding = false;
    QList<QWidget *> heldPages;
    // Per held page, its widgets whose polish was held, in the order it was asked for.
    QHash<QWidget *, QList<QPointer<QWidget>>> unpolished;
};
