#pragma once
// The small menu of a macro row: rename, delete, copy, export. A left click
// on an entry reports its key and closes the menu.

#include <QWidget>

namespace Ui {
class MacroPopUp;
}

class MacroPopUp : public QWidget
{
    Q_OBJECT

public:
    explicit MacroPopUp(QWidget *parent = nullptr);
    ~MacroPopUp() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void itemClicked(QString type);

private:
    Ui::MacroPopUp *ui;
};
