// The lighting editor's page at several UI scale factors and in every
// language: fixed sizes, style-sheet numbers, fonts, the rebuilt effect list
// and light-mode box, the buttons' hover pictures and tips, and the rename
// editor's focus rule.

#include "quortest.h"
#include "widgettest.h"

#include "core/global.h"
#include "core/languagesettings.h"
#include "core/quorbroadcast.h"
#include "core/settingsxml.h"
#include "page/lumera/pagelumera.h"
#include "widget/item/featureitem.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

namespace {

using QuorTest::useLanguage;

// A wrong name ends the whole run through qFatal() with the name printed. QVERIFY cannot do this
// here, because it returns without a value and this function returns a pointer.
template<typename T = QWidget>
T *child(const QWidget &page, const char *name)
{
    T *w = page.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

QPushButton *button(const QWidget &page, const char *name)
{
    return child<QPushButton>(page, name);
}

// Asks the icon for its normal, unchecked picture, so the greying Qt applies to disabled buttons
// does not enter the comparison.
QImage image(const QIcon &icon)
{
    return icon.pixmap(QSize(17, 17)).toImage();
}

// Compares rendered pixels, because two QIcon objects cannot be compared directly. The null check
// matters: a path that fails to load gives a null image, which would equal that of a button
// without any icon.
bool showsIcon(const QPushButton *b, const QString &path)
{
    const QImage wanted = image(QIcon(path));
    return !wanted.isNull() && image(b->icon()) == wanted;
}

// sendEvent() delivers at once and runs event filters on the way, so the result can be checked on
// the next line. It needs no real pointer and also reaches disabled or hidden widgets.
void send(QObject *target, QEvent::Type type)
{
    QEvent e(type);
    QCoreApplication::sendEvent(target, &e);
}

// Index and name are separate arguments so that a test can build two modes with the same index and
// still tell them apart.
LumeraMode mode(int index, const QString &name)
{
    LumeraMode m;
    m.index = index;
    m.name = name;
    LumeraLayer layer;
    layer.index = 1;
    layer.name = QStringLiteral("layer");
    m.layers << layer;
    return m;
}

// Rows released with deleteLater() stay children of the page until their deferred delete is
// handled. Handling those events first keeps discarded rows out of the count.
int featureRows(const QWidget &page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return page.findChildren<FeatureItem *>().size();
}

} // namespace

// Runs the lighting page through its scaling and language operations and through synthetic enter,
// leave and focus events, then compares sizes, texts and pictures. Each test builds its own
// PageLumera, but the scale factor, the language and the files under dataPath are shared by the
// process, so init() resets them before each test and data row. A test that needs another scale or
// language sets it before building the page or before calling setScale() or setLanguage().
class TestLumeraLayout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first init(), so create() runs a single time for the
    // whole class.
    void initTestCase()
    {
        QuorBroadcast::create(nullptr);
    }

    void init()
    {
        scaleFactor = 1.0f;
        isLogin = false;
        useLanguage(QStringLiteral("en"));
        // Has to come before the zoom step is written, since it removes the directory that file
        // goes into, along with anything an earlier test stored there.
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
        // The design area at zoom step 1.0.
        SettingsXml::writeScale(5, dataPath + QStringLiteral("/xml/quor_lumeraScale.xml"));
    }

    // Runs after a failed test too, so a scale of 1.25 or 1.5 does not outlive the test that set
    // it.
    void cleanup()
    {
        scaleFactor = 1.0f;
    }

    // Lengths are truncated, style-sheet numbers keep their fraction.
    void scaledLooks_data()
    {
        // The expected numbers are design values times the scale: at 1.25, 11 gives 13.75, 1.5
        // gives 1.875 and 2 gives 2.5. Whole results are written without decimals, as in 3px at
        // 1.5.
        QTest::addColumn<float>("scale");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("save");
        QTest::newRow("1.0") << 1.0f << "width:11px" << "border-left:1.5px" << "border-radius:2px";
        QTest::newRow("1.25") << 1.25f << "width:13.75px" << "border-left:1.875px" << "border-radius:2.5px";
        QTest::newRow("1.5") << 1.5f << "width:16.5px" << "border-left:2.25px" << "border-radius:3px";
    }

