#pragma once
// The box the keyboard page shows above a hovered key: the key's name, the
// kind of its function, the function's text and, for keys that cannot be
// remapped, a note strip. The page sizes, fills, shows and hides it; the box
// takes no input.

#include <QWidget>

namespace Ui {
class KeyButtonPopUp;
}

class KeyButtonPopUp : public QWidget
{
    Q_OBJECT

public:
    explicit KeyButtonPopUp(QWidget *parent = nullptr);
    ~KeyButtonPopUp() override;

    // The UI scale and the keyboard picture's zoom (which widens the name).
    void setScale(float zoom);
    // `text` is elided at its right end to 160 design pixels.
    void setInfo(const QString &name, const QString &title, const QString &text, bool note);

private:
    Ui::KeyButtonPopUp *ui;
};
