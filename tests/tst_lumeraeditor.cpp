// The lighting editor page's spine: which devices it takes and lights, the
// colour-frame reports it posts for each kind and model, the editor-mode
// report, key presses into the engine, canvas placement and the stored
// points, and saving or dropping the editor's changes.

#include "quortest.h"

#include "fakewebservice.h"
#include "logcapture.h"
#include "settingstest.h"
#include "widgettest.h"
#include "xmltree.h"

#include "core/colorframe.h"
#include "core/global.h"
#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "lumera/lumerathread.h"
#include "page/lumera/lumerahandset.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeralabel.h"
#include "page/lumera/lumeramouse.h"
#include "page/lumera/pagelumera.h"
#include "page/lumera/quickpopup.h"
#include "widget/popup/mmessagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using QuorTest::FakeWebService;

namespace {

// One bus message unpacked from its positional payload: name, report bytes, send type and pause
// flag, plus the event it arrived on.
struct Posted
{
    int event;
    QString name;
    QByteArray report;
    int sendType;
    bool pause;
};

// Every editor report posted on the bus while it lives.
class BusRecorder : public QObject
{
public:
    // In order of arrival across all three events, so tests may index it to check which kind of
    // device was served first.
    QList<Posted> posted;

    // Recording starts at construction and the payloads sent before it are lost. Where a test
    // builds the recorder relative to setDeviceList therefore decides whether the editor-mode
    // reports are among its entries.
    BusRecorder()
    {
        // The payload does not name its event, so each subscription captures its own number by
        // value.
        for (int event : {CUSTOM_EVENT_LUMERA_KEYBOARD, CUSTOM_EVENT_LUMERA_MOUSE, CUSTOM_EVENT_LUMERA_HANDSET}) {
            QuorBroadcast::instance()->subscribe(event, this, [this, event](const QVariantList &data) {
                // QVariantList::value yields an invalid QVariant past the end, so a short payload
                // is recorded as empty, 0 or false instead of asserting.
                posted.append({event, data.value(0).toString(), data.value(1).toByteArray(), data.value(2).toInt(),
                               data.value(3).toBool()});
            });
        }
    }
    // Picks one device's reports by the command in byte 2: 0x18 is a colour frame, 0x19 the
    // editor-mode report. The size is tested before byte 2 is read, as QByteArray::at needs a
    // valid index.
    QList<QByteArray> reports(const QString &name, char command) const
    {
        QList<QByteArray> list;
        for (const Posted &p : posted) {
            if (p.name == name && p.report.size() > 2 && p.report.at(2) == command)
                list << p.report;
        }
        return list;
    }
};

// Lays keys out on a grid of 20 columns with a 20 px pitch. Index 3 lands at (60, 0), but 1001
// lands at (20, 1000), far below a 200 px high canvas; a test that needs mouse zones to be painted
// has to reset y.
KeyBtn key(int index, const QString &tag = QStringLiteral("key"))
{
    KeyBtn k;
    k.index = index;
    k.lightIndex = index;
    k.tag = tag;
    k.x = float(index % 20) * 20;
    k.y = float(index / 20) * 20;
    k.width = 18;
    k.height = 18;
    return k;
}

// A device with four keys, by default opened and with the editor flag set. The title differs from
// the name in case, while reports, canvases and files are looked up by the name.
Device device(const QString &name, int type, int model, int lumera = 1, bool opened = true,
              const QString &pid = QStringLiteral("0140"))
{
    Device d;
    d.name = name;
    d.title = name.toUpper();
    d.type = type;
    d.model = model;
    d.pid = pid;
    d.opened = opened;
    d.lumera = lumera;
    d.width = 400;
    d.height = 200;
    // Key indexes start at 0 for keyboards, 1000 for mice and 2000 for headsets, the same bases
    // the frame layout rows use, so a key's number also tells its kind.
    const int base = type == DeviceType::Mouse ? 1000 : type == DeviceType::Handset ? 2000 : 0;
    for (int i = 0; i < 4; ++i)
        d.keys << key(base + i, type == DeviceType::Keyboard ? QStringLiteral("key") : QStringLiteral("light"));
    return d;
}

// What is left after the header are the colour bytes, unused tail included: the tests expect 60 of
// the 65 bytes.
QByteArray rgbOf(const QByteArray &report)
{
    return report.mid(ColorFrame::HeaderBytes);
}

// A frame as the engine hands it over; the engine itself is stopped first.
void deliver(PageLumera &page, const LumeraFrame &frame)
{
    // A frame from the running engine could otherwise slip in and change the dots or the number of
    // reports a test counts. The wait matters as much as the stop, which alone does not mean the
    // loop has ended. Tests call this repeatedly on the same page.
    page.engine->stop();
    page.engine->wait();
    emit page.engine->colorChanged(frame);
}

// Resolves into the folder that init() wipes, so a file found here was written during the current
// test or by init() itself.
QString xmlPath(const QString &file)
{
    return dataPath + QStringLiteral("/xml/") + file;
}

// Builds modes named "mode 0" upwards with one layer each and selects the last one: sample(3) has
// index 2. The tests tell states apart by the number of modes, so use different counts for
// different edits. The count must be at least 1, or the index becomes -1.
Lumera sample(int modes)
{
    Lumera l;
    for (int i = 0; i < modes; ++i) {
        LumeraMode m;
        m.index = i;
        m.name = QStringLiteral("mode %1").arg(i);
        LumeraLayer layer;
        layer.name = QStringLiteral("layer");
        m.layers << layer;
        l.modes << m;
    }
    l.index = modes - 1;
    return l;
}

// Quick Selections, Everything, then Wave from the effect list, as the user does.
void waveOverEverything(PageLumera &page)
{
    page.quickFollowMs = 0;
    // The press goes straight to the button with sendEvent, which returns once it is handled, so
    // the popup can be checked on the next line without running the event loop.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(QuorTest::part<QWidget>(&page, "btnQuick"), &press);
    // On failure QVERIFY returns from this helper only, not from the calling test, though the test
    // is still marked as failed.
    QVERIFY(page.quickPopUp);
    QuorTest::part<QCheckBox>(page.quickPopUp.data(), "checkBox")->click();
    QuorTest::pick(QuorTest::part<QListView>(&page, "listView1"), EffectWave);
}

} // namespace

