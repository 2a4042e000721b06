/*
 * Builds the scaled about panel and keeps its tab row and page stack in step. Tab clicks and
 * setCurrentPage() meet in the same slots, which pass a button and its page to select(). Version
 * data goes straight through to the update page. The close slots and done() clear the global
 * isAppUpdate flag; the two slots also schedule the dialog's deletion, so a pointer to it must not
 * be kept past them.
 */
#include "widget/popup/aboutdialog.h"
#include "ui_aboutdialog.h"

#include "core/global.h"
#include "widget/popup/pageabout.h"
#include "widget/popup/pagestart.h"
#include "widget/popup/pageupdate.h"
#include "widget/widgetstyle.h"

#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

#include <utility>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AboutDialog)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The form puts the tab row before the stack, so its "btnUpdate" is found
    // ahead of the update tab's own when the slots are connected by name.
    ui->setupUi(this);

    ui->layout->setAttribute(Qt::WA_StyledBackground);
    ui->layout->setFixedSize(scaledSize(576, 272));
    ui->topLayout->setContentsMargins(scaledMargins(15, 11, 15, 10));
    const std::pair<QPushButton *, const char *> tabs[] = {
        {ui->btnAbout, "about"}, {ui->btnUpdate, "appUpdate"}, {ui->btnStart, "autoLaunch"}};
    for (const auto &[button, key] : tabs) {
        button->setText(languageText(QLatin1String(key)));
        button->setFixedSize(scaledSize(107, 28));
        button->setFont(WidgetStyle::uiFont(13));
    }
    ui->mSpacer->setFixedHeight(scaled(28));
    ui->btnClose->setFixedSize(scaledSize(28, 28));
    ui->btnClose->setIconSize(scaledSize(18, 18));
    ui->bottomLayout->setContentsMargins(scaledMargins(24, 24, 24, 24));
    // Opens through the slot, so that the checked tab and the visible page agree from the start.
    on_btnAbout_clicked();
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::setVersionInfo(QHash<QString, QString> info)
{
    ui->pageUpdate->setVersionInfo(info);
}

QHash<QString, QString> AboutDialog::versionInfo() const
{
    return ui->pageUpdate->versionInfo();
}

void AboutDialog::setCurrentPage(int page)
{
    switch (page) {
    case 0: on_btnAbout_clicked(); break;
    case 1: on_btnUpdate_clicked(); break;
    case 2: on_btnStart_clicked(); break;
    default: break;
    }
}

int AboutDialog::currentPage() const
{
    return ui->stackedWidget->currentIndex();
}

void AboutDialog::select(QPushButton *button, QWidget *page)
{
    // Setting all three also turns back on a checkable tab that a click on itself has just toggled
    // off.
    for (QPushButton *b : {ui->btnAbout, ui->btnUpdate, ui->btnStart})
        b->setChecked(b == button);
    ui->stackedWidget->setCurrentWidget(page);
}

void AboutDialog::on_btnAbout_clicked()
{
    select(ui->btnAbout, ui->pageAbout);
}

void AboutDialog::on_btnUpdate_clicked()
{
    select(ui->btnUpdate, ui->pageUpdate);
}

void AboutDialog::on_btnStart_clicked()
{
    select(ui->btnStart, ui->pageStart);
}

void AboutDialog::on_btnClose_clicked()
{
    isAppUpdate = false;
    close();
    // Deferred, since this slot may be running inside a signal of the dialog's own button.
    deleteLater();
}

void AboutDialog::on_pageUpdate_closeApp()
{
    isAppUpdate = false;
    emit closeApp();
    // Cleared a second time because slots connected to closeApp() can run before the emit returns
    // and may have set it.
    isAppUpdate = false;
    close();
    deleteLater();
}

void AboutDialog::done(int result)
{
    // Esc closes the box too: no offer outlives it.
    isAppUpdate = false;
    QDialog::done(result);
}

void AboutDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Alpha 200 of 255 lets about a fifth of what lies behind show through.
    painter.fillRect(rect(), QColor(15, 15, 15, 200));
}
