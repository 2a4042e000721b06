// The LIGHTING tabs of the fixture catalogue's devices in the running window:
// which options Static shows on each keyboard zone and mouse class, and the
// zone report Save sends. The mice of the classes the mouse page has no
// options for show none, and their Save stays off.

#include "quortest.h"

#include "cataloguetest.h"
#include "simlayouts.h"
#include "simtest.h"
#include "widgettest.h"

#include "core/global.h"
#include "page/keyboard/pagekeyboard.h"
#include "page/mouse/pagemouse.h"
#include "widget/widgetstyle.h"

#include "simhid.h"
#include "simmodels.h"

#include <QListView>
#include <QPushButton>

using namespace SimHid;
using QuorTest::part;

namespace {

const QColor StaticColour(0x12, 0x34, 0x56);

QByteArray report(const QString &hex)
{
    QByteArray b = QByteArray::fromHex(hex.toLatin1());
    return b + QByteArray(65 - b.size(), '\0');
}

// The reports the device received that start with `head` (report id first).
QList<QByteArray> receivedWith(const DevicePtr &device, const QByteArray &head)
{
    QList<QByteArray> list;
    for (const Record &r : device->transcript()) {
        if (r.bytes.startsWith(head))
            list << r.bytes;
    }
    return list;
}

QByteArray lastWith(const DevicePtr &device, const QByteArray &head)
{
    const QList<QByteArray> list = receivedWith(device, head);
    return list.isEmpty() ? QByteArray() : list.last();
}

void choose(QWidget *page, const char *list, int row)
{
    auto *view = part<QListView>(page, list);
    QVERIFY(view->model() && row < view->model()->rowCount());
    emit view->clicked(view->model()->index(row, 0));
}

bool shown(QWidget *page, const char *name)
{
    return !part<QWidget>(page, name)->isHidden();
}

} // namespace

class TestFixtureLighting : public QuorTest::SimWindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        QuorTest::freshManagerState();
        QVERIFY(QuorTest::installCatalogue());
        QVERIFY(QuorTest::installSimLayouts());
    }

    void cleanup()
    {
        window.reset();
        QuorTest::endManagerTest();
    }

    // Static on the made-up model-10 keyboard: the key area and the side
    // light take no colour of their own, the light edge takes one and sends it.
    void keyboardStatic()
    {
        const DevicePtr k10 = keyboard(0x0110);
        plug(k10);
        MainWindow &w = start();
        auto *page = w.findChild<PageKeyboard *>("pageKeyboard");
        page->setCurrentDevice(QStringLiteral("kestro-k10"));
        page->setCurrentTab(QStringLiteral("light"));

        // Zone 1 lists 0..11 and 17; zone 2 0, 2, 3, 17; zone 3 0, 3, 17.
        choose(page, "listView1", 12);
        QVERIFY(!shown(page, "staticColorLayout"));
        QVERIFY(part<QPushButton>(page, "btnLightSave")->isEnabled());
        part<QPushButton>(page, "btnLight2")->click();
        choose(page, "listView2", 3);
        QVERIFY(!shown(page, "staticColorLayout"));

        part<QPushButton>(page, "btnLight3")->click();
        choose(page, "listView3", 2);
        QVERIFY(shown(page, "staticColorLayout"));
        QVERIFY(shown(page, "labColor"));
        part<QPushButton>(page, "btnStaticColor")->setStyleSheet(WidgetStyle::colorButtonStyle(StaticColour));
        SimHid::clearTranscript();
        part<QPushButton>(page, "btnLightSave")->click();
        // Layout K, third zone: mode 17, the colour in bytes 7..9, speed 2,
        // brightness 9, width code 01, the second colour of the zone's pair.
        QTRY_COMPARE(lastWith(k10, report("000380 04").left(4)), report("000380 04 11 00 00 123456 02 09 01 0000FF 00"));
        QVERIFY(!part<QPushButton>(page, "btnLightSave")->isEnabled());
    }

    void mouseStatic_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("power");
        QTest::addColumn<QString>("settings");
        // Layout M: mode, direction, type, the colour, speed 2, brightness 9,
        // width code 01, the second colour, click light 00.
        QTest::newRow("model 6") << "kestro-m6" << 0x0261 << 0 << "00030B86 00" << "00030B80 00 00 00 123456 02 09 01 0000FF 00";
        QTest::newRow("model 10") << "kestro-m10" << 0x0210 << 10 << "0003860B 00"
                                  << "0003800B 11 00 00 123456 02 09 01 0000FF 00";
    }

    void mouseStatic()
    {
        QFETCH(QString, name);
        QFETCH(int, pid);
        QFETCH(int, row);
        QFETCH(QString, power);
        QFETCH(QString, settings);
        const DevicePtr mouse = SimHid::mouse(quint16(pid));
        plug(mouse);
        MainWindow &w = start();
        auto *page = w.findChild<PageMouse *>("pageMouse");
        page->setCurrentDevice(name);
        page->setCurrentTab(QStringLiteral("light"));

        choose(page, "listView1", row);
        QVERIFY(shown(page, "staticColorLayout"));
        QVERIFY(part<QPushButton>(page, "btnLightSave")->isEnabled());
        part<QPushButton>(page, "btnStaticColor")->setStyleSheet(WidgetStyle::colorButtonStyle(StaticColour));
        SimHid::clearTranscript();
        part<QPushButton>(page, "btnLightSave")->click();
        const QByteArray settingsReport = report(settings);
        // What the start-up sent may still arrive after the clear: the last ones count.
        QTRY_COMPARE(lastWith(mouse, settingsReport.left(4)), settingsReport);
        QCOMPARE(lastWith(mouse, report(power).left(4)), report(power));
    }

    // Mice of the other classes: every effect marks its row and shows nothing.
    void otherMiceShowNoOptions()
    {
        const DevicePtr m1 = mouse(0x0201);
        plug(m1);
        MainWindow &w = start();
        auto *page = w.findChild<PageMouse *>("pageMouse");
        page->setCurrentDevice(QStringLiteral("kestro-m1"));
        page->setCurrentTab(QStringLiteral("light"));
        auto *view = part<QListView>(page, "listView1");
        QCOMPARE(view->model()->rowCount(), 11);
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            choose(page, "listView1", row);
            for (const char *group : {"labDirection", "labStyle", "labColor", "staticColorLayout", "colorRadioLayout",
                                      "labBrightness", "labSpeed", "itemImageLayout"})
                QVERIFY2(!shown(page, group), group);
            QVERIFY(!part<QPushButton>(page, "btnLightSave")->isEnabled());
        }
    }
};

QUOR_TEST_MAIN(TestFixtureLighting)
#include "tst_fixturelighting.moc"
