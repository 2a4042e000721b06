#pragma once
// One key of the on-screen key picker: a push button that carries its key's
// record and reports clicks with the key's index.

#include <QPushButton>

#include "core/keyrecords.h"

namespace Ui {
class VirtualButton;
}

class VirtualButton : public QPushButton
{
    Q_OBJECT

public:
    explicit VirtualButton(QWidget *parent = nullptr);
    ~VirtualButton() override;

    void setKeyBtn(VirKeyBtn keyBtn) { m_keyBtn = keyBtn; }
    VirKeyBtn keyBtn() const { return m_keyBtn; }

signals:
    void btnClicked(int index, bool checked);

private slots:
    void onBtnClicked(bool checked);

private:
    Ui::VirtualButton *ui;
    VirKeyBtn m_keyBtn;
};
