// The on-board layouts as pure functions: the two key tables of keyboards
// with one on-board profile, the mouse's data image with and without an Fn
// layer, the pages cut from an image and the numbered macro block.

#include "quortest.h"

#include "manager/keytables.h"
#include "manager/onboardimage.h"

namespace {

// Checks OnboardImage's layout functions byte by byte, with no device or window involved. The
// helpers build a tiny key table, assignments and DPI levels; a test slot feeds them into a layout
// function and compares slices of the returned bytes, mostly through hex(). The slots keep no
// state between them. The offsets written as plain numbers are the layout itself, four bytes to a
// key or button and eight to a DPI level, so they have to change together with the layout
// functions.
const int Media[7] = {205, 183, 182, 181, 233, 234, 226};

// The two modifiers are listed because a combination folds them into a bit mask, while A and B
// show up in the tables as their own codes, 04 and 05.
KeyTable names()
{
    KeyTable t;
    auto add = [&t](int vk, const char *hid) {
        Key k;
        k.vkCode = vk;
        k.hidCode = QString::fromLatin1(hid);
        t.insert(vk, k);
    };
    add(65, "04");    // A
    add(66, "05");    // B
    add(160, "E1");   // Left Shift
    add(162, "E0");   // Left Ctrl
    return t;
}

KeyAssignment assignment(int keyIndex, int type, const QString &value, int mode = 0, int repeat = 0)
{
    KeyAssignment a;
    a.keyIndex = keyIndex;
    a.type = type;
    a.value = value;
    a.mode = mode;
    a.repeat = repeat;
    return a;
}

// mid() stops at the end of the array, so an image that is too short gives a shorter string and a
// failed comparison, not a read past the end.
QString hex(const QByteArray &b, int from, int count)
{
    return QString::fromLatin1(b.mid(from, count).toHex(' ').toUpper());
}

// Both axes get the same value. A DPI comes out in the image as dpi / 100 - 1: 800 gives 07, 1300
// gives 0C and 25600 gives FF, the highest a byte can hold.
DpiLevel level(int index, int dpi)
{
    DpiLevel l;
    l.index = index;
    l.dpiX = dpi;
    l.dpiY = dpi;
    l.rgb = QStringLiteral("102030");
    return l;
}

} // namespace

class TestOnboardImage : public QObject
{
    Q_OBJECT

private slots:
    void keyboardTablesFromLayoutAlone()
    {
        KeyBtn a;
        a.index = 2;
        a.vkCode = 65;
        a.fnCode = 66;
        a.tag = QStringLiteral("key");
        // The copy differs in index and tag alone. Its entry in bytes 12..15 still has to stay
        // zero, so it is the tag that keeps it out of the table, not a lack of key codes.
        KeyBtn light = a;
        light.index = 3;
        light.tag = QStringLiteral("light");
        DeviceConfig c;
        c.feature1 = 1;
        c.feature4 = 1;
        QByteArray main, fn;
        OnboardImage::keyboardTables({a, light}, names(), c, Media, main, fn);
        QCOMPARE(main.size(), 512);
        QCOMPARE(fn.size(), 512);
        // Key index 2 starts at byte 2 * 4 = 8. The main table takes the code of vkCode (65, 04)
        // and the Fn table that of fnCode (66, 05), both in the third byte of the entry.
        QCOMPARE(hex(main, 8, 8), QStringLiteral("00 00 04 00 00 00 00 00"));
        QCOMPARE(hex(fn, 8, 4), QStringLiteral("00 00 05 00"));
        // The last eight bytes are not key entries: the main table carries the options there,
        // while the Fn table leaves them zero.
        QCOMPARE(hex(main, 504, 8), QStringLiteral("09 00 00 00 78 56 34 12"));
        QCOMPARE(fn.mid(504), QByteArray(8, '\0'));
    }

