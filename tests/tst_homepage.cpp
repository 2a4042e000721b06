// The home page: its device rows (order, look, pictures and their download
// checks, rebuilding without losing a waiting row), the picture carousel with
// its indicators, the scroll arrows, the store button and the scale.

#include "quortest.h"

#include "fakewebservice.h"
#include "homerows.h"
#include "logcapture.h"
#include "widgettest.h"
#include "ziptest.h"

#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "page/home/pagehome.h"
#include "page/home/homebutton.h"
#include "page/home/homeimagebar.h"
#include "page/home/imagebar.h"
#include "manager/resourcequeue.h"
#include "page/home/homelistitem.h"
#include "platform/archive/archive.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QListView>
#include <QNetworkAccessManager>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QUrlQuery>

#include <cerrno>

using QuorTest::homeRows;
using QuorTest::part;

namespace {

// Builds the home page, its rows and its indicator bar against pictures written into the data
// folder, and checks what they show, ask for and store. A test prepares files and config keys
// first, because the page lists its pictures and queues its archive check as it is built; it then
// drives the carousel by calling its timer slot directly instead of waiting five seconds. A local
// web service answers date queries and downloads and records what was asked, while captured log
// lines tell which downloads began. The data folder, the scale, the language and the service root
// are shared by the whole process, so they are put back before each test row.
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);

// The title is the name in upper case, so a test can tell which of the two a row displays:
// "kestro-m1" has to appear as "KESTRO-M1". With edition and variant left at 0, the picture names
// carry neither an edition number nor a layout suffix.
Device device(const QString &name, bool opened, const QString &pid = QStringLiteral("0201"), int edition1 = 0,
              int variant = 0)
{
    Device d;
    d.name = name;
    d.title = name.toUpper();
    d.pid = pid;
    d.opened = opened;
    d.edition1 = edition1;
    d.layoutVariant = variant;
    return d;
}

