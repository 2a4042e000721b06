// The lighting editor's undo history and zoom: recording, Undo and Redo with
// their buttons, what a locked or hidden page records, a reload after a
// download, and the zoom steps with their file.

#include "quortest.h"

#include "lumeradump.h"
#include "settingstest.h"
#include "xmltree.h"

#include "core/global.h"
#include "core/settingsxml.h"
#include "lumera/lumerathread.h"
#include "page/lumera/lumerakeyboard.h"
#include "page/lumera/lumeramouse.h"
#include "page/lumera/pagelumera.h"

#include <QComboBox>
#include <QListView>
#include <QPushButton>

#include <memory>

namespace {

Lumera document(const QList<int> &modes, int selected)
{
    Lumera lumera;
    lumera.index = selected;
    for (int index : modes) {
        LumeraMode mode;
        mode.index = index;
        mode.name = QStringLiteral("mode %1").arg(index);
        LumeraLayer layer;
        layer.index = 1;
        mode.layers << layer;
        lumera.modes << mode;
    }
    return lumera;
}

QString xmlPath(const QString &file)
{
    return dataPath + QStringLiteral("/xml/") + file;
}

std::unique_ptr<PageLumera> page(const Lumera &stored, bool unlocked = true, bool shown = true)
{
    SettingsXml::writeLumeraFile(stored, xmlPath(QStringLiteral("quor_lumera.xml")));
    auto p = std::make_unique<PageLumera>();
    if (unlocked)
        p->setNoteLocked(false);
    if (shown)
        p->show();
    return p;
}

QPushButton *button(PageLumera &page, const char *name)
{
    return page.findChild<QPushButton *>(QLatin1String(name));
}

// Undo, Redo and Save enabled, as "UR S" with "-" for a disabled one.
QString buttons(PageLumera &page)
{
    return QStringLiteral("%1%2 %3")
        .arg(button(page, "btnBack")->isEnabled() ? "U" : "-", button(page, "btnForword")->isEnabled() ? "R" : "-",
             button(page, "btnSave")->isEnabled() ? "S" : "-");
}

int layerCount(const Lumera &lumera, int mode = 0)
{
    return lumera.modes.value(mode).layers.size();
}

Device keyboard(const QString &name, int type, const QPoint &point)
{
    Device d;
    d.name = name;
    d.type = type;
    d.model = 3;
    d.pid = QStringLiteral("0140");
    d.opened = true;
    d.lumera = 1;
    d.width = 300;
    d.height = 120;
    d.point = point;
    for (int i = 0; i < 3; ++i) {
        KeyBtn k;
        k.index = (type == DeviceType::Mouse ? 1000 : 0) + i;
        k.lightIndex = k.index;
        k.tag = type == DeviceType::Mouse ? QStringLiteral("light") : QStringLiteral("key");
        k.x = float(20 * i);
        k.width = 18;
        k.height = 18;
        d.keys << k;
    }
    return d;
}

} // namespace