// The tests share process-wide state: the broadcast bus, the network manager, the language, the
// scale factor, the login flag, the commit hook and the xml folder. The first three are set up
// once, the others are reset before every test, so a test that changes another global needs a
// matching reset in init().
class TestLumeraEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The bus has to exist before the first recorder or key press asks for its instance.
        QuorBroadcast::create(nullptr);
        if (!networkManager)
            networkManager = new QNetworkAccessManager;
        // The message and hint texts are compared through languageText, so real strings must be
        // loaded before any page is built.
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
    }

    // Resets what an earlier test may have left behind. A failed check returns from the test at
    // once and skips the cleanup at its end, so the login flag or the commit hook could still be
    // set here.
    void init()
    {
        scaleFactor = 1.0f;
        isLogin = false;
        SettingsXml::beforeCommit = nullptr;
        // Must come before the scale is written, since that file lives in the same folder. The
        // checks that a file does not exist rely on this wipe.
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        // Canvases at their design points: zoom step 1.0.
        SettingsXml::writeScale(5, xmlPath(QStringLiteral("quor_lumeraScale.xml")));
    }

    // The six layouts: first and last key coloured, keys beside the range
    // dropped, the packet count and header, zero padding after the colours.
    void frameLayouts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("pid");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("keys");
        // Three bytes go to each key and the packets are filled evenly, so in each row keys x 3
        // equals packets x packetBytes: 133 x 3 = 399 = 7 x 57, or 26 x 3 = 78 = 2 x 39. A new row
        // has to keep this, because the test expects the last key in the last three colour bytes
        // of the last packet.
        QTest::addColumn<int>("packets");
        QTest::addColumn<int>("packetBytes");
        const int kb = CUSTOM_EVENT_LUMERA_KEYBOARD;
        // This row and the next share type and model; the pid alone selects the special layout.
        QTest::newRow("special-layout keyboard") << 1 << 10 << "0180" << kb << 0 << 133 << 7 << 57;
        QTest::newRow("keyboard, model 10") << 1 << 10 << "0140" << kb << 0 << 180 << 10 << 54;
        QTest::newRow("keyboard, model 3") << 1 << 3 << "0140" << kb << 0 << 126 << 9 << 42;
        // The casts keep the streamed value an int, as QtTest insists that its type matches the
        // column's.
        QTest::newRow("mouse, model 6") << 2 << 6 << "0206" << int(CUSTOM_EVENT_LUMERA_MOUSE) << 1000 << 26 << 2 << 39;
        QTest::newRow("mouse, model 10") << 2 << 10 << "0210" << int(CUSTOM_EVENT_LUMERA_MOUSE) << 1000 << 48 << 3
                                         << 48;
        QTest::newRow("headset, model 11") << 3 << 11 << "0311" << int(CUSTOM_EVENT_LUMERA_HANDSET) << 2000 << 48
                                           << 3 << 48;
    }

    // Sends one sparse colour map through the sender for the row's kind and rebuilds each 65-byte
    // report by hand, so every byte is compared, the zeros included.
    void frameLayouts()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(QString, pid);
        QFETCH(int, event);
        QFETCH(int, base);
        QFETCH(int, keys);
        QFETCH(int, packets);
        QFETCH(int, packetBytes);
        PageLumera page;
        // Filling the list directly skips setDeviceList, so no canvas is built and no mode report
        // is posted. The senders need nothing but the list.
        page.deviceList = {device("dev", type, model, 1, true, pid)};
        BusRecorder bus;

        QMap<int, QColor> colours;
        // White neighbours on both sides of the range, and one 1000 further on, would show up as
        // ff bytes if the range check were off by one or an index wrapped around.
        colours.insert(base - 1, Qt::white);
        // The alpha of 4 must not reach the report: the byte after 1, 2, 3 is expected to be zero.
        colours.insert(base, QColor(1, 2, 3, 4));
        colours.insert(base + keys - 1, QColor(250, 251, 252));
        colours.insert(base + keys, Qt::white);
        colours.insert(base + 1000, Qt::white);
        if (type == DeviceType::Keyboard)
            page.sendKeyboardColors("dev", colours);
        else if (type == DeviceType::Mouse)
            page.sendMouseColors("dev", colours);
        else
            page.sendHandsetColors("dev", colours);

        QCOMPARE(bus.posted.size(), packets);
        for (int i = 0; i < packets; ++i) {
            const Posted &p = bus.posted.at(i);
            QCOMPARE(p.event, event);
            QCOMPARE(p.name, QStringLiteral("dev"));
            QCOMPARE(p.sendType, 2);
            QCOMPARE(p.pause, false);
            QCOMPARE(p.report.size(), 65);
            QByteArray expected(65, '\0');
            expected[1] = 0x03;
            expected[2] = 0x18;
            // Byte 3 holds the index of the last packet, not the count, and byte 4 the index of
            // this one. A seven-packet frame thus runs from 06 00 to 06 06.
            expected[3] = char(packets - 1);
            expected[4] = char(i);
            if (i == 0) {
                expected[5] = 1;
                expected[6] = 2;
                expected[7] = 3;
            }
            if (i == packets - 1) {
                // The last key ends where the packet's colour bytes end. With 48 of them it takes
                // bytes 50 to 52, and 53 to 64 stay zero as padding.
                expected[5 + packetBytes - 3] = char(250);
                expected[5 + packetBytes - 2] = char(251);
                expected[5 + packetBytes - 1] = char(252);
            }
            // Compared as spaced hex so that a failure prints readable bytes.
            QCOMPARE(p.report.toHex(' '), expected.toHex(' '));
        }
    }

    // Frames go only to listed devices with the editor flag and a layout.
    void devicesWithoutFrames_data()
    {
        QTest::addColumn<Device>("dev");
        QTest::newRow("mouse, model 3") << device("dev", 2, 3);
        QTest::newRow("headset, model 3") << device("dev", 3, 3);
        QTest::newRow("keyboard, flag clear") << device("dev", 1, 3, 0);
        QTest::newRow("another name") << device("other", 1, 3);
    }

    void devicesWithoutFrames()
    {
        QFETCH(Device, dev);
        PageLumera page;
        page.deviceList = {dev};
        BusRecorder bus;
        // One colour from each kind's index range, so silence cannot be put down to a map without
        // a matching key. All three senders are then tried, whatever kind the row's device is.
        const QMap<int, QColor> colours{{0, Qt::red}, {1000, Qt::red}, {2000, Qt::red}};
        page.sendKeyboardColors("dev", colours);
        page.sendMouseColors("dev", colours);
        page.sendHandsetColors("dev", colours);
        QCOMPARE(bus.posted.size(), 0);
    }

    // model x opened x flag: who is listed, who gets a canvas and the
    // editor-mode report, and whether the engine runs.
    void deviceList_data()
    {
        // Being listed takes an accepted model and an opened device; being lit takes the editor
        // flag as well. Models 3, 4, 6, 10 and 11 are accepted, and the second loop pins some that
        // are refused even when opened and flagged.
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("lumera");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("lit");
        for (int model : {3, 4, 6, 10, 11}) {
            QTest::addRow("model %d", model) << model << true << 1 << true << true;
            QTest::addRow("model %d, flag clear", model) << model << true << 0 << true << false;
            QTest::addRow("model %d, not opened", model) << model << false << 1 << false << false;
        }
        for (int model : {1, 2, 5, 7})
            QTest::addRow("model %d", model) << model << true << 1 << false << false;
    }

    // Sets one device of each kind with the same model and flags, then checks that the list, the
    // signal, the canvases, the engine and the mode reports all agree.
    void deviceList()
    {
        QFETCH(int, model);
        QFETCH(bool, opened);
        QFETCH(int, lumera);
        QFETCH(bool, listed);
        QFETCH(bool, lit);
        PageLumera page;
        // Built before setDeviceList, because the mode reports are posted from inside that call.
        BusRecorder bus;
        QSignalSpy listed_(&page, &PageLumera::deviceList_changed);
        const Device kb = device("kb", DeviceType::Keyboard, model, lumera, opened);
        const Device ms = device("ms", DeviceType::Mouse, model, lumera, opened);
        const Device hs = device("hs", DeviceType::Handset, model, lumera, opened);
        page.setDeviceList({kb, ms, hs});

        QCOMPARE(page.deviceList.size(), listed ? 3 : 0);
        // The signal comes exactly once, also when every device was refused and the list it
        // carries is empty.
        QCOMPARE(listed_.size(), 1);
        QCOMPARE(listed_.at(0).at(0).value<QList<Device>>().size(), listed ? 3 : 0);
        QCOMPARE(page.keyboardCanvases.size(), lit ? 1 : 0);
        QCOMPARE(page.mouseCanvases.size(), lit ? 1 : 0);
        QCOMPARE(page.handsetCanvases.size(), lit ? 1 : 0);
        // QMap returns its keys sorted, hence headset first; the reports further down go out as
        // keyboard, mouse, headset.
        const QStringList canvasNames = lit ? QStringList{"hs", "kb", "ms"} : QStringList();
        QCOMPARE(page.canvasMap.keys(), canvasNames);
        QCOMPARE(page.engine->runningFlag(), lit);

        QByteArray enter(65, '\0');
        enter[1] = 0x03;
        enter[2] = 0x19;
        enter[3] = 0x66;
        for (const char *name : {"kb", "ms", "hs"})
            QCOMPARE(bus.reports(name, 0x19), lit ? QList<QByteArray>{enter} : QList<QByteArray>{});
        if (lit) {
            QCOMPARE(bus.posted.at(0).event, int(CUSTOM_EVENT_LUMERA_KEYBOARD));
            QCOMPARE(bus.posted.at(1).event, int(CUSTOM_EVENT_LUMERA_MOUSE));
            QCOMPARE(bus.posted.at(2).event, int(CUSTOM_EVENT_LUMERA_HANDSET));
        }
    }

    // The engine stops without a lit device and starts again with one; the
    // special-layout keyboard's keys are named by their light indexes.
    void engineFollowsTheList()
    {
        PageLumera page;
        QVERIFY(page.engine->runningFlag());
        page.setDeviceList({device("kb", 1, 3, 0)});
        QVERIFY(!page.engine->runningFlag());
        // The running flag drops at once but the loop needs time to leave, so this check polls.
        QTRY_COMPARE(page.engine->activeLoops(), 0);
        QVERIFY(page.keyboardCanvases.isEmpty());

        Device special = device("sp", 1, 10, 1, true, "0180");
        // Light indexes of 100 and up differ from the key indexes 0 to 3, so finding 103 on the
        // fourth key proves that the index was replaced.
        for (int i = 0; i < special.keys.size(); ++i)
            special.keys[i].lightIndex = 100 + i;
        page.setDeviceList({special});
        QVERIFY(page.engine->runningFlag());
        // Exactly one loop: a restart must not leave the earlier one running beside the new one.
        QTRY_COMPARE(page.engine->activeLoops(), 1);
        QCOMPARE(page.deviceList.at(0).keys.at(3).index, 103);
        QCOMPARE(page.keyboardCanvases.size(), 1);
    }

    // An empty frame turns every listed device dark, on its canvas and the device.
    void emptyFrameTurnsEverythingBlack()
    {
        PageLumera page;
        page.setDeviceList({device("kb", 1, 3), device("ms", 2, 6), device("hs", 3, 3), device("off", 1, 3, 0)});
        // A previous frame left colours on.
        deliver(page, LumeraFrame{{"kb", {{1, Qt::red}}}, {"ms", {{1001, Qt::red}}}});
        // Built after the first frame, so neither the mode reports nor the coloured frame count
        // below.
        BusRecorder bus;
        deliver(page, LumeraFrame{});

        // A dark frame is still sent in full, with the packet counts of these models' layouts: 9
        // for keyboard model 3 and 2 for mouse model 6.
        QCOMPARE(bus.reports("kb", 0x18).size(), 9);
        QCOMPARE(bus.reports("ms", 0x18).size(), 2);
        QCOMPARE(bus.reports("hs", 0x18).size(), 0);   // a canvas, but no layout
        QCOMPARE(bus.reports("off", 0x18).size(), 0);  // no canvas
        for (const Posted &p : bus.posted)
            QCOMPARE(rgbOf(p.report), QByteArray(60, '\0'));
        const QList<LumeraLabel *> dots = page.keyboardCanvases.first()->findChildren<LumeraLabel *>();
        QCOMPARE(dots.size(), 4);
        // Dark means fully transparent black here; opaque black would fail the comparison because
        // the alpha differs.
        for (const LumeraLabel *dot : dots)
            QCOMPARE(dot->color(), QColor(0, 0, 0, 0));
    }

    // A frame entry reaches only the canvas and device it names.
    void frameGoesToItsCanvas()
    {
        PageLumera page;
        page.setDeviceList({device("kb", 1, 3), device("ms", 2, 6), device("stray", 2, 6, 0)});
        BusRecorder bus;
        // Zone 1013 is the fourteenth, and 13 x 3 = 39 bytes fill the first packet, so its colour
        // opens the second one. The entries for the unflagged mouse and for the unlisted name must
        // be dropped without a report.
        deliver(page, LumeraFrame{{"ms", {{1013, QColor(9, 8, 7)}}}, {"stray", {{1000, Qt::red}}},
                                  {"gone", {{0, Qt::red}}}});
        const QList<QByteArray> ms = bus.reports("ms", 0x18);
        QCOMPARE(bus.posted.size(), 2);
        QCOMPARE(ms.size(), 2);
        QCOMPARE(ms.at(1).mid(3, 5).toHex(' '), QByteArray("01 01 09 08 07"));
        QCOMPARE(ms.at(0).mid(3, 2).toHex(' '), QByteArray("01 00"));
        QCOMPARE(rgbOf(ms.at(0)), QByteArray(60, '\0'));
    }

    // A frame is on screen when the page has taken it: every canvas it
    // changed is painted in one pass of the window, none is left to paint later.
    void framePaintsItsCanvasesAtOnce()
    {
        PageLumera page;
        // Every zone inside its canvas.
        Device ms = device("ms", 2, 6);
        // The helper puts mouse zones at y = 1000, outside the canvas, where a changed dot would
        // give the frame nothing to paint.
        for (KeyBtn &k : ms.keys)
            k.y = 0;
        page.setDeviceList({device("kb", 1, 3), ms, device("kb2", 1, 3)});
        page.resize(1400, 900);
        page.keyboardCanvases.value(1)->move(0, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        deliver(page, LumeraFrame{{"kb", {{1, Qt::red}}}, {"ms", {{1001, Qt::red}}}});
        // Works off the paints still pending from showing the page and from the first frame, so
        // the counters start from a settled window.
        QCoreApplication::sendPostedEvents();

        // Counts paints per widget and update requests in total. Returning false lets each event
        // go on to its receiver, so watching does not alter the painting. Declared after the page,
        // it is destroyed first, and Qt drops a destroyed filter by itself.
        struct Counter : QObject
        {
            QHash<QObject *, int> paints;
            int requests = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++paints[watched];
                else if (event->type() == QEvent::UpdateRequest)
                    ++requests;
                return false;
            }
        } counter;
        // Qt sends UpdateRequest to the top-level window, so the page itself is watched as well as
        // the three frames that receive the paints.
        page.installEventFilter(&counter);
        const auto frameOf = [](LumeraCanvas *canvas) { return canvas->findChild<QWidget *>(QStringLiteral("frame")); };
        QWidget *keyboard = frameOf(page.keyboardCanvases.value(0));
        QWidget *mouse = frameOf(page.mouseCanvases.value(0));
        QWidget *other = frameOf(page.keyboardCanvases.value(1));
        QVERIFY(keyboard && mouse && other);
        for (QWidget *frame : {keyboard, mouse, other})
            frame->installEventFilter(&counter);

        // The frame has nothing for the second keyboard, whose dots stay dark.
        deliver(page, LumeraFrame{{"kb", {{1, Qt::blue}, {2, Qt::green}}}, {"ms", {{1001, Qt::blue}}}});
        // No events are processed between the delivery and these checks, so the paints must have
        // happened inside it. A single request for two changed canvases shows that they shared one
        // pass.
        QCOMPARE(counter.paints.value(keyboard), 1);
        QCOMPARE(counter.paints.value(mouse), 1);
        QCOMPARE(counter.paints.value(other), 0);
        QCOMPARE(counter.requests, 1);
        // Nothing of it is left to paint later.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.paints.value(keyboard), 1);
        QCOMPARE(counter.paints.value(mouse), 1);
        QCOMPARE(page.keyboardCanvases.value(0)->findChildren<LumeraLabel *>().value(1)->color(), QColor(Qt::blue));
        // What the screen shows is what painting the page afresh shows.
        const auto image = [](const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); };
        // Both pictures are brought to one format without alpha, so only visible pixels can
        // differ.
        QCOMPARE(image(page.screen()->grabWindow(page.winId())), image(page.grab()));

        // Hidden, the page paints nothing.
        page.hide();
        const int requests = counter.requests;
        const int painted = counter.paints.value(keyboard);
        deliver(page, LumeraFrame{{"kb", {{1, Qt::red}}}});
        QCOMPARE(counter.requests, requests);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.paints.value(keyboard), painted);
    }

    // Presses of listed keyboards and mice reach the engine; the rest is ignored.
    void keyPressesReachTheEngine()
    {
        PageLumera page;
        page.setDeviceList({device("kb", 1, 3), device("ms", 2, 6), device("hs", 3, 11)});
        page.engine->stop();
        page.engine->wait();
        // The payload is the device name, the key index and a state value; with fewer than three
        // entries the press is ignored.
        auto post = [](const QVariantList &data) {
            QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_LUMERA_KEYPRESS, data);
        };
        post({"kb", 2, 0});
        post({"ms", 1001, 0});
        post({"hs", 2001, 0});         // headsets have no presses
        post({"gone", 3, 0});          // not the editor's device
        post({"kb", 3});               // too short
        const QMap<QString, QMap<int, int>> states = page.engine->keyStateMap();
        QCOMPARE(states.keys(), (QStringList{"kb", "ms"}));
        QCOMPARE(states.value("kb"), (QMap<int, int>{{2, 0}}));
        // A mouse press lights the whole mouse: every zone is pressed.
        QCOMPARE(states.value("ms").size(), 30);
        QCOMPARE(states.value("ms").value(1029, -1), 0);
    }

    // Overlapping stored points move the later canvas to the nearest free
    // place, here just below the earlier one; only its point is stored, and
    // only "point" changes in its file.
    void overlappingCanvasMovesToTheNearestFreePlace()
    {
        const QString folder = dataPath + QStringLiteral("/xml");
        Device first = device("a-kb", 1, 3);
        first.point = QPoint(100, 100);
        Device second = device("b-ms", 2, 6);
        second.point = QPoint(300, 150);   // inside the first one's 400 x 200
        second.index = 2;
        // Gives the stored file some content besides the point, so that a rewrite which lost the
        // profile would show up in the comparison.
        DeviceConfig profile;
        profile.index = 2;
        profile.name = QStringLiteral("PROFILE2");
        second.configs << profile;
        QVERIFY(SettingsXml::writeDeviceProfile(second, folder));
        const XmlTree::Node before = XmlTree::fromFile(xmlPath("quor_b-ms.xml"));

        PageLumera page;
        QSignalSpy points(&page, &PageLumera::devicePoint_changed);
        page.setDeviceList({first, second});

        // Just below the keyboard canvas as laid out (its frame included),
        // nearer than right of it.
        const int below = page.keyboardCanvases.first()->geometry().bottom() + 1;
        QCOMPARE(below, 304);
        // Both devices are announced, the unmoved one with its old point; only the moved one gets
        // its file written.
        QCOMPARE(points.size(), 2);
        QCOMPARE(points.at(0).at(0).toString(), QStringLiteral("a-kb"));
        QCOMPARE(points.at(0).at(1).toPoint(), QPoint(100, 100));
        QCOMPARE(points.at(1).at(1).toPoint(), QPoint(300, below));
        QCOMPARE(page.deviceList.at(1).point, QPoint(300, below));
        QCOMPARE(page.mouseCanvases.first()->geometry().topLeft(), QPoint(300, below));
        QVERIFY(!QFile::exists(xmlPath("quor_a-kb.xml")));   // unmoved: not rewritten

        XmlTree::Node expected = before;
        expected.attributes["point"] = QStringLiteral("300,%1").arg(below);
        const XmlTree::Node after = XmlTree::fromFile(xmlPath("quor_b-ms.xml"));
        QVERIFY2(XmlTree::difference(expected, after).isEmpty(), qPrintable(XmlTree::difference(expected, after)));
    }

    // At a fractional scale an unmoved canvas keeps its point however often
    // the list is set, and its file is never written.
    void pointsDoNotDrift()
    {
        // At 1.25 the point (101, 77) becomes 126.25 and 96.25, drawn at (126, 96). Scaled back,
        // that is 100.8 and 76.8, so truncating would lose a pixel on each pass. The loop feeds
        // the page's own list back in to make such a loss add up.
        scaleFactor = 1.25f;
        Device d = device("kb", 1, 3);
        d.point = QPoint(101, 77);
        PageLumera page;
        QList<Device> list{d};
        for (int i = 0; i < 4; ++i) {
            page.setDeviceList(list);
            list = page.deviceList;
        }
        QCOMPARE(page.deviceList.at(0).point, QPoint(101, 77));
        QVERIFY(!QFile::exists(xmlPath("quor_kb.xml")));
        QCOMPARE(page.keyboardCanvases.first()->geometry().topLeft(), QPoint(126, 96));
    }

    // A new point is stored even without a file; an unsafe name gets none.
    void storingAPoint()
    {
        const QString folder = dataPath + QStringLiteral("/xml");
        // With no file to update, a new one is made that holds the root element and the point,
        // nothing else.
        QVERIFY(SettingsXml::writeDevicePoint("fresh", QPoint(3, 4), folder));
        XmlTree::Node expected;
        expected.tag = "Parameters";
        expected.attributes["point"] = "3,4";
        QVERIFY(XmlTree::difference(expected, XmlTree::fromFile(xmlPath("quor_fresh.xml"))).isEmpty());
        QuorTest::LogCapture log;
        QVERIFY(!SettingsXml::writeDevicePoint("../escape", QPoint(3, 4), folder));
        QVERIFY(!QFile::exists(dataPath + QStringLiteral("/escape.xml")));
    }

    // Save button and the window's answers, logged in or not: the file, the
    // history, the announced value and the upload.
    void saving_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("history");     // entries left in the history
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<bool>("edited");
        // Answer 0 acts like the button, 1 drops the edits and 2 goes on editing. A save or a drop
        // leaves one history entry; going on keeps all three, the starting state and two edits. An
        // upload needs both a written file and a login.
        for (bool in : {false, true}) {
            const char *who = in ? "logged in" : "logged out";
            QTest::addRow("save button, %s", who) << "button" << in << 1 << true << in << false;
            QTest::addRow("finish 0, %s", who) << "0" << in << 1 << true << in << false;
            QTest::addRow("finish 1, %s", who) << "1" << in << 1 << false << false << false;
            QTest::addRow("finish 2, %s", who) << "2" << in << 3 << false << false << true;
        }
    }

    void saving()
    {
        QFETCH(QString, how);
        QFETCH(bool, loggedIn);
        QFETCH(int, history);
        QFETCH(bool, written);
        QFETCH(bool, uploaded);
        QFETCH(bool, edited);
        FakeWebService service;
        service.fallback = FakeWebService::Reply(200, "{\"errcode\":\"0\"}");
        QuorTest::setServiceRoot(service.root());
        isLogin = loggedIn;

        PageLumera page;
        // Without this the edits below would not be recorded and the page would never count as
        // edited.
        page.setNoteLocked(false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Kept to check that answer 1 returns to the state the page opened with, as nothing has
        // been saved in between.
        const Lumera start = page.lumera;
        page.lumera = sample(2);
        page.initNoteList();
        page.lumera = sample(3);
        page.initNoteList();
        QVERIFY(page.isEdited());
        QVERIFY(page.findChild<QPushButton *>("btnSave")->isEnabled());
        QSignalSpy saved(&page, &PageLumera::lumera_changed);

        if (how == "button")
            page.findChild<QPushButton *>("btnSave")->click();
        else
            page.finishEdit(how.toInt());

        QCOMPARE(page.isEdited(), edited);
        QCOMPARE(page.findChild<QPushButton *>("btnSave")->isEnabled(), edited);
        QCOMPARE(page.noteList.size(), history);
        QCOMPARE(QFile::exists(page.lumeraPath), written);
        QCOMPARE(saved.size(), written ? 1 : 0);
        if (written) {
            QCOMPARE(saved.at(0).at(0).value<Lumera>().modes.size(), 3);
            const XmlTree::Node file = XmlTree::fromFile(page.lumeraPath);
            QCOMPARE(file.attributes.value("index"), QStringLiteral("2"));
            QCOMPARE(file.children.size(), 3);
            QCOMPARE(file.children.at(2).attributes.value("name"), QStringLiteral("mode 2"));
        }
        if (how == "1") {
            QCOMPARE(page.lumera.modes.size(), start.modes.size());
            QCOMPARE(page.noteIndex, 0);
        }
        // Waits up to 5 s for an expected upload, but gives an unwanted one only 200 ms to show
        // itself.
        service.waitForRequests(1, uploaded ? 5000 : 200);
        QCOMPARE(service.requests.size(), uploaded ? 1 : 0);
        if (uploaded) {
            QCOMPARE(service.requests.at(0).path(), QByteArray("/v1/user-conf/lumera"));
            QVERIFY(service.requests.at(0).body.contains("name=\"file\"; filename=\"quor_lumera.xml\""));
        }
        isLogin = false;
    }

    // Dropping the changes restores the last saved state and selects its
    // mode, whichever way it was saved; the next save keeps what was saved.
    void discardRestoresTheSavedModes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("save button") << "button";
        QTest::newRow("the window's save answer") << "0";
        QTest::newRow("renaming a mode") << "rename";
    }

    void discardRestoresTheSavedModes()
    {
        QFETCH(QString, how);
        PageLumera page;
        page.setNoteLocked(false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *save = page.findChild<QPushButton *>("btnSave");
        page.lumera = sample(1);
        page.initNoteList();
        // An earlier save with one mode makes the first and the last saved state differ, so a drop
        // that went back too far would give 1 mode instead of 3.
        save->click();
        page.lumera = sample(3);
        // Neither the first mode nor the last, which sample() selects, so the later check on the
        // combo box cannot pass by a default.
        page.lumera.index = 1;
        page.initNoteList();
        if (how == "button") {
            save->click();
        } else if (how == "0") {
            page.finishEdit(0);
        } else {
            page.showSelectedMode();
            // Confirming the unchanged name leaves the modes as they were, so this path differs
            // from the others only in how the save is triggered.
            page.findChild<QLineEdit *>("lineEdit")->setText(QStringLiteral("mode 1"));   // the same name
            page.findChild<QPushButton *>("btnEditOk")->click();
        }
        QVERIFY(!page.isEdited());
        QCOMPARE(page.noteList.size(), 1);

        page.lumera = sample(5);
        page.initNoteList();
        page.finishEdit(1);
        QCOMPARE(page.lumera.modes.size(), 3);
        auto *modes = page.findChild<QComboBox *>("cboxMode");
        QCOMPARE(modes->count(), 3);
        QCOMPARE(modes->currentIndex(), 1);
        QCOMPARE(page.currentMode.name, QStringLiteral("mode 1"));
        QVERIFY(!page.isEdited());
        QVERIFY(!page.findChild<QPushButton *>("btnBack")->isEnabled());

        // A further edit and save after the drop shows that the five dropped modes do not find
        // their way back into the file.
        page.lumera.index = 2;
        page.initNoteList();
        save->click();
        QCOMPARE(XmlTree::fromFile(page.lumeraPath).children.size(), 3);
    }

    // A file that cannot be written leaves the changes and the history,
    // uploads nothing and tells the user.
    void failedWriteKeepsTheChanges_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("save button") << "button";
        QTest::newRow("finish 0") << "0";
    }

    void failedWriteKeepsTheChanges()
    {
        QFETCH(QString, how);
        FakeWebService service;
        service.fallback = FakeWebService::Reply(200, "{\"errcode\":\"0\"}");
        QuorTest::setServiceRoot(service.root());
        isLogin = true;
        PageLumera page;
        page.setNoteLocked(false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.lumera = sample(2);
        page.initNoteList();
        QSignalSpy saved(&page, &PageLumera::lumera_changed);
        // A hook returning false makes the write fail. It is cleared right after the save attempt,
        // before the first check that could end the test early.
        SettingsXml::beforeCommit = [](const QString &) { return false; };

        if (how == "button")
            page.findChild<QPushButton *>("btnSave")->click();
        else
            page.finishEdit(0);
        SettingsXml::beforeCommit = nullptr;

        QVERIFY(page.isEdited());
        QCOMPARE(page.noteList.size(), 2);
        QCOMPARE(saved.size(), 0);
        QVERIFY(!QFile::exists(page.lumeraPath));
        // The box is still open when the save call returns, so it can be looked up as a child of
        // the page.
        auto *box = page.findChild<MMessageBox *>();
        QVERIFY(box);
        QStringList texts;
        for (const QLabel *label : box->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(languageText(QStringLiteral("writeFail"))), qPrintable(texts.join('|')));
        box->close();
        service.waitForRequests(1, 200);
        QCOMPARE(service.requests.size(), 0);
        isLogin = false;
    }

    // Changes are recorded only once the window unlocks the history.
    void historyIsLockedAtStart()
    {
        PageLumera page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.isNoteLocked());
        // While locked, the new state replaces nothing and adds nothing: the history keeps its one
        // entry. After unlocking, the same call records that state as the second entry, which
        // makes it a change.
        page.lumera = sample(1);
        page.initNoteList();
        QCOMPARE(page.noteList.size(), 1);
        QVERIFY(!page.isEdited());
        page.setNoteLocked(false);
        page.initNoteList();
        QCOMPARE(page.noteList.size(), 2);
        QVERIFY(page.isEdited());
    }

    // Without a layer in the mode an effect would be kept nowhere: the keys
    // stay selected, the effect list stays covered with the hint of what to
    // do first, and nothing counts as a change, so Save stays off, the
    // window does not ask to save, and the file keeps what it held. Done as
    // the hint says, the same steps are saved.
    void effectWithoutALayer_data()
    {
        QTest::addColumn<bool>("anyMode");
        QTest::addColumn<QString>("hint");
        QTest::newRow("no light mode") << false << "createModeTip";
        QTest::newRow("a mode without layers") << true << "addLayerTip";
    }

    void effectWithoutALayer()
    {
        QFETCH(bool, anyMode);
        QFETCH(QString, hint);
        const QString file = xmlPath(QStringLiteral("quor_lumera.xml"));
        // Has to be written before the page is built, which starts from the stored file. Without
        // it the page has no mode at all, and the hint asks for one instead of a layer.
        if (anyMode) {
            Lumera stored = sample(1);
            stored.modes[0].layers.clear();
            SettingsXml::writeLumeraFile(stored, file);
        }
        const QByteArray before = SettingsTest::readFile(file);
        PageLumera page;
        page.setNoteLocked(false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setDeviceList({device(QStringLiteral("kb"), DeviceType::Keyboard, 3)});
        auto *save = QuorTest::part<QPushButton>(&page, "btnSave");
        auto *tip = QuorTest::part<QLabel>(&page, "labTip2");

        waveOverEverything(page);
        QCOMPARE(page.keyboardCanvases.value(0)->checkedKeyBtns().size(), 4);
        QVERIFY(page.currentMode.layers.isEmpty());
        QVERIFY(!page.isEdited());
        QVERIFY(!save->isEnabled());
        QCOMPARE(page.noteList.size(), 1);
        QVERIFY(tip->isVisible());
        // Guards the comparison below, which would also pass if the label and the hint were both
        // empty.
        QVERIFY(!languageText(hint).isEmpty());
        QCOMPARE(tip->text(), languageText(hint));
        QVERIFY(QuorTest::part<QWidget>(&page, "labAngle")->isHidden());
        QCOMPARE(SettingsTest::readFile(file), before);

        if (anyMode)
            QuorTest::part<QPushButton>(&page, "btnAdd")->click();
        else
            QVERIFY(QMetaObject::invokeMethod(&page, "onMenuPopUpItemClicked", Q_ARG(QString, "create")));
        waveOverEverything(page);
        QVERIFY(page.isEdited());
        save->click();
        QVERIFY(!save->isEnabled());
        const XmlTree::Node saved = XmlTree::fromFile(file);
        QCOMPARE(saved.children.size(), 1);
        const XmlTree::Node &mode = saved.children.at(0);
        // The stored mode keeps its index 0 and its name, while a freshly created one gets index 1
        // and the name EFFECT1.
        QCOMPARE(mode.attributes.value("index"), anyMode ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(mode.attributes.value("name"), anyMode ? QStringLiteral("mode 0") : QStringLiteral("EFFECT1"));
        QCOMPARE(mode.children.size(), 1);
        // The nesting is mode, layer, effect, device. The new effect is the last child of the
        // layer, and its last child names the keyboard with the four keys that Everything
        // selected.
        const XmlTree::Node &wave = mode.children.at(0).children.last();
        QCOMPARE(wave.attributes.value("mode"), QString::number(EffectWave));
        QCOMPARE(wave.children.last().tag, QStringLiteral("device"));
        QCOMPARE(wave.children.last().attributes.value("name"), QStringLiteral("kb"));
        QCOMPARE(wave.children.last().attributes.value("item"), QStringLiteral("0,1,2,3"));
    }

    void setLumeraIndexSavesOnlyAnExistingMode()
    {
        PageLumera page;
        page.lumera = sample(2);
        QSignalSpy saved(&page, &PageLumera::lumera_changed);
        // Two modes have the valid indexes 0 and 1, so 2 is one past the end and must save
        // nothing. Index 1 is already selected by sample(2), and setting it still saves.
        page.setLumeraIndex(2);
        QCOMPARE(saved.size(), 0);
        page.setLumeraIndex(1);
        QCOMPARE(saved.size(), 1);
        QVERIFY(QFile::exists(page.lumeraPath));
    }
};

QUOR_TEST_MAIN(TestLumeraEditor)
#include "tst_lumeraeditor.moc"
