#pragma once
// The about tab: the maker's pictures, buttons to its web site and contact
// page (opened by the desktop's URL handler) and the copyright line.

#include <QWidget>

class PageAbout : public QWidget
{
    Q_OBJECT

public:
    explicit PageAbout(QWidget *parent = nullptr);

public slots:
    void on_btnWeb_clicked();
    void on_btnCont_clicked();
};
