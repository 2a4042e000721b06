// The photographs of the keyboard, mouse and headset pictures: which file is
// shown (name rule, layout suffix, edition picture), a burst of download
// events giving one reload, and the mouse picture's labels and connector lines.

#include "quortest.h"
#include "speedlimit.h"
#include "widgettest.h"

#include "core/quorbroadcast.h"
#include "widget/picture/devicehandset.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/devicemouse.h"
#include "widget/picture/keybutton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>

using QuorTest::part;

namespace {

// A solid colour marks each fixture file, so the colour on screen tells which file was loaded.
const QColor Red(QStringLiteral("red"));
const QColor Green(QStringLiteral("green"));
const QColor Blue(QStringLiteral("blue"));

// A small solid PNG, padded after its end marker to `bytes` when given
// (readers stop at the end marker).
void writePicture(const QString &path, const QColor &colour, qint64 bytes = 0)
{
    // init() removes the whole image folder, so the parent folders have to be created again.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Padding can only add bytes, so the encoded picture must fit in the wanted size, which is as
    // small as 99 bytes. A failure here leaves only this helper, but the test is still marked as
    // failed.
    QVERIFY2(bytes == 0 || data.size() <= bytes, "fixture picture too large to pad");
    if (bytes > 0)
        data.append(QByteArray(int(bytes - data.size()), '\0'));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// The three pictures behind one interface.
struct Picture
{
    // Owns the picture. The setDevice function and the delay pointer below refer into this widget,
    // so they are valid only while it lives. Moving the struct is harmless, since the widget stays
    // at its heap address.
    std::unique_ptr<QWidget> widget;
    std::function<void(const Device &)> setDevice;
    int *reloadDelayMs = nullptr;

    QLabel *image() const { return part<QLabel>(widget.get(), "labImage"); }
    // Samples the centre pixel, which is enough for a solid picture at whatever size it is drawn.
    // No picture gives an invalid colour, the value that the "missing file" row expects.
    QColor shown() const
    {
        const QPixmap p = image()->pixmap(Qt::ReturnByValue);
        return p.isNull() ? QColor() : p.toImage().pixelColor(p.width() / 2, p.height() / 2);
    }
};

// Wraps the widget for the given kind; a name other than keyboard or mouse gives the headset. The
// lambdas hide that the keyboard's setDevice takes a scale as well.
Picture makePicture(const QString &kind)
{
    Picture p;
    if (kind == QLatin1String("keyboard")) {
        auto *w = new DeviceKeyboard;
        p.setDevice = [w](const Device &d) { w->setDevice(d, 1.0f); };
        p.reloadDelayMs = &w->reloadDelayMs;
        p.widget.reset(w);
    } else if (kind == QLatin1String("mouse")) {
        auto *w = new DeviceMouse;
        p.setDevice = [w](const Device &d) { w->setDevice(d); };
        p.reloadDelayMs = &w->reloadDelayMs;
        p.widget.reset(w);
    } else {
        auto *w = new DeviceHandset;
        p.setDevice = [w](const Device &d) { w->setDevice(d); };
        p.reloadDelayMs = &w->reloadDelayMs;
        p.widget.reset(w);
    }
    return p;
}

// Defaults stand for the plain layout without an edition picture. The design size of 50 by 30 is
// the base of the pixmap size expected in photographChoice.
Device device(const QString &name, int variant = 0, int edition = 0)
{
    Device d;
    d.name = name;
    d.width = 50;
    d.height = 30;
    d.layoutVariant = variant;
    d.edition1 = edition;
    return d;
}

// The second rectangle is the connector line. It starts at the button's right edge, five below its
// top, and measures 30 by 10: button 2 at (0, 30) with width 100 gets its line at (100, 35).
KeyBtn mouseButton(int index, int vk, float x, float y, int w)
{
    KeyBtn k;
    k.index = index;
    k.vkCode = vk;
    k.x = x;
    k.y = y;
    k.width = w;
    k.height = 20;
    k.x2 = x + w;
    k.y2 = y + 5;
    k.width2 = 30;
    k.height2 = 10;
    k.tag = QStringLiteral("key");
    return k;
}

// Left, right, a code without a default text, a narrow forward button and
// an entry that is no key.
Device mouse(const QString &name = QStringLiteral("ms-test"))
{
    Device d = device(name);
    d.type = DeviceType::Mouse;
    d.width = 200;
    d.height = 150;
    // Shares code 232 with the left button, so only the tag sets it apart. The tests expect four
    // buttons, which shows that this entry is left out.
    KeyBtn light = mouseButton(9, 232, 0, 130, 10);
    light.tag = QStringLiteral("light");
    // Indexes run from 1 while list positions run from 0, so button 2 is buttonList().at(1) in the
    // tests below.
    d.keys = {mouseButton(1, 232, 0, 0, 100), mouseButton(2, 233, 0, 30, 100), mouseButton(3, 999, 0, 60, 100),
              mouseButton(4, 236, 0, 90, 70), light};
    return d;
}

QStringList texts(const DeviceMouse &picture)
{
    QStringList out;
    for (KeyButton *b : picture.buttonList())
        out << b->text();
    return out;
}

// Builds the style sheet expected on a connector line. Button 2 of ms-test in state 1 points to
// image/ms-test/btn_line2_1, a file name without an extension.
QString lineSheet(const QString &name, int index, int state)
{
    return QStringLiteral("QLabel{border-image:url(%1/image/%2/btn_line%3_%4)}").arg(dataPath, name).arg(index).arg(state);
}

QStringList lineSheets(const DeviceMouse &picture)
{
    QStringList out;
    for (QLabel *l : picture.lineList())
        out << l->styleSheet();
    return out;
}

} // namespace

// The tests share the image folder, the global scale and the language. init() and cleanup() put
// these back around each test, so a test writes just the files it needs.
class TestDevicePhotos : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The broadcaster has to exist before the first picture is made, because the pictures
        // react to its events.
        QuorBroadcast::create(qApp);
        QVERIFY(dataPath.contains(QLatin1Char(' ')));   // "Quor Engine"
    }

    void init()
    {
        // Files left from another row would turn up as layout or edition pictures and change the
        // choice.
        QDir(dataPath + QStringLiteral("/image")).removeRecursively();
        QuorTest::useLanguageFixture(QStringLiteral("pictures_en.ini"));
    }

    // Some tests set the global scaleFactor to 1.5, which would change the sizes expected by those
    // that follow.
    void cleanup() { QuorTest::resetScaleAndLanguage(); }

    void photographChoice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("edition");
        QTest::addColumn<QStringList>("files");    // file name, colour name, size ("0": plain)
        QTest::addColumn<QColor>("shown");
        const QStringList kinds{"keyboard", "mouse", "handset"};
        for (const QString &kind : kinds) {
            // newRow returns a reference, and the lambda hands out its address so that the rows
            // below can dereference it and stream their values. Ten rows for three kinds give 30
            // cases, each named after its kind.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(kind + QLatin1String(": ") + name)); };
            *row("dash becomes underscore") << kind << 0 << 0 << QStringList{"qk_100.png", "green", "0"} << Green;
            *row("UK") << kind << 1 << 0 << QStringList{"qk_100.png", "red", "0", "qk_100_uk.png", "green", "0"} << Green;
            *row("Korean") << kind << 2 << 0 << QStringList{"qk_100.png", "red", "0", "qk_100_kr.png", "green", "0"} << Green;
            *row("Japanese") << kind << 3 << 0 << QStringList{"qk_100_jp.png", "green", "0"} << Green;
            *row("German") << kind << 4 << 0 << QStringList{"qk_100_uk.png", "red", "0", "qk_100_de.png", "green", "0"} << Green;
            *row("edition of 99 bytes ignored") << kind << 0 << 7
                                                << QStringList{"qk_100.png", "green", "0", "qk_100_7.png", "red", "99"} << Green;
            *row("edition of 100 bytes used") << kind << 0 << 7
                                              << QStringList{"qk_100.png", "red", "0", "qk_100_7.png", "green", "100"} << Green;
            *row("edition with layout") << kind << 1 << 7
                                        << QStringList{"qk_100_uk.png", "red", "0", "qk_100_uk_7.png", "green", "100"} << Green;
            *row("edition 0 looks for none") << kind << 0 << 0
                                             << QStringList{"qk_100.png", "green", "0", "qk_100_0.png", "red", "100"} << Green;
            *row("missing file") << kind << 0 << 0 << QStringList{"other.png", "green", "0"} << QColor();
        }
    }

    void photographChoice()
    {
        QFETCH(QString, kind);
        QFETCH(int, variant);
        QFETCH(int, edition);
        QFETCH(QStringList, files);
        QFETCH(QColor, shown);
        const QString folder = dataPath + QStringLiteral("/image/qk-100/");
        // The list holds three strings per file: name, colour and size. Six strings write two
        // files, at i = 0 and i = 3, and an incomplete group at the end would be skipped.
        for (int i = 0; i + 2 < files.size(); i += 3)
            writePicture(folder + files.at(i), QColor(files.at(i + 1)), files.at(i + 2).toLongLong());

        scaleFactor = 1.5f;
        Picture picture = makePicture(kind);
        picture.setDevice(device(QStringLiteral("qk-100"), variant, edition));
        QCOMPARE(picture.shown(), shown);
        // A row without a matching file expects an invalid colour and has no size to compare. For
        // the others the size is 50 x 1.5 x 2 = 150 by 30 x 1.5 x 2 = 90.
        if (shown.isValid()) {   // twice the scaled design size
            QCOMPARE(picture.image()->pixmap(Qt::ReturnByValue).size(), QSize(150, 90));
        }
    }

    // A device name that climbs out of its folder yields neither a photograph nor line pictures.
    // The four line labels still exist, with empty style sheets, and the buttons keep their texts.
    void unsafeNameShowsNothing()
    {
        writePicture(dataPath + QStringLiteral("/image/x.png"), Green);
        DeviceMouse picture;
        picture.setDevice(mouse(QStringLiteral("../x")));
        QVERIFY(picture.findChild<QLabel *>(QStringLiteral("labImage"))->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(lineSheets(picture), (QStringList{QString(), QString(), QString(), QString()}));
        QCOMPARE(picture.buttonList().size(), 4);   // buttons work as usual
        QCOMPARE(texts(picture).first(), QStringLiteral("Left Click"));
    }

    void reloadOncePerBurst_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("keyboard") << "keyboard";
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("handset") << "handset";
    }

    void reloadOncePerBurst()
    {
        QFETCH(QString, kind);
        const QString file = dataPath + QStringLiteral("/image/kb1/kb1.png");
        writePicture(file, Green);
        Picture picture = makePicture(kind);
        *picture.reloadDelayMs = 50;
        picture.setDevice(device(QStringLiteral("kb1")));
        QCOMPARE(picture.shown(), Green);
        QuorBroadcast *bus = QuorBroadcast::instance();

        writePicture(file, Red);
        bus->broadcast(CUSTOM_EVENT_IMAGE, QVariant(QStringLiteral("other")));
        // More than twice the 50 ms delay, so a reload started by the foreign name would have
        // shown red by now.
        QTest::qWait(120);
        QCOMPARE(picture.shown(), Green);   // another device's package

        bus->broadcast(CUSTOM_EVENT_IMAGE, QVariant(QStringLiteral("kb1")));
        QCOMPARE(picture.shown(), Green);   // not before the delay
        // Puts the second event inside the 50 ms delay of the first, so both belong to one burst.
        QTest::qWait(20);
        bus->broadcast(CUSTOM_EVENT_IMAGE, QVariant(QStringLiteral("kb1")));
        QTRY_COMPARE_WITH_TIMEOUT(picture.shown(), Red, QuorTest::speedLimitMs(1000));
        // The file changes again after the reload. If the second event had queued a reload of its
        // own, blue would appear during the wait.
        writePicture(file, Blue);
        QTest::qWait(120);
        QCOMPARE(picture.shown(), Red);     // the second event started no reload

        bus->broadcast(CUSTOM_EVENT_IMAGE, QVariant(QStringLiteral("kb1")));
        QTRY_COMPARE_WITH_TIMEOUT(picture.shown(), Blue, QuorTest::speedLimitMs(1000));   // after a reload, a new one
    }

    // ------------------------------------------------------------ mouse labels

    void mouseTexts_data()
    {
        QTest::addColumn<bool>("fn");
        // The keys are button indexes written as text, because a QVariantMap has string keys;
        // mouseTexts turns them back into numbers.
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("main, defaults upper-cased")
            << false << QVariantMap{} << QStringList{"LEFT CLICK", "RIGHT CLICK", "", "FORWARD"};
        QTest::newRow("main, assignment shown as given")
            << false << QVariantMap{{"2", "Macro a"}} << QStringList{"LEFT CLICK", "Macro a", "", "FORWARD"};
        QTest::newRow("main, unknown code assigned")
            << false << QVariantMap{{"3", "Dpi+"}} << QStringList{"LEFT CLICK", "RIGHT CLICK", "Dpi+", "FORWARD"};
        // The fn layer shows NONE for a button without an assignment, even for code 999, which has
        // an empty text on the main layer.
        QTest::newRow("fn, nothing") << true << QVariantMap{} << QStringList{"NONE", "NONE", "NONE", "NONE"};
        QTest::newRow("fn, assignment") << true << QVariantMap{{"1", "Copy"}} << QStringList{"Copy", "NONE", "NONE", "NONE"};
    }

    void mouseTexts()
    {
        QFETCH(bool, fn);
        QFETCH(QVariantMap, map);
        QFETCH(QStringList, expected);
        DeviceMouse picture;
        picture.setDevice(mouse());
        // Right after setDevice the default texts keep the case of the language file. The
        // upper-cased form appears only once setButtonTexts has run.
        QCOMPARE(texts(picture), (QStringList{"Left Click", "Right Click", "", "Forward"}));   // defaults as in the file
        QMap<int, QString> textMap;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            textMap.insert(it.key().toInt(), it.value().toString());
        if (fn)
            picture.setFnButtonTexts(textMap);
        else
            picture.setButtonTexts(textMap);
        QCOMPARE(texts(picture), expected);
        KeyButton *left = picture.buttonList().first();
        // On the main layer the left button is locked and cannot be selected. The fn layer frees
        // it, so both properties follow the fn flag.
        QCOMPARE(left->isEnabled(), fn);
        QCOMPARE(left->isCheckable(), fn);
    }

    void mouseTextElided()
    {
        DeviceMouse picture;
        picture.setDevice(mouse());
        const QString longText = QStringLiteral("A very long assignment text");
        picture.setButtonTexts({{4, longText}});
        // Button 4 is only 70 wide, too narrow for the long text.
        KeyButton *narrow = picture.buttonList().at(3);
        QVERIFY(narrow->text().endsWith(QChar(0x2026)));
        // Without the ellipsis character at its end, the label must be an unchanged beginning of
        // the full text.
        QVERIFY(longText.startsWith(narrow->text().chopped(1)));
        QVERIFY(QFontMetrics(narrow->font()).horizontalAdvance(narrow->text()) <= narrow->width());
        QCOMPARE(narrow->font().pixelSize(), 13);
    }

    // The last number of a line picture is its state, as the expected lists show: 1 for a normal
    // button, 2 for the selected one and 3 for the locked left button of the main layer.
    void mouseLineStates()
    {
        DeviceMouse picture;
        const QString n = QStringLiteral("ms-test");
        picture.setDevice(mouse());
        QSignalSpy spy(&picture, &DeviceMouse::itemClicked);
        QCOMPARE(lineSheets(picture),
                 (QStringList{lineSheet(n, 1, 3), lineSheet(n, 2, 1), lineSheet(n, 3, 1), lineSheet(n, 4, 1)}));
        QCOMPARE(picture.lineList().at(1)->accessibleName(), QStringLiteral("2"));

        picture.buttonList().at(2)->click();
        picture.buttonList().at(1)->click();
        QCOMPARE(lineSheets(picture),
                 (QStringList{lineSheet(n, 1, 3), lineSheet(n, 2, 2), lineSheet(n, 3, 1), lineSheet(n, 4, 1)}));
        QCOMPARE(picture.checkedKeyBtn().index, 2);
        QCOMPARE(spy.last().at(0).toBool(), true);
        QCOMPARE(spy.at(spy.size() - 2).at(0).toBool(), false);   // the others cleared first

        picture.setFnButtonTexts({});   // the selection keeps state 2, left is no longer dimmed
        QCOMPARE(lineSheets(picture),
                 (QStringList{lineSheet(n, 1, 1), lineSheet(n, 2, 2), lineSheet(n, 3, 1), lineSheet(n, 4, 1)}));
        // Going back to the main layer keeps the selection too, so changing the texts does not
        // touch the checked button.
        picture.setButtonTexts({});
        QCOMPARE(lineSheets(picture).at(1), lineSheet(n, 2, 2));

        spy.clear();
        // A click on the checked button clears it with a single false signal. No other button was
        // checked, so nothing else is reported, and the index becomes -1.
        picture.buttonList().at(1)->click();   // unchecks
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(lineSheets(picture),
                 (QStringList{lineSheet(n, 1, 3), lineSheet(n, 2, 1), lineSheet(n, 3, 1), lineSheet(n, 4, 1)}));
        QCOMPARE(picture.checkedKeyBtn().index, -1);

        picture.buttonList().at(3)->click();
        picture.clearSelection();
        QCOMPARE(picture.checkedKeyBtn().index, -1);
        QCOMPARE(lineSheets(picture).at(3), lineSheet(n, 4, 1));
    }

    // Buttons and lines follow the global scale times setScale, here 1.5 x 0.8 = 1.2: button 2
    // goes from (0, 30, 100, 20) to (0, 36, 120, 24). The photograph follows the global scale
    // alone and stays at 300 by 225.
    void mouseGeometry()
    {
        scaleFactor = 1.5f;
        Device d = mouse();
        DeviceMouse picture;
        picture.setDevice(d);
        QLabel *image = part<QLabel>(&picture, "labImage");
        QCOMPARE(image->size(), QSize(300, 225));
        picture.setScale(0.8f);
        QCOMPARE(picture.buttonList().at(1)->geometry(), QRect(0, 36, 120, 24));
        QCOMPARE(picture.lineList().at(1)->geometry(), QRect(120, 42, 36, 12));

        picture.setImageScale(0.5f);   // not opened: no size change
        QCOMPARE(image->maximumSize(), QSize(300, 225));
        d.opened = true;
        // The opened flag was set on the test's own record, so the device has to be handed over
        // again before the image scale can take effect.
        picture.setDevice(d);
        // A negative factor leaves the size as it is.
        picture.setImageScale(-1.0f);
        QCOMPARE(image->maximumSize(), QSize(300, 225));
        picture.setImageScale(0.5f);
        // Half of 225 is 112.5, and the expected height shows that the fraction is dropped.
        QCOMPARE(image->maximumSize(), QSize(150, 112));

        picture.setButtonsVisible(false);
        // isHidden() tells whether the widget itself was hidden. The picture is not shown in this
        // test, so isVisible() would be false in either case.
        QVERIFY(picture.buttonList().at(0)->isHidden());
        QVERIFY(picture.lineList().at(0)->isHidden());
    }

    // The line pictures come from the data folder, whose name has a space.
    void mouseLinePictureDrawn()
    {
        const QString folder = dataPath + QStringLiteral("/image/ms-test/");
        QDir().mkpath(folder);
        QImage line(30, 10, QImage::Format_RGB32);
        line.fill(QColor(255, 0, 255));
        // The format is named because the file name has no extension from which it could be
        // derived. State 1 is that of an unselected button.
        QVERIFY(line.save(folder + QStringLiteral("btn_line2_1"), "PNG"));   // no extension
        DeviceMouse picture;
        picture.resize(200, 150);
        picture.setDevice(mouse());
        picture.show();
        QuorTest::saveScreenshot(&picture, QStringLiteral("mouse_picture"));
        const QImage shot = picture.grab().toImage();
        QCOMPARE(shot.pixelColor(115, 40), QColor(255, 0, 255));   // line of button 2 at (100, 35)
        QVERIFY(shot.pixelColor(115, 10) != QColor(255, 0, 255));  // line 1 has no file
    }
};

QUOR_TEST_MAIN(TestDevicePhotos)
#include "tst_devicephotos.moc"
