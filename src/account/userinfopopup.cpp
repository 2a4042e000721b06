/*
 * Shows the e-mail above two labels that act as buttons. The constructor installs the pop-up as
 * event filter on both, and eventFilter turns a left press into itemClicked with the label's word.
 * Whether by a choice or by a click elsewhere, the pop-up ends in deleteLater, so an owner must
 * not keep using its pointer after it has closed.
 */
#include "account/userinfopopup.h"
#include "ui_userinfopopup.h"

#include "core/global.h"
#include "widget/widgetstyle.h"

#include <QMouseEvent>

UserInfoPopUp::UserInfoPopUp(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserInfoPopUp)
{
    ui->setupUi(this);
    // Qt::Popup makes this a window of its own despite the parent and has Qt close it on a press
    // outside.
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(scaledSize(100, 75));
    ui->labUpdate->setText(languageText(QStringLiteral("resetPassword")));
    ui->labExit->setText(languageText(QStringLiteral("logout")));
    const QString padding = WidgetStyle::scaledNumber(4);
    ui->labUser->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);padding-left:%1px;}").arg(padding));
    // Only the two choices get the hover colour and the filter; the e-mail label does not react to
    // the mouse.
    for (QLabel *label : {ui->labUpdate, ui->labExit}) {
        label->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);padding-left:%1px;}"
                                            "QLabel:hover{color:rgb(255,90,50);}")
                                 .arg(padding));
        label->installEventFilter(this);
    }
    for (QLabel *label : {ui->labUser, ui->labUpdate, ui->labExit})
        label->setFont(WidgetStyle::uiFont(11));
}

UserInfoPopUp::~UserInfoPopUp()
{
    delete ui;
}

void UserInfoPopUp::setEmail(const QString &email)
{
    ui->labUser->setText(email);
}

bool UserInfoPopUp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const char *type = watched == ui->labUpdate ? "update" : watched == ui->labExit ? "exit" : nullptr;
        if (type) {
            // Emitted before closing, so directly connected slots still find the pop-up alive.
            // Deletion is deferred because a child label's event is still being handled; the
            // hideEvent that close() causes may ask for it again without further effect.
            emit itemClicked(QLatin1String(type));
            close();
            deleteLater();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UserInfoPopUp::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    deleteLater();
}
