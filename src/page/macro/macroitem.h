#pragma once
// One row of the macro list: the macro's name, its selection look, a "more"
// button opening the row's menu, and an inline editor for renaming. The row
// only reports; the page changes the macro list.

#include <QWidget>

#include "core/macro.h"

namespace Ui {
class MacroItem;
}

class MacroItem : public QWidget
{
    Q_OBJECT

public:
    explicit MacroItem(QWidget *parent = nullptr);
    ~MacroItem() override;

    void setMacro(int index, const Macro &macro);
    void setSelected(bool selected);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void itemSelected(int index);
    void itemEdit(int index, QString type);
    void itemRename(int index, QString name);

private slots:
    void on_btnEdit_clicked();
    void onMacroPopUpItemClicked(QString type);
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    friend class TestMacroPage;

    void closeEditor();
    QString restingLook() const;

    Ui::MacroItem *ui;
    int index = -1;
    bool selected = false;
};
