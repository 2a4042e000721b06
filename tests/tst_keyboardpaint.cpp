// Per-key painting on the keyboard page with a real manager on a simulated
// keyboard: the rubber band over the picture's panel, the palettes and the
// eraser, the effect centre, and the list of the lighting editor's modes.

#include "quortest.h"
#include "settingstest.h"

#include "simmanager.h"
#include "simtest.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "manager/devicelayout.h"
#include "manager/dkmanager.h"
#include "page/keyboard/pagekeyboard.h"
#include "widget/colour/palette.h"
#include "widget/item/lumeraitem.h"
#include "widget/picture/devicekeyboard.h"
#include "widget/picture/keybutton.h"

#include "simhid.h"
#include "simmodels.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace SimHid;

namespace {

// Adds a title and an 800 x 300 size to what QuorTest::pluggedDevice fills in. showKeyboard hands
// the same Device to the layout writer, the settings writer and the page, so all of them work from
// the same fields.
Device pluggedKeyboard(const DevicePtr &sim, int model)
{
    Device d = QuorTest::pluggedDevice(sim, DeviceType::Keyboard, model);
    d.title = d.pid;
    d.width = 800;
    d.height = 300;
    return d;
}

// One row of 40 x 40 keys, 42 apart.
bool writeLayout(const Device &d, int keys)
{
    QString children;
    // Key i covers x from 42 * i to 42 * i + 39, so key 3 starts at 126. Twelve keys end at 502,
    // well inside the 800 wide device. The entries carry no key code, so the tests tell keys apart
    // by index.
    for (int i = 0; i < keys; ++i)
        children += QStringLiteral("<key index='%1' x='%2' y='0' width='40' height='40'/>").arg(i).arg(i * 42);
    const QString path = DeviceLayout::filePath(d);
    // QFile creates the file but not its folder, so the folder has to come first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file holds the Base64 text of the XML, not the XML itself. The local QFile closes on
    // return, so the content is on disk before a page is built.
    file.write(QStringLiteral("<layout>%1</layout>").arg(children).toUtf8().toBase64());
    return true;
}

// Searches the whole subtree for a child with this type and object name. A missing one ends the
// program through qFatal, so callers use the result without a null check.
template<class T>
T *part(const QObject *page, const char *name)
{
    T *w = page->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// Returns key indexes in button order, so comparing with a list also checks the order.
QList<int> checkedKeys(const DeviceKeyboard *picture)
{
    QList<int> keys;
    for (const KeyButton *b : picture->buttons()) {
        if (b->isChecked())
            keys << b->keyBtn().index;
    }
    return keys;
}

// Delivers the event straight to the widget, and its handlers have run when this returns. `pos` is
// in the widget's own coordinates. `button` is the one that changed and `buttons` those held
// afterwards: a move has none and left, a release left and none.
void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The first element below `node` with this tag and, when given, index.
XmlTree::Node find(const XmlTree::Node &node, const QString &tag, const QString &index = QString())
{
    // Depth first: a child is tested before its own subtree, and `node` itself is not tested. When
    // nothing matches, the result has an empty tag and no children, so a nested find on it also
    // comes back empty.
    for (const XmlTree::Node &c : node.children) {
        if (c.tag == tag && (index.isEmpty() || c.attributes.value("index") == index))
            return c;
        const XmlTree::Node below = find(c, tag, index);
        if (!below.tag.isEmpty())
            return below;
    }
    return {};
}

// The selected state is read from the accent colour in the label's style sheet. The item must
// contain a QLabel, because the search result is used directly.
bool looksSelected(const LumeraItem *item)
{
    return item->findChild<QLabel *>()->styleSheet().contains(QStringLiteral("255,90,50"));
}

// One entry per model row, in row order. Each row needs a LumeraItem as its index widget.
QList<bool> marks(const QListView *view)
{
    QList<bool> selected;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        selected << looksSelected(qobject_cast<LumeraItem *>(view->indexWidget(view->model()->index(r, 0))));
    return selected;
}

} // namespace

// Tests that need a keyboard call showKeyboard first, which fills the four pointers below; cleanup
// takes everything down after each test and each data row. Tests of the static helper and of the
// editor's list run without a device.
class TestKeyboardPaint : public QObject
{
    Q_OBJECT

