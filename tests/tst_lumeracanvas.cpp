// The lighting editor's device canvases: sizes and the places of dots and
// buttons at the editor's zoom steps, button styles, the selection operations,
// colour frames, the device pictures read from the data folder and their
// reload after a download.

#include "logcapture.h"
#include "quortest.h"
#include "settingstest.h"
#include "widgettest.h"

#include "core/product.h"
#include "core/quorbroadcast.h"
#include "page/lumera/lumerabutton.h"
#include "page/lumera/lumerahandset.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeralabel.h"
#include "page/lumera/lumeralabel2.h"
#include "page/lumera/lumeramouse.h"

#include <QBuffer>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

using QuorTest::part;

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
// QColor equality covers alpha too, so this differs from the opaque black a new keyboard dot
// starts with. That lets the colour tests tell a dot the frame left out from one that has never
// had a frame.
const QColor Transparent(0, 0, 0, 0);

// The second rectangle stays at KeyBtn's own defaults, which is enough for keyboards: both their
// dots and their buttons are expected from the first rectangle. Row and column matter only to the
// edge-zone rows of keyboardDots_data.
KeyBtn key(int index, const QString &tag, float x, float y, int width, int height, int row = 0, int column = 0)
{
    KeyBtn k;
    k.index = index;
    k.tag = tag;
    k.x = x;
    k.y = y;
    k.width = width;
    k.height = height;
    k.row = row;
    k.column = column;
    return k;
}

// Mice and headsets need both rectangles: zoneGeometry expects the dot from x, y, width and
// height, and the button from x2, y2, width2 and height2.
KeyBtn zone(int index, const QString &tag, float x, float y, int width, int height, float x2, float y2, int width2,
            int height2)
{
    KeyBtn k = key(index, tag, x, y, width, height);
    k.x2 = x2;
    k.y2 = y2;
    k.width2 = width2;
    k.height2 = height2;
    return k;
}

// The design size is always 200 x 100. A test that needs another size changes the returned record
// before handing it to a canvas, as sizeAndMargin does.
Device device(int type, const QString &name, QList<KeyBtn> keys, const QString &pid = QStringLiteral("0140"),
              int model = 1)
{
    Device d;
    d.type = type;
    d.name = name;
    d.pid = pid;
    d.model = model;
    d.width = 200;
    d.height = 100;
    d.keys = keys;
    return d;
}

// Three keys and one light zone.
Device smallKeyboard(const QString &name = QStringLiteral("kb-small"))
{
    // The keys are 40 x 30 with gaps of 10 between them, and the light zone is a strip 4 high
    // above them. The zone's index is 1000 but its place in the lists is 3, so tests write at(3)
    // for the widget and 1000 for the colour or selection.
    return device(1, name,
                  {key(0, QStringLiteral("key"), 10, 20, 40, 30), key(1, QStringLiteral("key"), 60, 20, 40, 30),
                   key(2, QStringLiteral("key"), 110, 20, 40, 30),
                   key(1000, QStringLiteral("light"), 10, 5, 140, 4, 1, 3)});
}

// A mouse's buttons get nothing; its light, logo and scroll zones do.
Device smallMouse(const QString &name = QStringLiteral("ms-small"))
{
    // The ordinary button stands first on purpose: if a canvas did not skip it, the lists of dots
    // and buttons would start with index 0 instead of 1003. The two rectangles of each zone are
    // equal, so a dot and its button cover the same area.
    Device d = device(2, name,
                      {zone(0, QStringLiteral("key"), 0, 0, 10, 10, 0, 0, 10, 10),
                       zone(1003, QStringLiteral("light"), 20, 10, 40, 40, 20, 10, 40, 40),
                       zone(1004, QStringLiteral("logo"), 20, 60, 20, 20, 20, 60, 20, 20),
                       zone(1005, QStringLiteral("scroll"), 60, 60, 10, 20, 60, 60, 10, 20)},
                      QStringLiteral("0201"), 6);
    return d;
}

Device smallHandset(const QString &name = QStringLiteral("hs-small"))
{
    // Headset zones count from 2001, where the mouse's count from 1000 upwards. The offset matters
    // because a light zone's picture number is its index less the base: 2001 gives btn_light1.png.
    return device(3, name,
                  {zone(0, QStringLiteral("key"), 0, 0, 10, 10, 0, 0, 10, 10),
                   zone(2001, QStringLiteral("light"), 20, 10, 40, 40, 20, 10, 40, 40),
                   zone(2002, QStringLiteral("logo"), 20, 60, 20, 20, 20, 60, 20, 20)},
                  QStringLiteral("0301"), 11);
}

template<class Canvas>
std::unique_ptr<Canvas> canvasFor(const Device &d, float scale = 1.0f)
{
    // The scale is set before the device, so the widgets are built at that scale without any
    // rescale. The geometry tests rely on this to compare a canvas built at a scale with one
    // brought there by rescale(). The canvas has no parent; the returned pointer owns it and
    // everything the helpers below find in it.
    auto canvas = std::make_unique<Canvas>();
    canvas->setScale(scale);
    canvas->setDevice(d);
    return canvas;
}

QFrame *frameOf(QWidget *canvas)
{
    // Dots, picture and buttons are all direct children of this frame, so their geometries are in
    // its coordinates and not in those of the canvas, which adds the margin.
    return part<QFrame>(canvas, "frame");
}

QList<LumeraButton *> buttonsOf(QWidget *canvas)
{
    // Children come back in the order they were added, so a position in this list follows the
    // device's key list, less the zones the canvas skipped. Tests that write at(0) or at(3) depend
    // on that.
    return frameOf(canvas)->findChildren<LumeraButton *>(QString(), Qt::FindDirectChildrenOnly);
}

// The dots in the order they were made (their own class for keyboards and
// headsets, the mouse's class for mice).
template<class Dot = LumeraLabel>
QList<Dot *> dotsOf(QWidget *canvas)
{
    return frameOf(canvas)->findChildren<Dot *>(QString(), Qt::FindDirectChildrenOnly);
}

// The plain QLabel that holds the picture.
QLabel *pictureOf(QWidget *canvas)
{
    // The exact class is compared because a cast would not do: LumeraLabel2 is a QLabel as well,
    // and the dots are made before the picture, so qobject_cast would return a mouse's first dot.
    for (QObject *child : frameOf(canvas)->children()) {
        if (child->metaObject() == &QLabel::staticMetaObject)
            return static_cast<QLabel *>(child);
    }
    return nullptr;
}

LumeraButton *buttonFor(QWidget *canvas, int index)
{
    // Returns null when the canvas made no button for the index, for example index 0 on a mouse.
    // Callers use the result at once, so they must ask for a zone that exists.
    for (LumeraButton *button : buttonsOf(canvas)) {
        if (button->keyBtn().index == index)
            return button;
    }
    return nullptr;
}

// "index:cs" per button: c checked, s selected, "-" for neither.
QString states(QWidget *canvas)
{
    // Checked and selected are separate flags and every mixture can occur: hovering gives "1:c-",
    // unchecking a selected key gives "1:-s". The text follows button order, so one string
    // compares the whole canvas.
    QStringList out;
    for (const LumeraButton *button : buttonsOf(canvas)) {
        out << QStringLiteral("%1:%2%3")
                   .arg(button->keyBtn().index)
                   .arg(button->isChecked() ? QStringLiteral("c") : QStringLiteral("-"))
                   .arg(button->isSelected() ? QStringLiteral("s") : QStringLiteral("-"));
    }
    return out.join(QLatin1Char(' '));
}

QList<int> indexes(const QString &text)
{
    // Skipping empty parts matters: an empty text would otherwise split into one empty part,
    // toInt() would make it 0, and "select nothing" would select key 0. Thus "0,2" gives {0, 2}
    // and "" gives an empty list.
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.toInt();
    return out;
}

