// The synthesised paste on a real X display: a private X server is started
// before the application; another client's window has the focus and must
// receive Ctrl+V as four key events, while the text waits on the clipboard.
// Without Xvfb the test is skipped.

#include "quortest.h"

#include "xserver.h"

#include "manager/dkmanager.h"
#include "platform/keysynthesizer.h"

#include <QClipboard>
#include <QScopeGuard>

// Last: the X headers define macros that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

class TestKeySynthesizer : public QObject
{
    Q_OBJECT

private slots:
    void pasteReachesTheFocusedWindow()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server for this test (Xvfb missing)");

        Display *x = XOpenDisplay(nullptr);
        QVERIFY(x);
        const auto closeDisplay = qScopeGuard([x] { XCloseDisplay(x); });
        const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(x, other, KeyPressMask | KeyReleaseMask);
        XMapWindow(x, other);
        XSync(x, False);
        XSetInputFocus(x, other, RevertToParent, CurrentTime);
        XSync(x, False);

        DKManager manager;
        manager.pasteText(QStringLiteral("pasted"));

        QStringList seen;
        const auto collect = [&] {
            XSync(x, False);
            while (XPending(x) > 0) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type != KeyPress && event.type != KeyRelease)
                    continue;
                const KeySym sym = XLookupKeysym(&event.xkey, 0);
                seen << QStringLiteral("%1 %2").arg(QString::fromLatin1(XKeysymToString(sym)),
                                                    event.type == KeyPress ? "down" : "up");
            }
            return seen.size();
        };
        QTRY_COMPARE(collect(), 4);
        QCOMPARE(seen, (QStringList{"Control_L down", "v down", "v up", "Control_L up"}));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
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
        TestKeySynthesizer test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QuorTest::exec(&test, argc, argv);
    }
    QuorTest::stopXServer();
    return result;
}

#include "tst_keysynthesizer.moc"