    QObject busOwner;
    // Held here so that the simulated keyboard outlives the page; cleanup resets it after deleting
    // the page.
    DevicePtr sim;
    PageKeyboard *page = nullptr;
    // Points into the page's widget tree, as `panel` does. The page owns both, so they are valid
    // only between showKeyboard and cleanup.
    DeviceKeyboard *picture = nullptr;
    QWidget *panel = nullptr;

    // A shown page on the lighting tab with a keyboard of `model` in the Custom effect.
    void showKeyboard(int model, int mode)
    {
        // The layout and settings files are written before the page receives the device, so they
        // are in place when it is selected.
        sim = keyboard(0x0140);
        Device d = pluggedKeyboard(sim, model);
        QVERIFY(writeLayout(d, 12));
        QVERIFY(SettingsTest::writeTwoProfiles(d, mode));
        QList<Device> devices{d};
        page = new PageKeyboard;
        page->resize(1280, 720);
        page->setDeviceList(devices);
        page->setCurrentDevice(d.name);
        page->setCurrentTab(QStringLiteral("light"));
        page->show();
        // Lets the pending show and layout events run, since the tests read the panel's size and
        // the picture's position right afterwards.
        QCoreApplication::processEvents();
        picture = part<DeviceKeyboard>(page, "device");
        panel = part<QWidget>(page, "rightLayout");
        // The band needs this value: the mode 3 row of noBand expects no band at all.
        page->chosenMode1 = 10;
        // Twelve is the count given to writeLayout, so a match shows that the picture was built
        // from that file.
        QCOMPARE(picture->buttons().size(), 12);
    }

    // The centre of key `i` in the panel's coordinates.
    QPoint keyCentre(int i) const
    {
        // Button geometry is relative to the picture, and the picture's position to the panel, so
        // the sum is a panel position. `i` is a place in buttons(), which equals the key index
        // because writeLayout counts from 0.
        const KeyButton *b = picture->buttons().at(i);
        return picture->pos() + b->geometry().center();
    }

private slots:
    void initTestCase()
    {
        // The member object owns the broadcast object, so it lasts for the whole run. The timeout
        // is static, so setting it once covers every test.
        QuorBroadcast::create(&busOwner);
        KeyDeviceManager::readerTimeoutMs = 50;
    }

    void init() { QuorTest::freshManagerState(); }

    // The page goes first, while the simulated keyboard still exists, and the manager state is
    // ended last. For tests that never set `page`, the delete acts on a null pointer and does
    // nothing.
    void cleanup()
    {
        delete page;
        page = nullptr;
        sim.reset();
        QuorTest::endManagerTest();
    }

    // The top-left corner takes the smaller x and y, and the size is the plain difference, but at
    // least 1. From (110,70) to (10,20) gives 110 - 10 = 100 by 70 - 20 = 50 at (10,20); equal x
    // values give width 1 instead of 0.
    void selectionRect_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("no width") << QPoint(5, 5) << QPoint(5, 9) << QRect(5, 5, 1, 4);
        QTest::newRow("a point") << QPoint(5, 5) << QPoint(5, 5) << QRect(5, 5, 1, 1);
        QTest::newRow("dragged up-left") << QPoint(110, 70) << QPoint(10, 20) << QRect(10, 20, 100, 50);
        QTest::newRow("dragged down-left") << QPoint(30, 2) << QPoint(10, 8) << QRect(10, 2, 20, 6);
    }