    void keyboardEntries_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("entry");
        QTest::newRow("macro") << int(FeatureMacro) << "7" << "04 07 01 03";
        QTest::newRow("key") << int(FeatureRemap) << "66" << "00 00 05 00";
        // The left Ctrl code E0 sets bit 0 and the left Shift code E1 sets bit 1, so the mask is 1
        // + 2 = 03; the plain key B follows as 05.
        QTest::newRow("combination") << int(FeatureCombination) << "162,160,66" << "00 03 05 00";
        QTest::newRow("empty combination") << int(FeatureCombination) << "" << "00 00 00 00";
        // The value is an index into Media: Media[1] is 183, which is B7. Index 7 is one past the
        // end, so the next row expects the default entry untouched.
        QTest::newRow("media") << int(FeatureMedia) << "1" << "03 00 B7 00";
        QTest::newRow("media out of range keeps") << int(FeatureMedia) << "7" << "00 00 04 00";
        QTest::newRow("mouse back") << int(FeatureMouse) << "3" << "0B 00 80 00";
        QTest::newRow("mouse other keeps 1,2") << int(FeatureMouse) << "9" << "0B 00 04 00";
        QTest::newRow("text clears") << int(FeatureText) << "x" << "0D 00 00 00";
        QTest::newRow("program clears") << int(FeatureLaunch) << "x" << "0C 00 00 00";
        QTest::newRow("disabled") << int(FeatureDisable) << "" << "00 00 00 00";
        QTest::newRow("profile") << int(FeatureProfile) << "3" << "0E 03 00 00";
        QTest::newRow("fn") << int(FeatureFn) << "" << "01 00 00 00";
        QTest::newRow("default keeps") << int(FeatureDefault) << "" << "00 00 04 00";
    }

    // Every kind on key index 5 (bytes 20..23) of both tables, over the
    // layout's default there (key A: 00 00 04 00).
    void keyboardEntries()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, entry);
        KeyBtn key;
        key.index = 5;
        key.vkCode = 65;
        key.fnCode = 65;
        key.tag = QStringLiteral("key");
        DeviceConfig c;
        // The same assignment goes into both sets, so one expected entry serves both tables. Mode
        // 1 and repeat 3 turn up in the macro row, whose bytes are type, number, mode and repeat.
        c.keySet.insert(5, assignment(5, type, value, 1, 3));
        c.fnSet.insert(5, assignment(5, type, value, 1, 3));
        QByteArray main, fn;
        OnboardImage::keyboardTables({key}, names(), c, Media, main, fn);
        QCOMPARE(hex(main, 20, 4), entry);
        QCOMPARE(hex(fn, 20, 4), entry);
    }

    void dataImageWithoutFnLayer()
    {
        DeviceConfig c;
        for (int i = 0; i < 6; ++i)
            c.dpiLevels << level(i, 800 + 100 * i);
        DpiLevel special;
        special.index = 3;
        special.state = 1;
        special.isXY = 1;
        special.dpiX = 1600;
        special.dpiY = 800;
        special.rgb = QStringLiteral("FF8000");
        // The place in the image follows the position in the list, 64 + 1 * 8 = 72, while the
        // first byte written there is the level's own index, 3.
        c.dpiLevels[1] = special;
        c.dpiIndex = 2;
        c.reportRate = 1;
        c.correction = 2;
        c.keySet.insert(2, assignment(2, FeatureMacro, "7", 1, 3));
        // Without an Fn layer this assignment must leave no trace, since the bytes from 64 on
        // belong to the DPI levels.
        c.fnSet.insert(2, assignment(2, FeatureMacro, "9", 1, 3));
        const QByteArray buttons = KeyTables::reportButtonTemplate();
        const QByteArray image = OnboardImage::mouseDataImage(buttons, c, names(), Media, false, false);
        QCOMPARE(image.size(), 192);
        QCOMPARE(image.left(4), buttons.left(4));
        // Mouse buttons count from 1, so button 2 lies at (2 - 1) * 4 = 4.
        QCOMPARE(hex(image, 4, 4), QStringLiteral("04 07 01 03"));
        QCOMPARE(image.mid(8, 56), buttons.mid(8, 56));
        QCOMPARE(hex(image, 64, 8), QStringLiteral("00 00 00 07 07 10 20 30"));
        QCOMPARE(hex(image, 72, 8), QStringLiteral("03 01 01 0F 07 FF 80 00"));
        QCOMPARE(hex(image, 104, 8), QStringLiteral("05 00 00 0C 0C 10 20 30"));
        // DPI index, report rate and correction. The last two are converted, not copied: here rate
        // 1 gives 02 and correction 2 gives 0A; in the Fn case below, rate 3 gives 00 and
        // correction 3 gives 14.
        QCOMPARE(hex(image, 112, 3), QStringLiteral("02 02 0A"));
        QCOMPARE(image.mid(115), QByteArray(192 - 115, '\0'));

        // An emptied first slot keeps the template's buttons.
        const QByteArray kept = OnboardImage::mouseDataImage(buttons, c, names(), Media, false, true);
        QCOMPARE(kept.left(64), buttons.left(64));
    }

    void dataImageWithFnLayer()
    {
        DeviceConfig c;
        c.dpiLevels << level(1, 400);
        c.dpiIndex = 1;
        c.reportRate = 3;
        c.correction = 3;
        c.keySet.insert(3, assignment(3, FeatureFn, ""));
        c.fnSet.insert(3, assignment(3, FeatureFn, ""));
        c.fnSet.insert(4, assignment(4, FeatureMouse, "8"));
        // Button 17 would fall at 64 + 16 * 4 = 128, on top of the first DPI level, so it has to
        // be dropped.
        c.fnSet.insert(17, assignment(17, FeatureDisable, ""));   // no such button
        const QByteArray image =
            OnboardImage::mouseDataImage(KeyTables::reportButtonTemplate(), c, names(), Media, true, true);
        QCOMPARE(hex(image, 8, 4), QStringLiteral("01 00 00 00"));
        // The Fn layer starts at 64. Button 3 at 72 is zero, since the Fn key has no entry inside
        // its own layer; button 4 at 76 holds the mouse assignment.
        QCOMPARE(hex(image, 64, 16), QStringLiteral("00 00 00 00 00 00 00 00 00 00 00 00 10 00 00 00"));
        QCOMPARE(image.mid(80, 48), QByteArray(48, '\0'));
        QCOMPARE(hex(image, 128, 8), QStringLiteral("01 00 00 03 03 10 20 30"));
        QCOMPARE(hex(image, 176, 3), QStringLiteral("01 00 14"));
        QCOMPARE(image.mid(179), QByteArray(13, '\0'));
    }

    // Levels beyond six are left out; the options stay where they belong.
    void dataImageEightLevels()
    {
        for (bool hasFn : {false, true}) {
            DeviceConfig c;
            for (int i = 0; i < 8; ++i)
                c.dpiLevels << level(i, 25600);
            const QByteArray image =
                OnboardImage::mouseDataImage(KeyTables::reportButtonTemplate(), c, names(), Media, hasFn, false);
            QCOMPARE(image.size(), 192);
            // The options follow six level places of eight bytes, so a seventh level would
            // overwrite them. The level just before the options must therefore be the one with
            // index 5.
            const int options = hasFn ? 176 : 112;
            QCOMPARE(hex(image, options - 8, 8), QStringLiteral("05 00 00 FF FF 10 20 30"));
            QCOMPARE(image.mid(options + 3), QByteArray(192 - options - 3, '\0'));
        }
    }

    void pages()
    {
        QByteArray image(1024, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i & 0xFF);
        QCOMPARE(OnboardImage::page(image, 1, 50), image.mid(50, 50));
        // Page 20 starts at byte 1000, which leaves 24 bytes of the image and 26 of padding. Page
        // 21 would start at 1050, past the end, and is empty.
        const QByteArray last = OnboardImage::page(image, 20, 50);
        QCOMPARE(last.left(24), image.mid(1000, 24));
        QCOMPARE(last.mid(24), QByteArray(26, '\0'));
        QVERIFY(OnboardImage::page(image, 21, 50).isEmpty());
        QVERIFY(OnboardImage::page(image, -1, 50).isEmpty());
        QCOMPARE(OnboardImage::page(QByteArray(512, 'x'), 10, 50), QByteArray(12, 'x') + QByteArray(38, '\0'));
    }

    void numberedMacroBlock()
    {
        // The number goes first with its low byte in front: 300 is 012C, so 2C 01. That leaves 510
        // bytes for data; longer data is cut and shorter data filled with zeros.
        const QByteArray block = OnboardImage::numberedMacroBlock(300, QByteArray(600, '\x07'));
        QCOMPARE(block.size(), 512);
        QCOMPARE(hex(block, 0, 2), QStringLiteral("2C 01"));
        QCOMPARE(block.mid(2), QByteArray(510, '\x07'));
        QCOMPARE(OnboardImage::numberedMacroBlock(5, "\x80\x73").mid(4), QByteArray(508, '\0'));
    }
};

QUOR_TEST_MAIN(TestOnboardImage)
#include "tst_onboardimage.moc"
