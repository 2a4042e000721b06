// Language and UI scale: the language chooser, the stored language, the
// texts of the window, and the scale factor from the screen's DPI with the
// window laid out again at that scale.

#include "window/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/inifile.h"
#include "core/global.h"
#include "core/languagesettings.h"
#include "widget/devicebutton.h"
#include "widget/letterspacing.h"
#include "widget/tabbutton.h"
#include "widget/widgetstyle.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace {

// One row of the chooser. The row's position in the list below doubles as its index in the combo
// box, and the code is both what is stored and what picks the language file.
struct Language
{
    QString code;
    QString name;   // as the chooser shows it
};

// In chooser order.
const QList<Language> languages = {
    {QStringLiteral("zh"), QStringLiteral("简体中文")},
    {QStringLiteral("tc"), QStringLiteral("繁體中文")},
    {QStringLiteral("en"), QStringLiteral("English")},
    {QStringLiteral("kr"), QStringLiteral("한국어")},
};

// Row of a code in the list, by exact match: "en" gives 2, an unknown code gives -1. Callers use
// the -1 to reject a stored value.
int languageIndex(const QString &code)
{
    for (int i = 0; i < languages.size(); ++i) {
        if (languages.at(i).code == code)
            return i;
    }
    return -1;
}

// Replaces the global language settings with those for the current languageCode, so the code has
// to be set first. Texts already on the widgets stay as they are until setLanguage runs.
void openLanguageFile()
{
    // The old object dies here, so no pointer to it may be kept across a change of language. On
    // the first call a null pointer is harmless to delete.
    delete languageSettings;
    languageSettings = new LanguageSettings(QStringLiteral(":/language/language_%1.ini").arg(languageCode));
}

// Shared by the read in initLanguage and the write in on_comboBox_activated; the two must agree or
// the choice is lost at the next start.
const QString languageKey = QStringLiteral("/language/language");

// Calls `f` with each page, in the stack's order.
template<class F>
void eachPage(Ui::MainWindow *ui, F &&f)
{
    // The pages are passed with their own types, not as QWidget, so a generic lambda can call
    // methods that QWidget lacks. Each page class must therefore have every method such a lambda
    // names.
    f(ui->pageHome);
    f(ui->pageKeyboard);
    f(ui->pageMouse);
    f(ui->pageHandset);
    f(ui->pageMacro);
    f(ui->pageLumera);
}

using WidgetStyle::scaledNumber;
using WidgetStyle::uiFont;

} // namespace

// Yields 0 when there is no screen; scaleForDpi has no entry for that and keeps the factor in use.
std::function<qreal()> MainWindow::screenDpi = [] {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 0.0;
};

// Without a screen the size is QSize(), which is -1 by -1 and not 0 by 0, so it is never mistaken
// for the "not laid out yet" state that resizeEvent tests for.
std::function<QSize(const QWidget *)> MainWindow::screenSize = [](const QWidget *widget) {
    const QScreen *screen = widget->screen();
    return screen ? screen->size() : QSize();
};

// Quiet time before a new layout, in milliseconds. With 500, changes at 0 and at 300 lead to a
// single layout at about 800.
int MainWindow::rescaleWaitMs = 500;

// ---- language -------------------------------------------------------------------

void MainWindow::initLanguage()
{
    languageStore = new QSettings(dataPath + QStringLiteral("/data/language.ini"), QSettings::IniFormat);
    // Only a code that names a language file is taken; anything else stays English.
    const QString stored = languageStore->value(languageKey).toString();
    if (languageIndex(stored) >= 0)
        languageCode = stored;
    // Outside the condition on purpose of order: a language file is opened even when the stored
    // code was rejected.
    openLanguageFile();
}

// Qt emits activated only for a choice by the user, so refilling the box in setScale does not come
// back here and write the file again.
void MainWindow::on_comboBox_activated(int index)
{
    if (index < 0 || index >= languages.size())
        return;
    // The order counts: the code selects the file, and the file has to be open before setLanguage
    // fetches the texts.
    languageCode = languages.at(index).code;
    openLanguageFile();
    setLanguage();
    IniFile::setValue(languageStore->fileName(), languageKey, languageCode);
    // Rereads the file just written.
    languageStore->sync();
}