// Runs a script of canvas operations separated by "|", such as
// "select 0,2 | zone on | hover 1 | leave 0,1".
void run(LumeraCanvas *canvas, const QString &script)
{
    // Each step is split into words: "keys 0,1000 off" gives the operation "keys", the indexes {0,
    // 1000} and on = false. Only a last word of "on" switches on. An unknown operation records a
    // failure and leaves this function, but the calling test goes on to its own comparison.
    for (const QString &step : script.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList words = step.simplified().split(QLatin1Char(' '));
        const QString op = words.value(0);
        const QString arg = words.value(1);
        const bool on = words.last() == QLatin1String("on");
        // One of the two casts is null, depending on the canvas. A "keys" step therefore needs a
        // keyboard, "logo" and "scroll" need a mouse, and "light" goes to the keyboard if there is
        // one and otherwise to the mouse. The other steps use the base class and suit all
        // canvases.
        auto *keyboard = qobject_cast<LumeraKeyboard *>(canvas);
        auto *mouse = qobject_cast<LumeraMouse *>(canvas);
        // The word "none" has to become an empty text here, because indexes() would read it as the
        // number 0.
        if (op == QLatin1String("select"))
            canvas->setSelectedKeys(indexes(arg == QLatin1String("none") ? QString() : arg));
        else if (op == QLatin1String("keys"))
            keyboard->setKeysChecked(indexes(arg), on);
        else if (op == QLatin1String("all"))
            canvas->setAllChecked(on);
        else if (op == QLatin1String("light") && keyboard)
            keyboard->setLightChecked(on);
        else if (op == QLatin1String("light"))
            mouse->setLightChecked(on);
        else if (op == QLatin1String("logo"))
            mouse->setLogoChecked(on);
        else if (op == QLatin1String("scroll"))
            mouse->setScrollChecked(on);
        else if (op == QLatin1String("hover"))
            canvas->hoverKeys(indexes(arg));
        else if (op == QLatin1String("leave"))
            canvas->leaveKeys(indexes(arg));
        else if (op == QLatin1String("zone"))
            canvas->setZoneSelected(on);
        else if (op == QLatin1String("clear"))
            canvas->clearSelection();
        else if (op == QLatin1String("uncheck"))
            canvas->uncheckButtons();
        else if (op == QLatin1String("rescale"))
            canvas->rescale(arg.toFloat());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

QString imageFolder(const QString &name)
{
    // Ends with a slash so that a file name can be appended directly. The folder keeps the device
    // name as it is, while the picture files in it use underscores: folder "q-one" holds
    // "q_one_tran.png".
    return dataPath + QStringLiteral("/image/") + name + QLatin1Char('/');
}

// A PNG of one colour; `padTo` pads the file with zeros to that many bytes
// (readers stop at the picture's end).
QByteArray png(const QSize &size, const QColor &colour, int padTo = 0)
{
    // A new QImage holds undefined pixels until it is filled. The buffer must be open before
    // save() can write to it.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Only ever lengthens the file. If the picture already takes more than padTo bytes it comes
    // back longer than asked, which is why editionPicture checks the length it got.
    if (padTo > bytes.size())
        bytes.append(QByteArray(padTo - bytes.size(), '\0'));
    return bytes;
}

// Opaque in `opaque`, transparent elsewhere.
QByteArray partOpaquePng(const QSize &size, const QRect &opaque)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the image is encoded.
    QPainter(&image).fillRect(opaque, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Opaque on the left half, transparent on the right.
QByteArray halfOpaquePng(const QSize &size)
{
    // The division drops a remainder: a width of 200 is opaque in x 0..99, and with an odd width
    // the middle column counts as transparent.
    return partOpaquePng(size, QRect(0, 0, size.width() / 2, size.height()));
}

QColor shownColour(const QLabel *label)
{
    // Reads the label's stored pixmap and not the screen, so it works on a canvas that was never
    // shown. Without a picture the result is an invalid colour, which equals none of the colours
    // the tests expect. For a 200 x 100 pixmap the pixel read is (100, 50).
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

// A dark picture of `size` with transparent holes, as the device pictures have.
QByteArray pictureWithHoles(const QSize &size, const QList<QRect> &holes)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    // Clear mode is what makes the holes. In the default mode, painting with a transparent colour
    // would leave the dark picture untouched.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRect &hole : holes)
        painter.fillRect(hole, Qt::transparent);
    // Painting has to be finished before the picture is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A window holding a keyboard, a mouse and a headset canvas side by side over
// a dark ground, as the editor's board does; it notes every paint event of
// the canvases' parts as a region in its own coordinates.
class Board : public QWidget
{
public:
    // The canvases exist before the constructor's body runs and belong to the board as children,
    // so Qt deletes them with it.
    LumeraKeyboard *keyboard = new LumeraKeyboard(this);
    LumeraMouse *mouse = new LumeraMouse(this);
    LumeraHandset *handset = new LumeraHandset(this);
    // Gathers the areas painted since the last repaintDirty(), in board coordinates. Overlapping
    // areas merge, so it tells where was painted but not how often; paintEvents gives the count.
    QRegion painted;
    int paintEvents = 0;
    int ownPaintEvents = 0;   // of the board itself, under the canvases

    Board()
    {
        // backdropKeepsTheLook uses the same 15, 15, 15 as the canvases' backdrop. The two must
        // stay equal or its pixel comparison fails.
        QPalette dark = palette();
        dark.setColor(QPalette::Window, QColor(15, 15, 15));
        setPalette(dark);
        setAutoFillBackground(true);
        resize(700, 160);
        // The two arrays run in parallel: canvas i gets device i, so their order has to match.
        const Device devices[] = {smallKeyboard(QStringLiteral("kb-board")), smallMouse(QStringLiteral("ms-board")),
                                  smallHandset(QStringLiteral("hs-board"))};
        LumeraCanvas *canvases[] = {keyboard, mouse, handset};
        for (int i = 0; i < 3; ++i) {
            const QString folder = imageFolder(devices[i].name);
            const QString base = deviceImageName(devices[i].name, 0);
            QList<QRect> holes;
            for (const KeyBtn &k : devices[i].keys)
                holes << QRect(int(k.x), int(k.y), k.width, k.height);
            // The picture goes to disk before setDevice(), because the canvas is expected to show
            // what the data folder holds when it is built. The holes lie on the device's own key
            // rectangles, so the dots shine through them.
            SettingsTest::writeFile(folder + base + "_tran.png", pictureWithHoles(QSize(200, 100), holes));
            // Each canvas is 204 x 104, its device's 200 x 100 plus 4, which is the size it has at
            // scale 1. The left edges fall at 10, 240 and 470, so the last one ends at 673, inside
            // the board's 700, and no canvas touches its neighbour.
            canvases[i]->setGeometry(10 + i * 230, 10, 204, 104);
            canvases[i]->setScale(1.0f);
            canvases[i]->setDevice(devices[i]);
            // The dots, picture and buttons exist only after setDevice(), so the filter can be
            // installed only now. Widgets a canvas makes later would go unwatched.
            for (QWidget *part : canvases[i]->findChildren<QWidget *>())
                part->installEventFilter(this);
        }
    }

    // Paints what is dirty, as the window system's update request does, and
    // returns what the canvases painted meanwhile.
    QRegion repaintDirty()
    {
        // Clearing first limits the result to this one run. A caller that needs the region twice
        // must keep it, since a second call starts again from nothing.
        painted = QRegion();
        paintEvents = 0;
        // Handles only the pending update requests, at once and for all widgets. Without the event
        // loop running, no timer or other event can add painting of its own.
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        return painted;
    }

    // The window as the screen shows it now, every earlier partial repaint included.
    QImage onScreen() const
    {
        // Reads back what was really put on the screen, unlike grab(), which paints the widgets
        // again. A dot left stale by a partial repaint shows only here. Both images are brought to
        // the same format without alpha so that they can be compared directly.
        return screen()->grabWindow(winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The window painted afresh, all of it.
    QImage rendered() { return grab().toImage().convertToFormat(QImage::Format_RGB32); }

protected:
    // Draws nothing itself: the automatic fill has already laid the dark ground by the time this
    // runs. It only counts how often the board had to be painted again beneath the canvases.
    void paintEvent(QPaintEvent *) override { ++ownPaintEvents; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            // The event gives its region in the watched widget's own coordinates. Adding the place
            // of that widget's corner on the board makes regions from different canvases
            // comparable.
            painted += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(this, QPoint()));
            ++paintEvents;
        }
        // Returning false lets the widget go on to paint; true would swallow the event and leave
        // the widget blank.
        return false;
    }
};

} // namespace

// A key as a data column (the records leave their meta-types to their users).
struct KeyRow
{
    // Wrapping the record gives it a type that can be registered here for addColumn and QFETCH. It
    // stands outside the unnamed namespace because the macro below it has to be used at global
    // scope.
    KeyBtn key;
};
Q_DECLARE_METATYPE(KeyRow)

class TestLumeraCanvas : public QObject
{
    Q_OBJECT

    QObject busOwner;

private slots:
    // Runs once before the first test, so the bus is there when a canvas or a reload test needs
    // it. The owner is a member and lives as long as the test object.
    void initTestCase() { QuorBroadcast::create(&busOwner); }

    // Runs after every test and after every data row. Tests reuse names such as "ms-small" and
    // some expect no picture there, so pictures left over would change their result. Only the
    // image folder is cleared; a file written elsewhere is its test's own business.
    void cleanup() { QDir(dataPath + QStringLiteral("/image")).removeRecursively(); }

    // ------------------------------------------------------------ geometry

    void widgetTree()
    {
        // No device is set here: these are the sizes and names a canvas has from its construction
        // alone.
        const auto keyboard = std::make_unique<LumeraKeyboard>();
        const auto mouse = std::make_unique<LumeraMouse>();
        const auto handset = std::make_unique<LumeraHandset>();
        QCOMPARE(keyboard->objectName(), QStringLiteral("LumeraKeyboard"));
        QCOMPARE(keyboard->size(), QSize(525, 264));
        QCOMPARE(mouse->objectName(), QStringLiteral("LumeraMouse"));
        QCOMPARE(mouse->size(), QSize(240, 320));
        QCOMPARE(handset->objectName(), QStringLiteral("LumeraHandset"));
        QCOMPARE(handset->size(), QSize(400, 300));
        QCOMPARE(keyboard->windowTitle(), QStringLiteral("Form"));
        // The name "layout" is more than a label: the move frame's style sheet addresses the
        // widget as QWidget#layout, and other tests look it up by that name.
        QWidget *layout = part<QWidget>(keyboard.get(), "layout");
        QCOMPARE(frameOf(keyboard.get())->parentWidget(), layout);
        QCOMPARE(frameOf(keyboard.get())->frameShape(), QFrame::StyledPanel);
    }

    // Canvas (s x (W + 4), s x (H + 4)) and a margin of s x 2, each cut.
    void sizeAndMargin_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("margin");
        // With a device of 201 x 99, the exact size at 0.5 is 102.5 x 51.5, cut to 102 x 51. At
        // 1.25 it is 256.25 x 128.75, cut to 256 x 128 where rounding would give 129, and the
        // margin of 2.5 becomes 2.
        QTest::newRow("0.5") << 0.5f << QSize(102, 51) << 1;
        QTest::newRow("1") << 1.0f << QSize(205, 103) << 2;
        QTest::newRow("1.25") << 1.25f << QSize(256, 128) << 2;
        QTest::newRow("1.5") << 1.5f << QSize(307, 154) << 3;
    }

    void sizeAndMargin()
    {
        QFETCH(float, scale);
        QFETCH(QSize, size);
        QFETCH(int, margin);
        Device d = smallKeyboard();
        // Odd sizes leave a fraction at most scales, so cutting and rounding give different
        // results. The usual 200 x 100 would hide the difference: 204 x 1.25 is exactly 255.
        d.width = 201;
        d.height = 99;
        const QMargins margins(margin, margin, margin, margin);
        // The same numbers are expected whether the canvas is built at the scale or built at 2 and
        // rescaled. The two passes also use different canvas classes, so the size rule is checked
        // on more than the keyboard.
        for (const bool rescaled : {false, true}) {
            std::unique_ptr<LumeraCanvas> canvas;
            if (rescaled) {
                canvas = canvasFor<LumeraMouse>(d, 2.0f);
                canvas->rescale(scale);
            } else {
                canvas = canvasFor<LumeraKeyboard>(d, scale);
            }
            QCOMPARE(canvas->size(), size);
            QCOMPARE(part<QWidget>(canvas.get(), "layout")->contentsMargins(), margins);
            // The picture is scaled by the device size without the added 4 and then cut: at 1.25
            // it is 251 x 123, from 251.25 x 123.75. It starts at the frame's corner, since the
            // margin lies outside the frame.
            QCOMPARE(pictureOf(canvas.get())->geometry(), QRect(0, 0, int(201 * scale), int(99 * scale)));
        }
    }

    // The key's position is cut before it is scaled; ordinary keys grow by 6
    // on every side, the special-layout keyboard's edge zones by row and column.
    void keyboardDots_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<int>("model");
        QTest::addColumn<float>("scale");
        QTest::addColumn<KeyRow>("row");
        QTest::addColumn<QRect>("dot");
        const QString special = Product::SpecialLayoutKeyboardPid;
        const QString plain = QStringLiteral("0140");
        const QString model10 = QStringLiteral("0110");
        const QString k = QStringLiteral("key");
        const QString l = QStringLiteral("light");
        // The fractions show where the cut happens. At 1.25, y 20.5 is first cut to 20, moved up 6
        // to 14 and scaled to 17.5, which gives 17; without the first cut it would be 14.5 x 1.25
        // = 18.125 and give 18.
        const KeyBtn fractional = key(0, k, 10.75f, 20.5f, 40, 30);
        QTest::newRow("key 0.5") << plain << 1 << 0.5f << KeyRow{fractional} << QRect(2, 7, 26, 21);
        QTest::newRow("key 1") << plain << 1 << 1.0f << KeyRow{fractional} << QRect(4, 14, 52, 42);
        QTest::newRow("key 1.25") << plain << 1 << 1.25f << KeyRow{fractional} << QRect(5, 17, 65, 52);
        QTest::newRow("key 1.5") << plain << 1 << 1.5f << KeyRow{fractional} << QRect(6, 21, 78, 63);
        // An ordinary key on the special layout grows as on other keyboards: 30, 40, 20 x 10
        // becomes 24, 34, 32 x 22, and times 1.25 that is 30, 42, 40 x 27.
        QTest::newRow("special key 1.25") << special << 1 << 1.25f << KeyRow{key(5, k, 30.5f, 40.5f, 20, 10)}
                                          << QRect(30, 42, 40, 27);
        // In row 1 the zone grows only downwards: the top stays at 40 and the height goes from 10
        // to 16, which at 1.5 gives y 60 and height 24. The x and width are scaled without growth.
        QTest::newRow("row 1, 1.5") << special << 1 << 1.5f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 1, 4)}
                                    << QRect(45, 60, 30, 24);
        QTest::newRow("row 1, 1.25") << special << 1 << 1.25f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 1, 4)}
                                     << QRect(37, 50, 25, 20);
        // In row 6 the growth goes upwards instead: y moves from 40 to 34 while the height becomes
        // 16, so the lower edge stays where it was.
        QTest::newRow("row 6, 1") << special << 1 << 1.0f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 6, 4)}
                                  << QRect(30, 34, 20, 16);
        QTest::newRow("row 6, 1.25") << special << 1 << 1.25f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 6, 4)}
                                     << QRect(37, 42, 25, 20);
        // In row 7 the growth is sideways. Column 0 grows only to the right: x stays 30 and the
        // width becomes 26, which at 1.5 gives 45 and 39, while y and height are merely scaled.
        QTest::newRow("row 7 column 0, 1.5") << special << 1 << 1.5f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 7, 0)}
                                             << QRect(45, 60, 39, 15);
        QTest::newRow("row 7 column 0, 1.25") << special << 1 << 1.25f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 7, 0)}
                                              << QRect(37, 50, 32, 12);
        // Column 18 of row 7 grows only to the left: x goes from 30 to 24 and the width to 26,
        // which at 0.5 gives 12 and 13.
        QTest::newRow("row 7 column 18, 0.5") << special << 1 << 0.5f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 7, 18)}
                                              << QRect(12, 20, 13, 5);
        QTest::newRow("row 7 column 18, 1.25")
            << special << 1 << 1.25f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 7, 18)} << QRect(30, 50, 32, 12);
        // Another column of row 7 grows on both sides: x 24 and width 32, which at 1.25 gives 30
        // and 40.
        QTest::newRow("row 7 column 5, 1.25") << special << 1 << 1.25f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 7, 5)}
                                              << QRect(30, 50, 40, 12);
        // Row 3 grows both up and down: y 34 and height 22, which at 0.5 gives 17 and 11. The
        // width stays as it is.
        QTest::newRow("row 3, 0.5") << special << 1 << 0.5f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 3, 4)}
                                    << QRect(15, 17, 10, 11);
        QTest::newRow("row 3, 1.25") << special << 1 << 1.25f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 3, 4)}
                                     << QRect(37, 42, 25, 27);
        // On this model the light zones do not grow at all, whatever their row: 30, 40, 20 x 10 is
        // only scaled, to 37.5, 50, 25 x 12.5, and cut. The next row confirms it for row 7, column
        // 18, which would grow to the left on the special layout.
        QTest::newRow("model 10, 1.25") << model10 << 10 << 1.25f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 1, 4)}
                                        << QRect(37, 50, 25, 12);
        QTest::newRow("model 10, 0.5") << model10 << 10 << 0.5f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 7, 18)}
                                       << QRect(15, 20, 10, 5);
        // A plain keyboard's light zones do not grow either, so row and column have no effect
        // there.
        QTest::newRow("other keyboard, 1.5") << plain << 1 << 1.5f << KeyRow{key(1000, l, 30.5f, 40.5f, 20, 10, 1, 4)}
                                             << QRect(45, 60, 30, 15);
    }

    void keyboardDots()
    {
        QFETCH(QString, pid);
        QFETCH(int, model);
        QFETCH(float, scale);
        QFETCH(KeyRow, row);
        QFETCH(QRect, dot);
        const Device d = device(1, QStringLiteral("kb"), {row.key}, pid, model);

        const auto built = canvasFor<LumeraKeyboard>(d, scale);
        QCOMPARE(dotsOf(built.get()).value(0)->geometry(), dot);
        // A rescaled canvas has to end at the same rectangle as one built at that scale. The dot
        // must therefore be worked out afresh from the device's numbers.
        const auto rescaled = canvasFor<LumeraKeyboard>(d, 1.0f);
        rescaled->rescale(scale);
        QCOMPARE(dotsOf(rescaled.get()).value(0)->geometry(), dot);
        QCOMPARE(dotsOf(rescaled.get()).value(0)->scale(), scale);
    }

    void keyboardButtons_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QRect>("button");
        // Buttons take the key's own rectangle without the dot's growth of 6. The position is cut
        // first, so 10.75 x 1.25 counts as 10 x 1.25 = 12.5 and gives 12, not 13. The sizes are
        // cut after scaling: 41 x 1.25 = 51.25 gives 51.
        QTest::newRow("0.5") << 0.5f << QRect(5, 10, 20, 15);
        QTest::newRow("1") << 1.0f << QRect(10, 20, 41, 31);
        QTest::newRow("1.25") << 1.25f << QRect(12, 25, 51, 38);
        QTest::newRow("1.5") << 1.5f << QRect(15, 30, 61, 46);
    }

    void keyboardButtons()
    {
        QFETCH(float, scale);
        QFETCH(QRect, button);
        const Device d = device(1, QStringLiteral("kb"), {key(7, QStringLiteral("key"), 10.75f, 20.5f, 41, 31)});
        const auto built = canvasFor<LumeraKeyboard>(d, scale);
        QCOMPARE(buttonsOf(built.get()).value(0)->geometry(), button);
        // Starting from 0.5 catches a canvas that scales its current geometry: the width 41 is cut
        // to 20 there, and doubling that would give 40 at scale 1 instead of 41.
        const auto rescaled = canvasFor<LumeraKeyboard>(d, 0.5f);
        rescaled->rescale(scale);
        QCOMPARE(buttonsOf(rescaled.get()).value(0)->geometry(), button);
    }

    // Mice cut the position before scaling, headsets only the product; both
    // place buttons by the second rectangle, and a headset's non-light dot
    // grows by 6 before it is scaled.
    void zoneGeometry_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QRect>("dot");
        QTest::addColumn<QRect>("button");
        const QString light = QStringLiteral("light");
        const QString logo = QStringLiteral("logo");
        QTest::newRow("mouse 0.5") << 2 << light << 0.5f << QRect(6, 15, 10, 20) << QRect(25, 30, 10, 20);
        QTest::newRow("mouse 1") << 2 << light << 1.0f << QRect(12, 30, 20, 40) << QRect(50, 60, 21, 41);
        // The zone starts at 12.5, 30.5. A mouse cuts that to 12, 30 and then scales to 15, 37.5,
        // which gives y 37.
        QTest::newRow("mouse 1.25") << 2 << light << 1.25f << QRect(15, 37, 25, 50) << QRect(62, 75, 26, 51);
        QTest::newRow("mouse 1.5") << 2 << light << 1.5f << QRect(18, 45, 30, 60) << QRect(75, 90, 31, 61);
        // A mouse's logo dot has the same rectangle as its light dot: mouse zones do not grow,
        // whatever their tag.
        QTest::newRow("mouse logo 1.25") << 2 << logo << 1.25f << QRect(15, 37, 25, 50) << QRect(62, 75, 26, 51);
        QTest::newRow("headset 0.5") << 3 << light << 0.5f << QRect(6, 15, 10, 20) << QRect(25, 30, 10, 20);
        QTest::newRow("headset 1") << 3 << light << 1.0f << QRect(12, 30, 20, 40) << QRect(50, 60, 21, 41);
        // A headset scales the uncut numbers: 30.5 x 1.25 = 38.125 gives y 38, one more than the
        // mouse. Likewise the button's x is 50.75 x 1.25 = 63.4, giving 63 where the mouse has 62.
        QTest::newRow("headset 1.25") << 3 << light << 1.25f << QRect(15, 38, 25, 50) << QRect(63, 75, 26, 51);
        QTest::newRow("headset 1.5") << 3 << light << 1.5f << QRect(18, 45, 30, 60) << QRect(76, 90, 31, 61);
        // The growth comes before the scale: 12.5 and 30.5 become 6.5 and 24.5, and 20 x 40
        // becomes 32 x 52. Halved and cut, that is 3, 12, 16 x 26. The button does not grow.
        QTest::newRow("headset logo 0.5") << 3 << logo << 0.5f << QRect(3, 12, 16, 26) << QRect(25, 30, 10, 20);
        QTest::newRow("headset logo 1") << 3 << logo << 1.0f << QRect(6, 24, 32, 52) << QRect(50, 60, 21, 41);
        QTest::newRow("headset logo 1.25") << 3 << logo << 1.25f << QRect(8, 30, 40, 65) << QRect(63, 75, 26, 51);
        QTest::newRow("headset logo 1.5") << 3 << logo << 1.5f << QRect(9, 36, 48, 78) << QRect(76, 90, 31, 61);
    }

    void zoneGeometry()
    {
        QFETCH(int, type);
        QFETCH(QString, tag);
        QFETCH(float, scale);
        QFETCH(QRect, dot);
        QFETCH(QRect, button);
        const int index = type == 2 ? 1001 : 2001;
        // The two rectangles lie apart, so a canvas that placed a dot by the second one, or a
        // button by the first, would be caught. Their fractions make the mouse's and the headset's
        // rules give different pixels.
        const Device d = device(type, QStringLiteral("zones"),
                                {zone(index, tag, 12.5f, 30.5f, 20, 40, 50.75f, 60.25f, 21, 41)});
        for (const bool rescaled : {false, true}) {
            std::unique_ptr<LumeraCanvas> canvas;
            if (type == 2)
                canvas = canvasFor<LumeraMouse>(d, rescaled ? 1.0f : scale);
            else
                canvas = canvasFor<LumeraHandset>(d, rescaled ? 1.0f : scale);
            if (rescaled)
                canvas->rescale(scale);
            // A mouse's dots are of another class than a headset's, so both are reduced to QWidget
            // to share the comparison below.
            QWidget *shown = type == 2 ? static_cast<QWidget *>(dotsOf<LumeraLabel2>(canvas.get()).value(0))
                                       : dotsOf(canvas.get()).value(0);
            QVERIFY(shown);
            QCOMPARE(shown->geometry(), dot);
            QCOMPARE(buttonsOf(canvas.get()).value(0)->geometry(), button);
        }
    }

    void zoneCanvasesSkipButtons()
    {
        // The device has four keys but only three dots and buttons are expected. The skipped one
        // must be missing from keyBtnList() too, so that the list and the buttons stay in step.
        const auto mouse = canvasFor<LumeraMouse>(smallMouse());
        QCOMPARE(dotsOf<LumeraLabel2>(mouse.get()).size(), 3);
        QCOMPARE(buttonsOf(mouse.get()).size(), 3);
        QCOMPARE(mouse->keyBtnList().value(0).index, 1003);
        const auto handset = canvasFor<LumeraHandset>(smallHandset());
        QCOMPARE(dotsOf(handset.get()).size(), 2);
        QCOMPARE(handset->keyBtnList().size(), 2);

        Device onlyButtons = smallMouse();
        // Only the ordinary button remains, so nothing is left to light. The canvas must still
        // build and keep its picture label.
        onlyButtons.keys = {onlyButtons.keys.first()};
        const auto bare = canvasFor<LumeraMouse>(onlyButtons);
        QVERIFY(bare->keyBtnList().isEmpty());
        QVERIFY(dotsOf<LumeraLabel2>(bare.get()).isEmpty());
        QVERIFY(pictureOf(bare.get()));
    }

    // Dots first, then the picture, then the buttons: the buttons are on top.
    void stacking()
    {
        const auto canvas = canvasFor<LumeraKeyboard>(smallKeyboard());
        // Sibling widgets are drawn in the order of this list, later ones on top, so the positions
        // prove the stacking. The four dots take 0 to 3, the picture 4, and the buttons follow.
        const QObjectList children = frameOf(canvas.get())->children();
        const int picture = children.indexOf(pictureOf(canvas.get()));
        QCOMPARE(picture, 4);
        for (int i = 0; i < children.size(); ++i)
            QCOMPARE(qobject_cast<LumeraButton *>(children.at(i)) != nullptr, i > picture);
        // Dots start black and know their kind.
        const QList<LumeraLabel *> dots = dotsOf(canvas.get());
        QCOMPARE(dots.at(3)->name(), QStringLiteral("light"));
        QCOMPARE(dots.at(0)->name(), QStringLiteral("key"));
        QCOMPARE(dots.at(0)->color(), QColor(0, 0, 0));
        // Unlike a keyboard's, a mouse's dot has no valid colour before its first frame. The
        // canvas is a temporary that lives until the end of the statement, so the dot may be used
        // only within it.
        QVERIFY(!dotsOf<LumeraLabel2>(canvasFor<LumeraMouse>(smallMouse()).get()).at(0)->color().isValid());
    }

    // ------------------------------------------------------------ styles

    void keyboardStyle_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QString>("width");
        // The border is 1.5 px times the scale and is not cut to whole pixels: 1.5 x 0.5 = 0.75.
        // The 0.7 row also pins the text to "1.05", without the extra digits a float product can
        // carry.
        QTest::newRow("0.5") << 0.5f << QStringLiteral("0.75");
        QTest::newRow("0.7") << 0.7f << QStringLiteral("1.05");
        QTest::newRow("1") << 1.0f << QStringLiteral("1.5");
        QTest::newRow("1.25") << 1.25f << QStringLiteral("1.875");
        QTest::newRow("1.5") << 1.5f << QStringLiteral("2.25");
    }

    void keyboardStyle()
    {
        QFETCH(float, scale);
        QFETCH(QString, width);
        // One arg() call fills every %1, so the border width and the corner radius are the same
        // number.
        const QString expected = QStringLiteral(
                                     "QPushButton{background:transparent;}"
                                     "QPushButton:hover{border:%1px solid rgb(255,90,50);border-radius:%1px;}"
                                     "QPushButton:checked{border:%1px solid rgb(255,90,50);border-radius:%1px;}")
                                     .arg(width);
        const auto canvas = canvasFor<LumeraKeyboard>(smallKeyboard(), scale);
        QCOMPARE(buttonsOf(canvas.get()).at(0)->styleSheet(), expected);
        // Going to 1 and back must give the same sheet again, so the width cannot build up from
        // one rescale to the next. The light zone at place 3 is held to the same style as the
        // keys.
        canvas->rescale(1.0f);
        canvas->rescale(scale);
        QCOMPARE(buttonsOf(canvas.get()).at(3)->styleSheet(), expected);

        // The move frame stays 2 px at every scale.
        QWidget *layout = part<QWidget>(canvas.get(), "layout");
        canvas->setMoveFrame(true);
        QCOMPARE(layout->styleSheet(), QStringLiteral("QWidget#layout{border:2px dashed rgb(255,90,50);}"));
        canvas->setMoveFrame(false);
        QCOMPARE(layout->styleSheet(), QString());
    }

    // A light zone shows its own picture (mouse: index - 1000, headset:
    // index - 2000); logo and scroll get a fixed 2 px accent border.
    void zoneStyles()
    {
        // The canvases below stand at 1.5 and 0.5 and still get a 2 px border, whereas a
        // keyboard's border follows the scale.
        const QString mark = QStringLiteral(
            "QPushButton{background:transparent;border:none;}"
            "QPushButton:hover{border:2px solid rgb(255,90,50);background-color:rgba(255,90,50,120);}"
            "QPushButton:checked{border:2px solid rgb(255,90,50);background-color:rgba(255,90,50,120);}");
        const QString light = QStringLiteral("QPushButton{background:transparent;border:none;}"
                                             "QPushButton:hover{border-image:url(%1);}"
                                             "QPushButton:checked{border-image:url(%1);}");

        const auto mouse = canvasFor<LumeraMouse>(smallMouse(), 1.5f);
        // Index 1003 less 1000 gives picture 3. No picture has been written, so the path is
        // expected in the sheet even when the file does not exist.
        QCOMPARE(buttonFor(mouse.get(), 1003)->styleSheet(), light.arg(imageFolder("ms-small") + "btn_light3.png"));
        QCOMPARE(buttonFor(mouse.get(), 1004)->styleSheet(), mark);
        QCOMPARE(buttonFor(mouse.get(), 1005)->styleSheet(), mark);
        const auto handset = canvasFor<LumeraHandset>(smallHandset(), 0.5f);
        QCOMPARE(buttonFor(handset.get(), 2001)->styleSheet(), light.arg(imageFolder("hs-small") + "btn_light1.png"));
        QCOMPARE(buttonFor(handset.get(), 2002)->styleSheet(), mark);
    }

    // ------------------------------------------------------------ selection

    void keyboardSelection_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // Index 99 has no button and must be passed over without a trace. Selecting sets both
        // flags, hence "cs".
        QTest::newRow("select") << "select 0,2,99" << "0:cs 1:-- 2:cs 1000:--";
        // A new selection clears the old one, unlike the "keys" step further down, which adds to
        // it.
        QTest::newRow("select replaces") << "select 0,2 | select 1" << "0:-- 1:cs 2:-- 1000:--";
        QTest::newRow("select none") << "select 0,2 | select none" << "0:-- 1:-- 2:-- 1000:--";
        QTest::newRow("keys on adds") << "select 0 | keys 1,99 on" << "0:cs 1:cs 2:-- 1000:--";
        QTest::newRow("keys off") << "all on | keys 0,1000 off" << "0:-- 1:cs 2:cs 1000:--";
        QTest::newRow("all on") << "all on" << "0:cs 1:cs 2:cs 1000:cs";
        QTest::newRow("all off") << "all on | all off" << "0:-- 1:-- 2:-- 1000:--";
        QTest::newRow("light on") << "select 1 | light on" << "0:-- 1:cs 2:-- 1000:cs";
        QTest::newRow("light off") << "all on | light off" << "0:cs 1:cs 2:cs 1000:--";
        QTest::newRow("clear") << "all on | clear" << "0:-- 1:-- 2:-- 1000:--";
        // Unchecking removes only the check; the selection mark stays behind, so the state is
        // "-s". The "clear" step above removes both.
        QTest::newRow("uncheck keeps marks") << "select 0,1 | uncheck" << "0:-s 1:-s 2:-- 1000:--";
        // Hovering only checks a key. The missing "s" is what later lets leaving tell a passing
        // highlight from a real selection.
        QTest::newRow("hover leaves marks") << "select 0 | hover 1,2,99" << "0:cs 1:c- 2:c- 1000:--";
        // After the hover, keys 0 and 1 are both checked, but only 0 is selected. With the zone
        // set, leaving keeps the selected key checked and unchecks key 1.
        QTest::newRow("leave, zone set") << "select 0 | zone on | hover 0,1 | leave 0,1" << "0:cs 1:-- 2:-- 1000:--";
        // With the zone clear, leaving unchecks the selected key as well, yet its mark survives:
        // key 0 ends as "-s".
        QTest::newRow("leave, zone clear") << "select 0 | zone off | hover 0,1 | leave 0,1" << "0:-s 1:-- 2:-- 1000:--";
        // Both flags have to outlive a zoom separately: key 2 is only hovered and must stay "c-",
        // neither lost nor turned into a selection.
        QTest::newRow("rescale keeps") << "select 0,1000 | hover 2 | rescale 1.25 | rescale 1" << "0:cs 1:-- 2:c- 1000:cs";
    }

    void keyboardSelection()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        const auto canvas = canvasFor<LumeraKeyboard>(smallKeyboard());
        run(canvas.get(), script);
        QCOMPARE(states(canvas.get()), expected);
    }

    void zoneSelection_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // Index 0 does not appear in the expected text because a mouse makes no button for it.
        // Switching the light on leaves the scroll zone's earlier selection alone.
        QTest::newRow("mouse light") << 2 << "select 1005 | light on" << "1003:cs 1004:-- 1005:cs";
        QTest::newRow("mouse logo") << 2 << "logo on" << "1003:-- 1004:cs 1005:--";
        QTest::newRow("mouse scroll off") << 2 << "all on | scroll off" << "1003:cs 1004:cs 1005:--";
        QTest::newRow("mouse rescale") << 2 << "select 1003 | hover 1004 | rescale 1.5" << "1003:cs 1004:c- 1005:--";
        // The headset follows the keyboard's rule for leaving: zone 2001 was selected and stays,
        // 2002 was only hovered and is cleared.
        QTest::newRow("headset leave, zone set") << 3 << "select 2001 | zone on | hover 2001,2002 | leave 2001,2002"
                                                 << "2001:cs 2002:--";
        QTest::newRow("headset rescale") << 3 << "select 2002 | rescale 0.5" << "2001:-- 2002:cs";
    }

    void zoneSelection()
    {
        QFETCH(int, type);
        QFETCH(QString, script);
        QFETCH(QString, expected);
        std::unique_ptr<LumeraCanvas> canvas;
        if (type == 2)
            canvas = canvasFor<LumeraMouse>(smallMouse());
        else
            canvas = canvasFor<LumeraHandset>(smallHandset());
        run(canvas.get(), script);
        QCOMPARE(states(canvas.get()), expected);
    }

    void checkedKeyBtnsInButtonOrder()
    {
        const auto canvas = canvasFor<LumeraKeyboard>(smallKeyboard());
        // The indexes are given out of order on purpose: the answer has to follow the buttons, not
        // the request.
        canvas->setSelectedKeys({1000, 1, 0});
        QList<int> checked;
        for (const KeyBtn &k : canvas->checkedKeyBtns())
            checked << k.index;
        // The brackets around the list are needed, since the macro would otherwise split it into
        // several arguments at its commas.
        QCOMPARE(checked, (QList<int>{0, 1, 1000}));
        QCOMPARE(canvas->keyBtnList().size(), 4);
        QCOMPARE(canvas->keyBtnList().at(3).tag, QStringLiteral("light"));
        QCOMPARE(canvas->deviceName(), QStringLiteral("kb-small"));
    }

    // A marked button draws what the style draws, whatever style sheet, size
    // or state it had when it was last drawn.
    void buttonMarksFollowStyleAndSize()
    {
        // The first arg() fills every %1 with the width and the second fills %2 with the colour,
        // so calls must give the width first.
        const QString style = QStringLiteral("QPushButton{background:transparent;border:none;}"
                                             "QPushButton:checked{border:%1px solid %2;border-radius:%1px;"
                                             "background-color:rgba(255,90,50,120);}");
        QWidget board;
        // The selector names the board alone; a bare background rule would pass down to the two
        // buttons and change what is being compared.
        board.setStyleSheet(QStringLiteral("QWidget#board{background:rgb(20,40,60);}"));
        board.setObjectName(QStringLiteral("board"));
        board.setAttribute(Qt::WA_StyledBackground);
        board.resize(120, 60);
        auto *mark = new LumeraButton(&board);
        // An ordinary button with the same style sheet serves as the reference, so no expected
        // picture has to be stored.
        auto *plain = new QPushButton(&board);
        // What the style draws for the same button, live.
        const auto drawnAlike = [&] {
            // Both buttons are cut from one grab, so they are compared in the same state of the
            // window.
            const QImage shown = board.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect at = mark->geometry();
            const QImage ours = shown.copy(at);
            const QImage theirs = shown.copy(plain->geometry());
            if (ours.size() != theirs.size())
                return false;
            // Antialiased edges round differently through a kept image.
            for (int y = 0; y < ours.height(); ++y) {
                for (int x = 0; x < ours.width(); ++x) {
                    const QColor a = ours.pixelColor(x, y);
                    const QColor b = theirs.pixelColor(x, y);
                    // A difference of 1 in a channel passes; anything larger fails.
                    if (qAbs(a.red() - b.red()) > 1 || qAbs(a.green() - b.green()) > 1 || qAbs(a.blue() - b.blue()) > 1)
                        return false;
                }
            }
            return true;
        };
        const auto set = [&](const QString &sheet, const QSize &size, bool checked) {
            for (QPushButton *button : {static_cast<QPushButton *>(mark), plain}) {
                button->setFlat(true);
                // The order matters: a button that is not checkable ignores setChecked(true), and
                // both would be compared unmarked.
                button->setCheckable(true);
                button->setStyleSheet(sheet);
                button->resize(size);
                button->setChecked(checked);
            }
            // At the widest size used, 40, the buttons cover x 4..43 and 60..99, so neither draws
            // over the other on the 120 wide board.
            mark->move(4, 4);
            plain->move(60, 4);
        };
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));

        set(style.arg(2).arg(QStringLiteral("rgb(255,90,50)")), QSize(30, 30), true);
        QVERIFY(drawnAlike());
        // Row 4 is the top row of the marked button, so this pixel lies in its border. It is kept
        // to show below that the new colour really arrived; two buttons that both drew nothing
        // would also be alike.
        const QColor edge = board.grab().toImage().pixelColor(mark->geometry().center().x(), 4);
        set(style.arg(2).arg(QStringLiteral("rgb(50,200,90)")), QSize(30, 30), true);
        QVERIFY(drawnAlike());
        QVERIFY(board.grab().toImage().pixelColor(mark->geometry().center().x(), 4) != edge);
        set(style.arg(3).arg(QStringLiteral("rgb(50,200,90)")), QSize(40, 24), true);
        // Here the width of the border and the size of the button change together, while the
        // colour stays. A mark kept from the earlier 30 x 30 button would no longer match.
        QVERIFY(drawnAlike());
        set(style.arg(3).arg(QStringLiteral("rgb(50,200,90)")), QSize(40, 24), false);
        QVERIFY(drawnAlike());
        set(style.arg(1).arg(QStringLiteral("rgb(255,90,50)")), QSize(26, 26), true);
        QVERIFY(drawnAlike());
    }

    // Keys one pixel wide at x = 0..11 of a canvas placed at (100, 50): their
    // centres lie on board columns 100..111.
    void rubberBand_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("anyBefore");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<bool>("anyAfter");
        // The drag runs from the lower right to the upper left, so the corners have to be put in
        // order. The band is 10 wide from column 100 and takes columns 100..109; key 10 at column
        // 110 is outside.
        QTest::newRow("ten pixels, ten columns") << QPoint(110, 51) << QPoint(100, 50) << false
                                                 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << true;
        // A click without a drag has no extent but still takes the key under it: column 103 less
        // the canvas's 100 is key 3.
        QTest::newRow("equal corners") << QPoint(103, 50) << QPoint(103, 50) << false << QList<int>{3} << true;
        // The band has no height but still takes the row it lies on. Its right end is left out:
        // 104 to 106 takes keys 4 and 5.
        QTest::newRow("no height on the row") << QPoint(104, 50) << QPoint(106, 50) << false << QList<int>{4, 5}
                                              << true;
        QTest::newRow("below the keys") << QPoint(100, 51) << QPoint(120, 60) << false << QList<int>{} << false;
        // The flag is only ever raised: it comes in as true and stays true although this band
        // finds nothing.
        QTest::newRow("found stays set") << QPoint(0, 0) << QPoint(10, 10) << true << QList<int>{} << true;
    }

    void rubberBand()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(bool, anyBefore);
        QFETCH(QList<int>, checked);
        QFETCH(bool, anyAfter);
        QList<KeyBtn> keys;
        for (int i = 0; i < 12; ++i)
            keys << key(i, QStringLiteral("key"), float(i), 0, 1, 1);
        const auto canvas = canvasFor<LumeraKeyboard>(device(1, QStringLiteral("kb"), keys));
        // Everything is checked beforehand, so the expected lists also prove that keys outside the
        // band are unchecked.
        canvas->setAllChecked(true);

        bool any = anyBefore;
        // The canvas's place and both corners are in board coordinates, and the flag is passed in
        // and changed in place. The canvas itself never moves; it is told where it stands.
        canvas->selectInRect(QPoint(100, 50), from, to, any);

        QList<int> found;
        for (const KeyBtn &k : canvas->checkedKeyBtns())
            found << k.index;
        QCOMPARE(found, checked);
        QCOMPARE(any, anyAfter);
    }

    void toolsSwitchButtons()
    {
        const auto keyboard = canvasFor<LumeraKeyboard>(smallKeyboard());
        // A child of a hidden window never counts as visible, so without this the first half would
        // pass for the wrong reason and the second would fail.
        keyboard->show();
        keyboard->setButtonsVisible(false);
        for (LumeraButton *button : buttonsOf(keyboard.get()))
            QVERIFY(!button->isVisible());
        keyboard->setButtonsVisible(true);
        QVERIFY(buttonsOf(keyboard.get()).at(2)->isVisible());

        // A zoom makes the zone canvases' buttons checkable again, not the keyboard's.
        const auto mouse = canvasFor<LumeraMouse>(smallMouse());
        const auto handset = canvasFor<LumeraHandset>(smallHandset());
        for (LumeraCanvas *canvas : {static_cast<LumeraCanvas *>(keyboard.get()),
                                     static_cast<LumeraCanvas *>(mouse.get()),
                                     static_cast<LumeraCanvas *>(handset.get())}) {
            canvas->setButtonsCheckable(false);
            QVERIFY(!buttonsOf(canvas).at(0)->isCheckable());
            canvas->rescale(1.25f);
            // The comparison is true for the mouse and the headset and false for the keyboard, so
            // one line checks both behaviours.
            QCOMPARE(buttonsOf(canvas).at(0)->isCheckable(), canvas != keyboard.get());
        }
    }

    void buttonSignalsNameTheDevice()
    {
        const auto canvas = canvasFor<LumeraMouse>(smallMouse());
        QSignalSpy clicked(canvas.get(), &LumeraCanvas::btn_clicked);
        QSignalSpy hover(canvas.get(), &LumeraCanvas::btn_hover);
        QSignalSpy leave(canvas.get(), &LumeraCanvas::btn_leave);
        LumeraButton *button = buttonFor(canvas.get(), 1004);

        // The events are sent straight to the button, so the result does not depend on where the
        // real pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        button->click();
        QEvent gone(QEvent::Leave);
        QApplication::sendEvent(button, &gone);

        const QList<QVariant> expected{QStringLiteral("ms-small"), 1004};
        QCOMPARE(hover.value(0), expected);
        QCOMPARE(clicked.value(0), expected);
        QCOMPARE(leave.value(0), expected);
        // Each signal was just seen at least once, so a total of 3 means that none was sent twice.
        QCOMPARE(clicked.count() + hover.count() + leave.count(), 3);
    }

    // ------------------------------------------------------------ colour frames

    void colourFrames()
    {
        const auto canvas = canvasFor<LumeraKeyboard>(smallKeyboard());
        const QList<LumeraLabel *> dots = dotsOf(canvas.get());

        // Index 555 has no dot and must be ignored. Key 1 is missing from the map, and a missing
        // index makes the dot transparent instead of leaving its old colour.
        canvas->setColorMap({{0, Red}, {1000, Blue}, {555, Qt::green}});
        QCOMPARE(dots.at(0)->color(), Red);
        QCOMPARE(dots.at(1)->color(), Transparent);
        QCOMPARE(dots.at(3)->color(), Blue);

        // Colours survive a zoom on keyboards.
        canvas->rescale(1.5f);
        QCOMPARE(dots.at(0)->color(), Red);

        canvas->setColorMap({});
        for (const LumeraLabel *dot : dots)
            QCOMPARE(dot->color(), Transparent);
    }

    void colourFramesOnZones()
    {
        const auto mouse = canvasFor<LumeraMouse>(smallMouse());
        const QList<LumeraLabel2 *> mouseDots = dotsOf<LumeraLabel2>(mouse.get());
        // Index 0 is the ordinary button, which has no dot on a mouse, so its green must not turn
        // up on another zone.
        mouse->setColorMap({{1003, Red}, {1005, Blue}, {0, Qt::green}});
        QCOMPARE(mouseDots.at(0)->color(), Red);
        QCOMPARE(mouseDots.at(1)->color(), Transparent);
        QCOMPARE(mouseDots.at(2)->color(), Blue);
        // A zoom turns the mouse's dots transparent until the next frame.
        mouse->rescale(1.0f);
        // The rescale above kept the scale at 1, so it is the call that clears the colour and not
        // a change of size.
        QCOMPARE(mouseDots.at(0)->color(), Transparent);

        const auto handset = canvasFor<LumeraHandset>(smallHandset());
        handset->setColorMap({{2001, Red}});
        handset->rescale(1.5f);
        // A headset keeps its colours through a zoom, as a keyboard does; only the mouse waits for
        // the next frame.
        QCOMPARE(dotsOf(handset.get()).at(0)->color(), Red);
        QCOMPARE(dotsOf(handset.get()).at(0)->scale(), 1.5f);
    }

    // ------------------------------------------------------------ repainting

    // A frame repaints the rectangles of the dots whose colour it changed and
    // nothing else; a frame that changes nothing paints nothing.
    void framesRepaintOnlyChangedDots()
    {
        Board board;
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        const QMap<int, QColor> frame{{0, Red}, {1, Blue}, {2, Qt::green}, {1000, Red}};
        board.keyboard->setColorMap(frame);
        board.mouse->setColorMap({{1003, Red}, {1004, Blue}});
        board.handset->setColorMap({{2001, Red}});
        // The first call paints everything still pending from showing the window and from these
        // frames. The check after it makes sure nothing is left that would be counted against the
        // next frame.
        board.repaintDirty();
        QVERIFY(board.repaintDirty().isEmpty());

        board.keyboard->setColorMap(frame);
        board.mouse->setColorMap({{1003, Red}, {1004, Blue}});
        board.handset->setColorMap({{2001, Red}});
        QVERIFY(board.repaintDirty().isEmpty());
        // The count is checked as well, because an event with an empty region would not show in
        // the painted area.
        QCOMPARE(board.paintEvents, 0);

        QMap<int, QColor> oneChanged = frame;
        oneChanged[1] = Qt::yellow;
        board.keyboard->setColorMap(oneChanged);
        LumeraLabel *dot = dotsOf(board.keyboard).at(1);
        // The dot reaches beyond its key, so its rectangle also covers whatever is repainted of
        // the button above it. The region must be exactly that rectangle.
        QCOMPARE(board.repaintDirty(), QRegion(QRect(dot->mapTo(&board, QPoint()), dot->size())));

        // Two dots on two canvases: exactly their two rectangles.
        oneChanged[0] = Qt::cyan;
        board.keyboard->setColorMap(oneChanged);
        board.mouse->setColorMap({{1003, Red}, {1004, Qt::yellow}});
        QLabel *mouseDot = dotsOf<LumeraLabel2>(board.mouse).at(1);
        LumeraLabel *keyDot = dotsOf(board.keyboard).at(0);
        QCOMPARE(board.repaintDirty(), QRegion(QRect(keyDot->mapTo(&board, QPoint()), keyDot->size()))
                                           + QRect(mouseDot->mapTo(&board, QPoint()), mouseDot->size()));

        // Most dots changed: the one rectangle around them, not their outline.
        QRect around;
        // In frame coordinates the key dots span x 4..155 and y 14..55, and the light dot y 5..8.
        // The rectangle around them is 4, 5, 152 x 51, gaps included.
        for (LumeraLabel *each : dotsOf(board.keyboard))
            around |= QRect(each->mapTo(&board, QPoint()), each->size());
        board.keyboard->setColorMap({{0, Qt::magenta}, {1, Qt::magenta}, {2, Qt::magenta}, {1000, Qt::magenta}});
        const QWidget *keyboardFrame = frameOf(board.keyboard);
        // The region is kept because a second call would clear it and return an empty one.
        const QRegion repainted = board.repaintDirty();
        QCOMPARE(repainted.rectCount(), 1);
        QCOMPARE(repainted, QRegion(around & QRect(keyboardFrame->mapTo(&board, QPoint()), keyboardFrame->size())));
    }

    // A canvas's frame paints its dots and picture itself: a colour frame
    // sends one paint event to the frame of each canvas whose dots changed and
    // none to a dot or to a picture.
    void framesPaintThroughTheCanvasFrame()
    {
        Board board;
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        board.repaintDirty();

        // Counts per widget, which the board's own total cannot show. Both filters return false,
        // so each sees every event and the widget still paints.
        struct PaintCounter : QObject
        {
            QHash<QObject *, int> events;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++events[watched];
                return false;
            }
        } counter;
        for (QWidget *part : board.findChildren<QWidget *>())
            part->installEventFilter(&counter);

        board.keyboard->setColorMap({{0, Red}, {1, Blue}, {2, Qt::green}, {1000, Red}});
        board.mouse->setColorMap({{1003, Red}, {1005, Blue}});
        board.repaintDirty();
        // Four dots changed colour but one event is expected: the changes are gathered into a
        // single paint of the frame.
        QCOMPARE(counter.events.value(frameOf(board.keyboard)), 1);
        QCOMPARE(counter.events.value(frameOf(board.mouse)), 1);
        // The headset got no frame, so its canvas must not be painted along with its neighbours.
        QCOMPARE(counter.events.value(frameOf(board.handset)), 0);
        for (LumeraCanvas *canvas : {static_cast<LumeraCanvas *>(board.keyboard), static_cast<LumeraCanvas *>(board.mouse)}) {
            QCOMPARE(counter.events.value(pictureOf(canvas)), 0);
            // The search by QLabel covers the dots of either class. Buttons are left out, since
            // they may well paint over a changed dot.
            for (QLabel *dot : frameOf(canvas)->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
                QCOMPARE(counter.events.value(dot), 0);
        }
    }

    // What the screen shows after a run of partial repaints is what painting
    // the whole window afresh shows: no changed dot is left stale, no glow of
    // a neighbour is cut.
    void partialRepaintsMatchAFullPaint()
    {
        Board board;
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        board.repaintDirty();
        // The steps below repeat every 2, 3 and 4 frames, so 12 frames go once through every
        // combination of them.
        for (int n = 0; n < 12; ++n) {
            QMap<int, QColor> keys;
            QMap<int, QColor> zones;
            // Every other frame leaves some dots as they were.
            for (int i : {0, 1, 2, 1000}) {
                // Even frames change every key. On odd frames only key 1, the one odd index, is
                // given the colour it already has. That colour is read from the dot by its place
                // in the list, which is 3 for index 1000.
                if (n % 2 == 0 || i % 2 == 0)
                    keys.insert(i, QColor::fromHsv((i * 40 + n * 70) % 360, 255, 255, n % 3 ? 255 : 128));
                else
                    keys.insert(i, board.keyboard->findChildren<LumeraLabel *>().at(i == 1000 ? 3 : i)->color());
            }
            for (int i : {1003, 1004, 1005})
                zones.insert(i, QColor::fromHsv((i * 50 + n * 30) % 360, 200, 255));
            board.keyboard->setColorMap(keys);
            board.mouse->setColorMap(zones);
            // Every fourth frame, starting with the first, is empty for the headset, so its dots
            // also have to disappear cleanly.
            board.handset->setColorMap(n % 4 ? QMap<int, QColor>{{2001, zones.value(1003)}} : QMap<int, QColor>{});
            // Marks come and go on the buttons over the dots.
            if (n % 3 == 1)
                board.keyboard->setSelectedKeys({n % 2, 1000});
            else if (n % 3 == 2)
                board.keyboard->setSelectedKeys({});
            board.mouse->setLogoChecked(n % 4 == 1);
            board.repaintDirty();
            // The screen is read before rendered() paints the window afresh, so it holds only the
            // partial repaints made so far.
            const QImage screen = board.onScreen();
            QCOMPARE(screen, board.rendered());
            if (n == 11) {
                const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
                QDir().mkpath(folder);
                screen.save(folder + QStringLiteral("/lumeraboard.png"));
            }
        }
    }

    // A canvas given the plain colour beneath it paints that colour itself:
    // colour frames then repaint the canvases alone, never the board under
    // them, and the screen shows frame by frame what it shows with
    // transparent canvases. A translucent colour leaves a canvas transparent.
    void backdropKeepsTheLook()
    {
        // Holds the frames of both runs, the translucent backdrop at 0 and the opaque one at 1, so
        // that the runs can be compared picture by picture after both boards are gone.
        QList<QImage> screens[2];
        for (int backdrop : {0, 1}) {
            Board board;
            for (LumeraCanvas *canvas : {static_cast<LumeraCanvas *>(board.keyboard),
                                         static_cast<LumeraCanvas *>(board.mouse),
                                         static_cast<LumeraCanvas *>(board.handset)})
                canvas->setBackdrop(backdrop ? QColor(15, 15, 15) : QColor(15, 15, 15, 200));
            board.show();
            QVERIFY(QTest::qWaitForWindowExposed(&board));
            board.repaintDirty();
            // Showing the window painted the board at least once. Counting starts after that, so
            // only colour frames count.
            board.ownPaintEvents = 0;
            for (int n = 0; n < 6; ++n) {
                QMap<int, QColor> keys;
                for (int i : {0, 1, 2, 1000})
                    keys.insert(i, QColor::fromHsv((i * 40 + n * 70) % 360, 255, 255, n % 3 ? 255 : 128));
                board.keyboard->setColorMap(keys);
                board.mouse->setColorMap({{1003, keys.value(n % 3)}, {1005, keys.value(1000)}});
                board.handset->setColorMap({{2001, keys.value(0)}});
                board.keyboard->setSelectedKeys({n % 2});
                // Guards the comparison at the end: two runs in which no frame painted anything
                // would also look the same.
                QVERIFY(!board.repaintDirty().isEmpty());
                screens[backdrop] << board.onScreen();
            }
            // Only the opaque backdrop spares the board. With the translucent colour the canvas
            // stays see-through, so the ground beneath must be painted again with each change.
            if (backdrop)
                QCOMPARE(board.ownPaintEvents, 0);
            else
                QVERIFY(board.ownPaintEvents > 0);
        }
        QCOMPARE(screens[1], screens[0]);
    }

    // ------------------------------------------------------------ pictures

    // The edition picture is used once its file holds 100 bytes or more.
    void editionPicture_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QColor>("shown");
        // The limit is exact: 100 bytes are enough and 99 are not. The last row has a large enough
        // file but no edition number, so the plain picture is used there too.
        QTest::newRow("100 bytes") << 3 << 100 << Red;
        QTest::newRow("99 bytes") << 3 << 99 << Blue;
        QTest::newRow("no edition") << 0 << 100 << Blue;
    }

    void editionPicture()
    {
        QFETCH(int, edition);
        QFETCH(int, bytes);
        QFETCH(QColor, shown);
        const QByteArray small = png(QSize(2, 2), Red, bytes);
        // Makes sure the padding decided the size. A picture that took more than 99 bytes unpadded
        // would make the rows meaningless.
        QCOMPARE(small.size(), bytes);
        QVERIFY(SettingsTest::writeFile(imageFolder("q-one") + "q_one_3_tran.png", small));
        // Both pictures are present in every row, in different colours, so the colour shown tells
        // which file was chosen.
        QVERIFY(SettingsTest::writeFile(imageFolder("q-one") + "q_one_tran.png", png(QSize(200, 100), Blue)));
        Device d = smallKeyboard(QStringLiteral("q-one"));
        d.edition1 = edition;

        const auto canvas = canvasFor<LumeraKeyboard>(d, 0.5f);
        const QLabel *picture = pictureOf(canvas.get());
        // Both the 2 x 2 edition picture and the 200 x 100 plain one must come out at 100 x 50,
        // the device's size at scale 0.5, and not at the size of the file.
        QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), QSize(100, 50));
        QVERIFY(picture->hasScaledContents());
        QCOMPARE(shownColour(picture), shown);
    }

    void layoutVariantPicture()
    {
        QVERIFY(SettingsTest::writeFile(imageFolder("q-one") + "q_one_uk_tran.png", png(QSize(20, 10), Red)));
        Device d = smallKeyboard(QStringLiteral("q-one"));
        d.layoutVariant = LayoutUk;
        // The canvas lives only until the end of this statement, which is enough because the
        // colour is returned by value.
        QCOMPARE(shownColour(pictureOf(canvasFor<LumeraKeyboard>(d).get())), Red);
    }

    // Without a picture the dots show unobstructed; a device name that may not
    // become a path shows no picture at all.
    void missingOrUnsafePicture()
    {
        const auto canvas = canvasFor<LumeraKeyboard>(smallKeyboard(QStringLiteral("absent")));
        canvas->show();
        QVERIFY(pictureOf(canvas.get())->pixmap(Qt::ReturnByValue).isNull());
        for (const LumeraLabel *dot : dotsOf(canvas.get()))
            QVERIFY(dot->isVisible());

        // Where "<data>/image/../kb/" would lead.
        QVERIFY(SettingsTest::writeFile(dataPath + "/kb/kb_tran.png", png(QSize(20, 10), Red)));
        // The file this name would lead to does exist, so an empty picture means that the name was
        // refused and not that nothing was found.
        const auto unsafe = canvasFor<LumeraKeyboard>(smallKeyboard(QStringLiteral("../kb")));
        QVERIFY(pictureOf(unsafe.get())->pixmap(Qt::ReturnByValue).isNull());
        const auto unsafeMouse = canvasFor<LumeraMouse>(smallMouse(QStringLiteral("../kb")));
        // The same name must not get into a style sheet either, where the light zone would
        // otherwise load its picture by path.
        QVERIFY(!buttonFor(unsafeMouse.get(), 1003)->styleSheet().contains("url"));
        // The file lies outside the image folder that cleanup() empties, so it has to be removed
        // here.
        QFile::remove(dataPath + "/kb/kb_tran.png");
    }

    // The mask picture clips a mouse's light dots to where it is opaque; a
    // missing mask clips nothing.
    void mouseMask()
    {
        const auto unmasked = canvasFor<LumeraMouse>(smallMouse());
        // An empty mask means that the widget is not clipped at all, not that nothing of it shows.
        QVERIFY(dotsOf<LumeraLabel2>(unmasked.get()).at(0)->mask().isEmpty());

        // Design size 200 x 100: the left half (x < 100) is opaque.
        QVERIFY(SettingsTest::writeFile(imageFolder("ms-wide") + "ms_wide_tran2.png", halfOpaquePng(QSize(200, 100))));
        Device d = smallMouse(QStringLiteral("ms-wide"));
        d.keys[1].x = 80; // the light zone spans x 80..119
        const auto canvas = canvasFor<LumeraMouse>(d);
        const QList<LumeraLabel2 *> dots = dotsOf<LumeraLabel2>(canvas.get());
        // The mask is in the dot's own coordinates: of x 80..119 only 80..99 lie in the opaque
        // half, which leaves 20 of the 40 columns, from 0.
        QCOMPARE(dots.at(0)->mask().boundingRect(), QRect(0, 0, 20, 40));
        // Only light zones are clipped.
        QVERIFY(dots.at(1)->mask().isEmpty());

        canvas->rescale(0.5f);
        // The mask is made anew for the new scale: half of 20 x 40 is 10 x 20.
        QCOMPARE(dots.at(0)->mask().boundingRect(), QRect(0, 0, 10, 20));
    }

    // The frame paints a masked dot clipped to the mask it has now, at every
    // scale: the glow stops at the mask's edge, across the dot's centre.
    void maskedDotPaintsClippedAfterARescale()
    {
        // Design size 200 x 100: the left half (x < 100) is opaque.
        QVERIFY(SettingsTest::writeFile(imageFolder("ms-clip") + "ms_clip_tran2.png", halfOpaquePng(QSize(200, 100))));
        Device d = smallMouse(QStringLiteral("ms-clip"));
        d.keys[1].x = 80; // the light zone spans x 80..119, centred on the mask's edge
        const auto canvas = canvasFor<LumeraMouse>(d);
        // A solid ground gives the pixels beyond the mask's edge a known colour to be compared
        // with.
        canvas->setBackdrop(Qt::black);
        for (const float scale : {1.0f, 0.5f, 1.5f}) {
            canvas->rescale(scale);
            // The colour is set after the rescale because a zoom turns a mouse's dots transparent.
            canvas->setColorMap({{1003, Red}});
            const QLabel *dot = dotsOf<LumeraLabel2>(canvas.get()).at(0);
            // The dot starts 20 design pixels before the edge and is 40 wide. At scale 1 its
            // centre is x 99 and the samples are 97 and 101, on either side of 100. At 0.5 they
            // are 47 and 51 around 50, and at 1.5 they are 147 and 151 around 150.
            const QPoint centre = dot->geometry().center();
            const QImage shown = frameOf(canvas.get())->grab().toImage();
            const QString at = QString::number(double(scale));
            QVERIFY2(shown.pixelColor(centre + QPoint(-2, 0)) == Red, qPrintable(at));
            QVERIFY2(shown.pixelColor(centre + QPoint(2, 0)) == QColor(Qt::black), qPrintable(at));
        }
    }

    // A light zone's button reacts only where its picture is opaque, and a
    // changed picture is read again at the next restyle.
    void zonePictureMask()
    {
        // Without a picture there is no mask, so the whole rectangle of the button reacts.
        const auto bare = canvasFor<LumeraHandset>(smallHandset());
        QVERIFY(buttonFor(bare.get(), 2001)->mask().isEmpty());

        const QString path = imageFolder("ms-small") + "btn_light3.png";
        QVERIFY(SettingsTest::writeFile(path, halfOpaquePng(QSize(40, 40))));
        const auto canvas = canvasFor<LumeraMouse>(smallMouse());
        LumeraButton *button = buttonFor(canvas.get(), 1003);
        // The picture is as large as the button, so its opaque left half gives 20 of the 40
        // columns.
        QCOMPARE(button->mask().boundingRect(), QRect(0, 0, 20, 40));

        QVERIFY(SettingsTest::writeFile(path, partOpaquePng(QSize(40, 40), QRect(0, 0, 10, 10))));
        // Checking the buttons restyles them, and that must read the new file although its path is
        // the same as before. A picture kept by path alone would still give the old mask.
        canvas->setAllChecked(true);
        QCOMPARE(button->mask().boundingRect(), QRect(0, 0, 10, 10));
        QFile::remove(path);
        canvas->setLightChecked(false);
        // Once the file is gone, the next restyle has to lift the old mask as well, or the button
        // would go on reacting only in part.
        QVERIFY(button->mask().isEmpty());
    }

    // ------------------------------------------------------------ reload

    void reloadsOnceForItsOwnDevice()
    {
        QuorTest::LogCapture log;
        // The message says that the broadcast was received and ends with the device name, so
        // counting this line counts the reloads accepted for this device.
        const QString logLine = QStringLiteral("收到广播：CUSTOM_EVENT_IMAGE kb-reload");
        const auto canvas = canvasFor<LumeraKeyboard>(smallKeyboard(QStringLiteral("kb-reload")));
        // Without the delay the reload comes as soon as the event loop runs, so the short waits
        // below are enough to see it or to rule it out.
        canvas->reloadDelayMs = 0;
        canvas->setSelectedKeys({0});
        canvas->setColorMap({{0, Red}});
        // A QPointer turns null when its object is deleted. A reload replaces the buttons, so this
        // shows whether one took place.
        QPointer<LumeraButton> first = buttonsOf(canvas.get()).at(0);

        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_IMAGE, QVariant(QStringLiteral("another")));
        QTest::qWait(20);
        QVERIFY(first);

        QVERIFY(SettingsTest::writeFile(imageFolder("kb-reload") + "kb_reload_tran.png", png(QSize(20, 10), Red)));
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_IMAGE, QVariant(QStringLiteral("kb-reload")));
        // The line is expected as soon as the broadcast returns, before the event loop has run and
        // the canvas is rebuilt.
        QCOMPARE(log.count(logLine), 1);
        QTRY_VERIFY(!first);
        QCOMPARE(shownColour(pictureOf(canvas.get())), Red);
        // The rebuilt widgets start afresh: the selection and the red dot set earlier are gone.
        // Four dots also prove that the old ones were not left beside the new.
        QCOMPARE(states(canvas.get()), QStringLiteral("0:-- 1:-- 2:-- 1000:--"));
        QCOMPARE(dotsOf(canvas.get()).size(), 4);
        QCOMPARE(dotsOf(canvas.get()).at(0)->color(), QColor(0, 0, 0));
        // The rebuilt canvas still works.
        canvas->setColorMap({{0, Blue}});
        QCOMPARE(dotsOf(canvas.get()).at(0)->color(), Blue);

        QPointer<LumeraButton> second = buttonsOf(canvas.get()).at(0);
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_IMAGE, QVariant(QStringLiteral("kb-reload")));
        QTest::qWait(20);
        // A second broadcast for the same device is ignored: the button lives on and no further
        // line is logged.
        QVERIFY(second);
        QCOMPARE(log.count(logLine), 1);
    }

    void handsetNeverReloads()
    {
        QuorTest::LogCapture log;
        const auto canvas = canvasFor<LumeraHandset>(smallHandset());
        canvas->reloadDelayMs = 0;
        QPointer<LumeraButton> first = buttonsOf(canvas.get()).at(0);
        QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_IMAGE, QVariant(QStringLiteral("hs-small")));
        QTest::qWait(20);
        QVERIFY(first);
        // The broadcast names the headset's own device, so a missing log line means that the
        // canvas does not react to it at all, not that the name did not match.
        QVERIFY(log.messages().isEmpty());
    }

    // For a person to look at: a keyboard lit in two colours over its picture.
    void screenshot()
    {
        // The holes repeat the rectangles of smallKeyboard(), so the two have to be changed
        // together.
        const QByteArray bytes = pictureWithHoles(
            QSize(200, 100), {QRect(10, 20, 40, 30), QRect(60, 20, 40, 30), QRect(110, 20, 40, 30), QRect(10, 5, 140, 4)});
        QVERIFY(SettingsTest::writeFile(imageFolder("kb-shot") + "kb_shot_tran.png", bytes));

        const auto canvas = canvasFor<LumeraKeyboard>(smallKeyboard(QStringLiteral("kb-shot")), 1.5f);
        canvas->setColorMap({{0, Red}, {1, Blue}, {2, Qt::green}, {1000, QColor(255, 90, 50)}});
        canvas->setSelectedKeys({1});
        canvas->show();
        const QString path = QuorTest::saveScreenshot(canvas.get(), QStringLiteral("lumerakeyboard"));
        const QImage shot(path);
        // The size is 204 x 104 at 1.5, and the frame starts 2 x 1.5 = 3 pixels in. Key 0 spans x
        // 15..75 and y 30..75 inside the frame, so 45, 52 is its middle; 82 lies in the gap before
        // key 1, which starts at 90.
        QCOMPARE(shot.size(), QSize(306, 156));
        // Through the first hole (frame offset 3) the red dot's core shows.
        QCOMPARE(shot.pixelColor(3 + 45, 3 + 52), Red);
        // The picture covers the space between the holes.
        QCOMPARE(shot.pixelColor(3 + 82, 3 + 52), QColor(40, 40, 40));
        // The checked key wears the accent border; the others draw nothing.
        const QColor border = shot.pixelColor(3 + 90, 3 + 52);
        // The sample sits on the left edge of the checked key. The limits leave room around the
        // accent colour 255, 90, 50 for a border of 2.25 px that does not fill whole pixels.
        QVERIFY2(border.red() > 200 && border.green() > 60 && border.green() < 120 && border.blue() < 90,
                 qPrintable(border.name()));
        // The same place on the left edge of key 0, which is not checked. The red of its dot has
        // no green, so a value of 40 or more would mean that a border was drawn.
        QVERIFY(shot.pixelColor(3 + 15, 3 + 52).green() < 40);
    }
};

// The test class carries Q_OBJECT and is defined in a source file, so the generated code has to be
// included below, after the class.
QUOR_TEST_MAIN(TestLumeraCanvas)
#include "tst_lumeracanvas.moc"
