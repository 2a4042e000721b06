// Language and UI scale of the main window: the scale factor from the
// screen's DPI and the sizes it gives, the language chooser with the stored
// choice, the texts and letter spacing, re-laying the window after a change
// of screen, the lighting-mode names, the interface font for Chinese and
// Korean, and the whole program's home page as a person sees it.

#include "quortest.h"
#include "speedlimit.h"

#include "homerows.h"
#include "windowparts.h"

#include "core/languagesettings.h"
#include "page/home/homebutton.h"
#include "widget/widgetstyle.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QListView>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

using QuorTest::part;

namespace {

QString storedLanguage()
{
    QSettings store(dataPath + QStringLiteral("/data/language.ini"), QSettings::IniFormat);
    return store.value(QStringLiteral("/language/language"), QStringLiteral("(none)")).toString();
}

void storeLanguage(const QString &code)
{
    QuorTest::setSetting(dataPath + QStringLiteral("/data/language.ini"), QStringLiteral("/language/language"), code);
}

bool shown(MainWindow &window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

QString trayText(MainWindow &window, const char *action)
{
    return window.findChild<QMenu *>()->findChild<QAction *>(QLatin1String(action))->text();
}

// The letter spacing of a widget's font, in pixels.
qreal spacing(const QWidget *widget)
{
    return widget->font().letterSpacing();
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QuorTest::resetScaleAndLanguage();
        languageCode = QStringLiteral("en");
        MainWindow::screenDpi = [] { return 96.0; };
        MainWindow::screenSize = [](const QWidget *) { return QSize(1920, 1080); };
        MainWindow::rescaleWaitMs = 0;
        QFile::remove(dataPath + QStringLiteral("/data/language.ini"));
    }

    // ------------------------------------------------------------ scale

    void scaleFromDpi_data()
    {
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<float>("current");
        QTest::addColumn<float>("factor");
        QTest::newRow("96") << 96.0 << 2.0f << 1.0f;
        QTest::newRow("120") << 120.0 << 1.0f << 1.25f;
        QTest::newRow("120.6 counts as 120") << 120.6 << 1.0f << 1.25f;
        QTest::newRow("144") << 144.0 << 1.0f << 1.5f;
        QTest::newRow("192") << 192.0 << 1.0f << 2.0f;
        QTest::newRow("336") << 336.0 << 1.0f << 3.5f;
        QTest::newRow("100 keeps the factor") << 100.0 << 1.0f << 1.0f;
        QTest::newRow("264 keeps the factor") << 264.0 << 1.25f << 1.25f;
        QTest::newRow("312 keeps the factor") << 312.0 << 2.0f << 2.0f;
        QTest::newRow("no screen") << 0.0 << 1.5f << 1.5f;
    }

    void scaleFromDpi()
    {
        QFETCH(qreal, dpi);
        QFETCH(float, current);
        QFETCH(float, factor);
        QCOMPARE(MainWindow::scaleForDpi(dpi, current), factor);
    }

    // The window laid out at the screen's scale when it is first shown.
    void windowFollowsTheScale_data()
    {
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("factor");
        QTest::addColumn<QString>("border");
        QTest::newRow("96 dpi") << 96.0 << 1.0f << 1.0f << "border-left: 2px";
        QTest::newRow("120 dpi") << 120.0 << 1.0f << 1.25f << "border-left: 2.5px";
        QTest::newRow("144 dpi") << 144.0 << 1.0f << 1.5f << "border-left: 3px";
        QTest::newRow("100 dpi keeps 1.25") << 100.0 << 1.25f << 1.25f << "border-left: 2.5px";
    }

    void windowFollowsTheScale()
    {
        QFETCH(qreal, dpi);
        QFETCH(float, start);
        QFETCH(float, factor);
        QFETCH(QString, border);
        scaleFactor = start;
        MainWindow::screenDpi = [dpi] { return dpi; };
        MainWindow window;
        QVERIFY(shown(window));
        QCOMPARE(scaleFactor, factor);
        const auto s = [factor](int length) { return int(length * factor); };
        const QuorTest::WindowParts form(window);
        QCOMPARE(window.minimumSize(), QSize(s(1280), s(693)));
        QCOMPARE(form.btnHome->size(), QSize(s(98), s(45)));
        QCOMPARE(part<QPushButton>(&window, "btnClose")->iconSize(), QSize(s(16), s(16)));
        QCOMPARE(form.btnTabDevice->size(), QSize(s(107), s(28)));
        QVERIFY2(form.btnTabDevice->styleSheet().contains(border), qPrintable(form.btnTabDevice->styleSheet()));
        QCOMPARE(form.btnTabDevice->font().pixelSize(), s(13));
        QCOMPARE(part<QComboBox>(&window, "comboBox")->size(), QSize(s(70), s(17)));
        QCOMPARE(part<QLabel>(&window, "labVersion")->height(), s(35));
        QCOMPARE(part<QLabel>(&window, "labEmail1")->font().pixelSize(), s(9));
    }

    // A plain resize only re-zooms the home page; a new screen size lays
    // the whole window out again after the wait, and texts it again.
    void resizeAndScreenChange()
    {
        MainWindow window;
        QVERIFY(shown(window));
        const QuorTest::WindowParts form(window);
        auto *combo = part<QComboBox>(&window, "comboBox");
        const QAbstractItemView *firstView = combo->view();
        auto *layer = part<QLabel>(form.pageHome, "layerA");

        window.resize(1600, 900);
        QTRY_COMPARE(layer->size(), QSize(1600, 705));   // zoom 1.25
        QCOMPARE(combo->view(), firstView);

        // Texts change only with a new layout: switch the file behind the
        // window's back, then move it to a larger screen.
        languageCode = QStringLiteral("zh");
        delete languageSettings;
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_zh.ini"));
        MainWindow::screenSize = [](const QWidget *) { return QSize(2560, 1440); };
        MainWindow::rescaleWaitMs = 150;
        QElapsedTimer clock;
        clock.start();
        window.resize(1700, 900);
        QTRY_VERIFY(combo->view() != firstView);
        QVERIFY(clock.elapsed() >= 140);
        QCOMPARE(form.btnHome->text(), QStringLiteral("首页"));
        QCOMPARE(combo->currentText(), QStringLiteral("简体中文"));
        QTRY_COMPARE(window.size(), QSize(1280, 693));
    }

    // The first layout comes inside show(), before the event loop runs; a
    // later change of screen waits, and each further change restarts the
    // wait, so the window is laid out once, after the last one. The order
    // comes from the moments the window records, not from a wait: a machine
    // that stalls between the two changes lets the first wait run out, and
    // then the pair is tried again.
    void firstLayoutAtOnceLaterOnesAfterTheLastChange()
    {
        // Longer than the limit on show() in any build.
        MainWindow::rescaleWaitMs = int(QuorTest::speedLimitMs(60000));
        MainWindow window;
        QuorTest::SpeedClock showing;
        window.show();
        QVERIFY2(showing.within(20000), qPrintable(showing.describe()));
        QCOMPARE(window.layouts, 1);
        auto *combo = part<QComboBox>(&window, "comboBox");
        QCOMPARE(combo->count(), 4);
        QCOMPARE(part<QPushButton>(&window, "btnHome")->text(), QStringLiteral("HOME"));
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A timer may end up to 5 % early.
        const int waitMs = 1000;
        const qint64 earliestMs = waitMs - waitMs / 20 - 1;
        MainWindow::rescaleWaitMs = waitMs;
        const QSize screens[] = {QSize(2560, 1440), QSize(3840, 2160)};
        for (int attempt = 0;; ++attempt) {
            QVERIFY2(attempt < 8, "every pair of changes was more than a wait apart");
            const QAbstractItemView *before = combo->view();
            const int layoutsBefore = window.layouts;

            MainWindow::screenSize = [screen = screens[0]](const QWidget *) { return screen; };
            window.resize(1300, 700);
            QTRY_COMPARE(window.size(), QSize(1300, 700));
            const qint64 firstChange = window.rescaleWaitStartedAt;
            QVERIFY(firstChange >= window.laidOutAt);
            QTest::qWait(waitMs * 3 / 10);
            MainWindow::screenSize = [screen = screens[1]](const QWidget *) { return screen; };
            window.resize(1320, 710);
            QTRY_COMPARE(window.size(), QSize(1320, 710));
            const qint64 lastChange = window.rescaleWaitStartedAt;
            QVERIFY(lastChange > firstChange);

            QTRY_VERIFY(window.laidOutAt >= lastChange);
            // Laid out on the second screen: the next pair changes from it.
            if (lastChange - firstChange >= earliestMs)
                continue;
            // One layout, a whole wait after the last change, where one that
            // kept the first change's wait would have come 300 ms earlier.
            QCOMPARE(window.layouts, layoutsBefore + 1);
            QVERIFY2(window.laidOutAt - lastChange >= earliestMs,
                     qPrintable(QStringLiteral("laid out %1 ms after the last change, %2 ms after the first")
                                    .arg(window.laidOutAt - lastChange)
                                    .arg(window.laidOutAt - firstChange)));
            QVERIFY(combo->view() != before);
            QCOMPARE(window.size(), QSize(1280, 693));
            // And none after it.
            QTest::qWait(waitMs + 100);
            QCOMPARE(window.layouts, layoutsBefore + 1);
            break;
        }
    }

    // Building and first showing the window lay out and polish the home page
    // only; each other page is polished and laid out when it first comes on screen, at the
    // scale of that moment; a later change of screen lays out every page.
    void firstShowingTouchesTheHomePageOnly()
    {
        MainWindow window;
        const QuorTest::WindowParts form(window);
        auto *keyboardBox = part<QComboBox>(form.pageKeyboard, "cBoxMacro");
        auto *mouseBox = part<QComboBox>(form.pageMouse, "cBoxMacro");
        const QAbstractItemView *keyboardView = keyboardBox->view();
        const QAbstractItemView *mouseView = mouseBox->view();
        // Not laid out when built either: the form's height.
        const int builtHeight = keyboardBox->height();
        MainWindow::screenDpi = [] { return 144.0; };
        QVERIFY(shown(window));
        QCOMPARE(scaleFactor, 1.5f);
        QCOMPARE(keyboardBox->view(), keyboardView);
        QCOMPARE(keyboardBox->height(), builtHeight);
        QVERIFY(!keyboardBox->testAttribute(Qt::WA_WState_Polished));
        QVERIFY(part<QComboBox>(&window, "comboBox")->testAttribute(Qt::WA_WState_Polished));

        form.stackedWidget->setCurrentWidget(form.pageKeyboard);
        QVERIFY(keyboardBox->view() != keyboardView);
        QCOMPARE(keyboardBox->height(), 30);
        QVERIFY(keyboardBox->testAttribute(Qt::WA_WState_Polished));
        QCOMPARE(mouseBox->view(), mouseView);
        QVERIFY(!mouseBox->testAttribute(Qt::WA_WState_Polished));

        MainWindow::screenSize = [](const QWidget *) { return QSize(2560, 1440); };
        window.resize(1950, 1050);
        QTRY_VERIFY(mouseBox->view() != mouseView);
        QVERIFY(mouseBox->testAttribute(Qt::WA_WState_Polished));
        QCOMPARE(mouseBox->height(), 30);
    }

    // Whoever needs a hidden page's sizes before it comes on screen asks for
    // them; the page is laid out once per scale. A page built on its own,
    // outside the window's stack, is laid out when built.
    void hiddenPageLaidOutOnDemand()
    {
        MainWindow window;
        const QuorTest::WindowParts form(window);
        auto *mouseBox = part<QComboBox>(form.pageMouse, "cBoxMacro");
        const QAbstractItemView *builtView = mouseBox->view();
        form.pageMouse->ensureScaled();
        const QAbstractItemView *laidOutView = mouseBox->view();
        QVERIFY(laidOutView != builtView);
        QCOMPARE(mouseBox->height(), 20);
        form.pageMouse->ensureScaled();
        QCOMPARE(mouseBox->view(), laidOutView);

        PageMouse alone;
        auto *aloneBox = part<QComboBox>(&alone, "cBoxMacro");
        const QAbstractItemView *aloneView = aloneBox->view();
        QCOMPARE(aloneBox->height(), 20);
        alone.ensureScaled();
        QCOMPARE(aloneBox->view(), aloneView);
    }

    // ------------------------------------------------------------ language

    // No stored language: English, and nothing is written until a choice.
    void firstStartIsEnglish()
    {
        MainWindow window;
        QVERIFY(shown(window));
        const QuorTest::WindowParts form(window);
        auto *combo = part<QComboBox>(&window, "comboBox");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, QStringList({"简体中文", "繁體中文", "English", "한국어"}));
        QCOMPARE(combo->currentText(), QStringLiteral("English"));
        QCOMPARE(form.btnHome->text(), QStringLiteral("HOME"));
        QCOMPARE(part<QLabel>(form.btnMouse, "labText")->text(), QStringLiteral("MOUSE"));
        QCOMPARE(form.btnTabLight->text(), QStringLiteral("LIGHTING"));
        QCOMPARE(part<QLabel>(&window, "labEmail2")->text(), QStringLiteral("Technical Support Email"));
        QCOMPARE(trayText(window, "open"), QStringLiteral("Bring to foreground"));
        QVERIFY(part<HomeButton>(form.pageHome, "btnMall")->isHidden());
        QVERIFY(!QFile::exists(dataPath + QStringLiteral("/data/language.ini")));
    }

