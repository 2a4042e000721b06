#pragma once
// The row of page indicators under the home page's picture carousel: one
// ImageBar per picture, the current one highlighted. A click reports the
// picture's index; the page decides what is current.

#include <QList>
#include <QWidget>

class ImageBar;

namespace Ui {
class HomeImageBar;
}

class HomeImageBar : public QWidget
{
    Q_OBJECT

public:
    explicit HomeImageBar(QWidget *parent = nullptr);
    ~HomeImageBar() override;

    void setScale();
    // Replaces the indicators by `count` new ones, none marked.
    void setCount(int count);
    // Marks the indicator at `index`; an index outside the row marks none.
    void setCurrent(int index);

    int count() const { return m_count; }
    const QList<ImageBar *> &indicators() const { return m_bars; }

signals:
    void clicked(int index);

private slots:
    void onBtnClicked(int index);

private:
    Ui::HomeImageBar *ui;
    int m_count = 0;
    int m_marked = -1;
    QList<ImageBar *> m_bars;
};
