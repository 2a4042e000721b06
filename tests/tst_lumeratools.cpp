// The lighting editor's left panel and canvas tools on a keyboard and a mouse
// canvas: what a property change, a kind or a colour commits to the current
// layer, the panel's looks, each tool's click, the rubber band, dragging a
// canvas, placing a centre and the quick selections.

#include "quortest.h"

#include "widgettest.h"
#include "xmltree.h"

#include "core/defaultribbon.h"
#include "core/global.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "lumera/lumerathread.h"
#include "page/lumera/dotboard.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeramouse.h"
#include "page/lumera/pagelumera.h"
#include "page/lumera/quickpopup.h"
#include "widget/colour/palette.h"
#include "widget/colour/ribbon.h"
#include "widget/item/featureitem.h"
#include "widget/mslider.h"

#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

const QString Kb = QStringLiteral("kb");
const QString Ms = QStringLiteral("ms");

KeyBtn key(int index, float x, float y, const QString &tag = QStringLiteral("key"))
{
    KeyBtn k;
    k.index = index;
    k.lightIndex = index;
    k.tag = tag;
    k.x = x;
    k.y = y;
    k.x2 = x;
    k.y2 = y;
    k.width = k.width2 = 18;
    k.height = k.height2 = 18;
    return k;
}

// 126 keys in rows of 21 and two light zones below them.
Device keyboard()
{
    Device d;
    d.name = Kb;
    d.type = DeviceType::Keyboard;
    d.model = 10;
    d.pid = QStringLiteral("0110");
    d.opened = true;
    d.lumera = 1;
    d.width = 420;
    d.height = 150;
    for (int i = 0; i < 126; ++i)
        d.keys << key(i, float(i % 21) * 20, float(i / 21) * 20);
    d.keys << key(126, 0, 125, QStringLiteral("light")) << key(127, 200, 125, QStringLiteral("light"));
    return d;
}

// Two light zones and a scroll wheel, no logo; placed right of the keyboard.
Device mouse()
{
    Device d;
    d.name = Ms;
    d.type = DeviceType::Mouse;
    d.model = 6;
    d.pid = QStringLiteral("0206");
    d.opened = true;
    d.lumera = 1;
    d.width = 100;
    d.height = 150;
    d.point = QPoint(600, 0);
    d.keys << key(1000, 10, 10, QStringLiteral("light")) << key(1001, 40, 10, QStringLiteral("scroll"))
           << key(1002, 10, 80, QStringLiteral("light"));
    return d;
}

LumeraEffect effect(int index, int mode, const KeyZone &zone)
{
    LumeraEffect e;
    e.index = index;
    e.mode = mode;
    e.zone = zone;
    return e;
}

struct Editor
{
    std::unique_ptr<PageLumera> page = std::make_unique<PageLumera>();
    LumeraKeyboard *kb = nullptr;
    LumeraMouse *ms = nullptr;

    // A: Wheel over kb 0-3 and ms 1000-1001, speed 3, width 2, its own
    // colours and gradient; B: Static over kb 4-5.
    Editor()
    {
        page->resize(1400, 900);
        page->show();
        page->setDeviceList({keyboard(), mouse()});
        // No frames are needed here; a stopped engine lets the page go at once.
        page->engine->stop();
        // Positions on the design area below are at zoom 1.0.
        page->zoomIndex = 5;
        page->rescaleCanvases(5);
        kb = page->keyboardCanvases.value(0);
        ms = page->mouseCanvases.value(0);
        page->setNoteLocked(false);
        page->quickFollowMs = 0;

        LumeraEffect a = effect(0, EffectWheel, {{Kb, {0, 1, 2, 3}}, {Ms, {1000, 1001}}});
        a.speed = 3;
        a.width = 2;
        a.direction = 1;
        a.center = QPoint(11, 12);
        a.color1 = QColor(1, 2, 3);
        a.color2 = QColor(4, 5, 6);
        a.ribbon = {{QColor(9, 9, 9), 0.0f}, {QColor(8, 8, 8), 0.5f}};
        LumeraEffect b = effect(1, EffectStatic, {{Kb, {4, 5}}});
        b.color1 = QColor(200, 0, 0);
        LumeraLayer layer;
        layer.index = 1;
        layer.effects << a << b;
        LumeraMode mode;
        mode.index = 1;
        mode.name = QStringLiteral("EFFECT1");
        mode.layers << layer;
        page->lumera.index = 1;
        page->lumera.modes = {mode};
        page->currentMode = mode;
        page->currentLayer = layer;
    }

    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    void call(const char *slot) { QVERIFY(QMetaObject::invokeMethod(page.get(), slot)); }