    // A choice re-texts the window, is stored, and sets the letter spacing:
    // 1 px in Simplified Chinese, -1 px in English, untouched otherwise.
    void choosingALanguage_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts");   // home, keyboard, device tab, e-mail, tray quit
        QTest::addColumn<qreal>("letterSpacing");
        QTest::newRow("to Simplified Chinese")
            << "en" << 0 << "zh" << QStringList{"首页", "键盘", "设备", "客户服务邮箱", "退出程序"} << 1.0;
        QTest::newRow("to English")
            << "zh" << 2 << "en" << QStringList{"HOME", "KEYBOARD", "DEVICE", "Customer Sevice Email", "Quit"} << -1.0;
        QTest::newRow("to Korean keeps the spacing")
            << "zh" << 3 << "kr" << QStringList{"홈", "키보드", "장치", "고객 서비스 이메일", "종료"} << 1.0;
        QTest::newRow("to Traditional Chinese keeps the spacing")
            << "en" << 1 << "tc" << QStringList{"首頁", "鍵盤", "裝置", "客戶服務信箱", "結束程式"} << -1.0;
        QTest::newRow("the language shown again") << "en" << 2 << "en"
                                                  << QStringList{"HOME", "KEYBOARD", "DEVICE", "Customer Sevice Email",
                                                                 "Quit"}
                                                  << -1.0;
    }

    void choosingALanguage()
    {
        QFETCH(QString, from);
        QFETCH(int, index);
        QFETCH(QString, code);
        QFETCH(QStringList, texts);
        QFETCH(qreal, letterSpacing);
        storeLanguage(from);
        MainWindow window;
        QVERIFY(shown(window));
        const QuorTest::WindowParts form(window);
        auto *combo = part<QComboBox>(&window, "comboBox");

        combo->setCurrentIndex(index);
        emit combo->activated(index);

        QCOMPARE(languageCode, code);
        QCOMPARE(storedLanguage(), code);
        QCOMPARE(form.btnHome->text(), texts.at(0));
        QCOMPARE(part<QLabel>(form.btnKeyboard, "labText")->text(), texts.at(1));
        QCOMPARE(form.btnTabDevice->text(), texts.at(2));
        QCOMPARE(part<QLabel>(&window, "labEmail1")->text(), texts.at(3));
        QCOMPARE(trayText(window, "quit"), texts.at(4));
        QCOMPARE(spacing(form.btnHome), letterSpacing);
        QCOMPARE(spacing(form.btnLumera), letterSpacing);
        QCOMPARE(spacing(part<QLabel>(form.btnMouse, "labText")), letterSpacing);
        QCOMPARE(form.btnHome->font().letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(!part<HomeButton>(form.pageHome, "btnMall")->isHidden(), code == QLatin1String("zh"));
    }

    // The stored choice is the next start's language; an index outside the
    // chooser changes nothing.
    void choiceLastsAndStrayIndexesDoNothing()
    {
        {
            MainWindow window;
            emit part<QComboBox>(&window, "comboBox")->activated(3);
        }
        languageCode = QStringLiteral("en");
        MainWindow window;
        QCOMPARE(languageCode, QStringLiteral("kr"));
        QVERIFY(shown(window));
        QCOMPARE(part<QPushButton>(&window, "btnHome")->text(), QStringLiteral("홈"));
        QCOMPARE(part<QComboBox>(&window, "comboBox")->currentText(), QStringLiteral("한국어"));

        QMetaObject::invokeMethod(&window, "on_comboBox_activated", Q_ARG(int, 4));
        QMetaObject::invokeMethod(&window, "on_comboBox_activated", Q_ARG(int, -1));
        QCOMPARE(languageCode, QStringLiteral("kr"));
        QCOMPARE(storedLanguage(), QStringLiteral("kr"));
    }

    void lightingModeNames()
    {
        MainWindow window;
        QCOMPARE(lightNames, QStringList({"light1", "light2", "light3", "light4", "light5", "light6", "light7",
                                          "light8", "light9", "light10", "light11", "light12", "light13", "light18",
                                          "light15", "light17", "light16", "light14", "feature9"}));
        QCOMPARE(languageText(lightNames.at(13)), QStringLiteral("Audio Meter"));
        QCOMPARE(languageText(lightNames.at(17)), QStringLiteral("Static"));
        QCOMPARE(languageText(lightNames.at(18)), QStringLiteral("Disable"));
    }

    // The interface font stands for a font that has Chinese and Korean.
    void interfaceFontCoversChineseAndKorean()
    {
        WidgetStyle::installFontSubstitutes();
        const QFont font = WidgetStyle::uiFont(13);
        QVERIFY2(QFontInfo(font).family().startsWith(QLatin1String("Noto Sans CJK")),
                 qPrintable(QFontInfo(font).family()));
        const QFontMetrics metrics(font);
        for (const QString &text : {QStringLiteral("首页键盘"), QStringLiteral("繁體"), QStringLiteral("홈키보드"),
                                    QStringLiteral("HOME")}) {
            for (const QChar c : text)
                QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
        }
    }

    // ------------------------------------------------------------ the program

    // The program with two simulated devices, in English and in Simplified
    // Chinese; Qt's own scaling (asked for here) must not double the window.
    // The pictures are kept under the build folder for a person to look at.
    void programHomePage()
    {
        struct Run
        {
            QString code;
            QString picture;
            QTemporaryDir home;
            QProcess process;
        };
        Run runs[2];
        runs[0].code = QStringLiteral("en");
        runs[1].code = QStringLiteral("zh");
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        for (Run &run : runs) {
            run.picture = QStringLiteral("%1/home_%2.png").arg(folder, run.code);
            QFile::remove(run.picture);
            const QString data = run.home.path() + QStringLiteral("/data");
            QVERIFY(QuorTest::setSetting(data + QStringLiteral("/Kestro/Quor Engine/data/language.ini"),
                                         QStringLiteral("/language/language"), run.code));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), run.home.path());
            env.insert(QStringLiteral("XDG_DATA_HOME"), data);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.home.path());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
            env.insert(QStringLiteral("QUOR_SIM_CATALOGUE"), QStringLiteral("fixture"));
            env.insert(QStringLiteral("QUOR_SIM_DEVICES"), QStringLiteral("keyboard:0140,mouse:0201"));
            env.insert(QStringLiteral("QUOR_SIM_SCREENSHOT"), QStringLiteral("2500:") + run.picture);
            run.process.setProcessEnvironment(env);
            run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestro-quor-engine-sim"),
                              QStringList());
        }
        for (Run &run : runs) {
            QImage picture;
            QTRY_VERIFY_WITH_TIMEOUT(picture.load(run.picture), 90000);   // a start-up on a busy machine
            run.process.kill();
            run.process.waitForFinished(5000);

            QCOMPARE(picture.size(), QSize(1280, 693));
            // Dark all over, the connected devices' titles in the accent colour.
            const QColor window = picture.pixelColor(900, 400);
            QVERIFY2(window.red() < 40 && window.green() < 40 && window.blue() < 40, qPrintable(window.name()));
            int accent = 0;
            for (int y = 135; y < 375; ++y) {
                for (int x = 250; x < 470; ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    accent += c.red() > 200 && c.green() > 60 && c.green() < 120 && c.blue() < 80;
                }
            }
            QVERIFY2(accent > 100, qPrintable(run.code));
        }
    }
};

QUOR_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
