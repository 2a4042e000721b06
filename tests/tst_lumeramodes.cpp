// The lighting editor's light modes and layers as the user works them: the
// mode stored in the file chosen at start, the light-mode menu (numbering and
// names of create, import and copy, deleting, renaming, exporting) and the
// layer list (add, delete, opacity, power). Every change reaches the history
// and hands a copy of the mode to the engine.

#include "quortest.h"

#include "lumeradump.h"
#include "settingstest.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/languagesettings.h"
#include "core/settingsxml.h"
#include "lumera/lumerathread.h"
#include "page/lumera/layeritem.h"
#include "page/lumera/lumeramenupopup.h"
#include "page/lumera/pagelumera.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/mmessagebox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

LumeraLayer layer(int index, int effects = 1)
{
    LumeraLayer l;
    l.index = index;
    l.name = QStringLiteral("L%1").arg(index);
    for (int e = 0; e < effects; ++e) {
        LumeraEffect effect;
        effect.index = e;
        effect.mode = EffectStatic;
        effect.color1 = QColor(10 * index, e, 0);
        effect.color2 = QColor(0, e, 10 * index);
        effect.zone.insert(QStringLiteral("kb"), {index, e});
        l.effects << effect;
    }
    return l;
}

// Modes with the given numbers, each with the given layer numbers.
Lumera document(const QList<int> &modes, int selected, const QList<int> &layers = {1})
{
    Lumera lumera;
    lumera.index = selected;
    for (int index : modes) {
        LumeraMode mode;
        mode.index = index;
        mode.name = QStringLiteral("mode %1").arg(index);
        for (int l : layers)
            mode.layers << layer(l);
        lumera.modes << mode;
    }
    return lumera;
}

QString editorFile()
{
    return dataPath + QStringLiteral("/xml/quor_lumera.xml");
}

// A page started on the stored document, recording changes as after start-up.
std::unique_ptr<PageLumera> page(const Lumera &stored, bool writeFile = true)
{
    if (writeFile)
        SettingsXml::writeLumeraFile(stored, editorFile());
    auto p = std::make_unique<PageLumera>();
    p->setNoteLocked(false);
    p->show();
    return p;
}

