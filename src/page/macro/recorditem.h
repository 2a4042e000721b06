#pragma once
// One row of the event list: delay, kind of event, press or release and the
// key or button name. The page sets its look: plain, partner or current.

#include <QWidget>

#include "core/macro.h"

namespace Ui {
class RecordItem;
}

class RecordItem : public QWidget
{
    Q_OBJECT

public:
    explicit RecordItem(QWidget *parent = nullptr);
    ~RecordItem() override;

    void setEvent(int row, const MacroEvent &event);
    void setSelected(bool current, bool selected);
    void setLanguage();

private:
    friend class TestMacroPage;

    QString parityLook() const;
    void showIcons(int set, bool highlighted);

    Ui::RecordItem *ui;
    int row = -1;
    MacroEvent event;
};
