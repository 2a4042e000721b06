#pragma once
// The small pop-up below the title bar's account button while a user is
// logged in: the user's e-mail and the two choices, change password and log
// out. Created anew at each opening; a choice closes and deletes it.

#include <QWidget>

namespace Ui {
class UserInfoPopUp;
}

class UserInfoPopUp : public QWidget
{
    Q_OBJECT

public:
    explicit UserInfoPopUp(QWidget *parent);
    ~UserInfoPopUp() override;

    void setEmail(const QString &email);

signals:
    // "update" or "exit".
    void itemClicked(QString type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Dismissed by a click outside: deleted too, not kept hidden in the window.
    void hideEvent(QHideEvent *event) override;

private:
    Ui::UserInfoPopUp *ui;
};