template <typename T>
T *part(QObject *page, const char *name)
{
    T *found = page->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Picks an entry of the light-mode menu as the user does.
void menu(PageLumera &page, const char *entry)
{
    part<QPushButton>(&page, "btnTool")->click();
    auto *popup = page.findChild<LumeraMenuPopUp *>();
    QVERIFY(popup);
    QTest::mousePress(part<QLabel>(popup, entry), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList modeIndexes(const PageLumera &page)
{
    QStringList list;
    for (const LumeraMode &m : page.lumera.modes)
        list << QString::number(m.index);
    return list;
}

QStringList boxTexts(PageLumera &page)
{
    auto *box = part<QComboBox>(&page, "cboxMode");
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The layer rows as index:name, the selected row marked with "*".
QStringList layerRows(PageLumera &page)
{
    auto *view = part<QListView>(&page, "listView2");
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        auto *item = qobject_cast<LayerItem *>(view->indexWidget(view->model()->index(r, 0)));
        if (!item)
            return {"missing row widget"};
        rows << QStringLiteral("%1%2:%3").arg(item->selected ? "*" : "").arg(item->index).arg(item->name);
    }
    return rows;
}

LayerItem *layerRow(PageLumera &page, int row)
{
    auto *view = part<QListView>(&page, "listView2");
    return qobject_cast<LayerItem *>(view->indexWidget(view->model()->index(row, 0)));
}

// What the engine computes from: the page's current mode, by value.
void checkEngineHasCurrentMode(PageLumera &page)
{
    LumeraMode engineMode;
    engineMode.index = page.currentMode.index;
    engineMode.name = page.currentMode.name;
    engineMode.layers = page.engine->currentLayers();
    // The engine keeps each gradient in position order.
    LumeraMode sorted = page.currentMode;
    for (LumeraLayer &l : sorted.layers) {
        for (LumeraEffect &e : l.effects)
            SettingsXml::sortRibbonItems(e.ribbon);
    }
    QCOMPARE(LumeraDump::mode(engineMode), LumeraDump::mode(sorted));
    // The working value holds the same mode.
    const auto stored = std::find_if(page.lumera.modes.cbegin(), page.lumera.modes.cend(),
                                     [&](const LumeraMode &m) { return m.index == page.currentMode.index; });
    QVERIFY(stored != page.lumera.modes.cend());
    QCOMPARE(LumeraDump::mode(*stored), LumeraDump::mode(page.currentMode));
    QCOMPARE(page.lumera.index, page.currentMode.index);
}

} // namespace

class TestLumeraModes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        scaleFactor = 1.0f;
        isLogin = false;
        languageCode = QStringLiteral("en");
        delete languageSettings;
        languageSettings = new LanguageSettings(QStringLiteral(":/language/language_en.ini"));
        FileDialog::answer = nullptr;
        SettingsXml::beforeCommit = nullptr;
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
    }

    // The page opens on the mode the file names, records nothing and drives
    // the engine with it; an index naming no mode opens the first one.
    void startShowsTheStoredMode_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("row");
        QTest::newRow("second of three") << 5 << 1;
        QTest::newRow("last of three") << 7 << 2;
        QTest::newRow("no such mode") << 9 << 0;
    }

    void startShowsTheStoredMode()
    {
        QFETCH(int, stored);
        QFETCH(int, row);
        auto p = page(document({1, 5, 7}, stored, {4, 2}));
        QCOMPARE(boxTexts(*p), (QStringList{"mode 1", "mode 5", "mode 7"}));
        QCOMPARE(part<QComboBox>(p.get(), "cboxMode")->currentIndex(), row);
        QCOMPARE(p->currentMode.index, QList<int>({1, 5, 7}).at(row));
        QCOMPARE(layerRows(*p), (QStringList{"*4:L4", "2:L2"}));
        QCOMPARE(p->currentLayer.index, 4);
        checkEngineHasCurrentMode(*p);
        QCOMPARE(p->noteList.size(), 1);
        QCOMPARE(p->noteList.first().index, stored);
        QVERIFY(!p->isEdited());
        QVERIFY(!part<QPushButton>(p.get(), "btnBack")->isEnabled());
    }

    void startWithoutFile()
    {
        auto p = page(Lumera(), false);
        QVERIFY(boxTexts(*p).isEmpty());
        QVERIFY(layerRows(*p).isEmpty());
        QCOMPARE(p->noteList.size(), 1);
        QVERIFY(p->noteList.first().modes.isEmpty());
        QVERIFY(!QFile::exists(editorFile()));
    }

    // A new mode takes the last mode's number plus one and the name
    // EFFECT<number>, whatever it is made from; it is chosen and recorded.
    void numbering_data()
    {
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("index");
        QTest::newRow("create in an empty editor") << QList<int>{} << "labCreate" << 1;
        QTest::newRow("create after 1 and 5") << QList<int>{1, 5} << "labCreate" << 6;
        QTest::newRow("create after 5 and 1") << QList<int>{5, 1} << "labCreate" << 2;
        QTest::newRow("import into an empty editor") << QList<int>{} << "labImport" << 1;
        QTest::newRow("import after 1 and 5") << QList<int>{1, 5} << "labImport" << 6;
        QTest::newRow("copy after 1 and 5") << QList<int>{1, 5} << "labCopy" << 6;
    }

    void numbering()
    {
        QFETCH(QList<int>, modes);
        QFETCH(QString, entry);
        QFETCH(int, index);
        QTemporaryDir dir;
        LumeraMode exported;
        exported.index = 42;
        exported.name = QStringLiteral("Sunset");
        exported.layers = {layer(3, 2), layer(8)};
        exported.layers[0].effects[1].ribbon = {{Qt::red, 0.9f}, {Qt::blue, 0.1f}};
        const QString tlp = dir.filePath(QStringLiteral("sunset.tlp"));
        QVERIFY(SettingsXml::exportLightMode(exported, tlp));
        FileDialog::answer = [&](FileDialog::Kind kind, const QString &, const QString &filter) {
            return kind == FileDialog::Open && filter == QLatin1String("*.tlp") ? tlp : QString();
        };

        auto p = page(document(modes, modes.isEmpty() ? 0 : modes.first(), {1, 2}));
        const LumeraMode copied = p->currentMode;
        const int entries = p->noteList.size();
        menu(*p, qPrintable(entry));

        QCOMPARE(p->lumera.modes.size(), modes.size() + 1);
        const LumeraMode added = p->lumera.modes.last();
        QCOMPARE(added.index, index);
        QCOMPARE(added.name, QStringLiteral("EFFECT%1").arg(index));
        QCOMPARE(boxTexts(*p).last(), added.name);
        QCOMPARE(part<QComboBox>(p.get(), "cboxMode")->currentIndex(), modes.size());
        QCOMPARE(p->currentMode.index, index);
        checkEngineHasCurrentMode(*p);
        QCOMPARE(p->noteList.size(), entries + 1);
        QCOMPARE(LumeraDump::lumera(p->noteList.last()), LumeraDump::lumera(p->lumera));
        QVERIFY(p->isEdited());

        LumeraMode expected;
        if (entry == "labCreate") {
            LumeraLayer first;
            first.index = 1;
            first.name = languageText(QStringLiteral("effectLayer")) + QStringLiteral(" 1");
            QCOMPARE(first.name, QStringLiteral("Effect Layer 1"));
            first.effects = {PageLumera::defaultNewEffect()};
            expected.layers = {first};
            QCOMPARE(LumeraDump::effect(p->currentEffect), LumeraDump::effect(first.effects.first()));
        } else {
            // Layers as stored, stops of an import in the file's order.
            expected = entry == "labImport" ? exported : copied;
        }
        expected.index = index;
        expected.name = added.name;
        QCOMPARE(LumeraDump::mode(added), LumeraDump::mode(expected));
    }

    // The new layer of a created mode and its first effect.
    void defaultNewEffect()
    {
        QStringList expected = {"index=0", "mode=0", "random=0", "speed=5", "width=1", "angle=90",
                                "direction=0", "center=0,0", "color1=#ffff0000", "color2=#ff00ff00",
                                "ribbon=#00000000@0"};
        QCOMPARE(LumeraDump::effect(PageLumera::defaultNewEffect()), expected);
    }

    // A cancelled dialog or a file without a light mode adds nothing.
    void importAddsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: the dialog is cancelled
        QTest::newRow("cancelled") << QByteArray();
        QTest::newRow("not XML") << QByteArray("this is no light mode");
        QTest::newRow("no light mode") << QByteArray("<Parameters><layer index=\"1\"/></Parameters>");
    }

    void importAddsNothing()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.tlp"));
        if (!content.isEmpty())
            QVERIFY(SettingsTest::writeFile(path, content));
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) {
            return content.isEmpty() ? QString() : path;
        };
        auto p = page(document({1, 2}, 2));
        if (!content.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no light mode in"));
        menu(*p, "labImport");
        QCOMPARE(modeIndexes(*p), (QStringList{"1", "2"}));
        QCOMPARE(p->noteList.size(), 1);
        QCOMPARE(p->currentMode.index, 2);
    }

    // Deleting the chosen mode shows the one above it; the last mode stays.
    void deleting_data()
    {
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("shown");
        QTest::newRow("second of three") << QList<int>{1, 2, 3} << 2 << QStringList{"1", "3"} << 1;
        QTest::newRow("first of three") << QList<int>{1, 2, 3} << 1 << QStringList{"2", "3"} << 2;
        QTest::newRow("last of three") << QList<int>{1, 2, 3} << 3 << QStringList{"1", "2"} << 2;
        QTest::newRow("the only one") << QList<int>{4} << 4 << QStringList{"4"} << 4;
    }

    void deleting()
    {
        QFETCH(QList<int>, modes);
        QFETCH(int, chosen);
        QFETCH(QStringList, left);
        QFETCH(int, shown);
        auto p = page(document(modes, chosen));
        menu(*p, "labDelete");
        QCOMPARE(modeIndexes(*p), left);
        QCOMPARE(p->currentMode.index, shown);
        QCOMPARE(boxTexts(*p).size(), left.size());
        QCOMPARE(boxTexts(*p).at(part<QComboBox>(p.get(), "cboxMode")->currentIndex()),
                 QStringLiteral("mode %1").arg(shown));
        checkEngineHasCurrentMode(*p);
        QCOMPARE(p->noteList.size(), modes.size() > 1 ? 2 : 1);
    }

    // Choosing a mode in the box: recorded, layers listed, engine told.
    void choosingAMode()
    {
        auto p = page(document({1, 2}, 1, {1}));
        p->lumera.modes[1].layers = {layer(6), layer(2)};
        auto *box = part<QComboBox>(p.get(), "cboxMode");
        emit box->activated(1);
        QCOMPARE(p->currentMode.index, 2);
        QCOMPARE(layerRows(*p), (QStringList{"*6:L6", "2:L2"}));
        checkEngineHasCurrentMode(*p);
        QCOMPARE(p->noteList.size(), 2);
        emit box->activated(2);   // no such row
        emit box->activated(-1);
        QCOMPARE(p->currentMode.index, 2);
        QCOMPARE(p->noteList.size(), 2);
    }

    // Adding puts the smallest free number on top and chooses it; deleting
    // removes the chosen row and chooses the first.
    void addingAndDeletingLayers()
    {
        auto p = page(document({1}, 1, {1, 3}));
        part<QPushButton>(p.get(), "btnAdd")->click();
        QCOMPARE(layerRows(*p), (QStringList{"*2:Effect Layer 2", "1:L1", "3:L3"}));
        QCOMPARE(p->currentLayer.index, 2);
        QCOMPARE(LumeraDump::effect(p->currentLayer.effects.value(0)),
                 LumeraDump::effect(PageLumera::defaultNewEffect()));
        QCOMPARE(p->currentLayer.effects.size(), 1);
        QCOMPARE(p->currentLayer.tran, 100);
        QVERIFY(p->currentLayer.power);
        checkEngineHasCurrentMode(*p);
        QCOMPARE(p->noteList.size(), 2);

        part<QPushButton>(p.get(), "btnAdd")->click();
        QCOMPARE(layerRows(*p).first(), QStringLiteral("*4:Effect Layer 4"));

        // Delete the chosen second row (layer 2).
        auto *view = part<QListView>(p.get(), "listView2");
        view->setCurrentIndex(view->model()->index(1, 0));
        QMetaObject::invokeMethod(view, "clicked", Q_ARG(QModelIndex, view->model()->index(1, 0)));
        QCOMPARE(p->currentLayer.index, 2);
        part<QPushButton>(p.get(), "btnDelete")->click();
        QCOMPARE(layerRows(*p), (QStringList{"*4:Effect Layer 4", "1:L1", "3:L3"}));
        QCOMPARE(p->currentLayer.index, 4);
        checkEngineHasCurrentMode(*p);
        QCOMPARE(p->noteList.size(), 4);

        for (int i = 0; i < 3; ++i)
            part<QPushButton>(p.get(), "btnDelete")->click();
        QVERIFY(layerRows(*p).isEmpty());
        QVERIFY(p->lumera.modes.first().layers.isEmpty());
        QCOMPARE(p->noteList.size(), 7);
        // Nothing left to delete: nothing recorded.
        part<QPushButton>(p.get(), "btnDelete")->click();
        QCOMPARE(p->noteList.size(), 7);
        part<QPushButton>(p.get(), "btnAdd")->click();
        QCOMPARE(layerRows(*p), QStringList{"*1:Effect Layer 1"});
        checkEngineHasCurrentMode(*p);
    }

    // Old rows go with their model: repeated rebuilds keep one row widget per layer.
    void layerRowsDoNotPileUp()
    {
        auto p = page(document({1}, 1, {1, 2}));
        for (int i = 0; i < 5; ++i)
            p->initLayerList();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(p->findChildren<LayerItem *>().size(), 2);
    }

    // Opacity and power from a row change that layer, the chosen copy when
    // it is the chosen one, the history and the engine.
    void opacityAndPower()
    {
        auto p = page(document({1}, 1, {1, 2}));
        QCOMPARE(p->currentLayer.index, 1);
        part<QSpinBox>(layerRow(*p, 1), "spinBox")->setValue(30);   // layer 2, not chosen
        QCOMPARE(p->lumera.modes.first().layers.at(1).tran, 30);
        QCOMPARE(p->currentLayer.tran, 100);
        checkEngineHasCurrentMode(*p);
        QCOMPARE(p->noteList.size(), 2);

        part<QPushButton>(layerRow(*p, 0), "btnPower")->click();   // the chosen layer 1
        QVERIFY(!p->lumera.modes.first().layers.at(0).power);
        QVERIFY(!p->currentLayer.power);
        checkEngineHasCurrentMode(*p);
        QCOMPARE(p->noteList.size(), 3);

        // Editing one of its effects afterwards keeps the layer off.
        p->currentLayer.effects[0].speed = 9;
        p->updateLayer();
        p->updateLightMode();
        QVERIFY(!p->lumera.modes.first().layers.at(0).power);
        QCOMPARE(p->lumera.modes.first().layers.at(0).effects.at(0).speed, 9);
        QCOMPARE(p->lumera.modes.first().layers.at(1).tran, 30);
    }

    // Renaming saves at once and records nothing; an empty name changes nothing.
    void renaming()
    {
        auto p = page(document({1, 2}, 2));
        QSignalSpy announced(p.get(), &PageLumera::lumera_changed);
        menu(*p, "labRaname");
        auto *edit = part<QLineEdit>(p.get(), "lineEdit");
        QVERIFY(part<QWidget>(p.get(), "midEditLayout")->isVisible());
        QVERIFY(!part<QWidget>(p.get(), "cboxMode")->isVisible());
        QVERIFY(!part<QWidget>(p.get(), "btnTool")->isVisible());
        QCOMPARE(edit->text(), QStringLiteral("mode 2"));

        edit->setText(QString());
        part<QPushButton>(p.get(), "btnEditOk")->click();
        QCOMPARE(boxTexts(*p), (QStringList{"mode 1", "mode 2"}));
        QVERIFY(!part<QWidget>(p.get(), "midEditLayout")->isVisible());
        QVERIFY(part<QWidget>(p.get(), "cboxMode")->isVisible());
        QCOMPARE(announced.size(), 0);

        QFile::remove(editorFile());
        menu(*p, "labRaname");
        edit->setText(QStringLiteral("Night ✓"));
        part<QPushButton>(p.get(), "btnEditOk")->click();
        QCOMPARE(boxTexts(*p), (QStringList{"mode 1", "Night ✓"}));
        QCOMPARE(part<QComboBox>(p.get(), "cboxMode")->currentIndex(), 1);
        QCOMPARE(p->currentMode.name, QStringLiteral("Night ✓"));
        QCOMPARE(announced.size(), 1);
        QCOMPARE(p->noteList.size(), 1);
        const XmlTree::Node file = XmlTree::fromFile(editorFile());
        QCOMPARE(file.children.size(), 2);
        QCOMPARE(file.children.at(1).attributes.value("name"), QStringLiteral("Night ✓"));
        QVERIFY(!part<QWidget>(p.get(), "midEditLayout")->isVisible());
    }

    // The chosen mode goes to the file the user names (with the extension when
    // the name has none); a failed write is told.
    void exporting()
    {
        QTemporaryDir dir;
        QString answer;
        QStringList asked;
        FileDialog::answer = [&](FileDialog::Kind kind, const QString &, const QString &filter) {
            asked << QStringLiteral("%1 %2").arg(kind == FileDialog::Open ? "open" : "save", filter);
            return answer;
        };
        auto p = page(document({1, 2}, 2, {1, 2}));
        menu(*p, "labExport");   // cancelled
        QCOMPARE(asked, QStringList{"save *.tlp"});

        answer = dir.filePath(QStringLiteral("mine.tlp"));
        menu(*p, "labExport");
        const QString expected = dir.filePath(QStringLiteral("expected.tlp"));
        QVERIFY(SettingsXml::exportLightMode(p->lumera.modes.at(1), expected));
        QUOR_COMPARE_XML(XmlTree::fromFile(answer), XmlTree::fromFile(expected));
        QCOMPARE(p->noteList.size(), 1);

        // Typed without an extension: written with the filter's.
        answer = dir.filePath(QStringLiteral("typed"));
        menu(*p, "labExport");
        QVERIFY(!QFile::exists(answer));
        QUOR_COMPARE_XML(XmlTree::fromFile(answer + QStringLiteral(".tlp")), XmlTree::fromFile(expected));

        answer = dir.filePath(QStringLiteral("blocked/inside.tlp"));
        QVERIFY(SettingsTest::writeFile(dir.filePath(QStringLiteral("blocked")), "x"));
        QTest::ignoreMessage(QtDebugMsg, "open for add error!");
        menu(*p, "labExport");
        auto *box = p->findChild<MMessageBox *>();
        QVERIFY(box);
        QStringList texts;
        for (const QLabel *label : box->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(languageText(QStringLiteral("writeFail"))), qPrintable(texts.join('|')));
        box->close();
    }

    // Without modes there is nothing to export and no mode to add a layer to.
    void emptyEditor()
    {
        bool asked = false;
        FileDialog::answer = [&](FileDialog::Kind, const QString &, const QString &) {
            asked = true;
            return QString();
        };
        auto p = page(Lumera(), false);
        menu(*p, "labExport");
        QVERIFY(!asked);
        part<QPushButton>(p.get(), "btnAdd")->click();
        QVERIFY(layerRows(*p).isEmpty());
        QVERIFY(p->currentMode.layers.isEmpty());
        QCOMPARE(p->noteList.size(), 1);
        QVERIFY(!p->isEdited());
    }
};

QUOR_TEST_MAIN(TestLumeraModes)
#include "tst_lumeramodes.moc"
