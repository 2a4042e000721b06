#pragma once
// The home page's store button: a picture above a caption.

#include <QPushButton>

namespace Ui {
class HomeButton;
}

class HomeButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HomeButton(QWidget *parent = nullptr);
    ~HomeButton() override;

    void setScale();
    void setLanguage();

private:
    Ui::HomeButton *ui;
};