    void scaledLooks()
    {
        QFETCH(float, scale);
        QFETCH(QString, radio);
        QFETCH(QString, spin);
        QFETCH(QString, save);
        // Set before the page is built, because the test never calls setScale(): the constructor
        // alone has to apply the factor.
        scaleFactor = scale;
        PageLumera page;
        // Truncates as the page is expected to: 17 at 1.25 is 21.25 and becomes 21, and 13 at 1.5
        // is 19.5 and becomes 19. Rounding would fail here.
        auto t = [scale](float n) { return int(n * scale); };
        // Equal minimum and maximum sizes are what makes a widget fixed. A failing QCOMPARE leaves
        // just this lambda, so the checks after the call still run and report.
        auto fixed = [&](const char *name, float w, float h) {
            QWidget *widget = child(page, name);
            QCOMPARE(widget->minimumSize(), QSize(t(w), t(h)));
            QCOMPARE(widget->maximumSize(), QSize(t(w), t(h)));
        };
        fixed("spinAngle", 50, 18);
        fixed("btnCon1", 17, 17);
        fixed("btnDelete", 17, 17);
        fixed("btnSave", 70, 17);
        fixed("midEditLayout", 102, 17);
        fixed("cboxMode", 80, 17);
        fixed("btnRibEdit", 18, 18);
        fixed("btnEditOk", 12, 12);
        fixed("btnStaticColor", 20, 16);
        fixed("tipLayout", 90, 17);
        QCOMPARE(button(page, "btnForword")->iconSize(), QSize(t(17), t(17)));
        QCOMPARE(button(page, "btnTool")->iconSize(), QSize(t(10), t(10)));
        QCOMPARE(child(page, "rightLayout")->maximumWidth(), t(165));
        QCOMPARE(child(page, "leftListLayout")->maximumWidth(), t(180));
        QCOMPARE(child(page, "leftListLayout")->contentsMargins(), QMargins(t(32), t(26), 0, t(26)));
        QCOMPARE(child(page, "ribbonSlider")->maximumHeight(), t(35));
        // Holds because init() stored zoom step 5, whose factor is 1.0. The canvas area is scaled
        // by both the zoom and the UI factor; without the file the page would start at step 0.
        QCOMPARE(child(page, "scrollContents")->minimumSize(), QSize(t(2510), t(1800)));
        QCOMPARE(page.findChild<QLayout *>("midTopLayout")->contentsMargins(), QMargins(t(16), t(16), t(13), t(8)));
        QCOMPARE(page.findChild<QLayout *>("midTopLayout")->spacing(), t(8));
        QCOMPARE(page.findChild<QLayout *>("midBtnLayout1")->contentsMargins(), QMargins(0, 0, t(29), 0));
        QCOMPARE(page.findChild<QLayout *>("rightTitleLayout")->contentsMargins(), QMargins(0, t(5), t(13), 0));
        QCOMPARE(child(page, "itemLayout2")->layout()->spacing(), t(7));

        QVERIFY(child(page, "radioColor2")->styleSheet().contains(radio));
        QVERIFY(child(page, "spinAngle")->styleSheet().contains(spin));
        QVERIFY(child(page, "btnSave")->styleSheet().contains(save));
        const QString bar = child<QScrollArea>(page, "scrollArea")->horizontalScrollBar()->styleSheet();
        QVERIFY(bar.contains(QStringLiteral("height:%1px").arg(double(6 * scale))));
        QVERIFY(bar.contains(QStringLiteral("padding-left:%1px").arg(double(7 * scale))));
        // QString::arg() leaves a placeholder in the text when it gets no value for it, so a
        // remaining %2 means the sheet was filled with too few numbers.
        QVERIFY(!bar.contains(QLatin1String("%2")));
        const QString box = child(page, "cboxMode")->styleSheet();
        QVERIFY(box.contains(QStringLiteral("border-radius:%1px").arg(double(2 * scale))));
        QVERIFY(box.contains(QStringLiteral("min-height:%1px").arg(double(20 * scale))));
        QVERIFY(!box.contains(QLatin1String("%5")));

        // Font sizes are whole pixels and truncated like lengths: 11 at 1.25 gives 13 here, while
        // the same 11 in a style sheet gives 13.75.
        QCOMPARE(child(page, "labLumera")->font().pixelSize(), t(13));
        QCOMPARE(child(page, "labDirection")->font().pixelSize(), t(11));
        QCOMPARE(button(page, "btnAdd")->font().pixelSize(), t(8));
        QCOMPARE(child(page, "labKd2")->font().pixelSize(), t(7));
        QCOMPARE(child(page, "labTitle")->font().family(), QStringLiteral("Microsoft YaHei UI"));
    }

