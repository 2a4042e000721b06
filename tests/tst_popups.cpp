// The application's own pop-ups: the two tooltips, the device chooser with its
// tiles and the profile menu. Sizes follow the UI scale, choices are reported
// on a left press, and a pop-up that closes is freed.

#include "quortest.h"
#include "widgettest.h"


#include "widget/popup/configmenupopup.h"
#include "widget/popup/devicepopup.h"
#include "widget/item/deviceitem.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/popup/tooltippopup.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

using QuorTest::part;
using QuorTest::useLanguageFixture;

namespace {

const QColor TipGrey(170, 170, 170);

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Device device(const QString &name, int type, int width = 384, int height = 192)
{
    Device d;
    d.name = name;
    d.title = name.toUpper();
    d.type = type;
    d.width = width;
    d.height = height;
    return d;
}

QList<Device> devices(const QList<int> &types)
{
    QList<Device> list;
    for (int i = 0; i < types.size(); ++i)
        list << device(QStringLiteral("dev%1").arg(i), types[i]);
    return list;
}

// A device picture of the given colour under the data folder.
void writePicture(const QString &file, const QSize &size, const QColor &colour)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 90, 50), 4));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(4, 4, size.width() - 8, size.height() - 8), 16, 16);
    painter.end();
    QVERIFY(image.save(file, "PNG"));
}

void writeBytes(const QString &file, int bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QByteArray(bytes, 'x'));
}

QList<DeviceItem *> tiles(const DevicePopUp &popup)
{
    return popup.findChildren<DeviceItem *>();
}

} // namespace

class TestPopUps : public QObject
{
    Q_OBJECT

private slots:
    void init() { useLanguageFixture(QStringLiteral("widgets_en.ini")); }

    void cleanup()
    {
        QuorTest::resetScaleAndLanguage();
        QDir(dataPath + QStringLiteral("/image")).removeRecursively();
        flushDeletes();
    }

    // ------------------------------------------------------------ tooltips

