#include "widget/popup/aboutdialog.h"

#include "core/global.h"
#include "widget/popup/pageabout.h"
#include "widget/popup/pagestart.h"
#include "widget/popup/pageupdate.h"
#include "widget/widgetstyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString TabFrame = QStringLiteral("QPushButton{background:transparent;border-image:url(:/image/tab_button.png);"
                                        "border-left: 5px;border-top: 5px;border-right: 5px;border-bottom: 5px;");

} // namespace

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *layout = new QWidget(this);
    layout->setObjectName(QStringLiteral("layout"));
    layout->setAttribute(Qt::WA_StyledBackground);
    layout->setStyleSheet(QStringLiteral(
        "QWidget#layout{border-image:url(:/image/about_bg.png);border-left:5px;border-right:5px;}"));
    layout->setFixedSize(scaledSize(576, 272));
    grid->addWidget(layout, 0, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(layout);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *topLayout = new QHBoxLayout;
    topLayout->setContentsMargins(scaledMargins(15, 11, 15, 10));
    topLayout->setSpacing(0);
    const QString tabStyle = TabFrame + QStringLiteral("color:rgb(255,90,50);}\n"
                                                       "QPushButton:hover{background-color:rgb(0,0,0);color:rgb(255,90,50);}"
                                                       "QPushButton:checked{background-color:rgb(255,90,50);border:0px solid gray;"
                                                       "border-radius:4px;padding:2px 4px;color:rgb(0,0,0);}");
    const auto tab = [&](const char *name, const char *key) {
        auto *button = new QPushButton(languageText(QLatin1String(key)), layout);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setFixedSize(scaledSize(107, 28));
        button->setFont(WidgetStyle::uiFont(13));
        button->setStyleSheet(tabStyle);
        topLayout->addWidget(button);
        return button;
    };
    btnAbout = tab("btnAbout", "about");
    btnUpdate = tab("btnUpdate", "appUpdate");
    btnStart = tab("btnStart", "autoLaunch");
    auto *mSpacer = new QPushButton(layout);
    mSpacer->setObjectName(QStringLiteral("mSpacer"));
    mSpacer->setFixedHeight(scaled(28));
    mSpacer->setStyleSheet(TabFrame + QLatin1Char('}'));
    mSpacer->setFocusPolicy(Qt::NoFocus);
    topLayout->addWidget(mSpacer, 1);
    btnClose = new QPushButton(layout);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setIcon(QIcon(QStringLiteral(":/image/dpi_close2.png")));
    btnClose->setFixedSize(scaledSize(28, 28));
    btnClose->setIconSize(scaledSize(18, 18));
    btnClose->setStyleSheet(TabFrame + QStringLiteral("color:rgb(255,90,50);}\n"
                                                      "QPushButton:hover{background-color:rgb(0,0,0);color:rgb(255,90,50);}"));
    topLayout->addWidget(btnClose);
    column->addLayout(topLayout);

    auto *bottomLayout = new QVBoxLayout;
    bottomLayout->setContentsMargins(scaledMargins(24, 24, 24, 24));
    stackedWidget = new QStackedWidget(layout);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    pageAbout = new PageAbout(stackedWidget);
    pageAbout->setObjectName(QStringLiteral("pageAbout"));
    pageUpdate = new PageUpdate(stackedWidget);
    pageUpdate->setObjectName(QStringLiteral("pageUpdate"));
    pageStart = new PageStart(stackedWidget);
    pageStart->setObjectName(QStringLiteral("pageStart"));
    stackedWidget->addWidget(pageAbout);
    stackedWidget->addWidget(pageUpdate);
    stackedWidget->addWidget(pageStart);
    bottomLayout->addWidget(stackedWidget);
    column->addLayout(bottomLayout);

    // By hand: the update tab holds a "btnUpdate" of its own.
    connect(btnAbout, &QPushButton::clicked, this, &AboutDialog::on_btnAbout_clicked);
    connect(btnUpdate, &QPushButton::clicked, this, &AboutDialog::on_btnUpdate_clicked);
    connect(btnStart, &QPushButton::clicked, this, &AboutDialog::on_btnStart_clicked);
    connect(btnClose, &QPushButton::clicked, this, &AboutDialog::on_btnClose_clicked);
    connect(pageUpdate, &PageUpdate::closeApp, this, &AboutDialog::on_pageUpdate_closeApp);
    on_btnAbout_clicked();
}

void AboutDialog::setVersionInfo(QHash<QString, QString> info)
{
    pageUpdate->setVersionInfo(info);
}

QHash<QString, QString> AboutDialog::versionInfo() const
{
    return pageUpdate->versionInfo();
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
    return stackedWidget->currentIndex();
}

void AboutDialog::select(QPushButton *button, QWidget *page)
{
    for (QPushButton *b : {btnAbout, btnUpdate, btnStart})
        b->setChecked(b == button);
    stackedWidget->setCurrentWidget(page);
}

void AboutDialog::on_btnAbout_clicked()
{
    select(btnAbout, pageAbout);
}

void AboutDialog::on_btnUpdate_clicked()
{
    select(btnUpdate, pageUpdate);
}

void AboutDialog::on_btnStart_clicked()
{
    select(btnStart, pageStart);
}

void AboutDialog::on_btnClose_clicked()
{
    isAppUpdate = false;
    close();
    deleteLater();
}

void AboutDialog::on_pageUpdate_closeApp()
{
    isAppUpdate = false;
    emit closeApp();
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
    painter.fillRect(rect(), QColor(15, 15, 15, 200));
}
