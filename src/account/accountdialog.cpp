#include "account/accountdialog.h"

#include "core/global.h"
#include "widget/popup/loadingdialog.h"
#include "widget/widgetstyle.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

// Each run of letters and digits is followed by at most one separator, the
// way nested repetitions would say it, but written so that a refused text
// costs linear time: the nested form backtracks exponentially on a long run
// and then gives up, refusing long names that are valid.
const QString EmailPattern = QStringLiteral(
    "[a-zA-Z0-9]+([_|.][a-zA-Z0-9]+)*@[a-zA-Z0-9]+([_|.][a-zA-Z0-9]+)*\\.[a-zA-Z]{2,3}");
const QString PasswordPattern = QStringLiteral("[a-zA-Z0-9_]+");
const QString CodePattern = QStringLiteral("[a-zA-Z0-9]+");

bool matchesWhole(const QString &pattern, const QString &text)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

void restrict(QLineEdit *edit, const QString &pattern)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

QString scaledLine()
{
    return WidgetStyle::scaledNumber(1);
}

} // namespace

namespace AccountRules {

bool isEmail(const QString &text)
{
    return !text.isEmpty() && matchesWhole(EmailPattern, text);
}

bool isPassword(const QString &text)
{
    return text.size() >= 8 && matchesWhole(PasswordPattern, text);
}

void restrictToEmail(QLineEdit *edit)
{
    restrict(edit, EmailPattern);
}

void restrictToPassword(QLineEdit *edit)
{
    restrict(edit, PasswordPattern);
}

void restrictToCode(QLineEdit *edit)
{
    restrict(edit, CodePattern);
}

} // namespace AccountRules

namespace AccountStyle {

QString lineEdit()
{
    return QStringLiteral("QLineEdit{background:transparent;border:none;color:rgb(204,204,204);"
                          "selection-background-color:rgba(255,90,50,50%);}");
}

QString tip()
{
    return QStringLiteral("QLabel{color:rgb(255,0,0);}");
}

QString actionButton()
{
    // "border:none" lets the style sheet paint the flat accent; without a
    // border rule the platform style paints its own shaded button over it.
    return QStringLiteral("QPushButton{background-color:rgb(255,90,50);color:rgb(15,15,15);border:none;}"
                          "QPushButton::hover{background:transparent;border:%1px solid rgb(255,90,50);"
                          "color:rgb(255,90,50);}")
        .arg(scaledLine());
}

QString closeButton()
{
    return QStringLiteral("QPushButton{background-color:Transparent;border-style: outset;}\n"
                          "QPushButton:hover{background-color:rgb(26,26,26);}");
}

QString framedRow(const QString &objectName, bool firstOfBlock)
{
    if (firstOfBlock)
        return QStringLiteral("QWidget#%1{border:%2px solid rgb(102,102,102);}").arg(objectName, scaledLine());
    return QStringLiteral("QWidget#%1{border-left:%2px solid rgb(102,102,102);border-right:%2px solid "
                          "rgb(102,102,102);border-bottom:%2px solid rgb(102,102,102);}")
        .arg(objectName, scaledLine());
}

} // namespace AccountStyle

AccountDialog::AccountDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    loading = new LoadingDialog(this);
    loading->hide();
}

AccountDialog::~AccountDialog()
{
    delete loading;
}

void AccountDialog::setBackLink(QWidget *link)
{
    backLink = link;
    link->installEventFilter(this);
}

bool AccountDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == backLink && event->type() == QEvent::MouseButtonPress
        && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
        on_btnClose_clicked();
    return QDialog::eventFilter(watched, event);
}

void AccountDialog::showBusy()
{
    if (!loading)
        return;
    loading->setGeometry(geometry());
    loading->show();
}

void AccountDialog::hideBusy()
{
    if (loading)
        loading->hide();
}

void AccountDialog::closeAfterPause()
{
    QTimer::singleShot(closeDelayMs, this, [this] {
        if (!closed)
            on_btnClose_clicked();
    });
}

void AccountDialog::reject()
{
    if (closed)
        QDialog::reject();   // the close below hides through here
    else
        on_btnClose_clicked();
}

void AccountDialog::on_btnClose_clicked()
{
    if (closed)
        return;
    closed = true;
    // An answer still to come finds the dialog gone; a request already sent goes on.
    webClient.abandon();
    if (loading) {
        loading->close();
        loading->deleteLater();
        loading = nullptr;
    }
    releaseWindows();
    // Typed passwords and codes go with the dialog, not with a later deletion.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->clear();
    close();
    deleteLater();
}

void AccountDialog::stylePanel(QWidget *panel, QWidget *inner)
{
    panel->setStyleSheet(QStringLiteral("QWidget#layout{background-color:rgb(26,26,26);}"));
    panel->setFixedSize(scaledSize(301, 431));
    panel->setContentsMargins(scaledMargins(6, 6, 6, 6));
    inner->setStyleSheet(QStringLiteral("QWidget#vLayout{background-color:rgb(15,15,15);}"));
}

void AccountDialog::styleCloseButton(QPushButton *button)
{
    button->setStyleSheet(AccountStyle::closeButton());
    button->setFixedSize(scaledSize(18, 18));
    button->setIconSize(scaledSize(18, 18));
}

void AccountDialog::styleBackLink(QWidget *link, QLabel *icon, QLabel *text)
{
    link->setStyleSheet(QStringLiteral("QWidget#layoutBack{background:transparent;}"
                                       "QWidget#layoutBack::hover{background-color:rgb(26,26,26);}"));
    // The Chinese text is short; the others need the wider link.
    link->setFixedSize(languageCode == QLatin1String("zh") ? scaledSize(68, 18) : scaledSize(134, 18));
    icon->setFixedSize(scaledSize(18, 18));
    text->setStyleSheet(QStringLiteral("QLabel{color:rgb(204,204,204);}"));
    text->setFont(WidgetStyle::uiFont(11));
    text->setText(languageText(QStringLiteral("backToLogin")));
}

void AccountDialog::styleIconRow(QWidget *row, bool firstOfBlock, QLabel *icon, QLineEdit *edit)
{
    row->setStyleSheet(AccountStyle::framedRow(row->objectName(), firstOfBlock));
    if (icon)
        icon->setFixedSize(scaledSize(27, 27));
    edit->setFixedHeight(scaled(27));
    edit->setStyleSheet(AccountStyle::lineEdit());
    edit->setFont(WidgetStyle::uiFont(11));
}

void AccountDialog::styleTip(QLabel *tip, int designHeight)
{
    tip->setStyleSheet(AccountStyle::tip());
    tip->setAlignment(Qt::AlignRight | Qt::AlignTop);
    tip->setFixedHeight(scaled(designHeight));
    tip->setFont(WidgetStyle::uiFont(11));
    // Long messages (and longer languages) wrap instead of losing their start.
    tip->setWordWrap(true);
    tip->clear();
}

void AccountDialog::styleActionButton(QPushButton *button)
{
    button->setFixedHeight(scaled(27));
    button->setStyleSheet(AccountStyle::actionButton());
    button->setFont(WidgetStyle::uiFont(14));
}

void AccountDialog::styleLogo(QLabel *logo)
{
    logo->setFixedSize(scaledSize(65, 65));
}
