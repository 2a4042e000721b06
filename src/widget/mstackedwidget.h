#pragma once
// The main window's page stack. Two picture strips lie over its top and bottom
// edges: in front of the home page (index 0), behind every other page.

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

    QLabel *topLabel = nullptr;
    QLabel *bottomLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onCurrentChanged(int index);

private:
    void placeStrips();
};
