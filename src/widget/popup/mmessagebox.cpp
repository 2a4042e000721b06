/*
 * Shows a text over the owner's window and turns each button into its own result code through
 * done(). A caller either builds a box and waits for its result, or uses showWarning, which
 * neither waits nor keeps a pointer.
 */
#include "widget/popup/mmessagebox.h"
#include "ui_mmessagebox.h"

#include "core/global.h"
#include "widget/overlay.h"

MMessageBox::MMessageBox(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MMessageBox)
{
    makeOverlayWindow(this);
    ui->setupUi(this);
    styleMessagePanel({ui->layout, ui->topLayout, ui->labTitle, ui->bottomLayout, ui->labTip, ui->btnLayout,
                       {ui->btnOk, ui->btnCancel}});
    ui->btnOk->setText(languageText(QStringLiteral("button2")));
    ui->btnCancel->setText(languageText(QStringLiteral("button3")));
    ui->btnCancel->hide();
}

MMessageBox::~MMessageBox()
{
    delete ui;
}

void MMessageBox::setText(const QString &title, const QString &text)
{
    ui->labTitle->setText(title);
    ui->labTip->setText(text);
}

void MMessageBox::setCancelVisible(bool visible)
{
    ui->btnCancel->setVisible(visible);
}

void MMessageBox::showWarning(QWidget *owner, const QString &key)
{
    auto *box = new MMessageBox(owner);
    // done() deletes a dialog with this attribute, so the box must live on the heap and not be
    // touched after it closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(languageText(QStringLiteral("warning")), languageText(key));
    box->open();
}

void MMessageBox::paintEvent(QPaintEvent *)
{
    paintOverlay(this);
}

void MMessageBox::on_btnOk_clicked()
{
    // QDialog's own rejection gives 0, so Escape stays distinct from both button codes.
    done(OkResult);
}

void MMessageBox::on_btnCancel_clicked()
{
    done(CancelResult);
}
