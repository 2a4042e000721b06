// Key and button capture for the pages that asked for it: the routing by
// capture mode, the key translation, the in-window capture, the end of a
// capture and the colour broadcasts. (The X11 capture: tst_x11capture.)

#include "quortest.h"

#include "logcapture.h"
#include "mousepagetest.h"
#include "windowparts.h"

#include "platform/virtualkeys.h"

#include <QLineEdit>
#include <QThread>

#include <atomic>
#include <cstring>


namespace {

int vkOf(const QString &name)
{
    for (auto it = keyTable.cbegin(); it != keyTable.cend(); ++it) {
        if (it.value().name == name)
            return it.key();
    }
    qFatal("no key %s", qPrintable(name));
    return 0;
}

// Feeds one scripted event through the hook procedures, as a back end does:
// "+A" / "-A" press and release a key by its table name ("s+" and "s-" as
// system keys), "L+", "R-", "M+" the buttons, "move" and "wheel". Returns
// whether a key was swallowed.
bool feed(InputHooks *hooks, const QString &event)
{
    using namespace HookMessage;
    static const QMap<QString, int> mouse = {
        {"L+", LeftButtonDown}, {"L-", LeftButtonUp},     {"R+", RightButtonDown}, {"R-", RightButtonUp},
        {"M+", MiddleButtonDown}, {"M-", MiddleButtonUp}, {"move", MouseMove},     {"wheel", MouseWheel},
        {"X+", ExtraButtonDown},
    };
    if (mouse.contains(event)) {
        hooks->mouseHook(mouse.value(event));
        return false;
    }
    const bool system = event.startsWith(QLatin1Char('s'));
    const QString rest = system ? event.mid(1) : event;
    const bool down = rest.startsWith(QLatin1Char('+'));
    const int message = system ? (down ? SysKeyDown : SysKeyUp) : (down ? KeyDown : KeyUp);
    return hooks->keyboardHook(message, vkOf(rest.mid(1)));
}

// What reached the macro page: the events recorded into the last macro
// ("type name code state") and the key shown in its key field.
QStringList macroSeen(PageMacro *page)
{
    QStringList seen;
    if (!macroList.isEmpty()) {
        for (const MacroEvent &e : qAsConst(macroList.last().events))
            seen << QStringLiteral("%1 %2 %3 %4").arg(e.type, e.name).arg(e.keyCode).arg(e.state);
    }
    const QString key = page->findChild<QLineEdit *>("editKey")->text();
    if (!key.isEmpty())
        seen << QStringLiteral("editKey ") + key;
    return seen;
}

QString keyBox(QWidget *page)
{
    return page->findChild<QLineEdit *>("editKey")->text();
}

// The mouse page's manager on a simulated model-6 mouse in its broadcast mode,
// its lights spread, the window started first.
DMManager *broadcastMouse(MainWindow &window, const QuorTest::WindowParts &pages, const SimHid::DevicePtr &sim)
{
    QuorTest::finishStartUp(window);
    DMManager *m = QuorTest::showSimulatedMouse(*pages.pageMouse, sim, QStringLiteral("ms1"), 6);
    if (m) {
        QuorTest::spreadLights(*m);
        m->currentConfig.light.power = 1;
        m->currentConfig.light.mode = 10;
    }
    return m;
}

// The frame the manager sends for these four stops (at 0, 0.333, 0.666 and 1).
QStringList chromaFrame(DMManager &m, const SimHid::DevicePtr &sim, const QList<QColor> &colours)
{
    const float points[4] = {0.0f, 0.333f, 0.666f, 1.0f};
    QList<RibbonItem> stops;
    for (int i = 0; i < 4; ++i)
        stops.append({colours.at(i), points[i]});
    QuorTest::reportsSince(m, sim);
    m.sendChromaFrame(stops);
    return QuorTest::reportsSince(m, sim);
}

// Starts a recording on the macro page as the user does: a new macro, then
// the record button.
void startRecording(PageMacro *page)
{
    page->findChild<QPushButton *>("btnMacroAdd")->click();
    page->findChild<QPushButton *>("btnRecord")->click();
}

} // namespace

