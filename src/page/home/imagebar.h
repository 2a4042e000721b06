#pragma once
// One page indicator of the home page's picture carousel: a button that knows
// the index of its picture and reports it when clicked.

#include <QPushButton>

class ImageBar : public QPushButton
{
    Q_OBJECT

public:
    explicit ImageBar(QWidget *parent = nullptr);

    void setIndex(int index) { m_index = index; }
    int index() const { return m_index; }

signals:
    void btnClicked(int index);

private slots:
    void onClicked();

private:
    int m_index = -1;
};
