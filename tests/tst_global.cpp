// Shared helpers: scaling of design lengths, language texts, picture names and
// macro numbering.

#include "quortest.h"

#include "window/startup.h"

#include "core/global.h"
#include "core/languagesettings.h"
#include "core/settingsxml.h"

// Table-driven checks of free functions, several of which read the globals scaleFactor,
// languageSettings and macroList. Test slots that share a function's name hide it inside the
// class, so those calls are written with a leading "::".
class TestGlobal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every data row, not just after every test function, so each row
    // starts with factor 1, no language file and no macros.
    void cleanup()
    {
        scaleFactor = 1.0f;
        delete languageSettings;
        languageSettings = nullptr;
        macroList.clear();
    }

    // Products are cut toward zero, not rounded: 10 * 1.25 = 12.5 gives 12, -12.5 gives -12, and
    // 0.5 * 1.5 = 0.75 gives 0.
    void scaledSizes_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<float>("w");
        QTest::addColumn<float>("h");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1.0 unchanged") << 1.0f << 10.0f << 3.0f << QSize(10, 3);
        QTest::newRow("1.25 truncates") << 1.25f << 10.0f << 3.0f << QSize(12, 3);
        QTest::newRow("1.25 negative toward zero") << 1.25f << -10.0f << 3.0f << QSize(-12, 3);
        QTest::newRow("1.5 fractions") << 1.5f << 1.5f << 0.5f << QSize(2, 0);
        QTest::newRow("3.5 large") << 3.5f << 1280.0f << 800.0f << QSize(4480, 2800);
    }

    void scaledSizes()
    {
        QFETCH(float, factor);
        QFETCH(float, w);
        QFETCH(float, h);
        QFETCH(QSize, expected);
        scaleFactor = factor;
        QCOMPARE(scaledSize(w, h), expected);
    }

    void scaledRectAndMargins()
    {
        scaleFactor = 1.5f;
        // Position and size are scaled separately: 1.5 becomes 1 and 4.5 becomes 4. QRect's right
        // edge is left + width - 1, so it is 1 + 4 - 1 = 4.
        const QRect r = scaledRect(1, 1, 3, 3);
        QCOMPARE(r.left(), 1);
        QCOMPARE(r.top(), 1);
        QCOMPARE(r.width(), 4);
        QCOMPARE(r.height(), 4);
        QCOMPARE(r.right(), 4);
        QCOMPARE(r.bottom(), 4);
        QCOMPARE(scaledMargins(1, 2, -3, 10), QMargins(1, 3, -4, 15));

        scaleFactor = 2.0f;
        QCOMPARE(scaledSizeBy(100, 50, 0.5f), QSize(100, 50));
        // The extra factor multiplies the global one, here 2 * 0.75 = 1.5, and the cut comes last:
        // 5 gives 7.5 and then 7. Cutting after 0.75 alone would give 3 * 2 = 6.
        QCOMPARE(scaledRectBy(3, 5, 7, 9, 0.75f), QRect(4, 7, 10, 13));
    }

    void languageText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "feature1" << "Default";
        QTest::newRow("case-insensitive key") << "FEATURE1" << "Default";
        QTest::newRow("file spells other case") << "EmailFormat" << "Email format error";
        QTest::newRow("commas kept") << "list" << "one, two, three";
        QTest::newRow("line break") << "multiline" << "first\nsecond";
        QTest::newRow("quotes dropped") << "quoted" << "a quoted, text";
        QTest::newRow("after first equals") << "equals" << "a=b=c";
        QTest::newRow("placeholders kept") << "newFirmware" << "New Firmware %1 V%2 exist.Please update!";
        QTest::newRow("empty value") << "Empty" << "";
        // A missing key and a key with an empty value both compare equal to an empty string, so
        // this result does not tell them apart.
        QTest::newRow("missing key") << "nope" << "";
    }

    void languageText()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(::languageText(key), QString());   // no file loaded yet
        // The global owns this object until cleanup() deletes it and sets the pointer back to
        // null, which the check before loading relies on in the next row.
        languageSettings = new LanguageSettings(QuorTest::fixture("language/language_test.ini"));
        QVERIFY(languageSettings->isLoaded());
        QCOMPARE(::languageText(key), expected);
    }

    // Dashes become underscores, and variants 1 to 4 add a country suffix. Variant 0 and an
    // unknown number such as 7 add none.
    void deviceImageName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("expected");
        QTest::newRow("uk") << "ab-c-d" << 1 << "ab_c_d_uk";
        QTest::newRow("kr") << "q140" << 2 << "q140_kr";
        QTest::newRow("jp") << "q140" << 3 << "q140_jp";
        QTest::newRow("de") << "q-1" << 4 << "q_1_de";
        QTest::newRow("none") << "plain" << 0 << "plain";
        QTest::newRow("unknown variant") << "plain" << 7 << "plain";
    }

    void deviceImageName()
    {
        QFETCH(QString, name);
        QFETCH(int, variant);
        QFETCH(QString, expected);
        QCOMPARE(::deviceImageName(name, variant), expected);
    }

    void nextFreeMacroNumber_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        // The list need not be sorted. From 1, a single pass over {2, 1} would step past 1 and
        // stop at 2, which is taken; the answer has to be 3.
        QTest::newRow("out of order") << QList<int>{2, 1} << 1 << 3;
        QTest::newRow("empty list") << QList<int>{} << 1 << 1;
        QTest::newRow("start above all") << QList<int>{1, 2} << 5 << 5;
        QTest::newRow("gap filled") << QList<int>{1, 3, 4} << 1 << 2;
        // Starting at 7, the numbers 7 to 10 are all taken although 9 comes before 8 in the list,
        // so 11 is the first free one.
        QTest::newRow("run from own number") << QList<int>{7, 9, 8, 10} << 7 << 11;
    }

    void nextFreeMacroNumber()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, start);
        QFETCH(int, expected);
        macroList.clear();
        for (int n : numbers) {
            Macro m;
            m.index = n;
            macroList.append(m);
        }
        // The argument is passed by reference: it carries the start number in and the free number
        // out.
        int value = start;
        ::nextFreeMacroNumber(value);
        QCOMPARE(value, expected);
    }

    void colorFromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("upper") << "00FF80" << QColor(0, 255, 128);
        QTest::newRow("lower") << "00ff80" << QColor(0, 255, 128);
        // Only the first six digits count, so a pair of colours gives its first one.
        QTest::newRow("pair of two colours") << "FF00000000FF" << QColor(255, 0, 0);
        // Text shorter than six digits gives a valid black, not an invalid colour.
        QTest::newRow("short") << "0F0" << QColor(0, 0, 0);
        QTest::newRow("empty") << "" << QColor(0, 0, 0);
        QTest::newRow("five digits") << "12345" << QColor(0, 0, 0);
        // Each pair of digits is read on its own: "GG" counts as 0 while "80" still gives 128.
        QTest::newRow("bad pair reads 0") << "GG8000" << QColor(0, 128, 0);
        // The first pair is "-1", which is outside QColor's range of 0 to 255, so the expected
        // colour is invalid rather than black.
        QTest::newRow("sign gives invalid") << "-10000" << QColor();
    }

    void colorFromHex()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor c = ::colorFromHex(text);
        // Validity is compared first because an invalid colour has no components worth comparing;
        // valid ones must also be fully opaque.
        QCOMPARE(c.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(c, expected);
            QCOMPARE(c.alpha(), 255);
        }
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("catalogue name") << "kestro-q140" << true;
        QTest::newRow("with space and dot") << "Kestro M1 v2.png" << true;
        QTest::newRow("underscore") << "image_ads.zip" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << ".." << false;
        // Single dots pass, as in "v2.png", but two in a row are refused even in the middle of a
        // name.
        QTest::newRow("dots inside") << "a..b" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("style sheet") << "x);background:url(y" << false;
        QTest::newRow("quote") << "a\"b" << false;
        QTest::newRow("newline") << "a\nb" << false;
    }

    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeName(name), safe);
    }

    // A device's layout variant chooses the legends its keys show: the
    // German table swaps Y and Z, the UK one names the key beside Enter "#";
    // Korean shares the default table, Japanese has none, others use the default.
    void keyTableChoice_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("key89");
        QTest::addColumn<QString>("key220");
        QTest::newRow("default") << 0 << "Y" << "\\";
        QTest::newRow("UK") << 1 << "Y" << "#";
        QTest::newRow("Korean") << 2 << "Y" << "\\";
        QTest::newRow("Japanese, read with the default table") << 3 << "Y" << "\\";
        QTest::newRow("German") << 4 << "Z" << "#";
        QTest::newRow("unknown") << 9 << "Y" << "\\";
    }

    void keyTableChoice()
    {
        QFETCH(int, variant);
        const SettingsXml loader;
        // Not used by name, but it lives to the end of the function, so both table look-ups happen
        // while it exists. QTEST fetches the expected column for the current row itself, which is
        // why only the variant is fetched above.
        Q_UNUSED(loader)
        QTEST(keyTableForVariant(variant).value(89).name, "key89");
        QTEST(keyTableForVariant(variant).value(220).name, "key220");
    }

    // The start-up path gives the application the build's four-part version.
    void versionReachesApplication()
    {
        // Emptied first, so that the comparison below can pass only if setApplicationIdentity()
        // sets the version itself.
        QCoreApplication::setApplicationVersion(QString());
        setApplicationIdentity();
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(QUOR_VERSION));
        QCOMPARE(QCoreApplication::applicationName(), Product::ApplicationName);
        QCOMPARE(QCoreApplication::applicationVersion().split('.').size(), 4);
    }
};

QUOR_TEST_MAIN(TestGlobal)
#include "tst_global.moc"