// A one-colour PNG, padded to `bytes` when given (the reader stops at the
// image's end, so the padding only changes the file's size).
void writePicture(const QString &path, const QColor &colour, qint64 bytes = -1)
{
    // One pixel keeps the encoded PNG small enough for the 99-byte case of rowPicture; a larger
    // image might not fit into the size asked for.
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A failing check here returns from this helper alone. The calling test is marked as failed
    // but runs on, without the file.
    QVERIFY(bytes < 0 || data.size() <= bytes);
    // With 100 bytes asked for and a PNG of 70, 30 zero bytes follow the image. The default of -1
    // leaves the encoding as it is.
    if (bytes > 0)
        data.append(QByteArray(int(bytes - data.size()), '\0'));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QString picturePath(const QString &folder, const QString &file)
{
    return QStringLiteral("%1/image/%2/%3").arg(dataPath, folder, file);
}

// The colour in the middle of what a label shows, to the nearest of red,
// green and blue (pictures may be JPEGs); invalid without a picture.
QColor shownColour(const QLabel *label)
{
    // A label that has no pixmap gives a null image here, which becomes the invalid colour that
    // tests compare with QColor().
    const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
    if (image.isNull())
        return QColor();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    // The margins absorb JPEG rounding: (254, 1, 0) still counts as Red. The three conditions
    // exclude one another, so their order does not matter.
    if (c.red() > 200 && c.green() < 50 && c.blue() < 50)
        return Red;
    if (c.green() > 200 && c.red() < 50 && c.blue() < 50)
        return Green;
    if (c.blue() > 200 && c.red() < 50 && c.green() < 50)
        return Blue;
    // A colour near none of the three is returned unchanged, so a failed comparison prints what
    // was really there.
    return c;
}

QString configValue(const QString &key)
{
    // The marker for a missing key differs from an empty value on purpose: a download after a
    // failed query stores an empty date, and pictureSync has to tell that from no key at all.
    QSettings config(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat);
    return config.value(key, QStringLiteral("(absent)")).toString();
}

void setConfigValue(const QString &key, const QString &value)
{
    QuorTest::setSetting(dataPath + QStringLiteral("/data/config.ini"), key, value);
}

// The web service's answers: a date for every picture unless `answers` says
// otherwise (an empty answer: the query fails). Downloads find nothing.
struct FakeService
{
    // Keyed by the path below release/, as servicePath() returns it. A path without an entry gets
    // `otherwise`, whose date lies before defaultFileTime and so gives no reason to replace a
    // picture that is present.
    QMap<QString, QByteArray> answers;
    QByteArray otherwise = "2022-01-01 00:00:00.000";
    QStringList asked;   // the paths of the date queries, in order
    QMap<QString, QByteArray> files;   // the bodies of downloads, by path; others are not here
    // Declared last, so it is destroyed first: its handler reads the members above and must not
    // outlive them.
    QuorTest::FakeWebService web;

    FakeService()
    {
        QuorTest::setServiceRoot(web.root());
        // The handler captures this object by pointer, so a FakeService has to stay where it was
        // built. A test may replace the handler afterwards, as rowShowsItsPictureWhenItArrives()
        // does.
        web.handler = [this](const QuorTest::FakeWebService::Request &request) {
            // Downloads are answered before anything is noted in `asked`, so that list holds date
            // queries alone. A download without a body in `files` falls through to the 404 below.
            if (request.path() == "/v1/file" && files.contains(servicePath(request)))
                return QuorTest::FakeWebService::Reply(200, files.value(servicePath(request)));
            if (request.path() != "/v1/file/last-modified")
                return QuorTest::FakeWebService::Reply(404, "not here");
            const QString path = servicePath(request);
            asked << path;
            const QByteArray answer = answers.value(path, otherwise);
            // An empty answer stands for a failing service and becomes a 503. Text such as "No
            // such file" is still sent with status 200, so the program has to recognise it by its
            // content.
            return answer.isEmpty() ? QuorTest::FakeWebService::Reply(503, "busy")
                                    : QuorTest::FakeWebService::Reply(200, answer);
        };
    }
    // The root moves away before the members go, so requests made later are not addressed to a
    // server that no longer exists. This also happens when a failed check leaves the test early.
    ~FakeService() { QuorTest::setServiceRoot(QuorTest::OfflineServiceRoot); }

    // The path below release/ that a request names.
    static QString servicePath(const QuorTest::FakeWebService::Request &request)
    {
        // The path travels in the query item "pn", percent-encoded. "release/kb/image/kb_in.png"
        // loses its first 8 characters and becomes "kb/image/kb_in.png"; the prefix is cut by
        // length, not compared.
        const QString pn = QUrlQuery(QString::fromUtf8(request.query())).queryItemValue("pn", QUrl::FullyDecoded);
        return pn.mid(QStringLiteral("release/").size());
    }
};

// Lists the downloads begun, in log order, each as "<path> to <folder> as <name>". The line is
// logged for a download that then finds nothing as well, so this counts attempts, not arrivals.
QStringList downloads(const QuorTest::LogCapture &log)
{
    QStringList found;
    for (const QString &line : log.messages()) {
        // The prefix is 21 characters long with its trailing space; changing the log text means
        // changing both numbers together.
        if (line.startsWith(QLatin1String("FileManager download ")))
            found << line.mid(21);
    }
    return found;
}

void releaseDeferred()
{
    // Objects given to deleteLater() normally go when control returns to the event loop, which a
    // test function does not do by itself. Sending the deferred deletions here lets a test count
    // the remaining children at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Takes the addresses the program would open in the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls its handler by slot name with a QUrl argument, so this has to remain
    // a slot with this signature.
    void open(const QUrl &url) { urls << url.toString(); }

public:
    QStringList urls;
};

// The private slots run as tests in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. The helpers above the slots find a page's parts
// by object name, so renaming a widget in the page breaks them.
class TestHomePage : public QObject
{
    Q_OBJECT

    QLabel *layer(PageHome &page, const char *name) { return part<QLabel>(&page, name); }
    qreal opacity(PageHome &page, const char *name)
    {
        // The cast is unchecked: it relies on the page having given both carousel layers an
        // opacity effect, so this must not be used on other labels.
        return static_cast<QGraphicsOpacityEffect *>(layer(page, name)->graphicsEffect())->opacity();
    }
    // The carousel layer at full opacity.
    QLabel *shownLayer(PageHome &page)
    {
        // Meaningful only when no fade is running. In the middle of one neither layer need be at
        // 1.0, and layerB is returned simply because layerA is not full.
        return opacity(page, "layerA") == 1.0 ? layer(page, "layerA") : layer(page, "layerB");
    }
    // Indexes of the indicators drawn as current.
    QList<int> marked(PageHome &page)
    {
        // A list instead of a single index, so that a bar with no indicator marked, or with two at
        // once, fails the comparison instead of passing for a valid position.
        QList<int> found;
        const QList<ImageBar *> &bars = part<HomeImageBar>(&page, "imageBar")->indicators();
        for (int i = 0; i < bars.size(); ++i) {
            if (bars.at(i)->styleSheet().contains(QLatin1String("icon_bar_in.png")))
                found << i;
        }
        return found;
    }
    void tick(PageHome &page)
    {
        // Calls the slot the timer would call, then waits for the fade to end. If the slot starts
        // no fade, the group is already stopped and the wait ends at once. The wait runs the event
        // loop, so service replies may also arrive during a tick.
        QMetaObject::invokeMethod(&page, "onTimerOut");
        QTRY_COMPARE(page.findChild<QParallelAnimationGroup *>()->state(), QAbstractAnimation::Stopped);
    }
    void writeAds(const QList<QColor> &colours)
    {
        // Listed by name without regard to case: a.png, B.jpg, c.png ...
        const QStringList names = {"a.png", "B.jpg", "c.png"};
        // Takes at most three colours, one for each name. By plain character codes "B.jpg" would
        // come before "a.png", so Red, Green, Blue in that order also shows that the listing
        // ignores case.
        for (int i = 0; i < colours.size(); ++i) {
            const QString path = dataPath + QStringLiteral("/image/ads/") + names.at(i);
            QDir().mkpath(QFileInfo(path).path());
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(colours.at(i));
            // The second picture is a JPEG at full quality, so a carousel test with two or more
            // colours covers both formats; shownColour() allows for the small loss.
            QVERIFY(image.save(path, i == 1 ? "JPG" : "PNG", 100));
        }
    }

private slots:
    void initTestCase()
    {
        // These globals are set once for the whole run. The broadcaster and the network manager
        // have the test object as parent, so they outlive the pages built in the tests.
        QuorBroadcast::create(this);
        networkManager = new QNetworkAccessManager(this);
        // The dates in the tables lie on both sides of this one: 2022-01-01 is older and gives no
        // download to a picture that is present without a key, while 2022-12-01 is newer and does.
        defaultFileTime = QStringLiteral("2022-10-11 00:00:00.000");
    }

    void init()
    {
        // Runs before each data row as well as each test. Rows change the scale and the language
        // and leave pictures and stored dates behind, and any of these would change what the next
        // page lists or downloads.
        QuorTest::resetScaleAndLanguage();
        languageCode = QStringLiteral("en");
        QDir(dataPath + QStringLiteral("/image")).removeRecursively();
        QFile::remove(dataPath + QStringLiteral("/data/config.ini"));
        // Also covers tests that set the root by hand and were left by a failed check before they
        // could put it back.
        QuorTest::setServiceRoot(QuorTest::OfflineServiceRoot);
    }

    // ------------------------------------------------------------ rows

    void rowOrder_data()
    {
        QTest::addColumn<QList<Device>>("given");
        QTest::addColumn<QStringList>("rows");
        const Device d1 = device("d1", true), d2 = device("d2", true), d3 = device("d3", false),
                     d4 = device("d4", true), d5 = device("d5", false);
        // Connected rows come first, but their order among themselves depends on what stands
        // between them: d1, d2, d4 come out as d4, d2, d1 when alone, yet as d2, d1, d4 with d3 in
        // between. A plain sort by connection would not give both results.
        QTest::newRow("mixed") << QList<Device>{d1, d2, d3, d4, d5}
                               << QStringList{"d2 on", "d1 on", "d4 on", "d3 off", "d5 off"};
        QTest::newRow("all connected, reversed") << QList<Device>{d1, d2, d4} << QStringList{"d4 on", "d2 on", "d1 on"};
        QTest::newRow("none connected, as given") << QList<Device>{d3, d5} << QStringList{"d3 off", "d5 off"};
        QTest::newRow("connected after others") << QList<Device>{d3, d1} << QStringList{"d1 on", "d3 off"};
        QTest::newRow("empty") << QList<Device>{} << QStringList{};
    }

    void rowOrder()
    {
        QFETCH(QList<Device>, given);
        QFETCH(QStringList, rows);
        PageHome page;
        page.setDeviceList(given);
        QCOMPARE(homeRows(&page), rows);
        // The page keeps as many devices as it has rows, so the reordering neither drops nor
        // doubles one.
        QCOMPARE(page.deviceList().size(), rows.size());
    }

    // The carousel's 5 s timer runs only while the page is on screen: not
    // while the window is hidden or minimised or another page is shown.
    void carouselRunsOnlyWhileShown_data()
    {
        QTest::addColumn<QString>("away");
        QTest::newRow("window hidden") << "hide";
        QTest::newRow("other page") << "page";
        QTest::newRow("minimised") << "minimise";
    }

    void carouselRunsOnlyWhileShown()
    {
        QFETCH(QString, away);
        QWidget window;
        auto *stack = new QStackedWidget(&window);
        auto *page = new PageHome(stack);
        auto *other = new QWidget(stack);
        // The first widget added to a stack becomes its current one, so the page has to be added
        // before the other for window.show() to show it.
        stack->addWidget(page);
        stack->addWidget(other);
        const QTimer &timer = page->carouselTimer();
        // Building the page must not start the timer; being shown does.
        QVERIFY(!timer.isActive());
        window.show();
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 5000);

        if (away == QLatin1String("hide"))
            window.hide();
        else if (away == QLatin1String("page"))
            stack->setCurrentWidget(other);
        else
            window.setWindowState(Qt::WindowMinimized);
        // Checked without running the event loop: the timer has to stop within the call that takes
        // the page away, not at its next tick.
        QVERIFY(!timer.isActive());

        if (away == QLatin1String("hide"))
            window.show();
        else if (away == QLatin1String("page"))
            stack->setCurrentWidget(page);
        else
            window.setWindowState(Qt::WindowNoState);
        QVERIFY(timer.isActive());
        // Coming back starts a full interval again, not whatever was left of the old one.
        QCOMPARE(timer.interval(), 5000);
    }

    // Rows are rebuilt whole each time, and the old ones go.
    void rebuildingReleasesTheOldRows()
    {
        PageHome page;
        const QList<Device> three = {device("d1", true), device("d2", false), device("d3", true)};
        // Four lists in a row leave three sets of old rows behind. If one set were kept, the count
        // below would be 6 or more instead of 3.
        for (int i = 0; i < 4; ++i)
            page.setDeviceList(three);
        page.refreshItems();
        page.setScale();
        releaseDeferred();
        QCOMPARE(page.findChildren<HomeListItem *>().size(), 3);
        // An empty list has to clear the rows too, instead of being taken as nothing to do.
        page.setDeviceList({});
        releaseDeferred();
        QVERIFY(page.findChildren<HomeListItem *>().isEmpty());
    }

    // A rebuild while the rows' picture queries wait behind a hanging
    // service releases the old rows at once; their queries are dropped
    // without touching them, and only the new rows' are asked.
    void rebuildWhileARowWaits()
    {
        PageHome page;
        QuorTest::FakeWebService web;
        // A negative delay makes the service accept a request and never answer it, so the first
        // query holds up the queue and the others stay waiting.
        web.fallback.delayMs = -1;
        QuorTest::setServiceRoot(web.root());
        page.setDeviceList({device("early", true), device("second", false)});
        QTRY_COMPARE(web.requests.size(), 1);   // the carousel archive, first in line
        // One archive check and two pictures for each of the two rows: 1 + 2 × 2 = 5. The query
        // under way counts as pending too.
        QCOMPARE(ResourceQueue::instance()->pending(), 5);
        page.setDeviceList({device("late", false)});
        releaseDeferred();
        QCOMPARE(homeRows(&page), QStringList({"late off"}));
        QCOMPARE(page.findChildren<HomeListItem *>().size(), 1);
        // The four queries of the old rows are gone, and the new row adds two: 1 + 2 = 3. The
        // archive check belongs to the page and survives the rebuild.
        QCOMPARE(ResourceQueue::instance()->pending(), 3);
        QuorTest::setServiceRoot(QuorTest::OfflineServiceRoot);
    }

    void rowLook_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("textColour");
        // The row's state shows in two places, the background picture on the layout and the text
        // colour on the label, and both have to change together.
        QTest::newRow("connected") << true << "home_item_bg2.png" << "rgb(255,90,50)";
        QTest::newRow("not connected") << false << "home_item_bg1.png" << "rgb(204,204,204)";
    }

    void rowLook()
    {
        QFETCH(bool, opened);
        QFETCH(QString, background);
        QFETCH(QString, textColour);
        HomeListItem row;
        row.setDevice(device("kestro-m1", opened));
        auto *label = part<QLabel>(&row, "label1");
        QCOMPARE(label->text(), QStringLiteral("KESTRO-M1"));
        QVERIFY(label->styleSheet().contains(textColour));
        QVERIFY(part<QWidget>(&row, "layout")->styleSheet().contains(background));
        // The name stays as given, for paths and lookups; only the title is meant for display.
        QCOMPARE(row.name(), QStringLiteral("kestro-m1"));
    }

    // A downloaded title is shown as plain text: markup in it is not rendered.
    void titleIsPlainText()
    {
        HomeListItem row;
        Device d = device("kestro-m1", true);
        d.title = QStringLiteral("MM");
        row.setDevice(d);
        auto *label = part<QLabel>(&row, "label1");
        // The width of "MM" alone is the base for both bounds below.
        const int plain = label->sizeHint().width();
        d.title = QStringLiteral("<b>MM</b><img src='/x.png' width='900'>");
        row.setDevice(d);
        // Plain text has to be wider than the base by at least the characters of the tags;
        // rendered markup would hide them. The second bound catches the other case: a rendered
        // image would make the label at least 900 wide.
        QVERIFY(label->sizeHint().width() > plain + label->fontMetrics().horizontalAdvance("<b></b>"));
        QVERIFY(label->sizeHint().width() < 900);
    }

    // Which file a row shows: the edition picture only when it holds more
    // than 99 bytes, the "_out" picture for a device that is not connected.
    void rowPicture_data()
    {
        QTest::addColumn<Device>("dev");
        QTest::addColumn<qint64>("editionBytes");   // -1: no edition file
        QTest::addColumn<QColor>("shown");
        // The two sizes sit on either side of the limit: 100 bytes is more than 99 and shows the
        // edition picture, while 99 is not and falls back to the plain one.
        QTest::newRow("edition, 100 bytes") << device("kb", true, "0140", 2) << qint64(100) << Red;
        QTest::newRow("edition, 99 bytes") << device("kb", true, "0140", 2) << qint64(99) << Green;
        QTest::newRow("edition missing") << device("kb", true, "0140", 2) << qint64(-1) << Green;
        QTest::newRow("no edition") << device("kb", true, "0140", 0) << qint64(100) << Green;
        // An edition file that exists is shown for this product as well, although
        // missingPictureIsFetched() expects its plain name, without the number, to be asked for.
        QTest::newRow("single-edition product") << device("kb", true, "0110", 3) << qint64(100) << Red;
        // The edition picture is there and large enough, yet the row shows Blue: the connection
        // state is decided before the edition.
        QTest::newRow("not connected") << device("kb", false, "0140", 2) << qint64(100) << Blue;
    }

    void rowPicture()
    {
        QFETCH(Device, dev);
        QFETCH(qint64, editionBytes);
        QFETCH(QColor, shown);
        FakeService service;
        // Three files in three colours, so the colour shown tells which file was chosen. With -1
        // the edition file is not written at all.
        if (editionBytes >= 0)
            writePicture(picturePath("kb", QStringLiteral("kb_%1_in.png").arg(dev.edition1)), Red, editionBytes);
        writePicture(picturePath("kb", "kb_in.png"), Green);
        writePicture(picturePath("kb", "kb_out.png"), Blue);
        HomeListItem row;
        row.setDevice(dev);
        QCOMPARE(shownColour(row.pictureLabel()), shown);
        // The label has its fixed size at scale 1 whatever the picture's own size, here a single
        // pixel.
        QCOMPARE(row.pictureLabel()->size(), QSize(215, 118));
        QVERIFY(service.asked.isEmpty());   // nothing missing, nothing asked
    }

    // A missing picture leaves the row without one and brings the device's
    // two pictures up to date; the not-connected one never has an edition.
    void missingPictureIsFetched_data()
    {
        QTest::addColumn<Device>("dev");
        QTest::addColumn<QStringList>("asked");
        // The folder keeps the device's name, while the file name turns hyphens into underscores:
        // "kestro-m1" gives kestro-m1/image/kestro_m1_in.png.
        QTest::newRow("plain") << device("kestro-m1", true)
                               << QStringList{"kestro-m1/image/kestro_m1_in.png", "kestro-m1/image/kestro_m1_out.png"};
        // An edition adds its number to the "_in" name only, whereas the UK layout below adds
        // "_uk" to both names. Both pictures are asked for even though this device is not
        // connected.
        QTest::newRow("edition") << device("kestro-q140", false, "0140", 2)
                                 << QStringList{"kestro-q140/image/kestro_q140_2_in.png",
                                                "kestro-q140/image/kestro_q140_out.png"};
        QTest::newRow("single-edition product")
            << device("kestro-k10", true, "0110", 3)
            << QStringList{"kestro-k10/image/kestro_k10_in.png", "kestro-k10/image/kestro_k10_out.png"};
        QTest::newRow("UK layout") << device("kb-x", true, "0150", 0, LayoutUk)
                                   << QStringList{"kb-x/image/kb_x_uk_in.png", "kb-x/image/kb_x_uk_out.png"};
    }

    void missingPictureIsFetched()
    {
        QFETCH(Device, dev);
        QFETCH(QStringList, asked);
        // Its default date is older than defaultFileTime, so the two downloads below happen
        // because the files are missing, not because the service has newer ones.
        FakeService service;
        QuorTest::LogCapture log;
        HomeListItem row;
        row.setDevice(dev);
        QVERIFY(shownColour(row.pictureLabel()).isValid() == false);
        // The queue is empty only after the queries and the downloads that follow from them, so
        // both lists are complete from here on.
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        QCOMPARE(service.asked, asked);
        const QString folder = dataPath + QStringLiteral("/image/") + dev.name;
        // The download's last part is the device's name, not the picture's, and it is the same for
        // both pictures.
        QCOMPARE(downloads(log), QStringList({asked.at(0) + " to " + folder + " as " + dev.name,
                                              asked.at(1) + " to " + folder + " as " + dev.name}));
    }

    // A row without its picture shows it as soon as the download has ended,
    // not at a later rebuild of the rows.
    void rowShowsItsPictureWhenItArrives()
    {
        // Written under another folder only to obtain valid PNG bytes; the row below looks in its
        // own folder and finds nothing.
        writePicture(picturePath("served", "kb_in.png"), Red);
        QFile served(picturePath("served", "kb_in.png"));
        QVERIFY(served.open(QIODevice::ReadOnly));
        const QByteArray png = served.readAll();
        FakeService service;
        // A copy, not a reference: the new handler passes date queries on to this one, and through
        // a reference it would call itself without end.
        const auto dates = service.web.handler;
        service.web.handler = [&](const QuorTest::FakeWebService::Request &request) {
            return request.path() == "/v1/file" ? QuorTest::FakeWebService::Reply(200, png) : dates(request);
        };
        HomeListItem row;
        row.setDevice(device("fresh", true));   // a path no picture was loaded from
        QVERIFY(!shownColour(row.pictureLabel()).isValid());
        // Nothing rebuilds the row in between, so the colour can only come from the row reacting
        // to the end of its download.
        QTRY_COMPARE(shownColour(row.pictureLabel()), Red);
        QCOMPARE(service.asked.first(), QStringLiteral("fresh/image/fresh_in.png"));
    }

    // One picture against the web service's date.
    void pictureSync_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");   // empty: no key
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QString>("storedAfter");
        // A stored date before defaultFileTime is replaced by it in the comparison. The answer,
        // 2022-01-01, is newer than the stored 2021-01-01 but older than 2022-10-11, so nothing is
        // fetched and the key stays untouched.
        QTest::newRow("old stored date counts as the default")
            << true << "2021-01-01 00:00:00.000" << QByteArray("2022-01-01 00:00:00.000") << false
            << "2021-01-01 00:00:00.000";
        QTest::newRow("no key, server newer than the default")
            << true << "" << QByteArray("2022-12-01 08:30:00.000") << true << "2022-12-01 08:30:00.000";
        QTest::newRow("no key, server older than the default")
            << true << "" << QByteArray("2022-01-01 00:00:00.000") << false << "(absent)";
        QTest::newRow("newer on the server")
            << true << "2023-01-01 00:00:00.000" << QByteArray("2023-02-01 00:00:00.000") << true
            << "2023-02-01 00:00:00.000";
        // A missing file is fetched even when its date is unknown. The key is then written with an
        // empty value, which is not the same as "(absent)".
        QTest::newRow("missing file, failed query")
            << false << "" << QByteArray() << true << "";
        // For a missing file the dates are not what decides: the stored one is newer, the download
        // still happens, and the key moves back from 2023 to 2022.
        QTest::newRow("missing file, older on the server")
            << false << "2023-01-01 00:00:00.000" << QByteArray("2022-01-01 00:00:00.000") << true
            << "2022-01-01 00:00:00.000";
        // The one case where a missing file is not fetched: the service has answered that it has
        // none, so a download would be pointless and no date is stored.
        QTest::newRow("not on the server")
            << false << "" << QByteArray("Error: No such file") << false << "(absent)";
    }

    void pictureSync()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QByteArray, answer);
        QFETCH(bool, downloaded);
        QFETCH(QString, storedAfter);
        if (present)
            writePicture(picturePath("kb", "kb_in.png"), Green);
        if (!stored.isEmpty())
            setConfigValue("/image/kb_in", stored);
        // init() removed the image folder, and only a row with a present picture has created it
        // again.
        QDir().mkpath(dataPath + "/image");
        FakeService service;
        service.otherwise = answer;
        service.files["kb/image/kb_in.png"] = "the service's picture";
        QuorTest::LogCapture log;
        HomeListItem row;
        row.syncImage("kb", "kb_in");
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        // Exactly one query, for the picture named; syncImage() does not bring in the device's
        // other picture.
        QCOMPARE(service.asked, QStringList({"kb/image/kb_in.png"}));
        QCOMPARE(downloads(log).size(), downloaded ? 1 : 0);
        QCOMPARE(configValue("/image/kb_in"), storedAfter);
        // The message names the file without its folder, unlike the paths in the queries and
        // downloads.
        QCOMPARE(log.count("No such file:kb_in.png"), answer.contains("No such file") ? 1 : 0);
    }

    // Catalogue names that could leave the picture folder never become paths.
    void unsafeNamesAreNotPaths()
    {
        FakeService service;
        QuorTest::LogCapture log;
        // A name climbing out, one with a separator inside and an empty one. Both ways in are
        // tried, setDevice() and syncImage(), and the last call pairs a good folder with a bad
        // file name, so both arguments have to be checked.
        for (const QString &name : {QStringLiteral("../escape"), QStringLiteral("a/b"), QString()}) {
            HomeListItem row;
            row.setDevice(device(name, true));
            row.syncImage(name, QStringLiteral("x_in"));
            row.syncImage(QStringLiteral("kb"), QStringLiteral("../x_in"));
        }
        QVERIFY(service.asked.isEmpty());
        QVERIFY(downloads(log).isEmpty());
    }

    // A click on any row, connected or not, names the device's product id.
    void rowClickNamesTheDevice()
    {
        PageHome page;
        page.resize(1280, 564);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setDeviceList({device("d1", false, "0201"), device("d2", true, "0140")});
        QSignalSpy clicked(&page, &PageHome::itemClicked);
        auto *view = part<QListView>(&page, "listView");
        // Connected rows come first, so row 0 is d2 and row 1 is d1, the reverse of the list
        // given. Clicking row 1 and then row 0 has to report 0201 first and 0140 second; an index
        // into the list as given would swap them.
        for (int row : {1, 0}) {
            const QRect cell = view->visualRect(view->model()->index(row, 0));
            // An item view takes its mouse events on the viewport, and visualRect() gives
            // coordinates in it.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("0201"));
        QCOMPARE(clicked.at(1).at(0).toString(), QStringLiteral("0140"));
    }

    // The arrows scroll by one row and light up under the pointer.
    void arrowsScroll()
    {
        PageHome page;
        page.resize(1280, 564);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Six rows of 120 make 720, more than the page's height of 564, so there is something to
        // scroll. Their ids run from 0200 to 0205.
        QList<Device> six;
        for (int i = 0; i < 6; ++i)
            six << device(QStringLiteral("d%1").arg(i), false, QStringLiteral("02%1").arg(i, 2, 10, QChar('0')));
        page.setDeviceList(six);
        auto *view = part<QListView>(&page, "listView");
        auto *up = part<QLabel>(&page, "upArrow");
        auto *down = part<QLabel>(&page, "downArrow");
        const int first = view->verticalScrollBar()->value();

        QTest::mousePress(up, Qt::LeftButton);   // already at the top
        QCOMPARE(view->verticalScrollBar()->value(), first);
        QTest::mousePress(down, Qt::LeftButton);
        const int scrolled = view->verticalScrollBar()->value();
        QVERIFY(scrolled > first);
        // The row's widget has to move with the list: a changed scroll value alone would not show
        // that the rows follow it.
        QVERIFY(view->indexWidget(view->model()->index(0, 0))->y() < 0);
        QTest::mousePress(up, Qt::LeftButton);
        QCOMPARE(view->verticalScrollBar()->value(), first);

        // Enter and Leave are sent directly, so the result does not depend on where the real
        // pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(down, &enter);
        QVERIFY(QuorTest::showsPicture(down, ":/image/icon_arrow_down2.png"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(down, &leave);
        QVERIFY(QuorTest::showsPicture(down, ":/image/icon_arrow_down1.png"));
    }

    // ------------------------------------------------------------ carousel

    void carouselStart_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }

    void carouselStart()
    {
        QFETCH(int, count);
        writeAds(QList<QColor>{Red, Green, Blue}.mid(0, count));
        PageHome page;
        QCOMPARE(page.pictureFiles().size(), count);
        QCOMPARE(part<HomeImageBar>(&page, "imageBar")->indicators().size(), count);
        QCOMPARE(marked(page), count ? QList<int>{0} : QList<int>{});
        // isHidden() tells what the page asked for its layer. The page itself is never shown here,
        // so isVisible() would be false for both layers whatever the count.
        QCOMPARE(!layer(page, "layerA")->isHidden(), count > 0);
        QCOMPARE(!layer(page, "layerB")->isHidden(), count > 1);
        if (count > 0)
            QCOMPARE(shownColour(layer(page, "layerA")), Red);
        if (count > 1)
            QCOMPARE(shownColour(layer(page, "layerB")), Green);

        // Fewer than two pictures never fade.
        tick(page);
        // With three pictures the tick moves to index 1 and fades layerA out to 0. With none or
        // one, the index stays 0 and layerA stays full, so a single picture does not fade to an
        // empty layer.
        QCOMPARE(page.currentPicture(), count > 1 ? 1 : 0);
        QCOMPARE(opacity(page, "layerA"), count > 1 ? 0.0 : 1.0);
    }

    // Of many pictures the page reads only the one it shows and the one after
    // it, one more at each change, and still goes round them in order.
    void manyPicturesAreReadAsTheyShow()
    {
        const int count = 300;
        // Told apart by their exact colour: a lossless picture of colour i.
        const auto colour = [](int i) { return QColor(i % 256, 40 + i / 256, 90); };
        // The number is padded to three digits so that the order by name is the order by number;
        // unpadded, p10 would come before p2.
        for (int i = 0; i < count; ++i)
            writePicture(picturePath("ads", QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'))), colour(i));
        // Compares exact colours, which shownColour() would not do for values close to its three,
        // and which PNG keeps without loss.
        const auto shows = [](QLabel *label) {
            const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
            return image.isNull() ? QColor() : image.pixelColor(0, 0);
        };
        PageHome page;
        page.fadeMs = 20;
        QCOMPARE(page.pictureFiles().size(), count);
        QCOMPARE(part<HomeImageBar>(&page, "imageBar")->indicators().size(), count);
        // Picture 0 to show and picture 1 to fade in next. This count is what catches a page that
        // loads the whole folder at once.
        QCOMPARE(page.picturesRead(), 2);
        QCOMPARE(shows(layer(page, "layerA")), colour(0));
        QCOMPARE(shows(layer(page, "layerB")), colour(1));

        for (int i = 1; i <= 3; ++i) {
            tick(page);
            QCOMPARE(page.currentPicture(), i);
            QCOMPARE(shows(shownLayer(page)), colour(i));
            QCOMPARE(page.picturesRead(), 2 + i);
        }
        // Near the end: round to the first again.
        part<HomeImageBar>(&page, "imageBar")->indicators().at(count - 2)->click();
        // Five were read so far, pictures 0 to 4. Jumping to 298 needs that one and its successor,
        // 299, which makes 7.
        QCOMPARE(page.picturesRead(), 7);
        QList<int> current;
        QList<QColor> shown;
        for (int i = 0; i < 3; ++i) {
            tick(page);
            current << page.currentPicture();
            shown << shows(shownLayer(page));
        }
        QCOMPARE(current, QList<int>({count - 1, 0, 1}));
        QCOMPARE(shown, QList<QColor>({colour(count - 1), colour(0), colour(1)}));
        QCOMPARE(marked(page), QList<int>{1});
        // Each of the three ticks prepares one more: 0, 1 and then 2, so 7 + 3 = 10. They were
        // read before, at the start, and count again because the page does not keep pictures it
        // has moved past.
        QCOMPARE(page.picturesRead(), 10);
    }

    // A newer set unpacked while the page runs takes the listed pictures
    // away: when one of them is due, the folder is listed again and the new
    // set is shown from its start.
    void goneListedPictureShowsTheNewSet()
    {
        writeAds({Red, Green, Blue});
        PageHome page;
        page.fadeMs = 20;
        // By now the page holds Red and Green in its layers, so the loss of the files first
        // matters when the third picture is due.
        QVERIFY(QDir(dataPath + QStringLiteral("/image/ads")).removeRecursively());
        writePicture(picturePath("ads", "new1.png"), Blue);
        writePicture(picturePath("ads", "new2.png"), Red);
        tick(page);   // shows Green, read already; the next one is gone
        // Waited for, because the new listing follows from preparing the picture after the one
        // shown and need not be done when the fade ends.
        QTRY_COMPARE(page.pictureFiles().size(), 2);
        QCOMPARE(part<HomeImageBar>(&page, "imageBar")->indicators().size(), 2);
        QCOMPARE(marked(page), QList<int>{0});
        QCOMPARE(page.currentPicture(), 0);
        QCOMPARE(shownColour(shownLayer(page)), Blue);
        tick(page);
        QCOMPARE(shownColour(shownLayer(page)), Red);
        tick(page);
        QCOMPARE(shownColour(shownLayer(page)), Blue);

        // A picture that is there but cannot be read shows as nothing in its
        // turn; the carousel goes on round the same list.
        QFile broken(picturePath("ads", "new2.png"));
        // Truncating keeps the file in the folder. It is the file's absence that makes the page
        // list again, so this one keeps its place and its indicator.
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture");
        broken.close();
        tick(page);   // Red, read before; Blue prepared
        tick(page);   // Blue; the broken one prepared
        tick(page);
        QCOMPARE(page.currentPicture(), 1);
        QCOMPARE(shownColour(shownLayer(page)), QColor());
        tick(page);
        QCOMPARE(page.currentPicture(), 0);
        QCOMPARE(shownColour(shownLayer(page)), Blue);
        QCOMPARE(page.pictureFiles().size(), 2);
    }

    // Two pictures alternate, the indicators following.
    void twoPicturesAlternate()
    {
        writeAds({Red, Green});
        PageHome page;
        page.fadeMs = 20;
        QList<QColor> shown;
        QList<int> current;
        for (int i = 0; i < 4; ++i) {
            tick(page);
            shown << shownColour(shownLayer(page));
            // Appends everything marked after this tick, so a missing or a second mark would also
            // change the length of the list.
            current << marked(page);
        }
        QCOMPARE(shown, QList<QColor>({Green, Red, Green, Red}));
        QCOMPARE(current, QList<int>({1, 0, 1, 0}));
    }

    // A click on an indicator in the middle of a fade only moves the current
    // picture; the fade's end prepares the one after it.
    void indicatorClickDuringAFade()
    {
        writeAds({Red, Green, Blue});
        PageHome page;
        // Long enough to be caught halfway. The slot is called directly because tick() would wait
        // for the fade to end.
        page.fadeMs = 400;
        QMetaObject::invokeMethod(&page, "onTimerOut");
        QTRY_VERIFY(opacity(page, "layerA") < 1.0 && opacity(page, "layerA") > 0.0);
        part<HomeImageBar>(&page, "imageBar")->indicators().at(2)->click();
        QCOMPARE(page.currentPicture(), 2);
        QCOMPARE(marked(page), QList<int>{2});
        // The click changes neither layer while both are partly visible; replacing a picture now
        // would show as a jump.
        QCOMPARE(shownColour(layer(page, "layerA")), Red);
        QCOMPARE(shownColour(layer(page, "layerB")), Green);

        QTRY_COMPARE(page.findChild<QParallelAnimationGroup *>()->state(), QAbstractAnimation::Stopped);
        // Successor of 2 in a set of three is 0, so the hidden layer gets Red. Preparing from the
        // fade's own target, index 1, would have given Blue.
        QCOMPARE(shownColour(layer(page, "layerA")), Red);   // the picture after 2
        page.fadeMs = 20;
        tick(page);
        QCOMPARE(page.currentPicture(), 0);
        QCOMPARE(shownColour(shownLayer(page)), Red);
    }

    void indicators()
    {
        HomeImageBar bar;
        bar.setCount(5);
        // A second count replaces the first instead of adding to it: 3 remain, not 8, and they are
        // numbered from 0 again.
        bar.setCount(3);
        releaseDeferred();
        QCOMPARE(bar.findChildren<ImageBar *>().size(), 3);
        QList<int> indexes;
        for (const ImageBar *b : bar.indicators()) {
            indexes << b->index();
            QVERIFY(b->styleSheet().contains(QLatin1String("icon_bar_out.png")));
        }
        QCOMPARE(indexes, QList<int>({0, 1, 2}));
        const auto marked = [&bar] {
            QList<int> in;
            for (const ImageBar *b : bar.indicators()) {
                if (b->styleSheet().contains(QLatin1String("icon_bar_in.png")))
                    in << b->index();
            }
            return in;
        };
        bar.setCurrent(1);
        // Setting a new current one has to clear the previous mark, otherwise both 1 and 2 would
        // be listed.
        bar.setCurrent(2);
        QCOMPARE(marked(), QList<int>({2}));
        bar.setCurrent(3);   // one past the end marks none
        for (const ImageBar *b : bar.indicators())
            QVERIFY(b->styleSheet().contains(QLatin1String("icon_bar_out.png")));

        QSignalSpy clicked(&bar, &HomeImageBar::clicked);
        bar.indicators().at(2)->click();
        QMetaObject::invokeMethod(&bar, "onBtnClicked", Q_ARG(int, -1));   // an indicator never given an index
        // Of the two calls only the real click is passed on; an index of -1 is dropped by the bar.
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 2);

        ImageBar lone;
        QSignalSpy reported(&lone, &ImageBar::btnClicked);
        lone.click();
        // value() yields an empty default when no signal came. That reads as 0, so a missing
        // signal fails the comparison instead of ending the program.
        QCOMPARE(reported.value(0).value(0).toInt(), -1);
    }

    // Picture events are collected until the next tick, each name once; that
    // tick rebuilds the rows and reloads the pictures once.
    void pictureEventsReloadAtTheNextTick_data()
    {
        QTest::addColumn<bool>("sameName");
        QTest::newRow("same name") << true;
        QTest::newRow("different names") << false;
    }

    void pictureEventsReloadAtTheNextTick()
    {
        QFETCH(bool, sameName);
        FakeService service;
        PageHome page;
        page.setDeviceList({device("kb", true)});
        // A QPointer becomes null when its object is deleted, which is how the test sees that the
        // old row has really gone.
        const QPointer<HomeListItem> oldRow = page.findChild<HomeListItem *>();
        QVERIFY(shownColour(oldRow->pictureLabel()) == QColor());

        writePicture(picturePath("kb", "kb_in.png"), Green);
        writeAds({Red, Green});
        // Ten events, either all with the name "kb" or with the names 0 to 9. Both cases must lead
        // to one reload, so neither repeats nor different names may multiply the work.
        for (int i = 0; i < 10; ++i)
            QuorBroadcast::instance()->broadcast(CUSTOM_EVENT_IMAGE, QVariant(sameName ? "kb" : QString::number(i)));
        // The page's first archive check has to be over before the log capture starts, or its line
        // would be counted with those of the reload.
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);   // the checks of the page's start
        QuorTest::LogCapture log;
        tick(page);
        QTRY_COMPARE(log.count("FileManager lastModified image_ads.zip"), 1);
        releaseDeferred();
        QVERIFY(!oldRow);
        QCOMPARE(shownColour(page.findChild<HomeListItem *>()->pictureLabel()), Green);
        // The new list is shown from its start.
        QCOMPARE(part<HomeImageBar>(&page, "imageBar")->indicators().size(), 2);
        QCOMPARE(marked(page), QList<int>{0});

        log.clear();
        // The collected names have to be forgotten after a reload; otherwise this tick would
        // reload again.
        tick(page);   // nothing new
        QCOMPARE(log.count("FileManager lastModified image_ads.zip"), 0);
    }

    // The carousel archive against the web service's date.
    void adsArchiveCheck_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("no key, newer than the default")
            << "" << QByteArray("2023-03-01 10:00:00.000") << true << "2023-03-01 10:00:00.000";
        QTest::newRow("no key, older than the default") << "" << QByteArray("2022-01-01 00:00:00.000") << false
                                                         << "(absent)";
        // Unlike a row's picture, the archive's stored date is not raised to the default:
        // 2022-01-01 is newer than the stored 2021-01-01, so it is fetched. In pictureSync the
        // same two dates give no download.
        QTest::newRow("early stored date is taken as it is")
            << "2021-01-01 00:00:00.000" << QByteArray("2022-01-01 00:00:00.000") << true << "2022-01-01 00:00:00.000";
        // An equal date is not newer, so an archive fetched once is not fetched again at the next
        // start.
        QTest::newRow("same date") << "2023-03-01 10:00:00.000" << QByteArray("2023-03-01 10:00:00.000") << false
                                   << "2023-03-01 10:00:00.000";
        // A failed query leaves things as they are, even without a single picture on disk, whereas
        // a row's missing picture is fetched in that case.
        QTest::newRow("query failed") << "" << QByteArray() << false << "(absent)";
        QTest::newRow("not on the server") << "" << QByteArray("No such file") << false << "(absent)";
    }

    void adsArchiveCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, answer);
        QFETCH(bool, downloaded);
        QFETCH(QString, storedAfter);
        if (!stored.isEmpty())
            setConfigValue("/image/ads", stored);
        FakeService service;
        service.otherwise = answer;
        // Entries carry the ads/ folder themselves, since the archive is unpacked into the image
        // folder above it.
        service.files["image_ads.zip"] = QuorTest::zipArchive({{"ads/new.png", "the service's picture"}});
        QuorTest::LogCapture log;
        PageHome page;
        QTRY_COMPARE(service.asked, QStringList({"image_ads.zip"}));
        // The download, if any, starts once the answer is in.
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        QCOMPARE(downloads(log),
                 downloaded ? QStringList({"image_ads.zip to " + dataPath + "/image as ads"}) : QStringList());
        QCOMPARE(configValue("/image/ads"), storedAfter);
        QCOMPARE(log.count("No such file:image_ads.zip"), answer.contains("No such file") ? 1 : 0);
        // The folder exists after every outcome, although init() removed it and most rows download
        // nothing.
        QVERIFY(QDir(dataPath + QStringLiteral("/image/ads")).exists());
    }

    // The archive's date is stored only once its unpacking has committed: an
    // archive refused, or one whose pictures could not take their place (a
    // read-only folder, stood in for by failing renames), leaves the old
    // date and the old pictures, and the next check fetches it again.
    void undoneAdsArchiveIsFetchedAgain_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("unpacked") << "";
        QTest::newRow("refused") << "entry climbing out";
        QTest::newRow("undone") << "renames fail";
    }

    void undoneAdsArchiveIsFetchedAgain()
    {
        QFETCH(QString, fault);
        writeAds({Red});
        // Older than the service's date, so a download is due, and different from it, so the key
        // shows afterwards whether the new date was stored.
        setConfigValue("/image/ads", "2023-01-01 00:00:00.000");
        FakeService service;
        service.otherwise = "2023-03-01 10:00:00.000";
        QList<QPair<QString, QByteArray>> entries{{"ads/new.png", "the service's picture"}};
        // The good entry comes first. That new.png is missing afterwards shows that one bad entry
        // refuses the whole archive, not just itself.
        if (fault == "entry climbing out")
            entries.append(qMakePair(QStringLiteral("../escaped.png"), QByteArray("x")));
        service.files["image_ads.zip"] = QuorTest::zipArchive(entries);
        if (fault == "renames fail") {
            // Returns an errno for the one target that is to fail and 0, no error, for other
            // renames, so the old pictures can still be put back.
            Archive::setRenameFault([](const QString &, const QString &to) {
                return to == dataPath + "/image/ads/new.png" ? EACCES : 0;
            });
        }
        QuorTest::LogCapture log;
        {
            PageHome page;
            // The download is awaited before the queue, so that what is checked afterwards is the
            // state after the unpacking and not before it.
            QTRY_COMPARE(downloads(log).size(), 1);
            QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        }
        // The fault is set for the whole process, so it has to be lifted before the second page
        // tries again.
        Archive::setRenameFault({});
        const bool unpacked = fault.isEmpty();
        QCOMPARE(configValue("/image/ads"), unpacked ? "2023-03-01 10:00:00.000" : "2023-01-01 00:00:00.000");
        // A committed archive replaces the folder's contents: a.png is gone and not merely joined
        // by new.png. An undone one leaves exactly the old file.
        QCOMPARE(QDir(dataPath + "/image/ads").entryList(QDir::Files),
                 unpacked ? QStringList{"new.png"} : QStringList{"a.png"});
        // The archive file stays after a success and is removed after a failure.
        QCOMPARE(QFile::exists(dataPath + "/image/image_ads.zip"), unpacked);

        // The next check.
        service.files["image_ads.zip"] = QuorTest::zipArchive({{"ads/new.png", "the service's picture"}});
        PageHome again;
        QTRY_COMPARE(service.asked.size(), 2);
        QTRY_COMPARE(ResourceQueue::instance()->pending(), 0);
        // After a success the stored date equals the service's 2023-03-01, so the total stays at
        // 1. After a failure the key still holds 2023-01-01, which is older, and a second download
        // follows.
        QCOMPARE(downloads(log).size(), unpacked ? 1 : 2);
        QCOMPARE(configValue("/image/ads"), QString("2023-03-01 10:00:00.000"));
        QCOMPARE(QDir(dataPath + "/image/ads").entryList(QDir::Files), QStringList{"new.png"});
    }

    // ------------------------------------------------------------ language, scale

    void storeButtonInSimplifiedChineseOnly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("zh") << "zh" << "官方商城";
        QTest::newRow("tc") << "tc" << "官方商店";
        QTest::newRow("en") << "en" << "MALL";
        QTest::newRow("kr") << "kr" << "쇼핑몰";
    }

    void storeButtonInSimplifiedChineseOnly()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        languageCode = code;
        // The code picks the language file in the resources; page.setLanguage() below then takes
        // the texts from it.
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_%1.ini").arg(code));
        PageHome page;
        page.setLanguage();
        auto *mall = part<HomeButton>(&page, "btnMall");
        // The text is checked for the hidden button too, so it is translated whether or not it can
        // be seen.
        QCOMPARE(!mall->isHidden(), code == QLatin1String("zh"));
        QCOMPARE(part<QLabel>(mall, "labText")->text(), text);

        UrlCatcher opener;
        // Diverts https addresses from the real browser for the length of the click.
        QDesktopServices::setUrlHandler("https", &opener, "open");
        mall->click();
        // Removed before the comparison, because a failing one returns at once and would leave the
        // handler registered for an object that is gone.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(opener.urls, QStringList({Product::StoreUrl}));
    }

    void pageFollowsTheScale_data() { QuorTest::addFactorRows(); }

    void pageFollowsTheScale()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        PageHome page;
        page.setDeviceList({device("kb", true)});
        // Lengths are cut to whole pixels, not rounded: at 1.5, 215 gives 322.5 and becomes 322.
        // The page has to cut the same way or be one pixel off.
        const auto s = [factor](int length) { return int(length * factor); };
        QCOMPARE(part<QFrame>(&page, "leftLayout")->width(), s(474));
        QCOMPARE(part<QFrame>(&page, "leftLayout")->contentsMargins(), QMargins(s(44), s(40), 0, s(42)));
        QCOMPARE(part<QLabel>(&page, "downArrow")->geometry(), QRect(s(446), s(40), s(16), s(16)));
        auto *mall = part<HomeButton>(&page, "btnMall");
        QCOMPARE(mall->size(), QSize(s(70), s(70)));
        // The border's width keeps its fraction in the style sheet, 1.5px, although the geometry
        // is cut to whole pixels.
        QVERIFY2(mall->styleSheet().contains(factor == 1.0f ? "border:1px" : "border:1.5px"),
                 qPrintable(mall->styleSheet()));
        QVERIFY(mall->styleSheet().contains(factor == 1.0f ? "border-radius:6px" : "border-radius:9px"));
        QCOMPARE(layer(page, "layerA")->size(), QSize(s(1280), s(564)));

        auto *view = part<QListView>(&page, "listView");
        // The cell is taller than the row's frame, 120 against 86, because the picture at 118
        // stands higher than the frame.
        QCOMPARE(view->model()->index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(s(430), s(120)));
        auto *row = page.findChild<HomeListItem *>();
        QCOMPARE(part<QWidget>(row, "layout")->size(), QSize(s(430), s(86)));
        QCOMPARE(part<QLabel>(row, "label1")->font().pixelSize(), s(13));
        QCOMPARE(row->pictureLabel()->geometry(), QRect(s(20), 0, s(215), s(118)));

        page.setZoom(0.5f);
        // The zoom multiplies the scale instead of replacing it: at 1.5 the layer becomes 960 by
        // 423, and at 1 it is 640 by 282.
        QCOMPARE(layer(page, "layerB")->size(), QSize(int(1280 * factor * 0.5), int(564 * factor * 0.5)));
    }

    // A layout at the scale the rows were made at keeps them; a new scale
    // makes them again at that scale.
    void rowsFollowAChangedScaleOnly()
    {
        PageHome page;
        page.setDeviceList({device("kb", true)});
        QPointer<HomeListItem> row = page.findChild<HomeListItem *>();
        page.setScale();
        releaseDeferred();
        // The deferred deletions have run, so a row replaced by this layout would be gone and the
        // pointers would differ.
        QCOMPARE(page.findChild<HomeListItem *>(), row.data());

        scaleFactor = 1.5f;
        page.setScale();
        releaseDeferred();
        QVERIFY(row.isNull());
        auto *view = part<QListView>(&page, "listView");
        // 430 × 1.5 = 645 and 120 × 1.5 = 180. The model's size hint has to follow as well, or
        // rescaled rows would sit in cells of the old size.
        QCOMPARE(view->model()->index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(645, 180));
        auto *rescaled = page.findChild<HomeListItem *>();
        QVERIFY(rescaled);
        QCOMPARE(part<QWidget>(rescaled, "layout")->size(), QSize(645, 129));
        QCOMPARE(rescaled->pictureLabel()->geometry(), QRect(30, 0, 322, 177));
    }
};

QUOR_TEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