    void tooltipSizes_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("style");
        QTest::newRow("1.0") << 1.0f << QSize(60, 16) << "padding-left:3px;padding-right:3px;border-radius:1px;";
        QTest::newRow("1.5") << 1.5f << QSize(90, 24) << "padding-left:4.5px;padding-right:4.5px;border-radius:1.5px;";
    }

    void tooltipSizes()
    {
        QFETCH(float, factor);
        QFETCH(QSize, size);
        QFETCH(QString, style);
        scaleFactor = factor;
        ToolTipPopUp tip;
        QVERIFY(!tip.isVisible());
        QCOMPARE(tip.size(), size);
        QVERIFY(tip.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(tip.testAttribute(Qt::WA_TranslucentBackground));
        auto *label = part<QLabel>(&tip, "label");
        QVERIFY(label->styleSheet().contains(style));
        QVERIFY(label->styleSheet().contains(QLatin1String("color:rgb(15,15,15)")));
        QCOMPARE(label->font().pixelSize(), scaled(11));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }

    void tooltipHugsItsText()
    {
        ToolTipPopUp tip;
        tip.setText(QStringLiteral("Rec"));
        tip.show();
        auto *label = part<QLabel>(&tip, "label");
        QCOMPARE(tip.height(), 16);
        QCOMPARE(label->geometry(), QRect(0, 0, label->sizeHint().width(), 16));
        // The text with 3 pixels on each side; the rest is see-through.
        QCOMPARE(label->contentsMargins(), QMargins(3, 0, 3, 0));
        QVERIFY(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(QStringLiteral("Rec")));
        QImage image = tip.grab().toImage();
        QCOMPARE(image.pixelColor(1, 8), TipGrey);
        QCOMPARE(image.pixelColor(label->width() + 2, 8).alpha(), 0);
        QuorTest::saveScreenshot(&tip, QStringLiteral("tooltip"));

        // Changed in place while shown; a long text widens the window.
        const QString longer = QStringLiteral("Delete the selected events");
        tip.setText(longer);
        QCoreApplication::processEvents();
        QCOMPARE(label->text(), longer);
        QVERIFY(tip.isVisible());
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(longer) + 6);
        QVERIFY(tip.width() >= label->width());
        QVERIFY(tip.width() > 60);
    }

    void infoTooltipIsOneCard_data() { QuorTest::addFactorRows(); }

    void infoTooltipIsOneCard()
    {
        QFETCH(float, factor);
        scaleFactor = factor;
        ToolTipInfoPopUp tip;
        QCOMPARE(tip.size(), scaledSize(160, 300));
        QVERIFY(tip.testAttribute(Qt::WA_TranslucentBackground));
        auto *title = part<QLabel>(&tip, "label1");
        auto *body = part<QLabel>(&tip, "label2");
        QCOMPARE(title->maximumHeight(), scaled(30));
        // The style sheet's padding comes on top of the margins.
        QVERIFY(title->contentsMargins().left() >= scaled(5));
        QCOMPARE(title->contentsMargins().top(), 0);
        QCOMPARE(body->contentsMargins().top(), scaled(2));
        QCOMPARE(body->contentsMargins().bottom(), scaled(8));
        QCOMPARE(title->font().pixelSize(), scaled(12));
        QCOMPARE(body->font().pixelSize(), scaled(11));
        QVERIFY(title->styleSheet().contains(QStringLiteral("border-top-left-radius:%1px").arg(double(factor))));
        QVERIFY(body->styleSheet().contains(QStringLiteral("padding-left:%1px").arg(3 * double(factor))));

        tip.setText(QStringLiteral("Macro"), QStringLiteral("Plays the recorded keys\nwhile held"));
        tip.show();
        QCoreApplication::processEvents();
        QCOMPARE(title->height(), scaled(30));
        // One card: both rows as wide as the wider text, body right under the title.
        QCOMPARE(title->width(), body->width());
        QCOMPARE(title->x(), 0);
        QCOMPARE(body->y(), title->geometry().bottom() + 1);
        QVERIFY(!body->wordWrap());
        QVERIFY(body->height() >= 2 * body->fontMetrics().lineSpacing());
        QVERIFY(title->width() < tip.width());
        const QImage image = tip.grab().toImage();
        QCOMPARE(image.pixelColor(title->width() + 2, 5).alpha(), 0);
        QCOMPARE(image.pixelColor(3, body->geometry().bottom() + 3).alpha(), 0);
        QCOMPARE(image.pixelColor(body->width() / 2, body->geometry().bottom() - 1), TipGrey);
        if (factor == 1.0f)
            QuorTest::saveScreenshot(&tip, QStringLiteral("tooltipinfo"));
    }

    // ------------------------------------------------------------ device chooser

    void chooserSizes_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("width");
        QTest::newRow("two keyboards") << 1.0f << QList<int>{1, 1} << 266;
        QTest::newRow("two mice") << 1.0f << QList<int>{2, 2} << 466;
        QTest::newRow("keyboard and mouse") << 1.0f << QList<int>{1, 2} << 366;
        QTest::newRow("one headset") << 1.0f << QList<int>{3} << 134;
        QTest::newRow("empty") << 1.0f << QList<int>{} << 4;
        QTest::newRow("two keyboards 1.5") << 1.5f << QList<int>{1, 1} << 399;
        QTest::newRow("two mice 1.5") << 1.5f << QList<int>{2, 2} << 699;
        QTest::newRow("empty 1.5") << 1.5f << QList<int>{} << 6;
        QTest::newRow("two keyboards 1.25") << 1.25f << QList<int>{1, 1} << 331;
    }

    void chooserSizes()
    {
        QFETCH(float, factor);
        QFETCH(QList<int>, types);
        QFETCH(int, width);
        scaleFactor = factor;
        DevicePopUp popup;
        QVERIFY(popup.windowFlags() & Qt::Popup);
        QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
        popup.setDeviceList(devices(types));
        QCOMPARE(popup.minimumWidth(), width);
        QCOMPARE(popup.maximumWidth(), width);
        QCOMPARE(popup.maximumHeight(), scaled(106));
        QCOMPARE(part<QWidget>(&popup, "layout")->contentsMargins(), scaledMargins(2, 2, 2, 2));
        QCOMPARE(tiles(popup).size(), types.size());
        for (DeviceItem *tile : tiles(popup))
            QCOMPARE(tile->maximumHeight(), scaled(102));
    }

    // A downloaded title is shown as plain text: markup in it is not rendered.
    void tileTitleIsPlainText()
    {
        DevicePopUp popup;
        QList<Device> list = devices({1, 1});
        list[0].title = QStringLiteral("MM");
        list[1].title = QStringLiteral("<b>MM</b><img src='/x.png' width='900'>");
        popup.setDeviceList(list);
        const QList<DeviceItem *> all = tiles(popup);
        QCOMPARE(all.size(), 2);
        const auto *plain = part<QLabel>(all[0], "labName");
        const auto *markup = part<QLabel>(all[1], "labName");
        QVERIFY(markup->sizeHint().width() > plain->sizeHint().width() + plain->fontMetrics().horizontalAdvance("<b></b>"));
        QVERIFY(markup->sizeHint().width() < 900);
    }

    void tileSizesAndSeparator()
    {
        DevicePopUp popup;
        popup.setDeviceList(devices({1, 1, 1}));
        const QList<DeviceItem *> all = tiles(popup);
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0]->itemWidth, 130);
        QCOMPARE(all[1]->itemWidth, 132);
        QCOMPARE(all[0]->device.name, QStringLiteral("dev0"));
        QCOMPARE(part<QLabel>(all[2], "labName")->text(), QStringLiteral("DEV2"));
        popup.show();
        QCoreApplication::processEvents();
        QVERIFY(part<QWidget>(all[0], "layout1")->isHidden());
        for (DeviceItem *later : {all[1], all[2]}) {
            auto *line = part<QLabel>(later, "labLine");
            QVERIFY(line->isVisible());
            QCOMPARE(line->width(), 3);
            // Stops 25 pixels short of the tile's top and bottom.
            QCOMPARE(line->mapTo(later, QPoint(0, 0)).y(), 25);
            QCOMPARE(line->height(), later->height() - 50);
        }
        // The tiles share the strip's width inside the 2-pixel border.
        QCOMPARE(all[0]->x(), 2);
        QCOMPARE(all[2]->geometry().right(), popup.width() - 3);
    }

    void tilePictureFitsItsBox()
    {
        scaleFactor = 1.5f;
        writePicture(dataPath + QStringLiteral("/image/quor k7/quor k7.png"), QSize(768, 384), QColor(60, 60, 60));
        writePicture(dataPath + QStringLiteral("/image/quor m3/quor m3.png"), QSize(200, 200), QColor(60, 60, 60));
        DeviceItem keyboard;
        keyboard.setDevice(device(QStringLiteral("quor k7"), 1));
        QCOMPARE(part<QLabel>(&keyboard, "labImage")->pixmap(Qt::ReturnByValue).size(), QSize(150, 75));
        QCOMPARE(keyboard.itemWidth, 195);
        keyboard.setFirst(false);
        QCOMPARE(keyboard.itemWidth, 198);
        // Aspect ratio kept: a square picture in a 150 x 75 box.
        DeviceItem mouse;
        mouse.setDevice(device(QStringLiteral("quor m3"), 2));
        QCOMPARE(part<QLabel>(&mouse, "labImage")->pixmap(Qt::ReturnByValue).size(), QSize(75, 75));
        // No picture file: an empty picture, the same width asked.
        DeviceItem missing;
        missing.setDevice(device(QStringLiteral("quor h1"), 3));
        QVERIFY(part<QLabel>(&missing, "labImage")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(missing.itemWidth, 195);
    }

    void tilePicturePath_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("editionBytes"); // -1: no edition file
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no edition") << 0 << 500 << 0 << "quor-k7/quor_k7.png";
        QTest::newRow("edition picture") << 3 << 100 << 0 << "quor-k7/quor_k7_3.png";
        QTest::newRow("edition file too small") << 3 << 99 << 0 << "quor-k7/quor_k7.png";
        QTest::newRow("edition file empty") << 3 << 0 << 0 << "quor-k7/quor_k7.png";
        QTest::newRow("edition file missing") << 3 << -1 << 0 << "quor-k7/quor_k7.png";
        QTest::newRow("UK layout edition") << 2 << 4000 << 1 << "quor-k7/quor_k7_uk_2.png";
        QTest::newRow("German layout") << 0 << -1 << 4 << "quor-k7/quor_k7_de.png";
    }

    void tilePicturePath()
    {
        QFETCH(int, edition);
        QFETCH(int, editionBytes);
        QFETCH(int, variant);
        QFETCH(QString, expected);
        Device d = device(QStringLiteral("quor-k7"), 1);
        d.edition1 = edition;
        d.layoutVariant = variant;
        const QString folder = dataPath + QStringLiteral("/image/quor-k7/");
        const QString base = deviceImageName(d.name, variant);
        writeBytes(folder + base + QStringLiteral(".png"), 500);
        if (editionBytes >= 0)
            writeBytes(folder + QStringLiteral("%1_%2.png").arg(base).arg(edition), editionBytes);
        QCOMPARE(DeviceItem::picturePath(d), dataPath + QStringLiteral("/image/") + expected);
    }

    void unsafeCatalogueNameReadsNoFile()
    {
        // A picture that a path escaping the data folder would reach.
        writePicture(dataPath + QStringLiteral("/outside.png"), QSize(384, 192), Qt::white);
        for (const QString &name : {QStringLiteral("../outside"), QStringLiteral("../image/../outside"),
                                    QStringLiteral("a/b"), QStringLiteral("")}) {
            Device d = device(name, 1);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unsafe name")));
            QVERIFY(DeviceItem::picturePath(d).isEmpty());
            DeviceItem tile;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unsafe name")));
            tile.setDevice(d);
            QVERIFY(part<QLabel>(&tile, "labImage")->pixmap(Qt::ReturnByValue).isNull());
            QCOMPARE(tile.itemWidth, 130);
        }
    }

    void leftPressChoosesAtOnce()
    {
        QWidget window;
        QPointer<DevicePopUp> popup = new DevicePopUp(&window);
        popup->setDeviceList(devices({1, 1}));
        QSignalSpy spy(popup.data(), &DevicePopUp::deviceItemClicked);
        popup->show();
        const QList<DeviceItem *> all = tiles(*popup);

        QTest::mousePress(part<QLabel>(all[1], "labName"), Qt::RightButton);
        QCOMPARE(spy.count(), 0);
        QVERIFY(popup->isVisible());

        // The press on any part of the tile chooses it; no release needed.
        QTest::mousePress(part<QLabel>(all[1], "labName"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Device>().name, QStringLiteral("dev1"));
        QVERIFY(!popup->isVisible());
        flushDeletes();
        QVERIFY(popup.isNull());
    }

    void chooserScreenshot()
    {
        writePicture(dataPath + QStringLiteral("/image/quor k7/quor k7.png"), QSize(384, 192), QColor(60, 60, 60));
        writePicture(dataPath + QStringLiteral("/image/quor k9/quor k9.png"), QSize(384, 192), QColor(90, 90, 90));
        QList<Device> list{device(QStringLiteral("quor k7"), 1), device(QStringLiteral("quor k9"), 1)};
        list[0].title = QStringLiteral("Quor K7");
        list[1].title = QStringLiteral("Quor K9 Pro");
        DevicePopUp popup;
        popup.setDeviceList(list);
        popup.show();
        QCoreApplication::processEvents();
        const QImage shot = QuorTest::screenshotImage(&popup, QStringLiteral("devicepopup"));
        // Each tile shows its own picture and its title.
        const QList<DeviceItem *> all = tiles(popup);
        QCOMPARE(all.size(), 2);
        const QColor pictures[] = {QColor(60, 60, 60), QColor(90, 90, 90)};
        for (int i = 0; i < 2; ++i) {
            const QImage image = QuorTest::partOf(shot, &popup, part<QLabel>(all[i], "labImage"));
            QVERIFY(QuorTest::pixelsNear(image, pictures[i], 4) > image.width() * image.height() / 4);
            QVERIFY(QuorTest::pixelsNear(image, pictures[1 - i], 4) == 0);
            QVERIFY(QuorTest::pixelsNear(QuorTest::partOf(shot, &popup, part<QLabel>(all[i], "labName")),
                                         QColor(204, 204, 204), 40) > 0);
        }
    }

    // ------------------------------------------------------------ profile menu

    void menuSizes_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("entries");
        QTest::newRow("new menu") << 1.0f << QStringList{} << QSize(55, 120) << 6;
        QTest::newRow("zdy") << 1.0f << QStringList{"zdy"} << QSize(55, 120) << 6;
        QTest::newRow("light") << 1.0f << QStringList{"light"} << QSize(55, 100) << 5;
        QTest::newRow("light then zdy") << 1.0f << QStringList{"light", "zdy"} << QSize(55, 120) << 6;
        QTest::newRow("other texts change nothing") << 1.0f << QStringList{"light", "ZDY", "macro", ""} << QSize(55, 100) << 5;
        QTest::newRow("zdy 1.5") << 1.5f << QStringList{"zdy"} << QSize(82, 180) << 6;
        QTest::newRow("light 1.5") << 1.5f << QStringList{"light"} << QSize(82, 150) << 5;
    }

    void menuSizes()
    {
        QFETCH(float, factor);
        QFETCH(QStringList, types);
        QFETCH(QSize, size);
        QFETCH(int, entries);
        scaleFactor = factor;
        ConfigMenuPopUp menu;
        QVERIFY(menu.windowFlags() & Qt::Popup);
        QVERIFY(menu.windowFlags() & Qt::FramelessWindowHint);
        for (const QString &type : types)
            menu.setType(type);
        menu.show();
        QCoreApplication::processEvents();
        // Captions wider than the design width widen the menu.
        QCOMPARE(menu.height(), size.height());
        QCOMPARE(menu.width(), qMax(size.width(), menu.layout()->minimumSize().width()));
        QCOMPARE(part<QLabel>(&menu, "labReset")->isVisible(), entries == 6);
        int shown = 0;
        for (QLabel *label : menu.findChildren<QLabel *>()) {
            QCOMPARE(label->font().pixelSize(), scaled(11));
            QVERIFY(label->styleSheet().contains(QStringLiteral("padding-left:%1px;").arg(4 * double(factor))));
            if (label->isVisible()) {
                ++shown;
                QCOMPARE(label->height(), scaled(20));
            }
        }
        QCOMPARE(shown, entries);
    }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("type");
        QTest::newRow("create") << "labCreate" << "Create" << "create";
        QTest::newRow("rename") << "labRename" << "Rename" << "rename";
        QTest::newRow("delete") << "labDelete" << "Delete" << "delete";
        QTest::newRow("import") << "labImport" << "Import" << "import";
        QTest::newRow("export") << "labExport" << "Export" << "export";
        QTest::newRow("reset from reset1") << "labReset" << "Reset" << "reset";
    }

    void menuEntries()
    {
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(QString, type);
        QWidget page;
        QPointer<ConfigMenuPopUp> menu = new ConfigMenuPopUp(&page);
        menu->setType(QStringLiteral("zdy"));
        menu->show();
        QSignalSpy spy(menu.data(), &ConfigMenuPopUp::itemClicked);
        auto *entry = menu->findChild<QLabel *>(label);
        QVERIFY(entry);
        QCOMPARE(entry->text(), caption);

        QTest::mousePress(entry, Qt::RightButton);
        QCOMPARE(spy.count(), 0);
        QVERIFY(menu->isVisible());
        QTest::mousePress(entry, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), type);
        QVERIFY(!menu->isVisible());
        flushDeletes();
        QVERIFY(menu.isNull());
    }

    void wideCaptionWidensMenu()
    {
        useLanguageFixture(QStringLiteral("widgets_kr.ini"));
        ConfigMenuPopUp menu;
        menu.setType(QStringLiteral("light"));
        menu.show();
        QCoreApplication::processEvents();
        auto *create = part<QLabel>(&menu, "labCreate");
        QCOMPARE(create->text(), QStringLiteral("새 프로필 만들기"));
        QVERIFY(create->minimumSizeHint().width() > 55);
        QVERIFY(menu.width() >= create->minimumSizeHint().width());
        QCOMPARE(menu.height(), 100);
        QuorTest::saveScreenshot(&menu, QStringLiteral("configmenu_kr"));
    }

    void menuScreenshot()
    {
        ConfigMenuPopUp menu;
        menu.setType(QStringLiteral("zdy"));
        menu.show();
        QCoreApplication::processEvents();
        const QImage shot = QuorTest::screenshotImage(&menu, QStringLiteral("configmenu"));
        // Every visible entry writes its caption in grey on the panel.
        int entries = 0;
        for (QLabel *label : menu.findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&menu) || label->text().isEmpty())
                continue;
            ++entries;
            QVERIFY2(QuorTest::pixelsNear(QuorTest::partOf(shot, &menu, label), QColor(204, 204, 204), 40) > 0,
                     qPrintable(label->objectName()));
        }
        QVERIFY(entries >= 2);
    }

    // ------------------------------------------------------------ lifetime

    void closedPopUpsAreFreed()
    {
        QWidget owner;
        owner.show();
        for (int round = 0; round < 20; ++round) {
            auto *chooser = new DevicePopUp(&owner);
            chooser->setDeviceList(devices({1, 2}));
            chooser->show();
            if (round % 2)
                QTest::keyClick(chooser, Qt::Key_Escape);
            else
                chooser->close();   // as a click outside does
            auto *menu = new ConfigMenuPopUp(&owner);
            menu->setType(QStringLiteral("light"));
            menu->show();
            if (round % 2)
                QTest::keyClick(menu, Qt::Key_Escape);
            else
                menu->close();
            flushDeletes();
            QVERIFY(owner.findChildren<DevicePopUp *>().isEmpty());
            QVERIFY(owner.findChildren<ConfigMenuPopUp *>().isEmpty());
        }
        QCOMPARE(owner.children().size(), 0);
    }
};

QUOR_TEST_MAIN(TestPopUps)
#include "tst_popups.moc"
