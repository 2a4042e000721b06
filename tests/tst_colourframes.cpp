// Host-driven colour frames through the simulated devices: the gates of each
// kind, the frame layouts (report count, colours per report, slots, pause
// flag), where the broadcast gradient lands, the spectrum's decay, the level
// meters and the uniform mouse level, and stale frames dropped while a slow
// device holds its worker back.

#include "quortest.h"

#include "cataloguetest.h"

#include "lightingtest.h"
#include "simtest.h"

#include "core/handlemap.h"
#include "manager/colourmath.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"
#include "manager/lightingreports.h"
#include "page/handset/pagehandset.h"

#include "simhid.h"
#include "simmodels.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace SimHid;
using namespace LightingTest;

namespace {

// The three kinds of frame that the host drives. The test tables carry them as int; gatedOpen()
// picks the lighting mode by them and send() the call. Spectrum is for keyboards: send() casts to
// DKManager for it without a check.
enum Source { Broadcast, Spectrum, Level };

// Not black, because Frame::lit() takes black as unlit, and with three different channels, so
// swapped or shifted colour bytes show in a comparison.
const QColor Shade(0x10, 0x20, 0x30);

// x and y are the top left corner, so an element 10 wide at x 195 has its centre at 200. A layout
// finds the slot by index or by lightIndex; -1 leaves the latter unset.
KeyBtn element(int index, const QString &tag, float x, float y, int width = 10, int height = 10, int lightIndex = -1)
{
    KeyBtn k;
    k.index = index;
    k.lightIndex = lightIndex;
    k.tag = tag;
    k.x = x;
    k.y = y;
    k.width = width;
    k.height = height;
    return k;
}

// One frame as queued: byte 3 and 4 per report, the colour of each slot and the pause flags.
struct Frame
{
    QList<ReportItem> reports;
    // Must be given when a Frame is built, since slot() divides by it.
    int perReport = 0;

    QColor slot(int s) const
    {
        const ReportItem &r = reports.at(s / perReport);
        // Colours follow a head of five bytes and take three bytes each. With 14 per report, slot
        // 15 is the second colour of report 1 and starts at byte 5 + 3 x 1 = 8.
        const int at = 5 + 3 * (s % perReport);
        return QColor(r.data[at], r.data[at + 1], r.data[at + 2]);
    }
    QList<int> lit() const
    {
        QList<int> out;
        // Goes up through the slots, so the result is sorted and can be compared with a plain
        // list. An element drawn in black cannot be told from one left out.
        for (int s = 0; s < reports.size() * perReport; ++s) {
            if (slot(s) != QColor(0, 0, 0))
                out << s;
        }
        return out;
    }
};

QVector<SpectrumBar> bars(double level)
{
    // sendSpectrumFrame() wants exactly 40 bars; spectrumDecay() shows that 39 send nothing.
    QVector<SpectrumBar> out(40);
    for (SpectrumBar &b : out)
        b.level = level;
    return out;
}

// A manager of that kind and model with every gate open for `source`.
std::unique_ptr<DeviceManager> gatedOpen(const DevicePtr &sim, int type, int model, Source source)
{
    std::unique_ptr<DeviceManager> m;
    if (type == DeviceType::Keyboard)
        m = attached<DKManager>(sim, type, model);
    else if (type == DeviceType::Mouse)
        m = attached<DMManager>(sim, type, model);
    else
        m = attached<DHManager>(sim, type, model);
    DeviceConfig &c = m->currentConfig;
    // A single stop gives the whole gradient one colour, so a test that sets no stops of its own
    // finds Shade wherever an element is drawn.
    c.light.ribbon = {{Shade, 0}};
    c.light2.ribbon = {{Shade, 0}};
    // Mouse model 6 has its own mode numbers: 10 here and 9 for the level, where model 1 uses 12
    // and 11. It takes 12 for the broadcast as well, as gates_data() lists.
    if (source == Broadcast)
        c.light.mode = type == DeviceType::Mouse && model == 6 ? 10 : 12;
    else if (source == Spectrum)
        c.light.mode = 11;
    else if (type == DeviceType::Keyboard)
        c.light2.mode = 13;
    else
        c.light.mode = type == DeviceType::Mouse && model == 6 ? 9 : 11;
    return m;
}

// A broadcast uses stops and ignores value; the other two do the reverse and draw with the ribbon
// in the configuration. A spectrum column adds two bars, such as 0 and 39, so each bar gets half
// of value: 1.0 becomes 0.5 + 0.5.
void send(DeviceManager &m, Source source, double value = 1.0, const QList<RibbonItem> &stops = {{Shade, 0}})
{
    if (source == Broadcast)
        m.sendChromaFrame(stops);
    else if (source == Spectrum)
        static_cast<DKManager &>(m).sendSpectrumFrame(bars(value / 2));
    else
        m.sendLevelFrame(float(value));
}

} // namespace