// Puts the current language's texts on the window and its pages. It can be repeated at will, and
// runs both after a choice in the box and at the end of each layout.
void MainWindow::setLanguage()
{
    ui->btnHome->setText(languageText(QStringLiteral("home")));
    ui->btnKeyboard->setText(languageText(QStringLiteral("keyboard")));
    ui->btnMouse->setText(languageText(QStringLiteral("mouse")));
    ui->btnHandset->setText(languageText(QStringLiteral("handset")));
    ui->btnMacro->setText(languageText(QStringLiteral("macroset")));
    ui->btnLumera->setText(languageText(QStringLiteral("lumera")));
    for (QWidget *button : {static_cast<QWidget *>(ui->btnHome), static_cast<QWidget *>(ui->btnMacro),
                            static_cast<QWidget *>(ui->btnLumera)})
        applyLetterSpacing(button, -1);
    for (TabButton *button : {ui->btnKeyboard, ui->btnMouse, ui->btnHandset})
        button->setLetterSpacing(-1);

    ui->btnTabDevice->setText(languageText(QStringLiteral("table1")));
    ui->btnTabCustomize->setText(languageText(QStringLiteral("table2")));
    ui->btnTabLight->setText(languageText(QStringLiteral("table3")));
    ui->btnTabMacro->setText(languageText(QStringLiteral("table4")));

    eachPage(ui, [](auto *page) { page->setLanguage(); });

    ui->labEmail1->setText(languageText(QStringLiteral("email1")));
    ui->labEmail2->setText(languageText(QStringLiteral("email2")));

    // The quit button and the tray may not exist, hence the checks here and below.
    if (btnQuit)
        btnQuit->setText(languageText(QStringLiteral("quit")));
    if (trayIcon && trayMenu) {
        for (QAction *action : trayMenu->actions()) {
            // An action's object name doubles as the key of its text. Actions with other names
            // keep the text they have.
            const QString name = action->objectName();
            if (name == QLatin1String("update") || name == QLatin1String("open") || name == QLatin1String("quit"))
                action->setText(languageText(name));
        }
    }
}

void MainWindow::initLightNames()
{
    // Makes a repeated call rebuild the list instead of doubling it.
    lightNames.clear();
    for (int i = 1; i <= 13; ++i)
        lightNames.append(QStringLiteral("light%1").arg(i));
    // From here the order no longer follows the numbers: index 12 holds light13, but index 13
    // holds light18 and index 17 light14. The list ends with 19 names, and a name's number cannot
    // be worked out from its index.
    lightNames << QStringLiteral("light18") << QStringLiteral("light15") << QStringLiteral("light17")
               << QStringLiteral("light16") << QStringLiteral("light14") << QStringLiteral("feature9");
}

// ---- scale ----------------------------------------------------------------------

float MainWindow::scaleForDpi(qreal logicalDpi, float current)
{
    // The factor is the DPI over 96, for the listed steps only: 120 / 96 = 1.25. Fractions are cut
    // off first, so 120.9 counts as 120, while an unlisted value such as 100 leaves the current
    // factor alone.
    switch (int(logicalDpi)) {
    case 96: return 1.0f;
    case 120: return 1.25f;
    case 144: return 1.5f;
    case 168: return 1.75f;
    case 192: return 2.0f;
    case 216: return 2.25f;
    case 240: return 2.5f;
    case 288: return 3.0f;
    case 336: return 3.5f;
    default: return current;
    }
}

void MainWindow::initScale()
{
    scaleFactor = scaleForDpi(screenDpi(), scaleFactor);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Comes before the sizes below, which have to follow the new factor.
    initScale();
    borderWidth = scaled(4);
    if (tabBackground)
        tabBackground->setGeometry(0, scaled(6), width(), scaled(39));
    const double scale = double(scaleFactor);
    // The smaller ratio wins, so the home page fits both ways. At scale 1, a window of 1920 by
    // 1000 gives 1.5 and about 1.443, and the zoom becomes 1.443.
    ui->pageHome->setZoom(float(qMin(width() / (1280 * scale), height() / (693 * scale))));

    const QSize screen = screenSize(this);
    // An ordinary resize ends here, since only a new factor or screen size calls for a full
    // layout. Comparing floats exactly works because lastScale is a plain copy of scaleFactor.
    if (scaleFactor == lastScale && screen.width() == lastScreenWidth && screen.height() == lastScreenHeight)
        return;
    if (!rescaleTimer) {
        rescaleTimer = new QTimer(this);
        rescaleTimer->setSingleShot(true);
        connect(rescaleTimer, &QTimer::timeout, this, &MainWindow::applyRescale);
    }
    // Nothing to settle before the first layout: the window is not on screen yet.
    if (lastScreenWidth == 0 && lastScreenHeight == 0) {
        rescaleTimer->stop();
        applyRescale();
        return;
    }
    // The window system settles the move or the new DPI first; every further
    // change meanwhile starts the wait again.
    rescaleWaitStartedAt = QDeadlineTimer::current().deadline();
    rescaleTimer->start(rescaleWaitMs);
}

