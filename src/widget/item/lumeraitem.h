#pragma once
// One row of a device page's list of the lighting editor's light modes: the
// mode's name with a selected look. The list view that holds it handles clicks.

#include <QWidget>

namespace Ui {
class LumeraItem;
}

class LumeraItem : public QWidget
{
    Q_OBJECT

public:
    explicit LumeraItem(QWidget *parent = nullptr);
    ~LumeraItem() override;

    void setText(const QString &text);
    void setSelected(bool selected);

private:
    Ui::LumeraItem *ui;
};