    void selectionRect()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QTEST(PageKeyboard::selectionRect(a, b), "rect");
    }

    // A drag checks exactly the keys whose centres lie in the band, in the picture's coordinates.
    void bandChecksKeysUnderIt()
    {
        showKeyboard(3, 10);
        // With the picture at the panel's origin, both coordinate systems would agree and a
        // missing conversion would go unnoticed.
        QVERIFY(picture->pos() != QPoint());
        // The band starts 3 pixels before the centre of key 1 and ends 3 past that of key 4. Both
        // end keys are only partly covered, which shows that the centre decides, and the centres
        // of keys 0 and 5 stay outside.
        const QPoint start = keyCentre(1) - QPoint(3, 3);
        const QPoint end = keyCentre(4) + QPoint(3, 3);

        mouse(panel, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(page->bandOverlay->isVisible());
        // The overlay is placed in the page's coordinates and has to cover the panel exactly.
        QCOMPARE(page->bandOverlay->geometry(), QRect(panel->mapTo(page, QPoint()), panel->size()));
        mouse(panel, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(page->bandEnd, end);
        // Moving only records the end point; the keys are checked on release.
        QVERIFY(checkedKeys(picture).isEmpty());
        mouse(panel, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);

        QCOMPARE(checkedKeys(picture), (QList<int>{1, 2, 3, 4}));
        QVERIFY(page->bandOverlay->isHidden());
        // After the release the state and the start point are back at their idle values, ready for
        // the next press.
        QCOMPARE(page->bandState, 0);
        QCOMPARE(page->bandStart, QPoint());
    }

    void bandClampsToThePanel()
    {
        showKeyboard(3, 10);
        mouse(panel, QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton);
        mouse(panel, QEvent::MouseMove, QPoint(panel->width() + 50, panel->height() + 9), Qt::NoButton,
              Qt::LeftButton);
        // Positions past the right or bottom edge stop at size minus 2, so a 600 x 400 panel would
        // give (598, 398). Negative ones stop at 0, and (1,1) is inside and passes unchanged.
        QCOMPARE(page->bandEnd, QPoint(panel->width() - 2, panel->height() - 2));
        mouse(panel, QEvent::MouseMove, QPoint(-40, -1), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(page->bandEnd, QPoint(0, 0));
        mouse(panel, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(page->bandEnd, QPoint(1, 1));
    }

    // Each row takes away one thing the band needs: a move, the idle state 0, mode 10, or the
    // light tab.
    void noBand_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("chosenMode");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("moves");
        QTest::newRow("release without a move") << "light" << 10 << 0 << false;
        QTest::newRow("editor's modes shown") << "light" << 10 << 2 << true;
        QTest::newRow("not the Custom effect") << "light" << 3 << 0 << true;
        QTest::newRow("customize tab") << "zdy" << 10 << 0 << true;
    }

    void noBand()
    {
        QFETCH(QString, tab);
        QFETCH(int, chosenMode);
        QFETCH(int, state);
        QFETCH(bool, moves);
        showKeyboard(3, 10);
        page->setCurrentTab(tab);
        page->chosenMode1 = chosenMode;
        page->bandState = state;
        picture->setKeysCheckable(true);
        picture->setMultiSelect(true);
        // Key 7 lies outside the dragged area. A band would uncheck it and check the keys under
        // the drag, so finding it alone shows that no selection took place.
        picture->buttons().at(7)->setChecked(true);

        mouse(panel, QEvent::MouseButtonPress, keyCentre(0) - QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
        // Without this event the release still comes at another point than the press, so a band
        // that looked only at those two would be caught.
        if (moves)
            mouse(panel, QEvent::MouseMove, keyCentre(5), Qt::NoButton, Qt::LeftButton);
        mouse(panel, QEvent::MouseButtonRelease, keyCentre(5), Qt::LeftButton, Qt::NoButton);

        QCOMPARE(checkedKeys(picture), QList<int>{7});
        QCOMPARE(page->bandEnd, QPoint());
        QVERIFY(page->bandOverlay->isHidden());
    }

    void rightPressUnchecksAll()
    {
        showKeyboard(3, 10);
        for (int i : {2, 5, 9})
            picture->buttons().at(i)->setChecked(true);
        // A right press clears the selection without starting a band, so the state is still 0
        // after the release.
        mouse(panel, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
        mouse(panel, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
        QVERIFY(checkedKeys(picture).isEmpty());
        QCOMPARE(page->bandState, 0);
    }

    // The model-2 palette paints only in its Custom row; Save follows either way.
    void secondPalette_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("paints");
        // Row 7 equals the mode that secondPalette writes to the settings.
        QTest::newRow("Custom row") << 7 << true;
        QTest::newRow("another row") << 3 << false;
    }

    void secondPalette()
    {
        QFETCH(int, row);
        QFETCH(bool, paints);
        showKeyboard(2, 7);
        auto *list = part<QListView>(page, "listView1");
        list->setCurrentIndex(list->model()->index(row, 0));
        picture->setKeysCheckable(true);
        picture->setMultiSelect(true);
        picture->buttons().at(2)->setChecked(true);
        picture->buttons().at(3)->setChecked(true);
        // Disabled first, so that only the colour change can be what enables it again.
        part<QPushButton>(page, "btnLightSave")->setEnabled(false);

        // Emitting the signal directly tests the page's reaction without driving the palette's own
        // controls.
        emit part<Palette>(page, "palette2")->colorChanged(QColor(10, 20, 30));

        QVERIFY(part<QPushButton>(page, "btnLightSave")->isEnabled());
        QVERIFY(part<QPushButton>(page, "btnLightCancel")->isEnabled());
        const QList<KeyLight> expected =
            paints ? QList<KeyLight>{{2, QColor(10, 20, 30)}, {3, QColor(10, 20, 30)}} : QList<KeyLight>{};
        // The sizes are compared first, because a mismatch ends the test before the loop can index
        // past the end.
        QCOMPARE(page->keyLights.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(page->keyLights.at(i).keyIndex, expected.at(i).keyIndex);
            QCOMPARE(page->keyLights.at(i).color, expected.at(i).color);
        }
    }

    void eraseHandsTheListOn()
    {
        showKeyboard(3, 10);
        // setChecked works only on checkable buttons, so this relies on the page having made the
        // keys checkable for the Custom effect.
        for (int i : {1, 2})
            picture->buttons().at(i)->setChecked(true);
        picture->paintCheckedKeys(Qt::red);
        QCOMPARE(page->keyLights.size(), 2);
        // Only key 2 is still checked, so erasing has to drop its colour and keep that of key 1.
        picture->buttons().at(1)->setChecked(false);
        part<QPushButton>(page, "btnLightSave")->setEnabled(false);

        part<QPushButton>(page, "btnLightErase")->click();

        QCOMPARE(page->keyLights.size(), 1);
        QCOMPARE(page->keyLights.first().keyIndex, 1);
        QVERIFY(part<QPushButton>(page, "btnLightSave")->isEnabled());
    }

    // The centre follows the overlay only when placing ends.
    void centre()
    {
        showKeyboard(3, 10);
        const QPoint before(page->centerX, page->centerY);
        part<QPushButton>(page, "btnCenter")->click();
        QVERIFY(page->centerFrame->isVisible());
        QCOMPARE(page->centerFrame->size(), part<QWidget>(page, "leftLayout2")->size());
        // This moves the centre on the picture alone; the page still has to report the old values
        // until the OK button is clicked.
        picture->setCenter(123, 45);
        QCOMPARE(QPoint(page->centerX, page->centerY), before);

        page->centerOkButton->click();
        QVERIFY(page->centerFrame->isHidden());
        QCOMPARE(QPoint(page->centerX, page->centerY), QPoint(123, 45));
    }

    // The Custom effect's palette paints; Save writes the colours and the placed
    // centre to the settings file; Cancel brings the saved centre back.
    void saveAndCancel()
    {
        showKeyboard(3, 10);
        picture->buttons().at(2)->setChecked(true);
        emit part<Palette>(page, "palette1")->colorChanged(QColor(1, 2, 3));
        QCOMPARE(page->keyLights.size(), 1);
        part<QPushButton>(page, "btnCenter")->click();
        picture->setCenter(321, 99);
        page->centerOkButton->click();

        part<QPushButton>(page, "btnLightSave")->click();
        const QString path = dataPath + QStringLiteral("/xml/quor_%1.xml").arg(page->currentDevice());
        // The settings hold two profiles, so the config is picked by index before its light
        // element is looked up.
        const XmlTree::Node light = find(find(XmlTree::fromFile(path), "config", "1"), "light");
        QCOMPARE(light.attributes.value("centerPoint"), QStringLiteral("321,99"));
        const XmlTree::Node key = find(light, "keyLight");
        QCOMPARE(key.attributes.value("keyIndex"), QStringLiteral("2"));
        // Two hex digits per channel: 1, 2, 3 becomes 010203.
        QCOMPARE(key.attributes.value("rgb").toLower(), QStringLiteral("010203"));

        part<QPushButton>(page, "btnCenter")->click();
        picture->setCenter(5, 6);
        page->centerOkButton->click();
        QCOMPARE(QPoint(page->centerX, page->centerY), QPoint(5, 6));
        // click() does nothing on a disabled button, so it is enabled here whatever state placing
        // the centre left it in.
        part<QPushButton>(page, "btnLightCancel")->setEnabled(true);
        part<QPushButton>(page, "btnLightCancel")->click();
        // The confirmed but unsaved (5,6) is dropped for the (321,99) written by the Save above.
        QCOMPARE(QPoint(page->centerX, page->centerY), QPoint(321, 99));
    }

    void editorList()
    {
        // A local page hides the member, which stays null, so cleanup has nothing to delete.
        PageKeyboard page;
        auto *view = part<QListView>(&page, "listViewN");
        QSignalSpy chosen(&page, &PageKeyboard::lumeraIndexChanged);
        QSignalSpy edit(&page, &PageKeyboard::lumeraEdit);
        page.setLumeraIndex(0);   // no list yet: nothing

        Lumera lumera;
        // This is a mode's own number, not a row: 7 belongs to the second entry, so row 1 is
        // marked. setLumeraIndex below takes a row instead.
        lumera.index = 7;
        lumera.modes = {LumeraMode{4, "four", {}}, LumeraMode{7, "seven", {}}, LumeraMode{9, "nine", {}}};
        page.setLumera(lumera);
        QCOMPARE(view->model()->rowCount(), 3);
        QCOMPARE(marks(view), (QList<bool>{false, true, false}));
        const auto *second = qobject_cast<LumeraItem *>(view->indexWidget(view->model()->index(1, 0)));
        QCOMPARE(second->findChild<QLabel *>()->text(), QStringLiteral("seven"));
        QCOMPARE(view->model()->index(0, 0).data(Qt::SizeHintRole).toSize(), scaledSize(148, 35));

        page.setLumeraIndex(2);
        QCOMPARE(marks(view), (QList<bool>{false, false, true}));
        QCOMPARE(view->currentIndex().row(), 2);
        // Rows run from 0 to 2, so 3 is out of range and the marks stay as they were.
        page.setLumeraIndex(3);
        QCOMPARE(marks(view), (QList<bool>{false, false, true}));
        // Selecting from code sends no lumeraIndexChanged; the click below does.
        QCOMPARE(chosen.size(), 0);

        emit view->clicked(view->model()->index(0, 0));
        QCOMPARE(marks(view), (QList<bool>{true, false, false}));
        QCOMPARE(chosen.size(), 1);
        // The signal carries the row 0, not the mode number 4.
        QCOMPARE(chosen.first().first().toInt(), 0);

        part<QPushButton>(&page, "btnEditLumera")->click();
        QCOMPARE(edit.size(), 1);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QUOR_TEST_MAIN(TestKeyboardPaint)
#include "tst_keyboardpaint.moc"
