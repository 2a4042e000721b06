// The lighting tables through the simulated devices: colour table pages with
// and without the palette, their pause flag and the acknowledgement wait, the
// per-key pages of each keyboard model and the effect pages.

#include "quortest.h"

#include "lightingtest.h"
#include "simtest.h"

#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/product.h"
#include "manager/colourmath.h"
#include "manager/dhmanager.h"
#include "manager/dkmanager.h"
#include "manager/dmmanager.h"

#include "simhid.h"
#include "simmodels.h"

#include <memory>

using namespace SimHid;
using namespace LightingTest;

namespace {

// Queues lighting tables through managers attached to simulated devices and compares the pages
// with bytes worked out here or written by hand. The page tests hold the worker first, send, read
// the queue, and then call verifySent(), which lets the worker go and checks that the same bytes
// reach the device. The hold has to come before the send, since the queue is read while nothing
// drains it. The acknowledgement test runs without a hold, because it looks at the waits made
// during the send and at the flag left behind.
QString hexOf(const unsigned char *bytes, int from, int length)
{
    // toHex(' ') puts one space between bytes, and the expected strings in these tests rely on
    // that spacing.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes) + from, length).toHex(' ').toUpper());
}

// The reports behind the held marker: head (first nine bytes), data trimmed of
// trailing zeros, and "+" for the pause flag.
QStringList described(const QList<ReportItem> &items)
{
    QStringList out;
    for (const ReportItem &item : items) {
        // Trimming stops at byte 9, so a head that ends in zeros stays whole and a blank page
        // reads as the head followed by a bare bar. A real zero at the end of the data cannot be
        // told from padding here.
        int end = ReportBytes;
        while (end > 9 && item.data[end - 1] == 0)
            --end;
        out << QStringLiteral("%1|%2%3").arg(hexOf(item.data.data(), 0, 9), hexOf(item.data.data(), 9, end - 9),
                                             item.delay ? "+" : "");
    }
    return out;
}

// Data bytes "at" the offset of a page: zeros before them.
QString at(int offset, const QString &hex)
{
    // For example at(2, "AA") gives "00 00 AA", while at(0, "AA") gives "AA" with no leading
    // space.
    QStringList zeros;
    for (int i = 0; i < offset; ++i)
        zeros << "00";
    return (zeros + QStringList{hex}).join(' ');
}

// Once released, the device received exactly what was queued.
void verifySent(HeldWorker &held, DeviceManager &m, const DevicePtr &sim, const QList<ReportItem> &queued)
{
    // The count is taken before the release, so earlier traffic on the device is left out of the
    // comparison.
    const int before = sim->transcript().size();
    held.release();
    // This keeps the event loop running until the count matches or the timeout ends. A failure
    // returns from this helper only, not from the test that called it.
    QTRY_COMPARE(sim->transcript().size(), before + queued.size());
    const QList<Record> records = sim->transcript().mid(before);
    // Full length and order are compared, so padding and swapped pages count too.
    for (int i = 0; i < queued.size(); ++i)
        QCOMPARE(records.at(i).bytes, QByteArray(reinterpret_cast<const char *>(queued.at(i).data.data()), ReportBytes));
    Q_UNUSED(m)
}

QList<RibbonItem> redToBlue()
{
    // Red falls and blue rises along this ribbon while green stays 0, so the middle byte of an
    // entry is 0 throughout.
    return {{QColor(255, 0, 0), 0}, {QColor(0, 0, 255), 1}};
}

} // namespace