class TestLumeraHistory : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        scaleFactor = 1.0f;
        isLogin = false;
        SettingsXml::beforeCommit = nullptr;
        QDir(dataPath + QStringLiteral("/xml")).removeRecursively();
    }

    // Three changes, two Undos, a new change: the redone future is gone.
    void undoRedoScript()
    {
        auto p = page(document({1, 2}, 1));
        QCOMPARE(buttons(*p), QStringLiteral("-- -"));
        for (int i = 0; i < 3; ++i)
            button(*p, "btnAdd")->click();
        QCOMPARE(p->noteList.size(), 4);
        QCOMPARE(buttons(*p), QStringLiteral("U- S"));

        button(*p, "btnBack")->click();
        button(*p, "btnBack")->click();
        QCOMPARE(p->noteIndex, 1);
        QCOMPARE(layerCount(p->lumera), 2);
        QCOMPARE(p->findChild<QListView *>("listView2")->model()->rowCount(), 2);
        QCOMPARE(p->noteList.size(), 4);   // restoring records nothing
        QCOMPARE(buttons(*p), QStringLiteral("UR S"));

        // A new change: the mode chosen from the box.
        emit p->findChild<QComboBox *>("cboxMode")->activated(1);
        QCOMPARE(p->noteList.size(), 3);
        QCOMPARE(p->noteIndex, 2);
        QCOMPARE(layerCount(p->noteList.at(0)), 1);
        QCOMPARE(layerCount(p->noteList.at(1)), 2);
        QCOMPARE(p->noteList.at(2).index, 2);
        QCOMPARE(layerCount(p->noteList.at(2)), 2);
        QCOMPARE(buttons(*p), QStringLiteral("U- S"));
    }

    // Undo to the first entry and Redo to the newest, with the buttons and
    // the mode each entry had chosen.
    void undoAndRedoToTheEnds()
    {
        auto p = page(document({1, 2}, 1));
        auto *box = p->findChild<QComboBox *>("cboxMode");
        emit box->activated(1);
        button(*p, "btnAdd")->click();
        QCOMPARE(p->noteList.size(), 3);

        button(*p, "btnBack")->click();
        QCOMPARE(buttons(*p), QStringLiteral("UR S"));
        button(*p, "btnBack")->click();
        QCOMPARE(buttons(*p), QStringLiteral("-R S"));
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(p->currentMode.index, 1);
        QCOMPARE(LumeraDump::lumera(p->lumera), LumeraDump::lumera(p->noteList.first()));
        QVERIFY(!p->isNoteLocked());

        // No older entry: only the cursor and the button are corrected.
        QMetaObject::invokeMethod(p.get(), "on_btnBack_clicked");
        QCOMPARE(p->noteIndex, 0);
        QCOMPARE(buttons(*p), QStringLiteral("-R S"));
        QVERIFY(!p->isNoteLocked());

        button(*p, "btnForword")->click();
        QCOMPARE(buttons(*p), QStringLiteral("UR S"));
        QCOMPARE(box->currentIndex(), 1);
        button(*p, "btnForword")->click();
        QCOMPARE(buttons(*p), QStringLiteral("U- S"));
        QCOMPARE(layerCount(p->lumera, 1), 2);
        QCOMPARE(p->noteList.size(), 3);
        QMetaObject::invokeMethod(p.get(), "on_btnForword_clicked");
        QCOMPARE(p->noteIndex, 2);
        QVERIFY(!p->isNoteLocked());
    }

    // Undo to a start without modes: nothing of the undone mode stays listed
    // or reaches the engine.
    void undoToAnEmptyEditor()
    {
        auto p = page(Lumera());
        QMetaObject::invokeMethod(p.get(), "onMenuPopUpItemClicked", Q_ARG(QString, QStringLiteral("create")));
        QCOMPARE(p->lumera.modes.size(), 1);
        QVERIFY(!p->engine->currentLayers().isEmpty());
        button(*p, "btnBack")->click();
        QVERIFY(p->lumera.modes.isEmpty());
        QCOMPARE(p->findChild<QComboBox *>("cboxMode")->count(), 0);
        QCOMPARE(p->findChild<QListView *>("listView2")->model()->rowCount(), 0);
        QVERIFY(p->engine->currentLayers().isEmpty());
        QVERIFY(p->currentMode.layers.isEmpty());
    }

    // Before the window's start-up ends nothing is recorded; afterwards a
    // hidden page records without becoming edited, and leaves Redo as it was.
    void lockedAndHiddenPages()
    {
        auto p = page(document({1}, 1), false);
        QVERIFY(p->isNoteLocked());
        button(*p, "btnAdd")->click();
        QCOMPARE(p->noteList.size(), 1);
        QCOMPARE(buttons(*p), QStringLiteral("-- -"));
        QVERIFY(!p->isEdited());

        p->setNoteLocked(false);
        p->hide();
        button(*p, "btnAdd")->click();
        QCOMPARE(p->noteList.size(), 2);
        QCOMPARE(buttons(*p), QStringLiteral("U- -"));
        QVERIFY(!p->isEdited());

        p->show();
        button(*p, "btnAdd")->click();
        button(*p, "btnBack")->click();
        QCOMPARE(buttons(*p), QStringLiteral("UR S"));
        p->hide();
        button(*p, "btnAdd")->click();
        QCOMPARE(p->noteList.size(), 3);
        QCOMPARE(p->noteIndex, 2);
        QCOMPARE(buttons(*p), QStringLiteral("UR S"));
        // Redo finds nothing newer and only turns itself off.
        const QStringList before = LumeraDump::lumera(p->lumera);
        button(*p, "btnForword")->click();
        QCOMPARE(p->noteIndex, 2);
        QCOMPARE(buttons(*p), QStringLiteral("U- S"));
        QCOMPARE(LumeraDump::lumera(p->lumera), before);
    }

    // Laying the page out again records nothing and asks for no save.
    void scalingIsNoEdit()
    {
        auto p = page(document({1, 2}, 2));
        p->setScale();
        QCOMPARE(p->noteList.size(), 1);
        QVERIFY(!p->isEdited());
        QCOMPARE(p->currentMode.index, 2);
        QVERIFY(!p->isNoteLocked());
        // A page still locked stays locked.
        p->setNoteLocked(true);
        p->setScale();
        QVERIFY(p->isNoteLocked());
    }

    // A reload after a download is the history's only entry: neither Undo
    // nor a discard brings back what was shown before.
    void reloadResetsTheHistory()
    {
        auto p = page(document({1}, 1));
        button(*p, "btnAdd")->click();
        button(*p, "btnAdd")->click();
        button(*p, "btnBack")->click();
        SettingsXml::writeLumeraFile(document({7, 8}, 8), p->lumeraPath);

        p->reloadFile();
        QCOMPARE(p->noteList.size(), 1);
        QCOMPARE(p->noteIndex, 0);
        QCOMPARE(p->noteList.first().index, 8);
        QCOMPARE(p->noteList.first().modes.size(), 2);
        QCOMPARE(p->currentMode.index, 8);
        QVERIFY(!p->isEdited());
        QCOMPARE(buttons(*p), QStringLiteral("-- -"));

        QMetaObject::invokeMethod(p.get(), "on_btnBack_clicked");
        QCOMPARE(p->currentMode.index, 8);
        p->finishEdit(1);
        QCOMPARE(p->lumera.modes.size(), 2);
        QCOMPARE(p->currentMode.index, 8);

        // Changes after the reload are recorded behind it as usual.
        button(*p, "btnAdd")->click();
        QCOMPARE(p->noteList.size(), 2);
        QCOMPARE(buttons(*p), QStringLiteral("U- S"));
    }

    // The stored zoom step: missing, out of range, not a number, each limit.
    void zoomFile_data()
    {
        QTest::addColumn<QByteArray>("content");   // "-" for no file
        QTest::addColumn<int>("step");
        QTest::newRow("no file") << QByteArray("-") << 0;
        QTest::newRow("no attribute") << QByteArray("<Parameters/>") << 0;
        QTest::newRow("not a number") << QByteArray("<Parameters scale=\"big\"/>") << 0;
        QTest::newRow("not XML") << QByteArray("scale=7") << 0;
        QTest::newRow("0") << QByteArray("<Parameters scale=\"0\"/>") << 0;
        QTest::newRow("8") << QByteArray("<Parameters scale=\"8\"/>") << 8;
        QTest::newRow("9") << QByteArray("<Parameters scale=\"9\"/>") << 5;
        QTest::newRow("-1") << QByteArray("<Parameters scale=\"-1\"/>") << 5;
        QTest::newRow("huge") << QByteArray("<Parameters scale=\"2147483647\"/>") << 5;
    }

    void zoomFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, step);
        if (content != "-")
            QVERIFY(SettingsTest::writeFile(xmlPath(QStringLiteral("quor_lumeraScale.xml")), content));
        PageLumera p;
        QCOMPARE(p.zoomIndex, step);
        p.setDeviceList({keyboard(QStringLiteral("kb"), DeviceType::Keyboard, QPoint(100, 40))});
        const float f = PageLumera::zoomSteps[step];
        QCOMPARE(p.keyboardCanvases.first()->pos(), QPoint(int(100 * f), int(40 * f)));
        QCOMPARE(p.keyboardCanvases.first()->scale(), f);
        QCOMPARE(p.findChild<QWidget *>("scrollContents")->minimumSize(), QSize(int(2510 * f), int(1800 * f)));
    }

    // Each zoom step moves every canvas to its scaled point and size and
    // stores the step; past either end nothing moves and nothing is written.
    void zoomSteps()
    {
        scaleFactor = 1.25f;
        SettingsTest::writeFile(xmlPath(QStringLiteral("quor_lumeraScale.xml")), "<Parameters scale=\"5\"/>");
        PageLumera p;
        p.setDeviceList({keyboard(QStringLiteral("kb"), DeviceType::Keyboard, QPoint(100, 40)),
                         keyboard(QStringLiteral("ms"), DeviceType::Mouse, QPoint(1000, 601))});
        auto place = [&](int step) {
            const float s = PageLumera::zoomSteps[step] * 1.25f;
            QCOMPARE(p.keyboardCanvases.first()->pos(), QPoint(int(100 * s), int(40 * s)));
            QCOMPARE(p.mouseCanvases.first()->pos(), QPoint(int(1000 * s), int(601 * s)));
            QCOMPARE(p.keyboardCanvases.first()->scale(), s);
            QCOMPARE(p.mouseCanvases.first()->scale(), s);
            QCOMPARE(p.findChild<QWidget *>("label")->geometry(), QRect(0, 0, int(2510 * s), int(1800 * s)));
        };
        const QString file = xmlPath(QStringLiteral("quor_lumeraScale.xml"));
        auto stored = [&] { return XmlTree::fromFile(file).attributes.value(QStringLiteral("scale")); };

        button(p, "btnConMax")->click();
        QCOMPARE(p.zoomIndex, 6);
        place(6);
        QCOMPARE(stored(), QStringLiteral("6"));
        QCOMPARE(XmlTree::fromFile(file).tag, QStringLiteral("Parameters"));

        button(p, "btnConMax")->click();
        button(p, "btnConMax")->click();
        QCOMPARE(p.zoomIndex, 8);
        QFile::remove(file);
        button(p, "btnConMax")->click();
        QCOMPARE(p.zoomIndex, 8);
        place(8);
        QVERIFY(!QFile::exists(file));
        QVERIFY(button(p, "btnConMax")->isEnabled());

        for (int i = 0; i < 8; ++i)
            button(p, "btnConMin")->click();
        QCOMPARE(p.zoomIndex, 0);
        place(0);
        QCOMPARE(stored(), QStringLiteral("0"));
        QFile::remove(file);
        button(p, "btnConMin")->click();
        QCOMPARE(p.zoomIndex, 0);
        QVERIFY(!QFile::exists(file));
        QVERIFY(button(p, "btnConMin")->isEnabled());
        // Zooming is no edit.
        QCOMPARE(p.noteList.size(), 1);
    }

    // A zoom file that cannot be written keeps the step in effect.
    void zoomFileNotWritten()
    {
        PageLumera p;
        SettingsXml::beforeCommit = [](const QString &) { return false; };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings file not saved"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("zoom step not stored"));
        button(p, "btnConMax")->click();
        SettingsXml::beforeCommit = nullptr;
        QCOMPARE(p.zoomIndex, 1);
    }
};

QUOR_TEST_MAIN(TestLumeraHistory)
#include "tst_lumerahistory.moc"
