// The window's own frame: resize bands, moving by the title bar, the window
// buttons, and the form's slots.

#include "quortest.h"

#include "logcapture.h"
#include "widgettest.h"

#include "window/mainwindow.h"
#include "platform/windowframe.h"

#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QStackedWidget>
#include <QWindow>

using WindowFrame::Hit;

Q_DECLARE_METATYPE(WindowFrame::Hit)

namespace {

void press(QWidget *widget, const QPoint &local, QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A move to a global position, as the pointer reports it to `widget`.
void moveTo(QWidget *widget, const QPoint &global)
{
    QMouseEvent event(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    // The frame's buttons as on a desktop with a system tray, where closing
    // hides the window (without one it minimises; the main window's tests
    // cover that).
    void initTestCase()
    {
        MainWindow::trayAvailable = [] { return true; };
    }

    void init()
    {
        scaleFactor = 1.0f;
    }

    // Bands of int(4 x scale) pixels along every edge, bounds included, at 96 dpi and at 200 %.
    void hitTest_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<Hit>("hit");

        QTest::newRow("top-left corner") << 1.0f << QPoint(2, 2) << WindowFrame::TopLeft;
        QTest::newRow("top") << 1.0f << QPoint(640, 0) << WindowFrame::Top;
        QTest::newRow("top-right corner") << 1.0f << QPoint(1277, 4) << WindowFrame::TopRight;
        QTest::newRow("right") << 1.0f << QPoint(1279, 300) << WindowFrame::Right;
        QTest::newRow("bottom-right corner") << 1.0f << QPoint(1278, 692) << WindowFrame::BottomRight;
        QTest::newRow("bottom") << 1.0f << QPoint(640, 689) << WindowFrame::Bottom;
        QTest::newRow("bottom-left corner") << 1.0f << QPoint(0, 693) << WindowFrame::BottomLeft;
        QTest::newRow("left, inner bound") << 1.0f << QPoint(4, 300) << WindowFrame::Left;
        QTest::newRow("past the left band") << 1.0f << QPoint(5, 300) << WindowFrame::Client;
        QTest::newRow("above the bottom band") << 1.0f << QPoint(640, 688) << WindowFrame::Client;
        QTest::newRow("title bar") << 1.0f << QPoint(300, 20) << WindowFrame::Client;
        QTest::newRow("inside") << 1.0f << QPoint(640, 300) << WindowFrame::Client;

        QTest::newRow("200 %, left") << 2.0f << QPoint(7, 300) << WindowFrame::Left;
        QTest::newRow("200 %, left inner bound") << 2.0f << QPoint(8, 300) << WindowFrame::Left;
        QTest::newRow("200 %, past the left band") << 2.0f << QPoint(9, 300) << WindowFrame::Client;
        QTest::newRow("200 %, top-right corner") << 2.0f << QPoint(2555, 6) << WindowFrame::TopRight;
        QTest::newRow("200 %, bottom") << 2.0f << QPoint(1280, 1378) << WindowFrame::Bottom;
        QTest::newRow("200 %, title bar") << 2.0f << QPoint(600, 40) << WindowFrame::Client;
        QTest::newRow("200 %, inside") << 2.0f << QPoint(1280, 700) << WindowFrame::Client;
    }

    void hitTest()
    {
        QFETCH(float, scale);
        QFETCH(QPoint, point);
        scaleFactor = scale;
        // The window's band and size at this scale.
        const int border = scaled(4);
        const QSize size = scaledSize(1280, 693);
        QTEST(WindowFrame::hitTest(point, size, border, true), "hit");
        // Until the window is built, every point moves it.
        QCOMPARE(WindowFrame::hitTest(point, size, border, false), WindowFrame::Caption);
    }

    void edgesOfTheBands()
    {
        QCOMPARE(WindowFrame::edges(WindowFrame::TopLeft), Qt::TopEdge | Qt::LeftEdge);
        QCOMPARE(WindowFrame::edges(WindowFrame::BottomRight), Qt::BottomEdge | Qt::RightEdge);
        QCOMPARE(WindowFrame::edges(WindowFrame::Right), Qt::Edges(Qt::RightEdge));
        QCOMPARE(WindowFrame::edges(WindowFrame::Client), Qt::Edges());
        QCOMPARE(WindowFrame::edges(WindowFrame::Caption), Qt::Edges());
    }

    // A press on a band belongs to the frame, even over a button; the pointer
    // over a band shows the way it resizes.
    void bandsTakePressesFirst()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow *handle = window.windowHandle();
        auto *close = window.findChild<QPushButton *>("btnClose");
        const QPoint closeCentre = close->mapTo(&window, close->rect().center());
        QCOMPARE(window.width(), 1280);

        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, QPoint(1279, closeCentre.y()));
        QVERIFY(window.isVisible());   // the close button's outer pixels are frame

        QTest::mouseMove(handle, QPoint(2, 2));
        QCOMPARE(window.cursor().shape(), Qt::SizeFDiagCursor);
        QTest::mouseMove(handle, QPoint(1279, 300));
        QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseMove(handle, QPoint(640, 692));
        QCOMPARE(window.cursor().shape(), Qt::SizeVerCursor);
        QTest::mouseMove(handle, QPoint(640, 300));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, closeCentre);
        QVERIFY(window.isHidden());
    }

    // Dragging the logo or the empty title bar moves the window; a button or
    // the page below does not; releasing ends the move.
    void titleBarMovesTheWindow_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("moves");
        QTest::newRow("logo") << "labLogo" << QPoint(5, 5) << true;
        QTest::newRow("empty title bar") << "topLayout" << QPoint(900, 20) << true;
        QTest::newRow("title-bar button") << "btnMore" << QPoint(5, 5) << false;
        QTest::newRow("below the title bar") << "pageHome" << QPoint(100, 100) << false;
    }

    void titleBarMovesTheWindow()
    {
        QFETCH(QString, widget);
        QFETCH(QPoint, at);
        QFETCH(bool, moves);
        MainWindow window;
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *target = window.findChild<QWidget *>(widget);
        const QPoint start = target->mapToGlobal(at);

        press(target, at);
        moveTo(target, start + QPoint(30, 20));
        moveTo(target, start + QPoint(50, 25));
        QCOMPARE(window.pos(), moves ? QPoint(150, 125) : QPoint(100, 100));
        press(target, target->mapFromGlobal(start + QPoint(50, 25)), QEvent::MouseButtonRelease);
        moveTo(target, start + QPoint(80, 80));
        QCOMPARE(window.pos(), moves ? QPoint(150, 125) : QPoint(100, 100));
    }

    void windowButtons()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *max = window.findChild<QPushButton *>("btnMax");
        const auto shows = [max](const char *resource) {
            return max->icon().pixmap(32).toImage() == QIcon(QString::fromLatin1(resource)).pixmap(32).toImage();
        };
        QVERIFY(shows(":/image/icon_max1.png"));

        max->click();
        QVERIFY(window.isMaximized());
        QVERIFY(shows(":/image/icon_max2.png"));
        max->click();
        QVERIFY(!window.isMaximized());
        QVERIFY(shows(":/image/icon_max1.png"));

        window.findChild<QPushButton *>("btnMin")->click();
        QVERIFY(window.windowState() & Qt::WindowMinimized);
        window.showNormal();

        window.findChild<QPushButton *>("btnClose")->click();
        QVERIFY(window.isHidden());
        QVERIFY(window.findChild<QWidget *>("btnHandset")->isHidden());
    }

    // Every slot named after a form object finds its signal.
    void formSlotsConnect()
    {
        QuorTest::LogCapture log;
        MainWindow window;
        for (const QString &line : log.messages())
            QVERIFY2(!line.contains(QLatin1String("connectSlotsByName")), qPrintable(line));
    }

    // The whole window on the home page: its frame painted, the home page
    // shown and not the other pages.
    void screenshot()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = QuorTest::screenshotImage(&window, QStringLiteral("mainwindow"));
        QCOMPARE(shot.size(), window.size());
        auto *stack = window.findChild<QStackedWidget *>("stackedWidget");
        QVERIFY(stack);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageHome"));
        const QImage page = QuorTest::partOf(shot, &window, stack);
        // Not one flat colour: something is drawn on the page.
        const QColor corner = page.pixelColor(0, 0);
        QVERIFY(QuorTest::pixelsNear(page, corner, 2) < page.width() * page.height());
    }
};

QUOR_TEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
