/*
 * Captions come from the current language's texts once, at construction. Each click slot,
 * connected by its name in setupUi(), ends the dialog through done() with its own code, and that
 * code is what exec() returns.
 */
#include "widget/popup/tipdialog.h"
#include "ui_tipdialog.h"

#include "core/global.h"
#include "widget/overlay.h"

TipDialog::TipDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TipDialog)
{
    makeOverlayWindow(this);
    ui->setupUi(this);
    styleMessagePanel({ui->layout, ui->topLayout, ui->labTitle, ui->bottomLayout, ui->labTip, ui->btnLayout,
                       {ui->btnOk, ui->btnNotOk, ui->btnCancel}});
    ui->btnOk->setText(languageText(QStringLiteral("button4")));
    ui->btnNotOk->setText(languageText(QStringLiteral("button6")));
    ui->btnCancel->setText(languageText(QStringLiteral("button3")));
}

TipDialog::~TipDialog()
{
    delete ui;
}

void TipDialog::setText(const QString &title, const QString &text)
{
    ui->labTitle->setText(title);
    ui->labTip->setText(text);
}

// Hides only the buttons; Escape still closes the dialog, even with all three hidden.
void TipDialog::setButtonsVisible(bool save, bool discard, bool cancel)
{
    ui->btnOk->setVisible(save);
    ui->btnNotOk->setVisible(discard);
    ui->btnCancel->setVisible(cancel);
}

void TipDialog::paintEvent(QPaintEvent *)
{
    paintOverlay(this);
}

void TipDialog::on_btnOk_clicked()
{
    // This code is neither QDialog::Accepted nor Rejected, so finished() is emitted but accepted()
    // and rejected() are not.
    done(SaveResult);
}

void TipDialog::on_btnNotOk_clicked()
{
    done(DiscardResult);
}

void TipDialog::on_btnCancel_clicked()
{
    done(CancelResult);
}