class TestInputCapture : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QuorTest::freshManagerState();
        recordMode.clear();
        isSuspended = false;
        QFile::remove(dataPath + "/xml/quor_macro.xml");
        scaleFactor = 1.0f;
    }

    void cleanup() { QuorTest::endManagerTest(); }

    // Each mode's events reach only the page that asked, in the form its
    // handler takes them; repeats of a held key and keys outside a
    // combination go nowhere.
    void routesByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("events");
        // What the keyboard and mouse pages show in their key boxes.
        QTest::addColumn<QString>("keyboard");
        QTest::addColumn<QString>("mouse");
        QTest::addColumn<QStringList>("macro");

        const QStringList none;
        const QString nothing;
        QTest::newRow("no mode") << "" << QStringList{"+A", "-A", "L+", "L-"} << "" << nothing << none;
        QTest::newRow("key") << "key" << QStringList{"+A", "-A", "L+", "L-", "s+Left Alt", "s-Left Alt"}
                             << QStringLiteral("Left Alt")
                             << nothing << none;
        QTest::newRow("key held, repeating") << "key" << QStringList{"+A", "+A", "+A", "-A", "+A", "-A"}
                                             << QStringLiteral("A")
                                             << nothing << none;
        QTest::newRow("mouseKey") << "mouseKey" << QStringList{"+Right Shift", "-Right Shift", "+F5"} << ""
                                  << QStringLiteral("F5") << none;
        QTest::newRow("comKey") << "comKey"
                                << QStringList{"+A", "-A", "+Left Ctrl", "+A", "-A", "-Left Ctrl", "+B", "-B"}
                                << QStringLiteral("Ctrl + A") << nothing << none;
        QTest::newRow("comKey, two modifiers")
            << "comKey" << QStringList{"+Right Alt", "+Left Shift", "+Q", "-Q", "-Left Shift", "-Right Alt"}
            << QStringLiteral("Alt + Shift + Q") << nothing << none;
        QTest::newRow("mouseComKey") << "mouseComKey"
                                     << QStringList{"+Right Windows", "+Tab", "-Tab", "-Right Windows", "+Tab"}
                                     << "" << QStringLiteral("Win + Tab") << none;
        QTest::newRow("macro") << "macro"
                               << QStringList{"+A", "L+", "move", "L-", "R+", "R-", "M+", "M-", "wheel", "X+", "-A"}
                               << "" << nothing
                               << QStringList{"key A 65 down",        "mouse Left 232 down",  "mouse Left 232 up",
                                              "mouse Right 233 down", "mouse Right 233 up",   "mouse Middle 234 down",
                                              "mouse Middle 234 up",  "key A 65 up"};
        QTest::newRow("editMacro") << "editMacro" << QStringList{"+Num 5", "-Num 5", "L+", "L-"} << "" << nothing
                                   << QStringList{"editKey Num 5"};
        QTest::newRow("unknown mode") << "Key" << QStringList{"+A", "-A"} << "" << nothing << none;
    }

    void routesByMode()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, events);
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        if (mode == QLatin1String("macro"))
            startRecording(pages.pageMacro);
        else if (!mode.isEmpty())
            emit pages.pageKeyboard->recordStart(mode);
        QCOMPARE(recordMode, mode);

        for (const QString &event : qAsConst(events)) {
            const bool swallowed = feed(pages.hooks, event);
            // Every key is kept from the other programs while a mode is set, none
            // without; buttons never are.
            const bool isKey = QStringLiteral("+-s").contains(event.at(0));
            QCOMPARE(swallowed, isKey && !mode.isEmpty());
        }
        QTEST(keyBox(pages.pageKeyboard), "keyboard");
        QTEST(keyBox(pages.pageMouse), "mouse");
        QTEST(macroSeen(pages.pageMacro), "macro");
    }

    // A key routed to the mouse page is shown there and recorded nowhere else.
    void applicationKeepsNoKeyRecord()
    {
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        QuorTest::LogCapture log;
        emit pages.pageMouse->recordStart("mouseComKey");
        feed(pages.hooks, "+Left Ctrl");
        feed(pages.hooks, "+F7");
        emit pages.pageMouse->recordStop();
        emit pages.pageMouse->recordStart("mouseKey");
        feed(pages.hooks, "+F8");
        emit pages.pageMouse->recordStop();
        QCOMPARE(keyBox(pages.pageMouse), QStringLiteral("F8"));
        for (const QString &line : log.messages()) {
            for (const char *key : {"Ctrl", "F7", "F8"})
                QVERIFY2(!line.contains(QLatin1String(key)), qPrintable(line));
        }
    }

    // Stopping forgets the modifiers held so far; any page's stop ends any capture.
    void stopEndsTheCapture()
    {
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        emit pages.pageKeyboard->recordStart("comKey");
        feed(pages.hooks, "+Left Ctrl");
        emit pages.pageMacro->recordStop();
        QVERIFY(recordMode.isEmpty());
        QVERIFY(!feed(pages.hooks, "+A"));

        emit pages.pageMouse->recordStart("mouseComKey");
        feed(pages.hooks, "-A");
        feed(pages.hooks, "+A");
        QCOMPARE(keyBox(pages.pageKeyboard), QStringLiteral("Ctrl"));
        QCOMPARE(keyBox(pages.pageMouse), QString());
    }

    // While the system sleeps the window ignores the messages, yet keys stay swallowed.
    void suspendedIgnoresMessages()
    {
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        const SimHid::DevicePtr sim = SimHid::mouse(0x0261);
        DMManager *mouse = broadcastMouse(window, pages, sim);
        QVERIFY(mouse);
        startRecording(pages.pageMacro);
        isSuspended = true;
        QVERIFY(feed(pages.hooks, "+A"));
        feed(pages.hooks, "L+");
        const char colours[20] = {};
        qint64 now = 0;
        pages.broadcast->setClock([&now] { return now; });
        now = 100;
        pages.broadcast->callback(ColourBroadcast::ColourEffect, colours);
        isSuspended = false;
        QVERIFY(macroSeen(pages.pageMacro).isEmpty());
        QCOMPARE(QuorTest::reportsSince(*mouse, sim), QStringList());
    }

    // A capture ends with its page leaving the screen, or with the window, so
    // that no key stays captured.
    void hidingEndsTheCapture()
    {
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        auto *stack = pages.stackedWidget;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        stack->setCurrentWidget(pages.pageKeyboard);
        emit pages.pageKeyboard->recordStart("key");
        stack->setCurrentWidget(pages.pageMouse);
        QVERIFY(recordMode.isEmpty());
        stack->setCurrentWidget(pages.pageKeyboard);

        emit pages.pageKeyboard->recordStart("key");
        stack->setCurrentWidget(pages.pageMacro);
        emit pages.pageMacro->recordStart("macro");
        QCOMPARE(recordMode, QStringLiteral("macro"));
        window.close();   // hides the window
        QVERIFY(recordMode.isEmpty());
        QVERIFY(!pages.hooks->keyboardGrabbed());
    }

    // Without X the keys typed into the program's own windows are captured
    // there and kept from its widgets.
    void capturesInsideTheWindow()
    {
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        QCOMPARE(pages.hooks->backend(), InputHooks::EventFilterBackend);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::keyClick(window.windowHandle(), Qt::Key_A);   // no mode: nothing captured
        emit pages.pageKeyboard->recordStart("key");
        QTest::keyClick(window.windowHandle(), Qt::Key_Control);
        QTest::keyClick(window.windowHandle(), Qt::Key_F2);
        emit pages.pageKeyboard->recordStop();
        startRecording(pages.pageMacro);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 400));
        // The last captured key is the one shown.
        QCOMPARE(pages.pageKeyboard->findChild<QLineEdit *>("editKey")->text(), QStringLiteral("F2"));
        QCOMPARE(macroSeen(pages.pageMacro), (QStringList{"mouse Left 232 down", "mouse Left 232 up"}));
    }

    void translatesKeysByPlace_data()
    {
        QTest::addColumn<int>("x11Keycode");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QString>("name");

        QTest::newRow("A") << 38 << int(Qt::Key_A) << "A";
        QTest::newRow("7") << 16 << int(Qt::Key_7) << "7";
        QTest::newRow("Left Ctrl") << 37 << int(Qt::Key_Control) << "Left Ctrl";
        QTest::newRow("Right Ctrl") << 105 << 0 << "Right Ctrl";
        QTest::newRow("Left Shift") << 50 << int(Qt::Key_Shift) << "Left Shift";
        QTest::newRow("Right Shift") << 62 << 0 << "Right Shift";
        QTest::newRow("Left Alt") << 64 << int(Qt::Key_Alt) << "Left Alt";
        QTest::newRow("Right Alt") << 108 << int(Qt::Key_AltGr) << "Right Alt";
        QTest::newRow("Left Windows") << 133 << int(Qt::Key_Meta) << "Left Windows";
        QTest::newRow("Right Windows") << 134 << 0 << "Right Windows";
        QTest::newRow("Num Enter") << 104 << int(Qt::Key_Enter) << "Num Enter";
        QTest::newRow("Enter") << 36 << int(Qt::Key_Return) << "Enter";
        QTest::newRow("Num 1") << 87 << 0 << "Num 1";
        QTest::newRow("F12") << 96 << int(Qt::Key_F12) << "F12";
        QTest::newRow("ISO extra key") << 94 << 0 << "\\|";
        QTest::newRow("`") << 49 << int(Qt::Key_QuoteLeft) << "`";
        QTest::newRow("Page Down") << 117 << int(Qt::Key_PageDown) << "Page Down";
        QTest::newRow("no key") << 0 << int(Qt::Key_unknown) << "";
        QTest::newRow("out of range") << 400 << 0 << "";
    }

    void translatesKeysByPlace()
    {
        QFETCH(int, x11Keycode);
        QFETCH(int, qtKey);
        QFETCH(QString, name);
        SettingsXml tables;   // loads keyTable
        const int vk = VirtualKeys::fromX11Keycode(x11Keycode);
        QCOMPARE(keyTable.value(vk).name, name);
        if (qtKey != 0)
            QCOMPARE(VirtualKeys::fromQtKey(qtKey), vk);
    }

    // Colour sets go to the keyboard, mouse and headset pages, at most one
    // per 40 ms, counted from start; other broadcasts go nowhere.
    void colourBroadcastsAreThinned()
    {
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        const SimHid::DevicePtr sim = SimHid::mouse(0x0261);
        DMManager *mouse = broadcastMouse(window, pages, sim);
        QVERIFY(mouse);
        qint64 now = 0;
        pages.broadcast->setClock([&now] { return now; });

        unsigned char colours[20] = {};
        const quint32 words[4] = {0x0000ff, 0x00ff00, 0xff0000, 0x336699};   // 0x00BBGGRR
        std::memcpy(colours + 4, words, sizeof words);

        struct Broadcast
        {
            qint64 at;
            int type;
            const void *data;
        };
        const Broadcast script[] = {
            {10, 1, colours},    // too soon after start
            {100, 1, colours},   // forwarded
            {125, 1, colours},   // 25 ms later: dropped
            {145, 1, colours},   // 45 ms after the forwarded one
            {300, 2, colours},   // not a colour effect
            {400, 1, nullptr},
        };
        // The mouse's frames after each broadcast.
        QList<QStringList> frames;
        for (const Broadcast &b : script) {
            now = b.at;
            QCOMPARE(pages.broadcast->callback(b.type, b.data), 0);
            frames << QuorTest::reportsSince(*mouse, sim);
        }
        const QStringList shown = chromaFrame(*mouse, sim, {QColor(0xff0000), QColor(0x00ff00), QColor(0x0000ff),
                                                            QColor(0x996633)});
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown != chromaFrame(*mouse, sim, {QColor(0x996633), QColor(0x0000ff), QColor(0x00ff00),
                                                   QColor(0xff0000)}));
        QCOMPARE(frames, (QList<QStringList>{{}, shown, {}, shown, {}, {}}));
    }

    // The runtime calls from a thread of its own; its data is handed over
    // before the call returns.
    void colourBroadcastFromAnotherThread()
    {
        MainWindow window;
        const QuorTest::WindowParts pages(window);
        const SimHid::DevicePtr sim = SimHid::mouse(0x0261);
        DMManager *mouse = broadcastMouse(window, pages, sim);
        QVERIFY(mouse);
        std::atomic<qint64> now{0};
        pages.broadcast->setClock([&now] { return now.load(); });
        now = 100;
        QScopedPointer<QThread> runtime(QThread::create([&pages] {
            unsigned char colours[20] = {};
            colours[4] = 0x12;
            pages.broadcast->callback(ColourBroadcast::ColourEffect, colours);
            std::memset(colours, 0xee, sizeof colours);   // gone after the call
        }));
        runtime->start();
        QTRY_VERIFY(runtime->isFinished());
        const QStringList sent = QuorTest::reportsSince(*mouse, sim);
        const QColor black(0, 0, 0);
        QCOMPARE(sent, chromaFrame(*mouse, sim, {QColor(0x120000), black, black, black}));
        QVERIFY(sent != chromaFrame(*mouse, sim, {black, black, black, black}));
    }
};

QUOR_TEST_MAIN(TestInputCapture)
#include "tst_inputcapture.moc"
