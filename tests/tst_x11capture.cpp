// The capture on a real X display: a private X server is started before the
// application, which then runs on it as on a desktop. Without Xvfb the tests
// are skipped.

#include "quortest.h"

#include "logcapture.h"
#include "windowparts.h"

#include <QLineEdit>
#include "xserver.h"

#include <QScopeGuard>

// Last: the X headers define macros that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

class TestX11Capture : public QObject
{
    Q_OBJECT

private slots:
    // Keys and clicks synthesised on the display reach the page that asked,
    // while the window keeps the focus (so the page's key field stays
    // focused); meanwhile no other window gets the keys, and after the
    // capture they go where they went before.
    void synthesisedInputReachesThePage()
    {
        if (!onX11())
            QSKIP("no X server for this test (Xvfb missing)");
        QuorTest::LogCapture log;
        MainWindow window;
        const QuorTest::WindowParts parts(window);
        QCOMPARE(parts.hooks->backend(), InputHooks::X11Backend);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());

        // Another program with a window of its own.
        Display *x = XOpenDisplay(nullptr);
        QVERIFY(x);
        const auto closeDisplay = qScopeGuard([x] { XCloseDisplay(x); });
        const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(x, other, KeyPressMask);
        XMapWindow(x, other);
        XSync(x, False);
        const auto typeA = [x] {
            const auto keycode = XKeysymToKeycode(x, XK_a);
            XTestFakeKeyEvent(x, keycode, True, 0);
            XTestFakeKeyEvent(x, keycode, False, 0);
            XSync(x, False);
        };
        const auto keysReceived = [x] {
            XSync(x, False);
            int count = 0;
            XEvent event;
            while (XCheckTypedEvent(x, KeyPress, &event))
                ++count;
            return count;
        };

        parts.pageMacro->findChild<QPushButton *>("btnMacroAdd")->click();
        parts.pageMacro->findChild<QPushButton *>("btnRecord")->click();
        QVERIFY(parts.hooks->keyboardGrabbed());
        typeA();
        XTestFakeButtonEvent(x, 3, True, 0);
        XTestFakeButtonEvent(x, 3, False, 0);
        XFlush(x);
        const auto recorded = [] {
            QStringList seen;
            for (const MacroEvent &e : qAsConst(macroList.last().events))
                seen << QStringLiteral("%1 %2 %3").arg(e.type, e.name, e.state);
            return seen;
        };
        QTRY_COMPARE(recorded().size(), 4);
        QCOMPARE(recorded(), QStringList({"key A down", "key A up", "mouse Right down", "mouse Right up"}));
        // The window system takes a lost focus for real only after a moment.
        QTest::qWait(500);
        QVERIFY(window.isActiveWindow());
        emit parts.pageMacro->recordStop();
        QVERIFY(!parts.hooks->keyboardGrabbed());

        // The other window has the focus now: while a key is captured it gets none.
        XSetInputFocus(x, other, RevertToParent, CurrentTime);
        XSync(x, False);
        // The recorded click may have switched pages, handing the new macro over.
        auto *keyBox = parts.pageKeyboard->findChild<QLineEdit *>("editKey");
        keyBox->clear();
        emit parts.pageKeyboard->recordStart("key");
        typeA();
        QTRY_COMPARE(keyBox->text(), QStringLiteral("A"));
        keyBox->clear();
        QCOMPARE(keysReceived(), 0);
        emit parts.pageKeyboard->recordStop();
        typeA();
        QCOMPARE(keysReceived(), 1);
        QTest::qWait(100);
        QVERIFY(keyBox->text().isEmpty());

        // The captured key never reached the log.
        for (const QString &line : log.messages())
            QVERIFY2(!line.contains(QLatin1String("key A")) && !line.contains(QLatin1String("Clicked A")),
                     qPrintable(line));
    }
};

int main(int argc, char *argv[])
{
    QuorTest::PrivateHome home(argv[0]);
    QuorTest::runOnXServer();
    int result = 0;
    {
        QApplication app(argc, argv);
        QuorTest::setIdentity();
        TestX11Capture test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QuorTest::exec(&test, argc, argv);
    }
    QuorTest::stopXServer();
    return result;
}

#include "tst_x11capture.moc"
