#pragma once
// One DPI level of the mouse page's DPI strip: a checkable push button with
// the level's enable box, its current-level mark, a colour swatch and its DPI
// values. It reports the user's clicks on the box and the mark and never
// saves or sends anything; its own checked state (set by the page) means the
// level is open in the DPI editor.

#include <QPushButton>

#include "core/deviceconfig.h"

namespace Ui {
class DpiItem;
}

class DpiItem : public QPushButton
{
    Q_OBJECT

public:
    explicit DpiItem(QWidget *parent = nullptr);
    ~DpiItem() override;

    // Shows a copy of the level; the current-level mark is left alone.
    void setDpiLevel(const DpiLevel &level);
    DpiLevel dpiLevel() const { return level; }
    // The current level's box is hidden: the current level cannot be switched off.
    void setCurrent(bool current);
    bool isCurrent() const;
    // Restyles from the level's state and the button's checked state.
    void updateStyle();
    // Also enables the mark: a switched-off level cannot become current.
    void setEnabledStyle(bool enabled);
    // The sniper level: the word in place of box and mark. There is no way
    // back, and setScale hides the word, so it is applied after every scaling.
    void setSniper(bool on);
    void setScale();

signals:
    // `checked` is the level's new state: true when it was just switched off.
    void boxChecked(int index, bool checked);
    void radioClicked(int index);

private slots:
    void on_checkBox_clicked(bool checked);
    void on_radioButton_clicked();

private:
    void applyLook(bool enabled);

    Ui::DpiItem *ui;
    DpiLevel level{-1, 0, 0, 0, 0, QString()};
};
