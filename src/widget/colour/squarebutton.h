#pragma once
// Button of a secondary lighting zone: the zone's picture over its name, and
// at its foot a check box that links the zone to the main zone. It only shows
// and reports; what checking or linking a zone means is the page's.

#include <QPushButton>
#include <QString>

namespace Ui {
class SquareButton;
}

class SquareButton : public QPushButton
{
    Q_OBJECT

public:
    explicit SquareButton(QWidget *parent = nullptr);
    ~SquareButton() override;

    // Stores the pictures of the two looks and shows the one of the current
    // checked state.
    void setIcons(const QString &normal, const QString &checked);
    // A programmatic setChecked leaves the look alone; callers follow it with this.
    void updateLook(bool checked);
    void setName(const QString &name);
    // Emits nothing.
    void setLinkage(bool linkage);
    bool isLinkage() const;
    // The check box's font by the UI language, then its text.
    void setLanguage();

signals:
    // The user clicked the check box (focus true). The page calls its own
    // handlers with focus false when it loads a profile.
    void linkageChanged(bool linkage, bool focus);

private slots:
    void onClicked(bool checked);
    void on_checkBox_clicked(bool checked);

private:
    Ui::SquareButton *ui;
    QString normalIcon;
    QString checkedIcon;
};