void MainWindow::applyRescale()
{
    // Taken before the work starts, on the same monotonic clock as rescaleWaitStartedAt, so the
    // two can be compared.
    laidOutAt = QDeadlineTimer::current().deadline();
    ++layouts;
    const QSize screen = screenSize(this);
    // Recorded before setScale, whose resize can re-enter resizeEvent. With the old values still
    // in place, that nested event would ask for yet another layout.
    lastScale = scaleFactor;
    lastScreenWidth = screen.width();
    lastScreenHeight = screen.height();
    setScale();
    // A rescale with devices already listed leaves the list untouched.
    if (deviceList.isEmpty())
        initDeviceList(false);
    setLanguage();
    // Bound to the window, so it lapses if the window is destroyed first. Layouts in quick
    // succession queue several calls; bootHandleAfterRescale returns early while a firmware dialog
    // holds a bootloader handle.
    QTimer::singleShot(3000, this, &MainWindow::bootHandleAfterRescale);
}

void MainWindow::styleTrayMenu()
{
    if (!trayMenu)
        return;
    // Pixel values in a style sheet are fixed text, so the sheet is built anew for each scale.
    trayMenu->setStyleSheet(
        QStringLiteral("QMenu{background-color:rgb(26,26,26);color:rgb(204,204,204);border:1px solid rgb(26,26,26);}"
                       "QMenu::item{background:transparent;padding:%1px %2px;}"
                       "QMenu::item:selected{color:rgb(255,90,50);}")
            .arg(scaledNumber(3), scaledNumber(12)));
    trayMenu->setFont(uiFont(11));
}