// Most tests open a manager on a simulated device, hold its worker with HeldWorker and read the
// reports that a send leaves in the queue. What they check therefore does not depend on how fast
// the worker thread runs.
class TestColourFrames : public QuorTest::SimWindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        // A global, so entries from an earlier test would otherwise still be in it.
        handleMap.clear();
    }

    void cleanup()
    {
        window.reset();
        reset();
        QTest::qWait(20);
        // Carries out the deletions left to deleteLater() now, after the window is gone and before
        // the handles are checked: an object still waiting could hold a handle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    void gates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("modes");   // light, light2, light3
        QTest::addColumn<int>("power");
        QTest::addColumn<QString>("hold");       // "", "lumera", "initial", "onboard"
        QTest::addColumn<bool>("sent");
        const int K = DeviceType::Keyboard, M = DeviceType::Mouse, H = DeviceType::Handset;
        using L = QList<int>;
        QTest::newRow("kb broadcast, main zone") << K << 3 << int(Broadcast) << L{12, 0, 0} << 1 << "" << true;
        QTest::newRow("kb broadcast, second zone alone") << K << 3 << int(Broadcast) << L{0, 12, 0} << 1 << "" << true;
        QTest::newRow("kb broadcast, third zone alone") << K << 10 << int(Broadcast) << L{0, 0, 12} << 1 << "" << true;
        // 11 and 13 are the spectrum and level modes; neither opens the broadcast.
        QTest::newRow("kb broadcast, other mode") << K << 3 << int(Broadcast) << L{11, 13, 0} << 1 << "" << false;
        QTest::newRow("kb broadcast, power off") << K << 3 << int(Broadcast) << L{12, 0, 0} << 0 << "" << false;
        QTest::newRow("kb broadcast, editor") << K << 3 << int(Broadcast) << L{12, 0, 0} << 1 << "lumera" << false;
        // initial and onboard become the two arguments of setWriteFlags() in gates(); either one
        // holds the frames back.
        QTest::newRow("kb broadcast, not yet written") << K << 3 << int(Broadcast) << L{12, 0, 0} << 1 << "initial" << false;
        QTest::newRow("kb broadcast, on-board write") << K << 3 << int(Broadcast) << L{12, 0, 0} << 1 << "onboard" << false;
        QTest::newRow("kb broadcast, model 2 has no frame") << K << 2 << int(Broadcast) << L{12, 0, 0} << 1 << "" << false;
        QTest::newRow("kb spectrum") << K << 4 << int(Spectrum) << L{11, 0, 0} << 1 << "" << true;
        // The second zone does not open the spectrum, though it does open the broadcast.
        QTest::newRow("kb spectrum, second zone") << K << 4 << int(Spectrum) << L{0, 11, 0} << 1 << "" << false;
        QTest::newRow("kb spectrum, on-board write") << K << 4 << int(Spectrum) << L{11, 0, 0} << 1 << "onboard" << false;
        QTest::newRow("kb spectrum, model 5") << K << 5 << int(Spectrum) << L{11, 0, 0} << 1 << "" << false;
        QTest::newRow("kb level, second zone") << K << 10 << int(Level) << L{0, 13, 0} << 1 << "" << true;
        QTest::newRow("kb level, third zone") << K << 10 << int(Level) << L{0, 0, 13} << 1 << "" << true;
        // Keyboards run the level meter from the second or third zone, so mode 13 in the main zone
        // opens nothing.
        QTest::newRow("kb level, main zone") << K << 10 << int(Level) << L{13, 0, 0} << 1 << "" << false;
        QTest::newRow("kb level, model 3") << K << 3 << int(Level) << L{0, 13, 0} << 1 << "" << false;
        QTest::newRow("kb level, power off") << K << 10 << int(Level) << L{0, 13, 0} << 0 << "" << false;
        QTest::newRow("mouse broadcast") << M << 1 << int(Broadcast) << L{12, 0, 0} << 1 << "" << true;
        // Mode 10 opens the broadcast on mouse model 6 but not on model 1; 12 opens it on both.
        QTest::newRow("mouse broadcast, 10 on other mice") << M << 1 << int(Broadcast) << L{10, 0, 0} << 1 << "" << false;
        QTest::newRow("mouse 6 broadcast, 10") << M << 6 << int(Broadcast) << L{10, 0, 0} << 1 << "" << true;
        QTest::newRow("mouse 6 broadcast, 12") << M << 6 << int(Broadcast) << L{12, 0, 0} << 1 << "" << true;
        QTest::newRow("mouse broadcast, not yet written") << M << 1 << int(Broadcast) << L{12, 0, 0} << 1 << "initial" << false;
        QTest::newRow("mouse 6 level, 9") << M << 6 << int(Level) << L{9, 0, 0} << 1 << "" << true;
        QTest::newRow("mouse 6 level, 11") << M << 6 << int(Level) << L{11, 0, 0} << 1 << "" << false;
        QTest::newRow("mouse level, 11") << M << 1 << int(Level) << L{11, 0, 0} << 1 << "" << true;
        QTest::newRow("mouse level, 13") << M << 1 << int(Level) << L{13, 0, 0} << 1 << "" << true;
        // The reverse of model 6, where 9 opens the level and 11 does not.
        QTest::newRow("mouse level, 9") << M << 1 << int(Level) << L{9, 0, 0} << 1 << "" << false;
        QTest::newRow("mouse level, editor") << M << 1 << int(Level) << L{11, 0, 0} << 1 << "lumera" << false;
        QTest::newRow("headset broadcast") << H << 2 << int(Broadcast) << L{12, 0, 0} << 1 << "" << true;
        QTest::newRow("headset broadcast, editor") << H << 2 << int(Broadcast) << L{12, 0, 0} << 1 << "lumera" << false;
        QTest::newRow("headset broadcast, power off") << H << 2 << int(Broadcast) << L{12, 0, 0} << 0 << "" << false;
        QTest::newRow("headset 11 level") << H << 11 << int(Level) << L{11, 0, 0} << 1 << "" << true;
        // This headset takes 11 but not 13, whereas mouse model 1 takes either.
        QTest::newRow("headset 11 level, 13") << H << 11 << int(Level) << L{13, 0, 0} << 1 << "" << false;
        QTest::newRow("headset 2 level") << H << 2 << int(Level) << L{11, 0, 0} << 1 << "" << false;
    }

    void gates()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(int, source);
        QFETCH(QList<int>, modes);
        QFETCH(int, power);
        QFETCH(QString, hold);
        QFETCH(bool, sent);
        const DevicePtr sim = simulated(type);
        std::unique_ptr<DeviceManager> m = gatedOpen(sim, type, model, Source(source));
        // One light element of the kind. The gates do not depend on its landing in a slot: a model
        // 3 broadcast has slots 0 to 125, so 126 falls outside, and the frame is still expected.
        m->device.keys = {element(type == DeviceType::Keyboard ? 126 : type == DeviceType::Mouse ? 1000 : 2000,
                                  "light", 10, 10)};
        // Replaces the modes that gatedOpen() set, so that the row alone decides which zones ask
        // for a frame.
        m->currentConfig.light.mode = modes.at(0);
        m->currentConfig.light2.mode = modes.at(1);
        m->currentConfig.light3.mode = modes.at(2);
        m->currentConfig.light.power = power;
        m->device.lumera = hold == "lumera";
        // Headsets get no write flags here, so a headset row with initial or onboard would run
        // with nothing held back.
        if (type == DeviceType::Keyboard)
            static_cast<Open<DKManager> &>(*m).setWriteFlags(hold == "initial", hold == "onboard");
        else if (type == DeviceType::Mouse)
            static_cast<Open<DMManager> &>(*m).setWriteFlags(hold == "initial", hold == "onboard");
        // Must exist before the send; otherwise the worker could take reports out of the queue
        // before they are read.
        HeldWorker held(*m, sim);
        send(*m, Source(source));
        const QList<ReportItem> queued = held.queued();
        QCOMPARE(!queued.isEmpty(), sent);
        // After a refused send the list is empty and this loop checks nothing, so the comparison
        // above carries that case.
        for (const ReportItem &r : queued)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.data.data()), 3), bytes("00 03 18", 3));
    }

    void layouts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("perReport");
        // The element number that belongs to slot 0; the last slot belongs to slotBase + reports x
        // perReport - 1.
        QTest::addColumn<int>("slotBase");
        // The slot comes from lightIndex instead of index, which among these rows is so for
        // keyboard model 4.
        QTest::addColumn<bool>("byLightIndex");
        QTest::addColumn<bool>("lightsOnly");
        QTest::addColumn<bool>("lastDelay");
        const int K = DeviceType::Keyboard, M = DeviceType::Mouse, H = DeviceType::Handset;
        for (int source : {int(Broadcast), int(Spectrum)}) {
            const char *name = source == Broadcast ? "broadcast" : "spectrum";
            // 9 x 14 gives slots 0 to 125; in the next two rows, 10 x 18 gives 0 to 179 and 7 x 19
            // gives 0 to 132.
            QTest::addRow("kb 3 %s", name) << K << 3 << source << 9 << 14 << 0 << false << false << true;
            QTest::addRow("kb 10 %s", name) << K << 10 << source << 10 << 18 << 0 << false << false << true;
            QTest::addRow("kb 4 %s", name) << K << 4 << source << 7 << 19 << 0 << true << false << true;
        }
        // 3 x 18 = 54 slots for elements 126 to 179, the same elements that end this model's
        // broadcast frame. Here a key with such a number is ignored.
        QTest::newRow("kb 10 level") << K << 10 << int(Level) << 3 << 18 << 126 << false << true << false;
        QTest::newRow("mouse broadcast") << M << 1 << int(Broadcast) << 2 << 13 << 1000 << false << true << false;
        QTest::newRow("mouse 6 broadcast") << M << 6 << int(Broadcast) << 2 << 13 << 1000 << false << true << false;
        QTest::newRow("mouse 6 level") << M << 6 << int(Level) << 2 << 13 << 1000 << false << true << false;
        // 3 x 16 slots reach element 1047, while the 2 x 13 of the mouse rows above end at 1025.
        QTest::newRow("mouse level") << M << 1 << int(Level) << 3 << 16 << 1000 << false << true << false;
        QTest::newRow("headset broadcast") << H << 2 << int(Broadcast) << 3 << 18 << 2000 << false << true << false;
        QTest::newRow("headset 11 level") << H << 11 << int(Level) << 3 << 18 << 2000 << false << true << false;
    }

    // Elements at the first and last slot are drawn; one just outside the
    // slots on each side, and keys where only light elements count, are not.
    void layouts()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(int, source);
        QFETCH(int, reports);
        QFETCH(int, perReport);
        QFETCH(int, slotBase);
        QFETCH(bool, byLightIndex);
        QFETCH(bool, lightsOnly);
        QFETCH(bool, lastDelay);
        const DevicePtr sim = simulated(type);
        std::unique_ptr<DeviceManager> m = gatedOpen(sim, type, model, Source(source));
        const int last = reports * perReport - 1;
        const QString tag = lightsOnly ? "light" : "key";
        // Puts the number in the field under test and -5, which belongs to no slot, in the other,
        // so reading the wrong field draws nothing. The elements share one place, so position
        // cannot decide which of them is drawn.
        auto at = [&](int slot, const QString &t) {
            const int n = slotBase + slot;
            return byLightIndex ? element(-5, t, 20, 80, 10, 20, n) : element(n, t, 20, 80, 10, 20, -5);
        };
        m->device.keys = {at(0, tag), at(last, tag), at(-1, tag), at(last + 1, tag)};
        // Slot 1 lies inside the frame but is given to a key, so it has to stay black.
        if (lightsOnly)
            m->device.keys << at(1, "key");
        HeldWorker held(*m, sim);
        send(*m, Source(source));
        Frame frame{held.queued(), perReport};
        QCOMPARE(frame.reports.size(), reports);
        for (int i = 0; i < reports; ++i) {
            // Byte 3 is the number of the last report, not the count: nine reports carry 8.
            QCOMPARE(int(frame.reports.at(i).data[3]), reports - 1);
            QCOMPARE(int(frame.reports.at(i).data[4]), i);
            QCOMPARE(frame.reports.at(i).delay, lastDelay && i == reports - 1);
            // Nothing may follow the last colour: with 14 per report, the bytes from 5 + 42 = 47
            // on are zero.
            QVERIFY(std::all_of(frame.reports.at(i).data.begin() + 5 + 3 * perReport, frame.reports.at(i).data.end(),
                                [](unsigned char b) { return b == 0; }));
        }
        QCOMPARE(frame.lit(), (QList<int>{0, last}));
        QCOMPARE(frame.slot(0), Shade);
    }

    // The frame shows the first 213 entries of the gradient across the layout.
    void chromaAcrossTheLayout()
    {
        const DevicePtr sim = simulated(DeviceType::Keyboard);
        std::unique_ptr<DeviceManager> m = gatedOpen(sim, DeviceType::Keyboard, 3, Broadcast);
        // Centres at x 0, 100 and 200 of a 200-wide layout; one past it.
        m->device.keys = {element(0, "key", -5, 0), element(1, "key", 95.9f, 0), element(2, "key", 195, 0),
                          element(3, "key", 400, 0)};
        const QList<RibbonItem> stops{{QColor(255, 0, 0), 0}, {QColor(0, 255, 0), 1 / 3.0f},
                                      {QColor(0, 0, 255), 2 / 3.0f}, {QColor(255, 255, 255), 1}};
        // The expected colours come from gradientTable() itself, so this test is about which entry
        // an element gets, not about how colours blend.
        const QList<QColor> table = ColourMath::gradientTable(stops);
        HeldWorker held(*m, sim);
        send(*m, Broadcast, 0, stops);
        Frame frame{held.queued(), 14};
        QCOMPARE(frame.slot(0), table.at(0));
        // The centre is at 95.9 + 5 = 100.9 but counts as 100: 127.5 / 1.2 = 106.25 gives entry
        // 106, where 100.9 would give 107.
        QCOMPARE(frame.slot(1), table.at(106));   // 1.275 * 100 / 1.2
        // 255 / 1.2 = 212.5, so the right edge of the layout gets entry 212, the last of the 213.
        QCOMPARE(frame.slot(2), table.at(212));
        QCOMPARE(frame.slot(3), QColor(0, 0, 0)); // past the table: unchanged
        QCOMPARE(frame.lit(), (QList<int>{0, 1, 2}));

        // No stops: nothing.
        const int before = held.queued().size();
        // The frame sent above still waits in the queue. The same size afterwards shows that an
        // empty list neither adds reports nor drops the waiting ones.
        m->sendChromaFrame({});
        QCOMPARE(held.queued().size(), before);
    }

    // A column drawn at the previous sum less 0.05 once, then at the new sum.
    void spectrumDecay()
    {
        const DevicePtr sim = simulated(DeviceType::Keyboard);
        auto owner = gatedOpen(sim, DeviceType::Keyboard, 3, Spectrum);
        auto &m = static_cast<DKManager &>(*owner);
        // Column 0 spans x 0..10 of 200; lower edges at 45, 50 and 100 (the bottom).
        m.device.keys = {element(0, "key", 0, 35), element(1, "key", 0, 40), element(2, "key", 0, 90),
                         element(3, "key", 150, 35)};
        // Bars 0 and 39 add up in column 0. Element 3 at x 150 belongs to another column and has
        // to stay dark in each frame, though it is as high up as element 0.
        QVector<SpectrumBar> loud(40);
        loud[0].level = 0.25;
        loud[39].level = 0.25;   // column 0: 0.5, its top at 44

        HeldWorker held(m, sim);
        QList<QList<int>> frames;
        // Each frame replaces the unsent one before it.
        for (const QVector<SpectrumBar> &b : {loud, bars(0), bars(0)}) {
            m.sendSpectrumFrame(b);
            frames << Frame{held.queued(), 14}.lit();
        }
        // With the top at 44, the lower edges at 45, 50 and 100 are all inside the column.
        QCOMPARE(frames.at(0), (QList<int>{0, 1, 2}));
        // The sum of 0.5 falls by 0.05 although the new bars are silent. Element 1, whose edge is
        // exactly at 50, still counts; element 0 at 45 is now above the column.
        QCOMPARE(frames.at(1), (QList<int>{1, 2}));   // 0.45: top 50
        QCOMPARE(frames.at(2), (QList<int>{2}));      // silence: the bottom row only
        // The bars are kept as received, not as the 0.45 that was drawn, so the fall is slowed for
        // one frame and does not stretch over several.
        QCOMPARE(m.previousSpectrum.at(0).level, 0.0);

        // Not 40 bars, or no gradient: nothing sent, the previous bars kept.
        const int before = held.queued().size();
        // Known values that show whether a refused frame overwrites them.
        m.previousSpectrum = loud;
        m.sendSpectrumFrame(QVector<SpectrumBar>(39));
        // The next call passes the right 40 bars, so the missing gradient is what stops it.
        m.currentConfig.light.ribbon.clear();
        m.sendSpectrumFrame(bars(0));
        QCOMPARE(held.queued().size(), before);
        QCOMPARE(m.previousSpectrum.at(0).level, 0.25);
    }

    void levelThresholds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<float>("level");
        QTest::addColumn<QList<int>>("lit");   // slots of the elements at y 100, 50 and 0
        const int K = DeviceType::Keyboard, M = DeviceType::Mouse, H = DeviceType::Handset;
        // Range 100; indexes 7, 135, 255 of 256; thresholds x 0.98 on keyboard and headset.
        for (int type : {K, H}) {
            const int model = type == K ? 10 : 11;
            const char *name = type == K ? "kb" : "headset";
            QTest::addRow("%s level 0", name) << type << model << 0.0f << QList<int>{};
            // On keyboard and headset a level equal to the threshold is enough.
            QTest::addRow("%s at the lowest threshold", name) << type << model << float(7 / 256.0 * 0.98) << QList<int>{0};
            // The middle element needs 135 / 256 x 0.98 = 0.517, so 0.5 leaves it dark and 0.52
            // lights it.
            QTest::addRow("%s 0.5", name) << type << model << 0.5f << QList<int>{0};
            QTest::addRow("%s 0.52", name) << type << model << 0.52f << QList<int>{0, 1};
            // Just over the top element's 255 / 256 x 0.98 = 0.976.
            QTest::addRow("%s 0.98", name) << type << model << 0.98f << QList<int>{0, 1, 2};
        }
        // The mouse needs more than the threshold, unscaled.
        QTest::newRow("mouse at the lowest threshold") << M << 6 << float(7 / 256.0) << QList<int>{};
        QTest::newRow("mouse above it") << M << 6 << 0.03f << QList<int>{0};
        // Unscaled, the middle needs more than 0.527 and the top more than 0.996, so the level
        // that fills a keyboard stops short of the top here.
        QTest::newRow("mouse 0.98") << M << 6 << 0.98f << QList<int>{0, 1};
        QTest::newRow("mouse 0.999") << M << 6 << 0.999f << QList<int>{0, 1, 2};
    }

    void levelThresholds()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(float, level);
        QFETCH(QList<int>, lit);
        const DevicePtr sim = simulated(type);
        std::unique_ptr<DeviceManager> m = gatedOpen(sim, type, model, Level);
        const QList<RibbonItem> stops{{QColor(255, 0, 0), 0}, {QColor(0, 0, 255), 1}};
        // Goes into both zones, because gatedOpen() opens the keyboard level in the second zone
        // and the others in the main one.
        m->currentConfig.light.ribbon = stops;
        m->currentConfig.light2.ribbon = stops;
        const int base = type == DeviceType::Keyboard ? 126 : type == DeviceType::Mouse ? 1000 : 2000;
        m->device.keys = {element(base, "light", 0, 100), element(base + 1, "light", 0, 50),
                          element(base + 2, "light", 0, 0)};
        // If it counted, its y of 300 would stretch the range beyond 100 and move the thresholds
        // of the other three, and its own slot could light up.
        if (type != DeviceType::Mouse)
            m->device.keys << element(base + 3, "light", 0, 300, 10, 80);   // too tall: no candidate
        HeldWorker held(*m, sim);
        m->sendLevelFrame(level);
        const Frame frame{held.queued(), type == DeviceType::Mouse ? 13 : 18};
        QCOMPARE(frame.lit(), lit);
        const QList<QColor> table = ColourMath::gradientTable(stops);
        // The gradient entries for y 100, 50 and 0. An element's colour comes from its height and
        // is the same at each level tried; the level decides whether it is lit.
        const int idx[3] = {7, 135, 255};
        for (int s : lit)
            QCOMPARE(frame.slot(s), table.at(idx[s]));
    }

    // A mouse's logo and wheel sit by their middle; all on one row light at any level.
    void levelMeterEdges()
    {
        const DevicePtr sim = simulated(DeviceType::Mouse);
        std::unique_ptr<DeviceManager> m = gatedOpen(sim, DeviceType::Mouse, 6, Level);
        m->currentConfig.light.ribbon = {{QColor(255, 0, 0), 0}, {QColor(0, 0, 255), 1}};
        // Light at y 0 and 100; the logo at 40 counts from 40 + 10 - 3 less: a = 50 -> idx 128.
        m->device.keys = {element(1000, "light", 0, 0), element(1001, "light", 0, 100),
                          element(1002, "logo", 0, 40, 10, 20)};
        HeldWorker held(*m, sim);
        // The logo's threshold is 128 / 256 = 0.5 and a mouse needs more than that, so it is dark
        // here and lit at 0.51. The light at y 0 needs more than 0.996 and stays dark both times.
        m->sendLevelFrame(0.5f);
        QCOMPARE((Frame{held.queued(), 13}.lit()), (QList<int>{1}));
        m->sendLevelFrame(0.51f);
        QCOMPARE((Frame{held.queued(), 13}.lit()), (QList<int>{1, 2}));

        // One row: range 0, the lowest stage.
        m->device.keys = {element(1000, "light", 0, 60), element(1001, "light", 50, 60)};
        // Far below 7 / 256 = 0.027, which is the lowest threshold when elements stand at
        // different heights, and yet both light up.
        m->sendLevelFrame(0.001f);
        QCOMPARE((Frame{held.queued(), 13}.lit()), (QList<int>{0, 1}));
    }

    void uniformMouseLevel_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<int>("entry");   // -1 black, -2 the table's last
        // Near silence gives black, not the red of entry 0.
        QTest::newRow("0.0005") << 0.0005f << -1;
        // 255 x 0.5 = 127.5, cut down to entry 127.
        QTest::newRow("0.5") << 0.5f << 127;
        QTest::newRow("1.0") << 1.0f << 255;
        // Above 1 the colour is the table's last entry, which for these stops is not entry 255.
        QTest::newRow("1.2") << 1.2f << -2;
    }

    void uniformMouseLevel()
    {
        QFETCH(float, level);
        QFETCH(int, entry);
        const DevicePtr sim = simulated(DeviceType::Mouse);
        std::unique_ptr<DeviceManager> m = gatedOpen(sim, DeviceType::Mouse, 1, Level);
        // Unsorted stops: a table longer than 256, whose last entry is not entry 255.
        const QList<RibbonItem> stops{{QColor(255, 0, 0), 0}, {QColor(0, 0, 255), 1}, {QColor(0, 255, 0), 0.5f}};
        m->currentConfig.light.ribbon = stops;
        const QList<QColor> table = ColourMath::gradientTable(stops);
        // Guards the rows for 1.0 and 1.2: in a table of 256 entries, entry 255 would be the last
        // and the two rows could not be told apart.
        QVERIFY(table.size() > 256);
        // A light in the first slot, the scroll element in the last, 1047 - 1000 = 47, and a key
        // in slot 10 that has to stay black. Their different heights must not matter, as the level
        // is uniform.
        m->device.keys = {element(1000, "light", 0, 0), element(1047, "scroll", 0, 50), element(1010, "key", 0, 0)};
        HeldWorker held(*m, sim);
        m->sendLevelFrame(level);
        const Frame frame{held.queued(), 16};
        // Holds for the black row too: the frame is sent whole, not left out.
        QCOMPARE(frame.reports.size(), 3);
        const QColor expected = entry == -1 ? QColor(0, 0, 0) : entry == -2 ? table.last() : table.at(entry);
        QCOMPARE(frame.slot(0), expected);
        QCOMPARE(frame.slot(47), expected);
        QCOMPARE(frame.slot(10), QColor(0, 0, 0));
    }

    // A worker held back by a slow device: each new frame replaces the unsent
    // one of its kind; a table queued between frames is still sent whole.
    void staleFramesAreDropped()
    {
        const DevicePtr sim = simulated(DeviceType::Keyboard);
        auto owner = gatedOpen(sim, DeviceType::Keyboard, 10, Broadcast);
        auto &m = static_cast<Open<DKManager> &>(*owner);
        // gatedOpen() opened the broadcast in the main zone; this opens the level in the second,
        // so both kinds wait in one queue.
        m.currentConfig.light2.mode = 13;
        m.device.keys = {element(0, "key", 0, 0), element(126, "light", 0, 50)};
        HeldWorker held(m, sim);
        auto count = [&](int frameKind) {
            const QList<ReportItem> q = held.queued();
            return int(std::count_if(q.begin(), q.end(), [&](const ReportItem &r) { return r.frame == frameKind; }));
        };
        for (int i = 0; i < 100; ++i) {
            // Red carries the number of the round, which later identifies the frame that reached
            // the device.
            m.sendChromaFrame({{QColor(i, 1, 1), 0}});
            m.sendLevelFrame(1.0f);
            // At most one whole frame of each kind waits, 10 and 3 reports on this model, however
            // many rounds have run.
            QVERIFY(count(LightingReports::ChromaFrame) <= 10);
            QVERIFY(count(LightingReports::LevelFrame) <= 3);
            if (i == 50) {
                m.setRibbonAck(true);
                // Queues 24 reports that belong to neither kind of frame; the 49 rounds that
                // follow must not drop one of them.
                m.sendColourTable({{QColor(9, 9, 9), 0}}, 0x00, false);
            }
        }
        QCOMPARE(count(LightingReports::ChromaFrame), 10);
        QCOMPARE(count(LightingReports::LevelFrame), 3);
        QCOMPARE(held.queued().size(), 10 + 3 + 24);

        const int before = sim->transcript().size();
        held.release();
        // The worker writes on its own thread, so the transcript is polled until 10 + 3 + 24 = 37
        // reports have arrived.
        QTRY_COMPARE(sim->transcript().size(), before + 37);
        QStringList heads;
        for (const Record &r : sim->transcript().mid(before))
            heads << QString::fromLatin1(r.bytes.left(3).toHex());
        QCOMPARE(heads.count("000309"), 24);
        // The newest Broadcast frame arrived: colour 99.
        bool newest = false;
        // Picks report 0 of a ten-report frame, whose byte 3 is 09; level frames carry 02 there
        // and do not match. Byte 5 is the red of slot 0.
        for (const Record &r : sim->transcript().mid(before))
            newest = newest || (r.bytes.startsWith(bytes("00 03 18 09 00", 5)) && quint8(r.bytes.at(5)) == 99);
        QVERIFY(newest);
    }

    // The report the worker is sending stays; only waiting ones of the kind go.
    void queueDropsOnlyWaitingReports()
    {
        ReportQueue q;
        unsigned char r[ReportBytes] = {0x00, 0x03, 0x18};
        // Five reports tagged by kind: as the drops below show, 1 is the broadcast, 2 the spectrum
        // and 0 no frame.
        for (int frame : {1, 1, 0, 2, 1}) {
            r[5] = static_cast<unsigned char>(frame);
            q.push(r, ReportItem::Output, false, frame);
        }
        ReportItem sending;
        // Taking the head, as the worker does before it writes, is what keeps the first report
        // from being dropped below.
        QVERIFY(q.head(sending));
        q.dropFrame(LightingReports::ChromaFrame);
        // The tag for reports outside a frame: dropping it has to be without effect, or ordinary
        // reports would be lost. The 0 in the next check shows that it stayed.
        q.dropFrame(LightingReports::NoFrame);
        auto frames = [&] {
            QList<int> out;
            for (const ReportItem &item : q.items())
                out << item.frame;
            return out;
        };
        // Of the three broadcast reports, the second and the last are gone; the head is kept and
        // the order is unchanged.
        QCOMPARE(frames(), (QList<int>{1, 0, 2}));
        // Once the head has left, the 0 comes first and the spectrum report waits behind it, free
        // to be dropped.
        q.popHead();
        q.dropFrame(LightingReports::SpectrumFrame);
        QCOMPARE(frames(), QList<int>{0});
    }

    // The editor's frames coalesce as well: a new frame starts at report 0.
    void staleEditorFramesAreDropped()
    {
        const DevicePtr sim = simulated(DeviceType::Mouse);
        auto owner = gatedOpen(sim, DeviceType::Mouse, 1, Broadcast);
        // Puts the device in the editor's hands, which closes the broadcast gate, as gates_data()
        // lists; the reports here come through sendLumeraReport() instead.
        owner->device.lumera = 1;
        HeldWorker held(*owner, sim);
        for (int i = 0; i < 20; ++i) {
            for (int r = 0; r < 2; ++r) {
                // bytes() reads the digits as hex, so round 19 writes 29 and gives the byte 0x29.
                // Adding 10 keeps the number at two digits from the first round on.
                const QByteArray report = bytes(QStringLiteral("00 03 18 01 %1 %2").arg(r, 2, 10, QLatin1Char('0')).arg(i + 10));
                owner->sendLumeraReport(reinterpret_cast<const unsigned char *>(report.constData()), ReportItem::Output, false);
            }
        }
        const QList<ReportItem> q = held.queued();
        QCOMPARE(q.size(), 2);
        // The value of the last round, so the frame left of the twenty is the newest, not the
        // first.
        QCOMPARE(int(q.at(0).data[5]), 0x29);
        QCOMPARE(int(q.at(1).data[4]), 1);
    }

    // The pages turn broadcast colours (0x00BBGGRR) into four stops at 0, 1/3,
    // 2/3 and 1, and hand the level on.
    void pagesHandFramesOn()
    {
        QVERIFY(QuorTest::installCatalogue());
        const DevicePtr h1 = headset(0x0301);
        plug(h1);
        MainWindow &w = start();
        auto *page = w.findChild<PageHandset *>("pageHandset");
        QCOMPARE(page->managers().size(), 1);
        DeviceManager *m = page->managers().first();
        // With this width, the centres at 0 and 200 get entries 0 and 212, the two ends of what a
        // broadcast shows.
        m->device.width = 200;
        m->device.keys = {element(2000, "light", -5, 0), element(2001, "light", 195, 0)};
        m->currentConfig.light.mode = 12;
        m->currentConfig.light.power = 1;
        m->currentConfig.light.ribbon = {{QColor(0, 0, 255), 0}};
        // Gives the reports of start-up and plugging in time to be written, so that they are
        // cleared here and not mixed with those below.
        QTest::qWait(50);
        clearTranscript();

        ChromaEffect effect;
        // Red is in the lowest byte, so these are red, green, blue and white.
        const quint32 colours[4] = {0x000000ff, 0x0000ff00, 0x00ff0000, 0x00ffffff};
        std::memcpy(effect.colours, colours, sizeof colours);
        page->setChromaColors(&effect);
        const QList<QColor> table = ColourMath::gradientTable({{QColor(255, 0, 0), 0}, {QColor(0, 255, 0), 1 / 3.0f},
                                                               {QColor(0, 0, 255), 2 / 3.0f}, {QColor(255, 255, 255), 1}});
        // Lists the colour reports written so far, each cut to the eight bytes from byte 3: the
        // number of the last report, its own number, and the colours of slots 0 and 1.
        auto frames = [&] {
            QStringList out;
            for (const Record &r : h1->transcript()) {
                if (r.bytes.startsWith(bytes("00 03 18", 3)))
                    out << QString::fromLatin1(r.bytes.mid(3, 8).toHex(' '));
            }
            return out;
        };
        const QColor right = table.at(212);
        // Report 0 of three: 02 and 00, then red for the left element and entry 212 for the right
        // one.
        const QString first = QStringLiteral("02 00 ff 00 00 %1 %2 %3")
                                  .arg(right.red(), 2, 16, QLatin1Char('0'))
                                  .arg(right.green(), 2, 16, QLatin1Char('0'))
                                  .arg(right.blue(), 2, 16, QLatin1Char('0'));
        QTRY_COMPARE(frames().size(), 3);
        QCOMPARE(frames().first(), first);

        // 11 is the mode that opens this headset's level meter, so the volume below produces a
        // frame.
        m->currentConfig.light.mode = 11;
        page->setVolume(1.0f);
        QTRY_COMPARE(frames().size(), 6);
        // Index 3 is the first report of the second frame. Both elements stand on one row, so both
        // are lit, in the single blue of the ribbon.
        QCOMPARE(frames().at(3), QStringLiteral("02 00 00 00 ff 00 00 ff"));
        // Gives a surplus frame time to appear, since QTRY_COMPARE stops waiting as soon as the
        // count is 6.
        QTest::qWait(50);
        QCOMPARE(frames().size(), 6);
    }
};

QUOR_TEST_MAIN(TestColourFrames)
#include "tst_colourframes.moc"