// init() and cleanup() surround each data row, not just each test, so a row starts without handles
// left by the previous one.
class TestLightingTables : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        handleMap.clear();
    }

    void cleanup()
    {
        // The handle check has to come last: the 20 ms of event loop and the explicit delivery of
        // deferred deletes first destroy objects marked with deleteLater(), so they no longer hold
        // anything when the handles are checked.
        reset();
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuorTest::closeAndCheckHandles();
    }

    void colourPages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("tableByte");
        QTest::addColumn<bool>("palette");
        // Whether the last page carries the pause flag: true for keyboards and the headset, false
        // for mice.
        QTest::addColumn<bool>("lastDelay");
        for (int t : {0x00, 0x10, 0x20})
            QTest::addRow("keyboard table %02x", t) << int(DeviceType::Keyboard) << 3 << t << false << true;
        for (int t : {0x01, 0x02, 0x03})
            QTest::addRow("mouse table %02x", t) << int(DeviceType::Mouse) << 1 << t << false << false;
        QTest::newRow("headset") << int(DeviceType::Handset) << 11 << 0x00 << false << true;
        QTest::newRow("keyboard palette of six") << int(DeviceType::Keyboard) << 3 << 0x00 << true << true;
        QTest::newRow("model 4 palette of seven") << int(DeviceType::Keyboard) << 4 << 0x00 << true << true;
        QTest::newRow("mouse palette of six") << int(DeviceType::Mouse) << 6 << 0x01 << true << false;
    }

    void colourPages()
    {
        QFETCH(int, type);
        QFETCH(int, model);
        QFETCH(int, tableByte);
        QFETCH(bool, palette);
        QFETCH(bool, lastDelay);
        const DevicePtr sim = simulated(type);
        // The owner keeps the manager alive to the end of the row; m is a plain pointer into it.
        std::unique_ptr<DeviceManager> owner;
        DeviceManager *m = nullptr;
        if (type == DeviceType::Keyboard)
            owner = attached<DKManager>(sim, type, model);
        else if (type == DeviceType::Mouse)
            owner = attached<DMManager>(sim, type, model);
        else
            owner = attached<DHManager>(sim, type, model);
        m = owner.get();
        HeldWorker held(*m, sim);
        m->sendColourTable(redToBlue(), tableByte, palette);
        const QList<ReportItem> queued = held.queued();
        const QStringList pages = described(queued);
        // 256 entries of three bytes make 768 bytes, which is 24 pages of 32.
        QCOMPARE(pages.size(), 24);

        // The table: entry k in bytes 3k..3k+2; the palette keeps a few entries only.
        const QList<QColor> gradient = ColourMath::gradientTable(redToBlue());
        // Starting from zeros covers the green bytes and everything past the palette, so the loop
        // sets only red and blue.
        QByteArray table(768, '\0');
        const int count = !palette ? 256 : model == 4 && type == DeviceType::Keyboard ? 7 : 6;
        // Seven entries are taken at 0, 36, up to 216, and six at 0, 42, up to 210. Entry 216 has
        // red 255 - 216 = 39, which is the 27 in the last triple of the seven-entry palette below.
        const int step = !palette ? 1 : count == 7 ? 36 : 42;
        for (int c = 0; c < count; ++c) {
            table[3 * c] = char(gradient.at(c * step).red());
            table[3 * c + 2] = char(gradient.at(c * step).blue());
        }
        for (int i = 0; i < 24; ++i) {
            // The 17 is hexadecimal for 23, the index of the last page; the byte after it is the
            // index of this page.
            const QString head = QStringLiteral("00 03 09 00 %1 17 %2 00 00")
                                     .arg(tableByte, 2, 16, QLatin1Char('0'))
                                     .arg(i, 2, 16, QLatin1Char('0'))
                                     .toUpper();
            QCOMPARE(pages.at(i).section('|', 0, 0), head);
            // The raw bytes are compared here because the described text has lost its trailing
            // zeros.
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(queued.at(i).data.data()) + 9, 32), table.mid(32 * i, 32));
            QCOMPARE(queued.at(i).delay, lastDelay && i == 23);
        }
        if (!palette) {
            // Entry 1 is already FE 00 00, so the full table moves one step per entry, and entry
            // 255 ends at blue FE rather than FF.
            QVERIFY(pages.at(0).section('|', 1).startsWith("FF 00 00 FE 00 00"));
            QVERIFY(pages.at(23).section('|', 1).remove('+').endsWith("00 00 FE"));
        } else {
            QCOMPARE(pages.at(0).section('|', 1), count == 7 ? QStringLiteral("FF 00 00 DB 00 23 B7 00 47 93 00 6B 6F 00 8F 4B 00 B3 27 00 D7")
                                                             : QStringLiteral("FF 00 00 D5 00 29 AB 00 53 81 00 7D 57 00 A7 2D 00 D1"));
            // Even seven entries take only 21 of the 32 bytes of page 0, yet the other 23 pages
            // are still queued, blank.
            for (int i = 1; i < 24; ++i)
                QCOMPARE(pages.at(i).section('|', 1).remove('+'), QString());
        }
        verifySent(held, *m, sim, queued);
    }

    void acknowledgementWait_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("state");
        // The number of waits of 10 expected during the send; -1 stands for at least one but fewer
        // than the 101 of a silent device.
        QTest::addColumn<int>("waits");
        for (int type : {int(DeviceType::Keyboard), int(DeviceType::Mouse)}) {
            const char *kind = type == DeviceType::Keyboard ? "keyboard" : "mouse";
            QTest::addRow("%s: flag already set", kind) << type << "set" << 0;
            QTest::addRow("%s: silent device", kind) << type << "silent" << 101;
            QTest::addRow("%s: device answers", kind) << type << "answers" << -1;
        }
        QTest::newRow("headset never waits") << int(DeviceType::Handset) << "silent" << 0;
    }

    void acknowledgementWait()
    {
        QFETCH(int, type);
        QFETCH(QString, state);
        QFETCH(int, waits);
        const DevicePtr sim = simulated(type);
        // The request pattern is the head of the last page, index 17, of table 00. That is why the
        // check below sends table byte 00 to the mouse as well, although its own tables start at
        // 01.
        if (state == "answers")
            sim->replyOnce(bytes("00 03 09 00 00 17 17", 7), bytes("83 09 00 00 00 00 00 88", 64), 30);
        // A generic lambda, since the three managers have different types. The temporary owner in
        // each call below lives until the call has returned.
        auto check = [&](auto &m) {
            m.setRibbonAck(state == "set");
            // Waits really pass only in the answering rows, where the reply needs time to arrive;
            // the other rows just count them.
            m.realWaits = state == "answers";
            m.sendColourTable(redToBlue(), 0x00, false);
            if (waits >= 0)
                QCOMPARE(m.waits, QList<int>(QVector<int>(waits, 10).toList()));
            else
                QVERIFY2(!m.waits.isEmpty() && m.waits.size() < 101, qPrintable(QString::number(m.waits.size())));
            // The flag must end up cleared in every row, also when it was set beforehand, so it
            // cannot count for a later table.
            QVERIFY(!m.ribbonAck());
        };
        if (type == DeviceType::Keyboard)
            check(*attached<DKManager>(sim, type, 3));
        else if (type == DeviceType::Mouse)
            check(*attached<DMManager>(sim, type, 1));
        else
            check(*attached<DHManager>(sim, type, 11));
    }

    void keyLightPages_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("pauseMs");
        const QString rgb = "11 22 33 07 08 09";
        // Nine pages of 42 bytes hold 378 bytes, three for each of keys 0 to 125. Key 125 starts
        // at byte 375, which is byte 39 of page 8, since 8 x 42 = 336.
        QStringList nine{QStringLiteral("00 03 08 00 00 08 00 00 00|") + rgb};
        for (int i = 1; i < 8; ++i)
            nine << QStringLiteral("00 03 08 00 00 08 %1 00 00|").arg(i, 2, 10, QLatin1Char('0'));
        // Key 125 at the end of page 8; key 126 is not in the table.
        nine << QStringLiteral("00 03 08 00 00 08 08 00 00|") + at(39, "44 55 66") + "+";
        QTest::newRow("model 10") << 10 << nine << 0;
        QTest::newRow("model 3") << 3 << nine << 0;
        // 51 of each 63 bytes: key 17 (bytes 51..53) and key 125 (375) fall in the gaps.
        QTest::newRow("model 4") << 4
                                 << QStringList{"00 03 08 00 00 05 00 00 00|" + rgb,
                                                "00 03 08 00 00 05 01 00 00|AA BB CC",
                                                "00 03 08 00 00 05 02 00 00|",
                                                "00 03 08 00 00 05 03 00 00|",
                                                "00 03 08 00 00 05 04 00 00|",
                                                "00 03 08 00 00 05 05 00 00|+"}
                                 << 0;
        // Two bytes per key and 42 per page: key 21 starts at byte 42, the first of page 1, and
        // key 125 at 250 = 5 x 42 + 40. Green is dropped, so 11 22 33 becomes 11 33.
        QTest::newRow("model 2: red and blue") << 2
                                 << QStringList{"00 03 08 00 00 05 00 00 00|11 33 07 09",
                                                "00 03 08 00 00 05 01 00 00|" + at(0, "AA CC"),
                                                "00 03 08 00 00 05 02 00 00|",
                                                "00 03 08 00 00 05 03 00 00|",
                                                "00 03 08 00 00 05 04 00 00|",
                                                "00 03 08 00 00 05 05 00 00|" + at(40, "44 66") + "+"}
                                 << 5;
        // One byte per key: AA belongs at byte 17 for key 17. Cutting two characters off the
        // second at() leaves a leading space and 15 zeros, which follow the two bytes 11 07. Key
        // 125 is byte 41 of page 2, as 2 x 42 = 84.
        QTest::newRow("model 5: red") << 5
                                 << QStringList{"00 03 08 00 00 02 00 00 00|" + at(0, "11 07") + at(15, "00 AA").mid(2),
                                                "00 03 08 00 00 02 01 00 00|",
                                                "00 03 08 00 00 02 02 00 00|" + at(41, "44") + "+"}
                                 << 0;
    }

    void keyLightPages()
    {
        QFETCH(int, model);
        QFETCH(QStringList, expected);
        QFETCH(int, pauseMs);
        const DevicePtr sim = simulated(DeviceType::Keyboard);
        auto m = attached<DKManager>(sim, DeviceType::Keyboard, model);
        HeldWorker held(*m, sim);
        // Model 2 puts key 21 at 42 (page 1); model 4 key 21 at 63 (page 1).
        const int second = model == 2 ? 21 : model == 5 ? 17 : model == 4 ? 21 : -1;
        // Key 1 appears twice and the later colour, 07 08 09, must win. Keys 126 and -1 lie
        // outside the table and must leave no 99 in any page.
        QList<KeyLight> lights{{0, QColor(0x11, 0x22, 0x33)}, {1, QColor(1, 2, 3)}, {1, QColor(7, 8, 9)},
                               {125, QColor(0x44, 0x55, 0x66)}, {126, QColor(0x99, 0x99, 0x99)},
                               {-1, QColor(0x99, 0x99, 0x99)}};
        if (model == 4)
            lights << KeyLight{17, QColor(0x99, 0x99, 0x99)};
        if (second >= 0)
            lights << KeyLight{second, QColor(0xAA, 0xBB, 0xCC)};
        m->sendKeyLightTable(lights);
        const QList<ReportItem> queued = held.queued();
        QCOMPARE(described(queued), expected);
        // Where a pause is given there is one wait for each page, the last one included; otherwise
        // there are none.
        QCOMPARE(m->waits, QList<int>(QVector<int>(pauseMs ? expected.size() : 0, pauseMs).toList()));
        verifySent(held, *m, sim, queued);
    }

    void noKeyTableOnOtherModels()
    {
        const DevicePtr sim = simulated(DeviceType::Keyboard);
        auto m = attached<DKManager>(sim, DeviceType::Keyboard, 1);
        HeldWorker held(*m, sim);
        // Model 1 has neither table, so both senders must leave the queue empty.
        m->sendKeyLightTable({{0, QColor(1, 2, 3)}});
        DeviceConfig config;
        m->sendEffectTable(config);
        QCOMPARE(held.queued().size(), 0);
    }

    void effectPages_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("direction");
        // Bytes 4 and 5 of the head: the kind, which follows mode and direction, and then 04 for
        // the 4 pages of model 10, 05 for the 6 of model 3 and 06 for the 7 of model 4.
        QTest::addColumn<QString>("kindAndLast");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("perPage");
        // Entries of the keys at slots 2 and 40, centred at (49, 75) (x + width / 2
        // truncated) and (100, 50), around the centre (50, 50) on 200 x 100.
        QTest::addColumn<int>("below");
        // A value of -1 leaves the entry of the right key unchecked.
        QTest::addColumn<int>("right");
        // theta 177.7: 129; theta -90: 63; reversed by direction 0.
        QTest::newRow("model 10 wheel, direction 0") << 10 << 0 << 0 << "07 04" << 4 << 45 << 126 << 192;
        // Direction 1 sends the angle values as they are; direction 0 sends 255 minus them, so 129
        // becomes 126 and 63 becomes 192.
        QTest::newRow("model 10 wheel, direction 1") << 10 << 0 << 1 << "00 04" << 4 << 45 << 129 << 63;
        QTest::newRow("model 3 wheel") << 3 << 0 << 0 << "07 05" << 6 << 21 << 126 << 192;
        QTest::newRow("model 4 wheel by light index") << 4 << 0 << 0 << "07 06" << 7 << 19 << 126 << 192;
        // Kind 1 from the left: 1.275 x / 1.2 (width 1).
        QTest::newRow("model 3 wave, direction 1") << 3 << 1 << 1 << "04 05" << 6 << 21 << 52 << 106;
        // With width 0 the factor is plain 1.275: 49 gives 62.475, cut to 62 and reversed to 193,
        // and 100 gives 127.5, cut to 127 and reversed to 128.
        QTest::newRow("model 3 wave, direction 0") << 3 << 1 << 0 << "03 05" << 6 << 21 << 193 << 128;
        // Radial from the centre, 2.2808 per unit, reversed.
        QTest::newRow("model 3 wave, direction 2") << 3 << 1 << 2 << "02 05" << 6 << 21 << 198 << 141;
        // Direction 7: radial from the top-left corner, kind byte 00.
        QTest::newRow("model 3 wave, direction 7") << 3 << 1 << 7 << "00 05" << 6 << 21 << 204 << -1;
        QTest::newRow("model 3 other mode: zeros") << 3 << 4 << 0 << "00 05" << 6 << 21 << 0 << 0;
        // Kind 4 from the top: 255 - 2.55 y.
        QTest::newRow("model 4 wave, direction 4") << 4 << 1 << 4 << "05 06" << 7 << 19 << 64 << 128;
    }

    void effectPages()
    {
        QFETCH(int, model);
        QFETCH(int, mode);
        QFETCH(int, direction);
        QFETCH(QString, kindAndLast);
        QFETCH(int, pages);
        QFETCH(int, perPage);
        QFETCH(int, below);
        QFETCH(int, right);
        const DevicePtr sim = simulated(DeviceType::Keyboard);
        auto m = attached<DKManager>(sim, DeviceType::Keyboard, model);
        // Centres (50, 75) and (100, 50): width / 2 is an integer division.
        KeyBtn belowKey;
        // Half of 9 is 4 in integers, so the centre is 45.9 + 4 = 49.9, which is then cut to 49.
        belowKey.x = 45.9f;
        belowKey.y = 70;
        belowKey.width = 9;
        belowKey.height = 11;
        KeyBtn rightKey;
        rightKey.x = 95;
        rightKey.y = 45;
        rightKey.width = 10;
        rightKey.height = 10;
        // Same place as the right key but slot 500, beyond every table here, so it must be
        // skipped.
        KeyBtn outside = rightKey;
        belowKey.index = belowKey.lightIndex = 2;
        rightKey.index = rightKey.lightIndex = 40;
        outside.index = outside.lightIndex = 500;
        if (model == 4)
            belowKey.index = rightKey.index = 0;   // model 4 addresses by lightIndex
        m->device.keys = {belowKey, rightKey, outside};
        DeviceConfig config;
        config.light.mode = mode;
        config.light.direction = direction;
        config.light.width = 0;
        config.light.centerX = 50;
        config.light.centerY = 50;
        // Only the rows of mode 1 with direction 1 use a width, the one behind the division by
        // 1.2.
        if (mode == 1 && direction == 1)
            config.light.width = 1;
        HeldWorker held(*m, sim);
        m->sendEffectTable(config);
        const QList<ReportItem> queued = held.queued();
        QCOMPARE(queued.size(), pages);
        QByteArray table;
        for (int i = 0; i < pages; ++i) {
            const ReportItem &page = queued.at(i);
            QCOMPARE(hexOf(page.data.data(), 0, 9),
                     QStringLiteral("00 03 0A 00 %1 %2 00 00").arg(kindAndLast).arg(i, 2, 10, QLatin1Char('0')));
            QCOMPARE(page.delay, i == pages - 1);
            // Joining the used parts of the pages lets a slot be read directly. With 21 entries a
            // page slot 40 is entry 19 of page 1; with 19 a page it is entry 2 of page 2.
            table += QByteArray(reinterpret_cast<const char *>(page.data.data()) + 9, perPage);
            // The rest of the 56 data bytes must be zero, so no entry spills past the page's
            // share.
            QVERIFY(QByteArray(reinterpret_cast<const char *>(page.data.data()) + 9 + perPage, 56 - perPage).count('\0')
                    == 56 - perPage);
        }
        QCOMPARE(quint8(table.at(2)), quint8(below));
        if (right >= 0)
            QCOMPARE(quint8(table.at(40)), quint8(right));
        // At most two entries differ from zero, which also proves that the key at slot 500 wrote
        // nothing.
        QCOMPARE(table.count('\0') >= table.size() - 2, true);
        QCOMPARE(m->waits, QList<int>(QVector<int>(pages, 5).toList()));
        verifySent(held, *m, sim, queued);
    }
};

QUOR_TEST_MAIN(TestLightingTables)
#include "tst_lightingtables.moc"
