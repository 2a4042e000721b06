// The lighting editor page's form: its widgets by object name and kind, the
// signals and slots of its meta interface, the slots the form binds by name,
// the settings users depend on and the texts in every language.

#include "quortest.h"
#include "widgettest.h"

#include "core/languagesettings.h"
#include "page/lumera/pagelumera.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSpinBox>

using QuorTest::part;

namespace {

using QuorTest::useLanguage;

// The page's own methods, signals first, by signature.
QStringList ownMethods(const QObject &object)
{
    // methodOffset() is the index of the first method this class declares itself, so what QWidget
    // and its bases bring along stays out of the list. moc numbers signals before slots and keeps
    // the order of declaration within each group.
    const QMetaObject *meta = object.metaObject();
    QStringList list;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        list << QString::fromLatin1(meta->method(i).methodSignature());
    return list;
}

} // namespace

// Each test builds its own PageLumera on the stack, so no widget state passes from one test to the
// next. What the tests do share is global: the scale, the language and languageCode, which init()
// puts back before each of them.
class TestPageLumera : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row. texts()
    // switches the language four times, so a test that ran after it would otherwise start in the
    // last one used.
    void init()
    {
        QuorTest::resetScaleAndLanguage();
        languageCode = QStringLiteral("en");
    }

    // The comparison covers order as well as content: adding, renaming, removing or moving a slot
    // or signal in the class shows up here and the list has to follow. Signatures are in Qt's
    // normalised form, without parameter names and with a space only between two closing angle
    // brackets.
    void metaInterface()
    {
        PageLumera page;
        QCOMPARE(page.objectName(), QStringLiteral("PageLumera"));
        const QStringList expected = {
            "deviceList_changed(QList<Device>)", "devicePoint_changed(QString,QPoint)", "lumera_changed(Lumera)",
            "on_listView1_clicked(QModelIndex)", "on_radioDirection1_clicked()", "on_radioDirection2_clicked()",
            "on_radioDirection3_clicked()", "on_radioDirection4_clicked()", "on_spinAngle_valueChanged(int)",
            "on_btnRibEdit_clicked()", "on_radioColor1_clicked()", "on_radioColor2_clicked()",
            "on_btnColor1_clicked()", "on_btnColor2_clicked()", "on_btnStaticColor_clicked()",
            "on_sliderSpeed_valueChanged(int)", "on_sliderWidth_valueChanged(int)", "on_btnCenter_clicked()",
            "btnCenterOk_clicked()", "on_palette1_colorChanged(QColor)",
            "on_palette1_ribbonChanged(QList<RibbonItem>)", "on_palette1_btnCancel_clicked()",
            "on_palette1_btnOk_clicked()", "onQuickAllChecked(bool)", "onQuickItemChecked(QString,int,bool)",
            "onQuickShow(bool)", "on_btnCon1_clicked()", "on_btnCon2_clicked()", "on_btnCon3_clicked()",
            "on_btnCon4_clicked()", "on_btnCon5_clicked()", "on_btnCon6_clicked()", "on_btnConMax_clicked()",
            "on_btnConMin_clicked()", "on_btnBack_clicked()", "on_btnForword_clicked()", "on_btnSave_clicked()",
            "on_btnAdd_clicked()", "on_btnDelete_clicked()", "on_cboxMode_activated(int)", "on_btnTool_clicked()",
            "on_btnEditOk_clicked()", "on_btnEditCancel_clicked()", "onMenuPopUpItemClicked(QString)",
            "on_listView2_clicked(QModelIndex)", "onLayerItemPowerChanged(int,bool)",
            "onLayerItemTranChanged(int,int)", "keyboard_btn_clicked(QString,int)",
            "keyboard_btn_hover(QString,int)", "keyboard_btn_leave(QString,int)",
            "onColorChanged(QMap<QString,QMap<int,QColor> >)", "onDeviceKeyStateChanged(QString,int,int)",
            "onTimerOut()"};
        QCOMPARE(ownMethods(page), expected);
        // The first entry must be a signal, which ties the head of the list above to the signals
        // of the class and not to slots declared in their place.
        QCOMPARE(page.metaObject()->method(page.metaObject()->methodOffset()).methodType(), QMetaMethod::Signal);
    }

    // Every on_ slot is bound to its widget's signal exactly by name, and
    // nothing else of the form reaches the page until the page connects it.
    void slotsBoundByName()
    {
        PageLumera page;
        const QMetaObject *meta = page.metaObject();
        int bound = 0;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod slot = meta->method(i);
            const QString name = QString::fromLatin1(slot.name());
            // Slots such as onQuickShow or keyboard_btn_clicked lack the on_ prefix with its
            // underscore, so they are passed over; binding by name does not apply to them.
            if (slot.methodType() != QMetaMethod::Slot || !name.startsWith("on_"))
                continue;
            // on_<object>_<signal>; the signal of palette1 may hold an underscore itself.
            const QString rest = name.mid(3);
            // The split is at the first underscore, so on_palette1_btnCancel_clicked gives the
            // object palette1 and the signal btnCancel_clicked. This works as long as the object
            // names themselves hold no underscore.
            const int split = rest.indexOf(QLatin1Char('_'));
            const QString objectName = rest.left(split);
            // The signal must take the same arguments as the slot, so the slot's parameter list is
            // appended to the signal's name: on_spinAngle_valueChanged(int) yields
            // valueChanged(int).
            const QByteArray signalSignature =
                rest.mid(split + 1).toLatin1() + slot.methodSignature().mid(slot.name().size());
            QObject *widget = page.findChild<QObject *>(objectName);
            QVERIFY2(widget, qPrintable(objectName));
            // indexOfSignal() returns -1 when the widget has no signal of that exact signature,
            // for example after a widget was swapped for another kind that reports its changes
            // differently.
            const int signalIndex = widget->metaObject()->indexOfSignal(signalSignature);
            QVERIFY2(signalIndex >= 0, signalSignature.constData());
            // disconnect() returns true only if there was a connection to break, so this proves
            // the binding and removes it in one step. The sweep below relies on these connections
            // being gone.
            QVERIFY2(QObject::disconnect(widget, widget->metaObject()->method(signalIndex), &page, slot),
                     qPrintable(name));
            ++bound;
        }
        // The count keeps the loop from passing when it finds nothing to check. It equals the
        // number of on_ entries in metaInterface(), so a new slot of that form changes both
        // places.
        QCOMPARE(bound, 37);
        // The form's objects all have names; the page's own timer and cover
        // button, connected by its code, have none.
        for (QObject *child : page.findChildren<QObject *>()) {
            // Null for signal and method matches whatever still runs from this child to the page.
            // A true result means a connection beyond the ones broken above, so the check has to
            // come after the loop.
            if (!child->objectName().isEmpty())
                QVERIFY2(!QObject::disconnect(child, nullptr, &page, nullptr), qPrintable(child->objectName()));
        }
    }

    // The class names are compared exactly, so a subclass with its own Q_OBJECT does not pass for
    // its base: a plain QWidget where the table says QFrame fails, and so does the reverse.
    void widgetKinds()
    {
        PageLumera page;
        const QList<QPair<const char *, const char *>> widgets = {
            {"leftLayout", "QWidget"}, {"leftListLayout", "QFrame"}, {"listView1", "QListView"},
            {"leftItemLayout", "QWidget"}, {"itemLayout1", "QWidget"}, {"labTip2", "QLabel"},
            {"itemRadioLayout1", "QWidget"}, {"directionLayout1", "QWidget"}, {"directionLayout2", "QWidget"},
            {"radioDirection4", "QRadioButton"}, {"angleLayout", "QWidget"}, {"spinAngle", "QSpinBox"},
            {"labStyle", "QLabel"}, {"radioStyle2", "QRadioButton"}, {"staticColorLayout", "QWidget"},
            {"btnStaticColor", "QPushButton"}, {"itemColorLayout", "QWidget"}, {"colorRibbon", "Ribbon"},
            {"btnRibEdit", "QPushButton"}, {"colorRadioLayout", "QWidget"}, {"btnColor2", "QPushButton"},
            {"centerBtnLayout", "QWidget"}, {"btnCenter", "QPushButton"}, {"sliderSpeed", "MSlider"},
            {"labSd2", "QLabel"}, {"sliderWidth", "MSlider"}, {"labKd2", "QLabel"}, {"itemLayout2", "QWidget"},
            {"ribEditLayout", "QWidget"}, {"ribbonSlider", "RibbonSlider"}, {"palette1", "Palette"},
            {"labLumera", "QLabel"}, {"btnQuick", "QWidget"}, {"labQuick1", "QLabel"}, {"labQuick2", "QLabel"},
            {"btnForword", "QPushButton"}, {"labLine1", "QLabel"}, {"cboxMode", "QComboBox"},
            {"btnTool", "QPushButton"}, {"midEditLayout", "QWidget"}, {"lineEdit", "QLineEdit"},
            {"btnEditOk", "QPushButton"}, {"btnEditCancel", "QPushButton"}, {"tipLayout", "QWidget"},
            {"tipView", "QWidget"}, {"labTipIcon", "QLabel"}, {"labTip", "QLabel"}, {"btnSave", "QPushButton"},
            {"scrollArea", "QScrollArea"}, {"scrollContents", "QWidget"}, {"label", "QLabel"},
            {"rightLayout", "QFrame"}, {"labLayer", "QLabel"}, {"btnAdd", "QPushButton"},
            {"btnDelete", "QPushButton"}, {"labLine2", "QLabel"}, {"labTitle", "QLabel"},
            {"listView2", "QListView"}};
        for (const auto &w : widgets) {
            const QWidget *found = page.findChild<QWidget *>(QLatin1String(w.first));
            QVERIFY2(found, w.first);
            QCOMPARE(found->metaObject()->className(), w.second);
        }
        QCOMPARE(part<QWidget>(&page, "label")->parentWidget(), part<QWidget>(&page, "scrollContents"));
        // The accent line is a label held to one pixel; screenshot() counts its coloured pixels
        // and depends on that height.
        QCOMPARE(part<QLabel>(&page, "labLine1")->maximumHeight(), 1);
        QVERIFY(part<QLabel>(&page, "labQuick2")->hasScaledContents());
        // The page takes the keyboard focus by click and by Tab, while the tool buttons checked in
        // settings() refuse it, so pressing a tool does not pull the focus away from the page.
        QCOMPARE(page.focusPolicy(), Qt::StrongFocus);
        QVERIFY(part<QWidget>(&page, "ribbonSlider")->minimumHeight() >= 13);
    }

    void settings()
    {
        PageLumera page;
        // As it comes on screen: the form's pictures come with the polish.
        page.ensurePolished();
        auto *angle = part<QSpinBox>(&page, "spinAngle");
        QCOMPARE(angle->minimum(), 0);
        QCOMPARE(angle->maximum(), 360);
        QCOMPARE(angle->value(), 90);
        QCOMPARE(angle->buttonSymbols(), QAbstractSpinBox::NoButtons);

        // The second value says whether the button stays down. btnCon1 to btnCon5 are checkable
        // tools, while the other five act once per click and must not keep a pressed state.
        const QList<QPair<const char *, bool>> checkable = {
            {"btnCon1", true},     {"btnCon2", true},     {"btnCon3", true},  {"btnCon4", true},
            {"btnCon5", true},     {"btnCon6", false},    {"btnConMax", false}, {"btnConMin", false},
            {"btnBack", false},    {"btnForword", false}};
        for (const auto &c : checkable) {
            auto *button = part<QPushButton>(&page, c.first);
            QCOMPARE(button->isCheckable(), c.second);
            // The page starts with the Select tool.
            QCOMPARE(button->isChecked(), QByteArray(c.first) == "btnCon1");
            // These buttons show neither text nor tooltip, so the icon is all that tells them
            // apart. That is why a missing icon counts as a failure, and why the page is polished
            // before the check.
            QVERIFY(button->text().isEmpty());
            QVERIFY(button->toolTip().isEmpty());
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QVERIFY(!button->icon().isNull());
        }
        QVERIFY(!part<QPushButton>(&page, "btnCenter")->isCheckable());
    }

    void texts_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code : {"en", "zh", "tc", "kr"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    void texts()
    {
        QFETCH(QString, code);
        // The language is chosen before the page is built, and setLanguage() then fills the texts
        // from it.
        useLanguage(code);
        PageLumera page;
        page.setLanguage();
        // The next three texts are the same literals in all four languages. The ones after them
        // are compared with languageText(), so a changed translation needs no change here.
        QCOMPARE(part<QLabel>(&page, "labStyle")->text(), QStringLiteral("方式"));
        QCOMPARE(part<QAbstractButton>(&page, "radioStyle1")->text(), QStringLiteral("始终"));
        QCOMPARE(part<QAbstractButton>(&page, "radioStyle2")->text(), QStringLiteral("按键触发"));
        QCOMPARE(part<QLabel>(&page, "labLumera")->text(), languageText("lumeraEditor"));
        QCOMPARE(part<QAbstractButton>(&page, "radioDirection4")->text(), languageText("direction8"));
        QCOMPARE(part<QAbstractButton>(&page, "btnSave")->text(), languageText("button4"));
        QCOMPARE(part<QLabel>(&page, "labTip")->text(), languageText("mixedMode"));
        QVERIFY(!part<QLabel>(&page, "labTitle")->text().isEmpty());
        // The quick switch has two widths at one height: 70 for zh and 105 for en, tc and kr.
        // Traditional Chinese therefore takes the wide form, not the one of zh.
        QCOMPARE(part<QWidget>(&page, "btnQuick")->size(),
                 code == "zh" ? QSize(70, 17) : QSize(105, 17));
    }

    // The empty editor as a person sees it in English: every text whole, the
    // accent line under the title row, the title in the accent colour and the
    // Select tool framed in it, the others not.
    void screenshot()
    {
        useLanguage(QStringLiteral("en"));
        PageLumera page;
        page.setLanguage();
        // The size is fixed before show(), so that the picture and the check for cut texts do not
        // depend on what size the window system would choose.
        page.resize(1100, 620);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage shot = QuorTest::screenshotImage(&page, QStringLiteral("pagelumera"));
        const QStringList cut = QuorTest::cutTexts(&page);
        // The helper returns the texts that do not fit, and joining them makes the failure message
        // name the labels concerned.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(' ')));
        const QColor accent(255, 90, 50);
        auto *line = part<QLabel>(&page, "labLine1");
        QCOMPARE(line->height(), 1);
        const QImage lineShot = QuorTest::partOf(shot, &page, line);
        // With a tolerance of 0 and a height of one pixel, the number of accent pixels equals the
        // width only if the line is unbroken and in the exact colour from end to end.
        QCOMPARE(QuorTest::pixelsNear(lineShot, accent, 0), line->width());
        const QImage title = QuorTest::partOf(shot, &page, part<QLabel>(&page, "labLumera"));
        // Smoothed letters blend with the background, so the title is matched with a tolerance of
        // 40 and needs just more than 30 such pixels, not a filled area.
        QVERIFY(QuorTest::pixelsNear(title, accent, 40) > 30);
        auto *select = part<QPushButton>(&page, "btnCon1");
        const QImage tool = QuorTest::partOf(shot, &page, select);
        QVERIFY(QuorTest::pixelsNear(tool, accent, 60) > 20);
        auto *wand = part<QPushButton>(&page, "btnCon2");
        // The same tolerance of 60 as for the Select tool is used here, so zero matches show that
        // the frame belongs to the checked button and is not part of the common look.
        QCOMPARE(QuorTest::pixelsNear(QuorTest::partOf(shot, &page, wand), accent, 60), 0);
    }
};

// The class is declared in a source file, so moc's output for its Q_OBJECT has to be included
// below, after the class is complete.
QUOR_TEST_MAIN(TestPageLumera)
#include "tst_pagelumera.moc"