    // Checks keys on the canvases and shows what they hold, as a click would.
    void select(const QList<int> &kbKeys, const QList<int> &msKeys = {})
    {
        kb->setSelectedKeys(kbKeys);
        ms->setSelectedKeys(msKeys);
        KeySelection selection;
        KeyZone indexes;
        page->selectedKeyMaps(selection, indexes);
        page->setKeySelection(selection);
    }
    void chooseKind(int row)
    {
        auto *list = child<QListView>("listView1");
        QVERIFY(QMetaObject::invokeMethod(page.get(), "on_listView1_clicked",
                                          Q_ARG(QModelIndex, list->model()->index(row, 0))));
    }
    const QList<LumeraEffect> &effects() const { return page->currentLayer.effects; }
    // The effects as the working value holds them after the write-through.
    QList<LumeraEffect> stored() const { return page->lumera.modes.value(0).layers.value(0).effects; }
    const LumeraEffect *byIndex(int index) const
    {
        for (const LumeraEffect &e : effects()) {
            if (e.index == index)
                return &e;
        }
        return nullptr;
    }
    QList<int> rowsSelected() const
    {
        auto *list = child<QListView>("listView1");
        QList<int> rows;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            auto *item = qobject_cast<FeatureItem *>(list->indexWidget(list->model()->index(i, 0)));
            const QWidget *look = item ? item->findChild<QWidget *>(QStringLiteral("itemLayout")) : nullptr;
            if (look && look->styleSheet().contains(QLatin1String("feature_bg")))
                rows << i;
        }
        return rows;
    }
};

QList<int> checkedOn(const LumeraCanvas *canvas)
{
    QList<int> keys;
    for (const KeyBtn &k : canvas->checkedKeyBtns())
        keys << k.index;
    return keys;
}

