#pragma once
// The about tab: the maker's pictures, buttons to its web site and contact
// page (opened by the desktop's URL handler) and the copyright line.

#include <QWidget>

namespace Ui {
class PageAbout;
}

class PageAbout : public QWidget
{
    Q_OBJECT

public:
    explicit PageAbout(QWidget *parent = nullptr);
    ~PageAbout() override;

public slots:
    void on_btnWeb_clicked();
    void on_btnCont_clicked();

private:
    Ui::PageAbout *ui;
};