// Applies the current factor to the window's own bars first, then to the pages. The sizes are
// written for a window of 1280 by 693 at factor 1.
void MainWindow::setScale()
{
    // The minimum goes first: on a change from factor 2 to 1, the old minimum width of 2560 would
    // hold the resize below at that width. The resize also drops a size the user had dragged the
    // window to.
    setMinimumSize(scaledSize(1280, 693));
    resize(scaledSize(1280, 693));
    // Repeated from resizeEvent, because a resize to the size the window already has sends no
    // event.
    if (tabBackground)
        tabBackground->setGeometry(0, scaled(6), width(), scaled(39));

    // Title bar.
    ui->topLayout->setContentsMargins(scaledMargins(18, 0, 0, 0));
    ui->labLogo->setFixedSize(scaledSize(107, 13));
    ui->btnLayout1->setContentsMargins(scaledMargins(64, 0, 0, 0));
    const QList<QPushButton *> pageButtons = {ui->btnHome,    ui->btnKeyboard, ui->btnMouse,
                                              ui->btnHandset, ui->btnMacro,    ui->btnLumera};
    for (QPushButton *button : pageButtons)
        button->setFixedSize(scaledSize(98, 45));
    for (TabButton *button : {ui->btnKeyboard, ui->btnMouse, ui->btnHandset})
        button->setScale();
    initTabButton(ui->stackedWidget->currentWidget());
    for (QPushButton *button : {ui->btnLogin, ui->btnMore, ui->btnMin, ui->btnMax, ui->btnClose}) {
        button->setFixedSize(scaledSize(42, 45));
        button->setIconSize(scaledSize(16, 16));
    }
    if (btnQuit) {
        btnQuit->setFixedHeight(scaled(45));
        // Only a minimum, so the button can widen for a longer translation.
        btnQuit->setMinimumWidth(scaled(42));
        btnQuit->setFont(uiFont(12));
        btnQuit->setStyleSheet(QStringLiteral("QPushButton{background-color:transparent;border-style:outset;"
                                              "color:rgb(204,204,204);padding:0px %1px;}"
                                              "QPushButton:hover{background-color:rgb(15,15,15);"
                                              "color:rgb(255,90,50);}")
                                   .arg(scaledNumber(10)));
    }

    // Tab strip.
    ui->midLayout->setContentsMargins(scaledMargins(15, 12, 15, 9));
    const QList<QPushButton *> tabs = {ui->btnTabDevice, ui->btnTabCustomize, ui->btnTabLight, ui->btnTabMacro};
    for (QPushButton *tab : tabs)
        tab->setFixedSize(scaledSize(107, 28));
    ui->mSpacer->setFixedHeight(scaled(28));
    const QString border = scaledNumber(2);
    const QString plainTab = QStringLiteral(
        "QPushButton{background:transparent;border-image:url(:/image/tab_button.png);border-left: %1px;"
        "border-top: %1px;border-right: %1px;border-bottom: %1px;color:rgb(255,90,50);}").arg(border);
    ui->btnTabDevice->setStyleSheet(plainTab);
    ui->btnTabMacro->setStyleSheet(plainTab);
    // The checked rule stands after the hover rule: with equal weight the later one wins, so a
    // checked tab keeps its filled look under the pointer.
    const QString checkableTab = QStringLiteral(
        "QPushButton{background:transparent;border-image:url(:/image/tab_button.png);border-left:%1px;"
        "border-top:%1px;border-right:%1px;border-bottom:%1px;color:rgb(255,90,50);}"
        "QPushButton:hover{background-color:rgb(0,0,0);color:rgb(255,90,50);}"
        "QPushButton:checked{background-color:rgb(255,90,50);border:0px solid gray;border-radius:4px;"
        "padding:2px 4px;color:rgb(0,0,0);}").arg(border);
    ui->btnTabCustomize->setStyleSheet(checkableTab);
    ui->btnTabLight->setStyleSheet(checkableTab);
    ui->deviceLayout->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border-image:url(:/image/tab_button.png);border-left: %1px;"
        "border-top: %1px;border-right: %1px;border-bottom: %1px;}"
        "QPushButton:hover{background-color:rgb(0,0,0);}").arg(border));
    // Reaches only the device buttons that exist at this moment.
    for (DeviceButton *button : ui->deviceLayout->findChildren<DeviceButton *>())
        button->setFixedSize(button->model() == 6 ? scaledSize(189, 28) : scaledSize(182, 28));
    for (QPushButton *tab : tabs)
        tab->setFont(uiFont(13));

    // Status line.
    ui->btmLayout->setContentsMargins(scaledMargins(23, 0, 23, 0));
    ui->labVersion->setFixedHeight(scaled(35));
    ui->labLine1->setFixedWidth(scaled(8));
    ui->labLine2->setFixedWidth(scaled(8));
    ui->labEmail2->setContentsMargins(scaledMargins(25, 0, 0, 0));
    ui->comboBox->setFixedSize(scaledSize(70, 17));
    ui->hSpacer->setFixedWidth(scaled(35));
    ui->labEmail1->setFont(uiFont(9));
    ui->labEmail2->setFont(uiFont(9));
    ui->comboBox->setFont(uiFont(11));
    // The combo box takes ownership of the view it is given, so every layout can hand it a fresh
    // one.
    auto *view = new QListView(this);
    view->setFont(uiFont(11));
    view->setStyleSheet(QStringLiteral("QListView{border:0px solid gray;outline:0px;}"
                                       "QListView::Item{color:rgb(204,204,204);background-color:rgb(15,15,15);"
                                       "padding-left:%1px;}"
                                       "QListView::item:selected{color:rgb(255,90,50);"
                                       "background-color:rgb(15,15,15);}")
                            .arg(scaledNumber(6)));
    ui->comboBox->setView(view);
    ui->comboBox->setStyleSheet(
        QStringLiteral("QComboBox{background-color:rgb(15,15,15);border-radius:%3px;color:rgb(204,204,204);"
                       "padding-left:%1px;}"
                       "QComboBox:drop-down{border-style:none;padding-right:%1px;}"
                       "QComboBox::down-arrow{image:url(:/image/drop_down_arrow1.png);width:%1px;}"
                       "QComboBox::down-arrow:hover{image:url(:/image/drop_down_arrow2.png);width:%1px;}"
                       "QComboBox QAbstractItemView{color:rgb(204,204,204);background-color:rgb(15,15,15);}"
                       "QComboBox QAbstractItemView::item{min-height:%2px;}")
            .arg(scaledNumber(7), scaledNumber(20), scaledNumber(2)));
    // Emptied first, or each layout would add the languages again. Refilling in list order keeps
    // row and index equal, which on_comboBox_activated relies on.
    ui->comboBox->clear();
    for (const Language &language : languages)
        ui->comboBox->addItem(language.name);
    // Clearing the box lost its selection, so it is restored from the code in use.
    const int current = languageIndex(languageCode);
    if (current >= 0)
        ui->comboBox->setCurrentIndex(current);
    if (trayIcon)
        styleTrayMenu();
    for (QLabel *label : {ui->labVersion, ui->label1, ui->label2})
        label->setFont(uiFont(9));

    // Laying out and polishing every page is most of what the window's first
    // showing would cost: a hidden page is laid out when it first comes on
    // screen, just after it is polished. What its scale brings that others
    // see (lists, the editor's mode, its signals) comes now all the same.
    const QWidget *shown = ui->stackedWidget->currentWidget();
    const bool first = !laidOutBefore;
    laidOutBefore = true;
    // Only the first layout defers hidden pages, and only if layOutEveryPageAtStart is off. Any
    // later one scales every page in full, shown or not.
    const bool defer = first && !layOutEveryPageAtStart;
    eachPage(ui, [this, shown, defer](auto *page) {
        if (defer && page != shown) {
            page->setScaleContent();
            return;
        }
        // A page's layout reads its polished sizes.
        ui->stackedWidget->releasePolish(page);
        page->setScale();
    });
}

void MainWindow::layOutShowingPage(QWidget *showing)
{
    // Goes through all pages to find the one that matches, because ensureScaled is called on the
    // page's own type and the argument is a bare QWidget. A widget that is none of the pages
    // changes nothing.
    eachPage(ui, [showing](auto *page) {
        if (page == showing)
            page->ensureScaled();
    });
}