    // The quick-selection button is narrower in Simplified Chinese, in both
    // operations, and only its width follows the language.
    void quickButtonFollowsLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("width");
        QTest::newRow("zh") << "zh" << 70;
        QTest::newRow("en") << "en" << 105;
        QTest::newRow("tc") << "tc" << 105;
        QTest::newRow("kr") << "kr" << 105;
    }

    // One page goes through three states: built in the row's language, switched to the other
    // width, then switched back at scale 1.5. This shows that setLanguage() reads both the
    // language and the scale factor afresh instead of keeping what the constructor found.
    void quickButtonFollowsLanguage()
    {
        QFETCH(QString, code);
        QFETCH(int, width);
        useLanguage(code);
        PageLumera page;
        QCOMPARE(child(page, "btnQuick")->maximumSize(), QSize(width, 17));
        // Each row needs a partner with the other width: zh switches to en, and the rest switch to
        // zh.
        useLanguage(code == QLatin1String("zh") ? QStringLiteral("en") : QStringLiteral("zh"));
        page.setLanguage();
        QCOMPARE(child(page, "btnQuick")->maximumWidth(), code == QLatin1String("zh") ? 105 : 70);
        useLanguage(code);
        scaleFactor = 1.5f;
        page.setLanguage();
        // At 1.5 the widths are 105 for zh and 157 for the others, truncated from 157.5. The zh
        // result equals the unscaled width of the others, so the height of 25 is what shows that
        // scaling took place.
        QCOMPARE(child(page, "btnQuick")->maximumSize(), QSize(int(width * 1.5f), int(17 * 1.5f)));
    }

    // Every text the language operation sets comes from its key, in every
    // language; the effect rows follow too.
    void textsFromKeys()
    {
        // Pairs of object name and text key. A name listed here must belong to a QLabel or a
        // button, since the loop below casts whatever is not a label to QAbstractButton.
        const QList<QPair<const char *, const char *>> keys = {
            {"labDirection", "lightMode1"}, {"labAngle", "lightMode7"},     {"labColor", "lightMode2"},
            {"labSpeed", "lightMode4"},     {"labWidth", "lightMode5"},     {"radioDirection1", "direction5"},
            {"radioDirection4", "direction8"}, {"radioColor1", "color1"},   {"radioColor2", "color2"},
            {"labSd1", "speed1"},           {"labSd2", "speed2"},           {"labKd1", "width1"},
            {"labKd2", "width2"},           {"btnCenter", "setCenter"},     {"labLumera", "lumeraEditor"},
            {"labQuick1", "quickSel"},      {"labTip2", "keyTip"},          {"btnSave", "button4"},
            {"labLayer", "layer"},          {"labTitle", "opacity"},        {"labTip", "mixedMode"}};
        PageLumera page;
        for (const QString code : {"zh", "tc", "kr", "en"}) {
            useLanguage(code);
            page.setLanguage();
            for (const auto &k : keys) {
                QWidget *w = child(page, k.first);
                const QString text = qobject_cast<QLabel *>(w) ? static_cast<QLabel *>(w)->text()
                                                               : static_cast<QAbstractButton *>(w)->text();
                // Without this check an empty widget text would match an empty lookup result and
                // the comparison below would pass. The key is printed on failure.
                QVERIFY2(!text.isEmpty(), k.second);
                QCOMPARE(text, languageText(QLatin1String(k.second)));
            }
            auto *list = child<QListView>(page, "listView1");
            // The rows are widgets placed on the view's indexes, so their text has to be read from
            // the widget and not from the model.
            auto *row = qobject_cast<FeatureItem *>(list->indexWidget(list->model()->index(0, 0)));
            QVERIFY(row);
            QVERIFY(row->findChild<QLabel *>() != nullptr);
            const QList<QLabel *> labels = row->findChildren<QLabel *>();
            // A row may hold several labels, so one of them carrying the text is enough.
            QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                                [](QLabel *l) { return l->text() == languageText(QStringLiteral("light1")); }));
        }
    }

    // Scaling again rebuilds the effect list without keeping the old rows,
    // reopens the chosen mode (the last one carrying the stored index),
    // records nothing and announces the value.
    void rescaleRebuildsAndRecords()
    {
        PageLumera page;
        // A locked page records nothing whatever happens, so without unlocking, the history checks
        // at the end would prove nothing.
        page.setNoteLocked(false);
        // Assigned straight to the member, so the box and the open mode know nothing of it until
        // setScale() runs. Index 4 appears twice on purpose.
        page.lumera.modes = {mode(1, "one"), mode(4, "four a"), mode(4, "four b"), mode(6, "six")};
        page.lumera.index = 4;
        const int rows = featureRows(page);
        QCOMPARE(rows, 10);
        // The view itself is counted as well as its rows, so a rebuild that left an old list
        // behind would be noticed.
        const int views = page.findChildren<QListView *>().size();
        const int history = page.noteList.size();
        QSignalSpy announced(&page, &PageLumera::lumera_changed);
        for (int i = 0; i < 3; ++i)
            page.setScale();
        QCOMPARE(featureRows(page), rows);
        QCOMPARE(page.findChildren<QListView *>().size(), views);
        // One signal for each of the three setScale() calls.
        QCOMPARE(announced.size(), 3);
        auto *box = child<QComboBox>(page, "cboxMode");
        QCOMPARE(box->count(), 4);
        // Stored index 4 matches positions 1 and 2, and the later one wins. This is a position in
        // the box, not a mode index.
        QCOMPARE(box->currentIndex(), 2);
        QCOMPARE(page.currentMode.name, QStringLiteral("four b"));
        QCOMPARE(page.noteList.size(), history);
        QVERIFY(!page.isEdited());
        QVERIFY(!page.isNoteLocked());
    }

    void rescaleWithoutModes()
    {
        PageLumera page;
        // Replaces whatever the constructor set up, so scaling meets a document with no mode to
        // reopen. The value is still expected to be announced once, with its empty mode list.
        page.lumera = Lumera();
        QSignalSpy announced(&page, &PageLumera::lumera_changed);
        page.setScale();
        QCOMPARE(child<QComboBox>(page, "cboxMode")->count(), 0);
        QCOMPARE(announced.size(), 1);
        QVERIFY(announced.first().first().value<Lumera>().modes.isEmpty());
    }

    // Hover pictures and tips: enter and leave each button and compare.
    void hoverPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("tip");   // 1 info tip, 2 small tip, 0 none
        QTest::newRow("Select") << "btnCon2" << false << "icon_lumera2_2" << "icon_lumera2_1" << 1;
        QTest::newRow("Pen on") << "btnCon3" << false << "icon_lumera3_2" << "icon_lumera3_1" << 1;
        // A disabled Pen or Paintbucket has a picture of its own, ending in _4, which entering and
        // leaving must not replace.
        QTest::newRow("Pen off") << "btnCon3" << true << "icon_lumera3_4" << "icon_lumera3_4" << 1;
        QTest::newRow("Paintbucket off") << "btnCon4" << true << "icon_lumera4_4" << "icon_lumera4_4" << 1;
        QTest::newRow("clear") << "btnCon6" << false << "icon_lumera6_2" << "icon_lumera6_1" << 1;
        QTest::newRow("zoom in") << "btnConMax" << false << "icon_lumera7_2" << "icon_lumera7_1" << 2;
        QTest::newRow("zoom out") << "btnConMin" << false << "icon_lumera8_2" << "icon_lumera8_1" << 2;
        QTest::newRow("Undo") << "btnBack" << false << "icon_lumera9_2" << "icon_lumera9_1" << 2;
        // Disabled Undo and Redo keep the _2 picture after the pointer leaves, where the enabled
        // Undo goes back to _1.
        QTest::newRow("Undo disabled") << "btnBack" << true << "icon_lumera9_2" << "icon_lumera9_2" << 2;
        QTest::newRow("Redo disabled") << "btnForword" << true << "icon_lumera10_2" << "icon_lumera10_2" << 2;
        QTest::newRow("add") << "btnAdd" << false << "icon_add2" << "icon_add1" << 2;
        QTest::newRow("delete") << "btnDelete" << false << "icon_delete2" << "icon_delete1" << 2;
        QTest::newRow("menu") << "btnTool" << false << "def_more2" << "def_more1" << 0;
        QTest::newRow("gradient") << "btnRibEdit" << false << "icon_ribEdit2" << "icon_ribEdit1" << 0;
    }

    void hoverPictures()
    {
        QFETCH(QString, name);
        QFETCH(bool, disabled);
        QFETCH(QString, entered);
        QFETCH(QString, left);
        QFETCH(int, tip);
        PageLumera page;
        // The tip is judged by isVisible(), which is false for any child of a page that is not
        // shown.
        page.show();
        auto *b = button(page, qPrintable(name));
        b->setEnabled(!disabled);
        // Looks for the tip among the page's direct children by class name, which works without
        // including the tip classes. Finding no such child counts as not shown.
        auto tipShown = [&] {
            for (QWidget *w : page.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                const QString cls = QString::fromLatin1(w->metaObject()->className());
                if ((tip == 1 && cls == QLatin1String("ToolTipInfoPopUp"))
                    || (tip == 2 && cls == QLatin1String("ToolTipPopUp")))
                    return w->isVisible();
            }
            return false;
        };
        send(b, QEvent::Enter);
        QVERIFY2(showsIcon(b, QStringLiteral(":/image/%1.png").arg(entered)), qPrintable(entered));
        // Rows with tip 0 skip both tip checks; for them the pictures alone are compared.
        if (tip)
            QVERIFY(tipShown());
        send(b, QEvent::Leave);
        QVERIFY2(showsIcon(b, QStringLiteral(":/image/%1.png").arg(left)), qPrintable(left));
        if (tip)
            QVERIFY(!tipShown());
    }

    // The active tool keeps its picture under the pointer; the tip still shows.
    void checkedToolKeepsItsPicture()
    {
        PageLumera page;
        page.show();
        auto *pen = button(page, "btnCon5");
        pen->click();
        QVERIFY(pen->isChecked());
        // Taken after the click, so the test compares against whatever picture the active state
        // shows, without naming its file.
        const QImage active = image(pen->icon());
        send(pen, QEvent::Enter);
        QCOMPARE(image(pen->icon()), active);
        send(pen, QEvent::Leave);
        QCOMPARE(image(pen->icon()), active);
        // Rules out the idle picture; otherwise a button that never changed at all would pass the
        // comparisons above.
        QVERIFY(!showsIcon(pen, QStringLiteral(":/image/icon_lumera5_1.png")));
    }

    void quickArrowFollowsPointer()
    {
        PageLumera page;
        auto *arrow = child<QLabel>(page, "labQuick2");
        // Both sides are converted to ARGB32 because QImage treats images of different formats as
        // unequal even when their pixels look the same.
        auto shown = [&] { return arrow->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32); };
        auto picture = [](const char *path) {
            return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
        };
        send(arrow, QEvent::Enter);
        QCOMPARE(shown(), picture(":/image/drop_down_arrow2.png"));
        send(arrow, QEvent::Leave);
        QCOMPARE(shown(), picture(":/image/drop_down_arrow1.png"));
    }

    // Pen and Paintbucket going off and on show their pictures at once,
    // checked or not.
    void penAndBucketFollowEnabledState()
    {
        PageLumera page;
        for (const char *name : {"btnCon3", "btnCon4"}) {
            auto *b = button(page, name);
            // The last character of the button's name is also the number in its picture names:
            // btnCon3 gives icon_lumera3_1.png.
            const QString n = QString::fromLatin1(name).right(1);
            b->setEnabled(true);
            QVERIFY(showsIcon(b, QStringLiteral(":/image/icon_lumera%1_1.png").arg(n)));
            b->setEnabled(false);
            QVERIFY(showsIcon(b, QStringLiteral(":/image/icon_lumera%1_4.png").arg(n)));
            b->setEnabled(true);
            // Second round with the button checked: going off and on again must end at the _1
            // picture, not at one for the checked state.
            b->setChecked(true);
            b->setEnabled(false);
            b->setEnabled(true);
            QVERIFY(showsIcon(b, QStringLiteral(":/image/icon_lumera%1_1.png").arg(n)));
        }
    }

    // A click on OK renames although the line loses the focus first; any
    // other loss of focus closes the editor without renaming.
    void renameEditorFocusRule()
    {
        PageLumera page;
        page.lumera.modes = {mode(1, "one")};
        page.lumera.index = 1;
        // Scaling fills the box and opens mode 1, which gives the rename something to act on after
        // the direct assignment above.
        page.setScale();
        auto *editor = child(page, "midEditLayout");
        auto *line = child<QLineEdit>(page, "lineEdit");
        auto *ok = button(page, "btnEditOk");
        auto open = [&] {
            // Invoked by name through the meta-object system; the result is checked because a
            // wrong name or signature fails at run time, not at build time.
            QVERIFY(QMetaObject::invokeMethod(&page, "onMenuPopUpItemClicked", Q_ARG(QString, "rename")));
            // The page is never shown, so isVisible() would be false in any case. isHidden() tells
            // whether the editor itself was hidden.
            QVERIFY(!editor->isHidden());
        };
        // A page that is not shown gets no real focus, so its loss is sent to the line directly.
        auto loseFocus = [&] {
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(line, &out);
        };

        open();
        line->setText(QStringLiteral("other"));
        loseFocus();
        QVERIFY(editor->isHidden());
        QCOMPARE(page.lumera.modes.first().name, QStringLiteral("one"));

        open();
        line->setText(QStringLiteral("renamed"));
        // Plays a real click in its order: the pointer reaches OK, the line loses the focus, then
        // the click arrives. The Enter event is what lets the editor survive the loss of focus.
        send(ok, QEvent::Enter);
        loseFocus();
        QVERIFY(!editor->isHidden());
        ok->click();
        QCOMPARE(page.lumera.modes.first().name, QStringLiteral("renamed"));

        // Takes the pointer off OK again, so the next loss of focus must close the editor as it
        // did the first time.
        send(ok, QEvent::Leave);
        open();
        loseFocus();
        QVERIFY(editor->isHidden());
    }

    // The cover over the effect list takes the list's size, also when the
    // page was resized while another page was shown.
    void coverFollowsTheEffectList()
    {
        PageLumera page;
        page.resize(1280, 564);
        page.show();
        page.clearKeySelection();
        page.hide();
        // Resizing a hidden page defers its resize event and layout until it is shown, so a cover
        // sized at hide time would keep the old measurements.
        page.resize(1600, 800);
        page.show();
        // Lets posted layout requests run before any geometry is compared.
        QCoreApplication::processEvents();
        QFrame *cover = nullptr;
        for (QFrame *f : page.findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The cover is recognised by its background colour in the style sheet, so changing
            // that colour on the page means changing it here too.
            if (f->isVisible() && f->styleSheet().contains(QLatin1String("rgba(15,15,15,80%)")))
                cover = f;
        }
        QVERIFY(cover);
        auto *list = page.findChild<QWidget *>(QStringLiteral("leftListLayout"));
        QVERIFY(list);
        QCOMPARE(cover->size(), list->size());
        // The cover is a direct child of the page, while the list may sit deeper, so the list's
        // origin is mapped to page coordinates first.
        QCOMPARE(cover->pos(), list->mapTo(&page, QPoint(0, 0)));
    }
};

QUOR_TEST_MAIN(TestLumeraLayout)
#include "tst_lumeralayout.moc"