void mouseEvent(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestLumeraTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QuorBroadcast::create(nullptr);
        readDefaultRibbons(QStringLiteral(":/xml/default_ribbon.xml"), QStringLiteral("keyboard"), defRibbonKeyboard);
    }

    void init()
    {
        scaleFactor = 1.0f;
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
    }

    // The hint's blink runs, every 500 ms, only while the hint is on screen:
    // not while it is hidden on a shown page, nor while the page is hidden.
    void hintBlinksOnlyWhileShown()
    {
        PageLumera page;
        auto *tip = page.findChild<QWidget *>(QStringLiteral("tipLayout"));
        QTimer *blink = nullptr;
        for (QTimer *t : page.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            if (t->interval() == 500)
                blink = t;
        QVERIFY(blink);
        QVERIFY(!blink->isActive());
        page.show();
        QVERIFY(tip->isHidden());
        QVERIFY(!blink->isActive());
        tip->show();
        QVERIFY(blink->isActive());
        QCOMPARE(blink->interval(), 500);
        page.hide();
        QVERIFY(!blink->isActive());
        page.show();
        QVERIFY(blink->isActive());
        tip->hide();
        QVERIFY(!blink->isActive());
    }

    // ---- effects on the selection

    void panelFollowsTheSelection()
    {
        Editor ed;
        auto *tip = ed.child("tipLayout");
        auto *pen = ed.child<QPushButton>("btnCon3");

        ed.select({0, 1, 2, 3}, {1000, 1001});
        QVERIFY(tip->isHidden());
        QVERIFY(pen->isEnabled());
        QCOMPARE(ed.page->currentEffect.index, 0);
        QCOMPARE(ed.page->centerPoint, QPoint(11, 12));
        QCOMPARE(ed.rowsSelected(), QList<int>{EffectWheel});
        QVERIFY(!ed.child("directionLayout2")->isHidden());
        QVERIFY(ed.child<QRadioButton>("radioDirection4")->isChecked());
        QCOMPARE(ed.child<MSlider>("sliderSpeed")->value(), 3);

        // A and a key without an effect, then A beside B: the tip, no properties.
        for (const QList<int> &keys : {QList<int>{0, 9}, QList<int>{3, 4}}) {
            ed.select(keys);
            QVERIFY(!tip->isHidden());
            QVERIFY(!pen->isEnabled());
            QVERIFY(ed.rowsSelected().isEmpty());
            QVERIFY(ed.child("directionLayout2")->isHidden());
        }
        // Nothing lit: the hint without the tip.
        ed.select({9, 10});
        QVERIFY(tip->isHidden());
        QVERIFY(ed.rowsSelected().isEmpty());
    }

    // A kind outside the list read from a file marks nothing and shows nothing.
    void unknownKindShowsNothing()
    {
        Editor ed;
        ed.page->currentLayer.effects[1].mode = 12;
        ed.select({4, 5});
        QVERIFY(ed.rowsSelected().isEmpty());
        QVERIFY(ed.child("staticColorLayout")->isHidden());
        QVERIFY(ed.child("sliderLayout1")->isHidden());
        QCOMPARE(ed.page->currentEffect.mode, 12);
    }

    void commits_data()
    {
        QTest::addColumn<QList<int>>("kbKeys");
        QTest::addColumn<QList<int>>("msKeys");
        QTest::addColumn<QList<int>>("left");        // indexes of the effects left, in order
        QTest::addColumn<KeyZone>("zoneOfA");        // empty when A is gone

        QTest::newRow("half of A") << QList<int>{0, 1} << QList<int>{} << QList<int>{0, 1, 2}
                                   << KeyZone{{Kb, {2, 3}}, {Ms, {1000, 1001}}};
        QTest::newRow("all of A") << QList<int>{0, 1, 2, 3} << QList<int>{1000, 1001} << QList<int>{1, 2}
                                  << KeyZone{};
        QTest::newRow("A's mouse zones") << QList<int>{} << QList<int>{1000, 1001} << QList<int>{0, 1, 2}
                                         << KeyZone{{Kb, {0, 1, 2, 3}}};
    }
    // A speed change gives the selected keys a copy of the shown effect with
    // a fresh index; what the selection took leaves A.
    void commits()
    {
        QFETCH(QList<int>, kbKeys);
        QFETCH(QList<int>, msKeys);
        QFETCH(QList<int>, left);
        QFETCH(KeyZone, zoneOfA);
        Editor ed;
        ed.select(kbKeys, msKeys);
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "on_sliderSpeed_valueChanged", Q_ARG(int, 7)));

        QList<int> indexes;
        for (const LumeraEffect &e : ed.effects())
            indexes << e.index;
        QCOMPARE(indexes, left);
        if (zoneOfA.isEmpty())
            QVERIFY(!ed.byIndex(0));
        else
            QCOMPARE(ed.byIndex(0)->zone, zoneOfA);
        const LumeraEffect &made = ed.effects().last();
        QCOMPARE(made.index, 2);
        QCOMPARE(made.speed, 7);
        QCOMPARE(made.mode, EffectWheel);
        QCOMPARE(made.width, 2);
        QCOMPARE(made.color1, QColor(1, 2, 3));
        KeyZone selected;
        if (!kbKeys.isEmpty())
            selected.insert(Kb, kbKeys);
        if (!msKeys.isEmpty())
            selected.insert(Ms, msKeys);
        QCOMPARE(made.zone, selected);
        QCOMPARE(ed.page->currentEffect.index, 2);
        // Written through to the working value and recorded.
        QCOMPARE(ed.stored().size(), ed.effects().size());
        QCOMPARE(ed.stored().last().speed, 7);
        QCOMPARE(ed.page->noteList.size(), 2);
    }

    // On a mixed selection a new kind starts from the default new effect.
    void mixedSelectionStartsFresh()
    {
        Editor ed;
        ed.select({3, 4});
        ed.chooseKind(EffectBreath);
        const LumeraEffect &made = ed.effects().last();
        QCOMPARE(made.mode, EffectBreath);
        QCOMPARE(made.index, 2);
        QCOMPARE(made.speed, 5);
        QCOMPARE(made.color1, QColor(255, 0, 0));
        QCOMPARE(made.color2, QColor(0, 255, 0));
        QCOMPARE(made.zone, (KeyZone{{Kb, {3, 4}}}));
        QCOMPARE(ed.byIndex(1)->zone, (KeyZone{{Kb, {5}}}));
        QVERIFY(ed.child("tipLayout")->isHidden());
    }

    // Wheel to Wave keeps speed, width and colours; angle and gradient
    // restart from the kind's defaults.
    void kindChange()
    {
        Editor ed;
        ed.select({0, 1, 2, 3}, {1000, 1001});
        ed.chooseKind(EffectWave);
        QCOMPARE(ed.effects().size(), 2);
        const LumeraEffect &made = ed.effects().last();
        QCOMPARE(made.mode, EffectWave);
        QCOMPARE(made.angle, 90);
        QCOMPARE(made.speed, 3);
        QCOMPARE(made.width, 2);
        QCOMPARE(made.color1, QColor(1, 2, 3));
        QCOMPARE(made.color2, QColor(4, 5, 6));
        const QList<RibbonItem> waveDefault = defRibbonKeyboard.value(1).value(1);
        QVERIFY(!waveDefault.isEmpty());
        QCOMPARE(made.ribbon.size(), waveDefault.size());
        QCOMPARE(made.ribbon.first().color, waveDefault.first().color);
        QCOMPARE(ed.rowsSelected(), QList<int>{EffectWave});

        // Back to Wheel: its direction restarts too, the gradient is Wheel's default.
        ed.select({0, 1, 2, 3}, {1000, 1001});
        ed.chooseKind(EffectWheel);
        QCOMPARE(ed.effects().last().direction, 0);
        QCOMPARE(ed.effects().last().ribbon.size(), defRibbonKeyboard.value(0).value(1).size());
    }

    // A Breath colour confirmed as transparent black becomes opaque red for
    // colour 1 and opaque green for colour 2.
    void breathColourRule_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<QColor>("colour1");
        QTest::addColumn<QColor>("colour2");
        QTest::newRow("colour 1") << QByteArray("on_btnColor1_clicked") << QColor(0, 0, 0, 0) << QColor(255, 0, 0)
                                  << QColor(4, 5, 6);
        QTest::newRow("colour 2") << QByteArray("on_btnColor2_clicked") << QColor(0, 0, 0, 0) << QColor(1, 2, 3)
                                  << QColor(0, 255, 0);
        QTest::newRow("a real colour") << QByteArray("on_btnColor2_clicked") << QColor(0, 0, 255)
                                       << QColor(1, 2, 3) << QColor(0, 0, 255);
    }
    void breathColourRule()
    {
        QFETCH(QByteArray, button);
        QFETCH(QColor, chosen);
        QFETCH(QColor, colour1);
        QFETCH(QColor, colour2);
        Editor ed;
        ed.page->currentLayer.effects[0].mode = EffectBreath;
        ed.select({0, 1});
        ed.call(button.constData());
        QVERIFY(!ed.child("itemLayout2")->isHidden());
        ed.child<Palette>("palette1")->setColor(chosen);
        ed.call("on_palette1_btnOk_clicked");
        QVERIFY(ed.child("itemLayout2")->isHidden());
        const LumeraEffect &made = ed.effects().last();
        QCOMPARE(made.zone, (KeyZone{{Kb, {0, 1}}}));
        QCOMPARE(made.color1, colour1);
        QCOMPARE(made.color2, colour2);
        // The centre stays the shown effect's.
        QCOMPARE(made.center, QPoint(11, 12));
    }

    // A centre placed on the design area, then a direction button: the centre
    // returns to the middle of the selection.
    void centreSetThenReset()
    {
        Editor ed;
        ed.select({0, 1});
        ed.call("on_btnCenter_clicked");
        auto *area = ed.child("scrollContents");
        QCOMPARE(area->cursor().shape(), Qt::CrossCursor);
        QVERIFY(!ed.child("label")->isHidden());
        mouseEvent(area, QEvent::MouseButtonPress, QPoint(300, 80), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(ed.effects().last().center, QPoint(300, 80));
        QCOMPARE(ed.effects().last().zone, (KeyZone{{Kb, {0, 1}}}));
        QCOMPARE(ed.page->centerPoint, QPoint(300, 80));

        ed.call("btnCenterOk_clicked");
        QVERIFY(ed.child("label")->isHidden());
        QCOMPARE(area->cursor().shape(), Qt::ArrowCursor);
        ed.select({0, 1});
        ed.call("on_radioDirection3_clicked");
        // Keys 0 and 1 at x 0 and 20, 18 wide: the middle of 0..38 and 0..18.
        QCOMPARE(ed.effects().last().center, QPoint(19, 9));
        QCOMPARE(ed.effects().last().direction, 0);
    }

    // Nothing selected: nothing is committed, not even an empty effect.
    void noSelectionCommitsNothing()
    {
        Editor ed;
        ed.page->currentEffect = ed.effects().at(0);
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "on_sliderWidth_valueChanged", Q_ARG(int, 4)));
        ed.chooseKind(EffectRipple);
        ed.call("on_palette1_btnOk_clicked");
        QCOMPARE(ed.effects().size(), 2);
        QCOMPARE(ed.page->noteList.size(), 1);
    }

    void gradientEditor()
    {
        Editor ed;
        ed.select({0, 1});
        ed.call("on_btnRibEdit_clicked");
        QVERIFY(!ed.child("ribEditLayout")->isHidden());
        // A preset arrives unsorted; the stop editor shows it in order.
        const QList<RibbonItem> preset{{QColor(0, 0, 255), 0.9f}, {QColor(255, 0, 0), 0.1f}};
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "on_palette1_ribbonChanged",
                                          Q_ARG(QList<RibbonItem>, preset)));
        ed.call("on_palette1_btnOk_clicked");
        const LumeraEffect &made = ed.effects().last();
        QCOMPARE(made.ribbon.size(), 2);
        QCOMPARE(made.ribbon.at(0).color, QColor(255, 0, 0));
        QCOMPARE(made.ribbon.at(1).color, QColor(0, 0, 255));
        QCOMPARE(ed.child<Ribbon>("colorRibbon")->ribbonList().at(0).point, 0.1f);
        // Kept as the user's gradient under "lumera".
        const XmlTree::Node saved = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_ribbon.xml"));
        QVERIFY(std::any_of(saved.children.cbegin(), saved.children.cend(),
                            [](const XmlTree::Node &n) { return n.tag == QLatin1String("lumera"); }));
    }

    // A user gradient that cannot be stored is told; the effect still takes it.
    void gradientWriteFailureIsShown()
    {
        Editor ed;
        ed.select({0, 1});
        ed.call("on_btnRibEdit_clicked");
        const QList<RibbonItem> preset{{QColor(0, 0, 255), 0.9f}, {QColor(255, 0, 0), 0.1f}};
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "on_palette1_ribbonChanged",
                                          Q_ARG(QList<RibbonItem>, preset)));
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        ed.call("on_palette1_btnOk_clicked");
        SettingsXml::beforeCommit = nullptr;
        const QStringList told = QuorTest::messageBoxTexts(ed.page.get());
        QVERIFY2(told.contains(languageText(QStringLiteral("writeFail"))), qPrintable(told.join('|')));
        QCOMPARE(ed.effects().last().ribbon.size(), 2);
    }

    void colorButtonStyle()
    {
        QCOMPARE(PageLumera::colorButtonStyle(QColor(1, 2, 3)),
                 QStringLiteral("QPushButton{border:2px solid rgb(102,102,102);background-color:rgb(1,2,3);"
                                "border-radius:2px;}QPushButton:hover{border:2px solid rgb(204,204,204);"
                                "background-color:rgb(1,2,3);border-radius:2px;}"));
    }

    // ---- tools

    void pen()
    {
        Editor ed;
        ed.child<QPushButton>("btnCon3")->setEnabled(true);
        ed.child<QPushButton>("btnCon3")->click();
        QCOMPARE(ed.page->toolName, QStringLiteral("pen"));
        // Current effect B: a key of A moves to B.
        ed.page->currentEffect = ed.effects().at(1);
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_clicked", Q_ARG(QString, Kb), Q_ARG(int, 0)));
        QCOMPARE(ed.byIndex(0)->zone.value(Kb), (QList<int>{1, 2, 3}));
        QCOMPARE(ed.byIndex(1)->zone.value(Kb), (QList<int>{4, 5, 0}));
        QCOMPARE(ed.stored().at(1).zone.value(Kb), (QList<int>{4, 5, 0}));

        // The only key of the current effect: it ends in no effect.
        ed.page->currentLayer.effects << effect(2, EffectStatic, {{Ms, {1002}}});
        ed.page->currentEffect = ed.effects().last();
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_clicked", Q_ARG(QString, Ms),
                                          Q_ARG(int, 1002)));
        QVERIFY(!ed.byIndex(2));
        QCOMPARE(KeyZones::effectHolding(ed.page->currentLayer, Ms, 1002), -1);
    }

    void paintbucketAcrossDevices()
    {
        Editor ed;
        ed.child<QPushButton>("btnCon4")->setEnabled(true);
        ed.child<QPushButton>("btnCon4")->click();
        ed.page->currentEffect = ed.effects().at(1);
        ed.kb->setSelectedKeys({10, 11});
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_clicked", Q_ARG(QString, Ms),
                                          Q_ARG(int, 1002)));
        QCOMPARE(ed.byIndex(1)->zone, (KeyZone{{Kb, {4, 5, 10, 11}}, {Ms, {1002}}}));
        QVERIFY(checkedOn(ed.kb).isEmpty());
        QCOMPARE(ed.page->toolName, QStringLiteral("arrow"));
        QVERIFY(ed.child<QPushButton>("btnCon1")->isChecked());

        // On a key the current effect already lights: only the marks go.
        ed.child<QPushButton>("btnCon4")->setEnabled(true);
        ed.child<QPushButton>("btnCon4")->click();
        ed.kb->setSelectedKeys({20});
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_clicked", Q_ARG(QString, Kb), Q_ARG(int, 4)));
        QVERIFY(checkedOn(ed.kb).isEmpty());
        QCOMPARE(ed.page->toolName, QStringLiteral("paint"));
        QCOMPARE(KeyZones::effectHolding(ed.page->currentLayer, Kb, 20), -1);
    }

    void magicWand()
    {
        Editor ed;
        ed.child<QPushButton>("btnCon2")->click();
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_clicked", Q_ARG(QString, Ms), Q_ARG(int, 1001)));
        QCOMPARE(checkedOn(ed.kb), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(checkedOn(ed.ms), (QList<int>{1000, 1001}));
        QCOMPARE(ed.page->currentEffect.index, 0);

        // An unlit key: every unlit key of every canvas.
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_clicked", Q_ARG(QString, Kb), Q_ARG(int, 50)));
        QList<int> unlit;
        for (int i = 6; i < 128; ++i)
            unlit << i;
        QCOMPARE(checkedOn(ed.kb), unlit);
        QCOMPARE(checkedOn(ed.ms), QList<int>{1002});
        QVERIFY(ed.child("tipLayout")->isHidden());
        QVERIFY(!ed.child<QPushButton>("btnCon3")->isEnabled());
        QCOMPARE(ed.page->toolName, QStringLiteral("similar"));

        // The preview leaves the wand's selection in place.
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_hover", Q_ARG(QString, Kb), Q_ARG(int, 4)));
        QVERIFY(checkedOn(ed.kb).contains(4));
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_leave", Q_ARG(QString, Kb), Q_ARG(int, 4)));
        QCOMPARE(checkedOn(ed.kb), unlit);
    }

    void removeEffects()
    {
        Editor ed;
        ed.select({0, 1, 4, 5});
        ed.child<QPushButton>("btnCon6")->click();
        QCOMPARE(ed.effects().size(), 1);
        QCOMPARE(ed.byIndex(0)->zone.value(Kb), (QList<int>{2, 3}));
        QCOMPARE(checkedOn(ed.kb), (QList<int>{0, 1, 4, 5}));
        QCOMPARE(ed.page->noteList.size(), 2);

        // Nothing selected: nothing recorded.
        ed.kb->clearSelection();
        ed.child<QPushButton>("btnCon6")->click();
        QCOMPARE(ed.page->noteList.size(), 2);
    }

    // Clicks with no layer only clear the selection; nothing is made.
    void noLayerNoEffect()
    {
        Editor ed;
        ed.page->currentMode.layers.clear();
        ed.kb->setSelectedKeys({0});
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "keyboard_btn_clicked", Q_ARG(QString, Kb), Q_ARG(int, 0)));
        QVERIFY(checkedOn(ed.kb).isEmpty());
    }

    void rightButtonClears_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("clears");
        QTest::newRow("select") << "btnCon1" << true;
        QTest::newRow("magic wand") << "btnCon2" << true;
        QTest::newRow("pen") << "btnCon3" << false;
        QTest::newRow("paintbucket") << "btnCon4" << true;
        QTest::newRow("move") << "btnCon5" << false;
    }
    void rightButtonClears()
    {
        QFETCH(QString, button);
        QFETCH(bool, clears);
        Editor ed;
        auto *tool = ed.child<QPushButton>(qPrintable(button));
        tool->setEnabled(true);
        tool->click();
        // Pen and Move leave the keyboard's keys uncheckable: the tip tells.
        ed.kb->setSelectedKeys({7, 8});
        ed.child("tipLayout")->show();
        mouseEvent(ed.child("scrollContents"), QEvent::MouseButtonPress, QPoint(1000, 900), Qt::RightButton,
                   Qt::RightButton);
        QCOMPARE(ed.child("tipLayout")->isHidden(), clears);
        QCOMPARE(checkedOn(ed.kb).isEmpty(), true);
    }

    void toolLooks_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("buttonsVisible");
        QTest::addColumn<bool>("quickShown");
        QTest::newRow("select") << 1 << true << true;
        QTest::newRow("magic wand") << 2 << true << false;
        QTest::newRow("pen") << 3 << true << false;
        QTest::newRow("paintbucket") << 4 << true << false;
        QTest::newRow("move") << 5 << false << false;
    }
    void toolLooks()
    {
        QFETCH(int, tool);
        QFETCH(bool, buttonsVisible);
        QFETCH(bool, quickShown);
        Editor ed;
        ed.kb->setSelectedKeys({1});
        auto *button = ed.child<QPushButton>(qPrintable(QStringLiteral("btnCon%1").arg(tool)));
        button->setEnabled(true);
        button->click();
        QVERIFY(checkedOn(ed.kb).isEmpty());
        QCOMPARE(ed.child("btnQuick")->isHidden(), !quickShown);
        const QList<QPushButton *> keys = ed.kb->findChildren<QPushButton *>();
        QVERIFY(!keys.isEmpty());
        QCOMPARE(keys.first()->isVisibleTo(ed.kb), buttonsVisible);
        // The pen leaves keyboard keys uncheckable.
        QCOMPARE(keys.first()->isCheckable(), tool != 3 && tool != 5);
        const QImage icon = button->icon().pixmap(48, 48).toImage();
        QCOMPARE(icon, QImage(QStringLiteral(":/image/icon_lumera%1_3.png").arg(tool)).convertToFormat(icon.format()));
    }

    void cursors_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::newRow("pen at 1.5") << 3 << 1.5f << QSize(27, 24) << QPoint(0, 24);
        QTest::newRow("pen") << 3 << 1.0f << QSize(18, 16) << QPoint(0, 16);
        QTest::newRow("magic wand") << 2 << 1.0f << QSize(17, 19) << QPoint(0, 0);
        QTest::newRow("paintbucket at 2") << 4 << 2.0f << QSize(38, 36) << QPoint(38, 18);
        QTest::newRow("move at 1.25") << 5 << 1.25f << QSize(22, 22) << QPoint(11, 11);
    }
    void cursors()
    {
        QFETCH(int, tool);
        QFETCH(float, scale);
        QFETCH(QSize, size);
        QFETCH(QPoint, hotSpot);
        Editor ed;
        scaleFactor = scale;
        auto *button = ed.child<QPushButton>(qPrintable(QStringLiteral("btnCon%1").arg(tool)));
        button->setEnabled(true);
        button->click();
        const QCursor cursor = ed.child("scrollContents")->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.pixmap().size(), size);
        QCOMPARE(cursor.hotSpot(), hotSpot);
        ed.child<QPushButton>("btnCon1")->click();
        QCOMPARE(ed.child("scrollContents")->cursor().shape(), Qt::ArrowCursor);
    }

    // The band ends 2 pixels inside the area; released, it selects the keys
    // whose centres it covers.
    void rubberBand()
    {
        Editor ed;
        auto *area = ed.child("scrollContents");
        const QSize size = area->size();
        mouseEvent(area, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(ed.page->bandState, 1);
        mouseEvent(area, QEvent::MouseMove, QPoint(size.width() + 50, size.height() + 9), Qt::NoButton,
                   Qt::LeftButton);
        QCOMPARE(ed.page->bandEnd, QPoint(size.width() - 2, size.height() - 2));
        mouseEvent(area, QEvent::MouseMove, QPoint(100, -5), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(ed.page->bandEnd, QPoint(100, 0));
        // Over the keyboard's first two rows and left of the mouse.
        mouseEvent(area, QEvent::MouseMove, QPoint(45, 45), Qt::NoButton, Qt::LeftButton);
        mouseEvent(area, QEvent::MouseButtonRelease, QPoint(45, 45), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(ed.page->bandState, 0);
        QCOMPARE(ed.page->bandStart, QPoint());
        QVERIFY(ed.child("label")->isHidden());
        QCOMPARE(checkedOn(ed.kb), (QList<int>{0, 1, 21, 22}));
        QVERIFY(checkedOn(ed.ms).isEmpty());
        // Keys of A and keys without: the tip.
        QVERIFY(!ed.child("tipLayout")->isHidden());

        // A release without movement keeps the selection made before.
        mouseEvent(area, QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton, Qt::LeftButton);
        mouseEvent(area, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(checkedOn(ed.kb), (QList<int>{0, 1, 21, 22}));
    }

    void moveTool()
    {
        Editor ed;
        ed.child<QPushButton>("btnCon5")->click();
        auto *area = ed.child("scrollContents");
        const QPoint start = ed.ms->pos();
        QCOMPARE(start, QPoint(600, 0));
        QSignalSpy moved(ed.page.get(), &PageLumera::devicePoint_changed);

        mouseEvent(area, QEvent::MouseButtonPress, start + QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(ed.page->dragMouse, ed.ms);
        QVERIFY(!ed.page->dragKeyboard);
        // Onto the keyboard: refused, the canvas stays.
        mouseEvent(area, QEvent::MouseMove, QPoint(105, 25), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(ed.ms->pos(), start);
        // Free place, then beyond the area's left edge: clamped to 0.
        mouseEvent(area, QEvent::MouseMove, QPoint(805, 305), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(ed.ms->pos(), QPoint(800, 300));
        mouseEvent(area, QEvent::MouseMove, QPoint(3, 405), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(ed.ms->pos(), QPoint(0, 400));
        mouseEvent(area, QEvent::MouseButtonRelease, QPoint(3, 405), Qt::LeftButton, Qt::NoButton);

        QVERIFY(!ed.page->dragMouse);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(0).toString(), Ms);
        QCOMPARE(moved.at(0).at(1).toPoint(), QPoint(0, 400));
        QCOMPARE(ed.page->deviceList.at(1).point, QPoint(0, 400));
        // Only the point is written; nothing else of the device's file.
        const XmlTree::Node file = XmlTree::fromFile(dataPath + QStringLiteral("/xml/quor_ms.xml"));
        QCOMPARE(file.attributes.value(QStringLiteral("point")), QStringLiteral("0,400"));
        QCOMPARE(file.children.size(), 0);

        // A later keyboard drag moves only the keyboard.
        mouseEvent(area, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        mouseEvent(area, QEvent::MouseMove, QPoint(1010, 10), Qt::NoButton, Qt::LeftButton);
        mouseEvent(area, QEvent::MouseButtonRelease, QPoint(1010, 10), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(ed.kb->pos(), QPoint(1000, 0));
        QCOMPARE(ed.ms->pos(), QPoint(0, 400));
    }

    // Canvases lying apart on the shown board paint the window's colour
    // beneath them themselves; one laid over another lets it show through,
    // and none does while the move tool shows its dashed frames.
    void canvasBackdrops()
    {
        Editor ed;
        const QColor window = ed.page->palette().color(QPalette::Window);
        auto backdrop = [](LumeraCanvas *canvas) { return canvas->findChild<DotBoard *>()->backdrop(); };
        QCOMPARE(backdrop(ed.kb), window);
        QCOMPARE(backdrop(ed.ms), window);

        ed.child<QPushButton>("btnCon5")->click();
        QCOMPARE(backdrop(ed.kb), QColor());
        QCOMPARE(backdrop(ed.ms), QColor());
        ed.child<QPushButton>("btnCon1")->click();
        QCOMPARE(backdrop(ed.ms), window);

        // The mouse, made after the keyboard, lies over it.
        ed.page->deviceList[1].point = QPoint(100, 0);
        ed.page->rescaleCanvases(5);
        QVERIFY(ed.ms->geometry().intersects(ed.kb->geometry()));
        QCOMPARE(backdrop(ed.kb), window);
        QCOMPARE(backdrop(ed.ms), QColor());

        ed.page->deviceList[1].point = QPoint(600, 0);
        ed.page->hide();
        ed.page->rescaleCanvases(5);
        QCOMPARE(backdrop(ed.kb), QColor());
        ed.page->show();
        QCOMPARE(backdrop(ed.kb), window);
        QCOMPARE(backdrop(ed.ms), window);
    }

    void hintBlinks()
    {
        Editor ed;
        auto *view = ed.child("tipView");
        const bool hidden = view->isHidden();
        ed.call("onTimerOut");
        QCOMPARE(view->isHidden(), !hidden);
        ed.call("onTimerOut");
        QCOMPARE(view->isHidden(), hidden);
    }

    // ---- quick selections

    void quickGroups()
    {
        Editor ed;
        ed.kb->clearSelection();
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickItemChecked", Q_ARG(QString, Kb), Q_ARG(int, 1),
                                          Q_ARG(bool, true)));
        QCOMPARE(checkedOn(ed.kb), (QList<int>{44, 64, 65, 66}));
        QMap<QString, QList<int>> map;
        ed.page->quickCheckedMap(map);
        QCOMPARE(map, (QMap<QString, QList<int>>{{Kb, {1}}}));

        // Everything checked: every full group, never All; no Logo on a mouse without one.
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickAllChecked", Q_ARG(bool, true)));
        map.clear();
        ed.page->quickCheckedMap(map);
        QCOMPARE(map, (QMap<QString, QList<int>>{{Kb, {1, 2, 3, 4, 5, 6, 9}}, {Ms, {7, 9}}}));

        // Scroll wheel only, on the mouse; groups of a keyboard mean nothing there.
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickAllChecked", Q_ARG(bool, false)));
        QVERIFY(ed.child("tipLayout")->isHidden());
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickItemChecked", Q_ARG(QString, Ms), Q_ARG(int, 1),
                                          Q_ARG(bool, true)));
        QVERIFY(checkedOn(ed.ms).isEmpty());
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickItemChecked", Q_ARG(QString, Ms), Q_ARG(int, 7),
                                          Q_ARG(bool, true)));
        QCOMPARE(checkedOn(ed.ms), QList<int>{1001});
        // Light edge on the keyboard.
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickItemChecked", Q_ARG(QString, Kb), Q_ARG(int, 9),
                                          Q_ARG(bool, true)));
        QCOMPARE(checkedOn(ed.kb), (QList<int>{126, 127}));
        // Unchecking All on the last canvas with checked keys: the tip goes
        // and Pen and Paintbucket are off.
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickItemChecked", Q_ARG(QString, Kb), Q_ARG(int, 0),
                                          Q_ARG(bool, false)));
        ed.child("tipLayout")->show();
        ed.child<QPushButton>("btnCon3")->setEnabled(true);
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickItemChecked", Q_ARG(QString, Ms), Q_ARG(int, 0),
                                          Q_ARG(bool, false)));
        QVERIFY(checkedOn(ed.ms).isEmpty());
        QVERIFY(ed.child("tipLayout")->isHidden());
        QVERIFY(!ed.child<QPushButton>("btnCon3")->isEnabled());
    }

    // The pop-up follows its button after a pause in which it, or the page,
    // may go.
    void quickWaitOutlivesThePopUp()
    {
        Editor ed;
        ed.page->quickFollowMs = 40;
        mouseEvent(ed.child("btnQuick"), QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(ed.page->quickPopUp);
        QTimer::singleShot(5, ed.page->quickPopUp.data(), [&ed] { delete ed.page->quickPopUp.data(); });
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickAllChecked", Q_ARG(bool, true)));
        QVERIFY(!ed.page->quickPopUp);
        QCOMPARE(checkedOn(ed.ms).size(), 3);

        QTimer::singleShot(5, ed.page.get(), [&ed] { ed.page.reset(); });
        QVERIFY(QMetaObject::invokeMethod(ed.page.get(), "onQuickItemChecked", Q_ARG(QString, Kb), Q_ARG(int, 1),
                                          Q_ARG(bool, true)));
        QVERIFY(!ed.page);
    }

    // A press on the button opens a pop-up with the current marks; the next
    // press releases the old one, and only the new one reaches the page.
    void quickPopUp()
    {
        Editor ed;
        ed.kb->setSelectedKeys({44, 64, 65, 66});
        auto *button = ed.child("btnQuick");
        mouseEvent(button, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
        QPointer<QuickPopUp> first = ed.page->quickPopUp;
        QVERIFY(first);
        QCOMPARE(first->items().size(), 2);
        QVERIFY(ed.page->quickShown);

        mouseEvent(button, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(ed.page->quickPopUp != first);
        QTRY_VERIFY(!first);

        // While it shows, the design area ignores the Select tool; the first
        // event after it closed is only the closing click.
        auto *area = ed.child("scrollContents");
        mouseEvent(area, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(ed.page->bandState, 0);
        ed.page->quickPopUp->hideDelayMs = 0;
        ed.page->quickPopUp->hide();
        QTRY_VERIFY(!ed.page->quickShown);
        mouseEvent(area, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(ed.page->bandState, 0);
        mouseEvent(area, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(ed.page->bandState, 1);

        // A device-list change closes the pop-up and forgets it.
        ed.page->setDeviceList({keyboard()});
        QVERIFY(!ed.page->quickPopUp);
    }
};

QUOR_TEST_MAIN(TestLumeraTools)
#include "tst_lumeratools.moc"
