// The desktop settings layer: the first settings program on the PATH is
// started with its argument list; with none it logs once and answers false.

#include "quortest.h"
#include "logcapture.h"

#include "platform/controlpanel.h"

#include <QTemporaryDir>

namespace {

// An executable shell script that writes its arguments, one a line, to `out`.
void writeFakeProgram(const QString &folder, const QString &name, const QString &out)
{
    // The script sits under the exact name the panel looks up, in a folder that the test later
    // makes the whole PATH.
    QFile script(folder + QLatin1Char('/') + name);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The rename makes the output appear complete, so a test that sees the file can read it at
    // once. /bin/mv is given in full because PATH holds only the fake programs. Without arguments
    // printf still writes one empty line.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && /bin/mv '%1.tmp' '%1'\n").arg(out).toUtf8());
    script.close();
    // The execute bit is needed for a PATH search to accept the script as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets PATH for as long as it lives.
class PathScope
{
public:
    // The old value is saved in the initialiser, before the body overwrites it for the whole
    // process.
    explicit PathScope(const QString &path)
        : saved(qgetenv("PATH"))
    {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathScope() { qputenv("PATH", saved); }

private:
    QByteArray saved;
};

} // namespace

class TestControlPanel : public QObject
{
    Q_OBJECT

private slots:
    void nothingInstalledLogsOnce()
    {
        QTemporaryDir empty;
        PathScope path(empty.path());
        // Capturing starts before the panel exists, so its messages are counted from the
        // beginning.
        QuorTest::LogCapture log;
        DesktopControlPanel panel;
        QVERIFY(!panel.openKeyboardSettings());
        QVERIFY(!panel.openKeyboardSettings());
        QVERIFY(!panel.openMouseSettings());
        QCOMPARE(log.count(QStringLiteral("no desktop keyboard settings program found")), 1);
        QCOMPARE(log.count(QStringLiteral("no desktop mouse settings program found")), 1);
        // Three failed calls, two messages: the repeated keyboard call adds none, and the mouse
        // keeps its own count.
        QCOMPARE(log.messages().size(), 2);
    }

    // The program gets its page as an argument, untouched by any shell.
    void startsTheFirstProgramFound_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("arguments");
        // The preferred program is listed last here, so the choice can't come from the order of
        // installation.
        QTest::newRow("gnome keyboard") << QStringList{"xfce4-keyboard-settings", "gnome-control-center"} << true
                                        << "gnome-control-center" << "keyboard\n";
        // A mouse program is present too but must not be picked for the keyboard; the lone newline
        // means no arguments.
        QTest::newRow("xfce keyboard") << QStringList{"xfce4-keyboard-settings", "xfce4-mouse-settings"} << true
                                       << "xfce4-keyboard-settings" << "\n";
        QTest::newRow("kde mouse") << QStringList{"systemsettings", "lxqt-config-input"} << false << "systemsettings"
                                   << "kcm_mouse\n";
    }

    void startsTheFirstProgramFound()
    {
        QFETCH(QStringList, installed);
        QFETCH(bool, keyboard);
        QFETCH(QString, started);
        QTemporaryDir bin;
        for (const QString &name : qAsConst(installed))
            writeFakeProgram(bin.path(), name, bin.filePath(name + ".out"));
        {
            // PATH is replaced only while the panel searches and starts the program; the folder
            // itself outlives this block.
            PathScope path(bin.path());
            DesktopControlPanel panel;
            QVERIFY(keyboard ? panel.openKeyboardSettings() : panel.openMouseSettings());
        }
        QFile out(bin.filePath(started + ".out"));
        // The started program runs as a separate process, so its output may come after the call
        // returns; this polls until it appears.
        QTRY_VERIFY(out.exists());
        QVERIFY(out.open(QIODevice::ReadOnly));
        QTEST(QString::fromUtf8(out.readAll()), "arguments");
        // Programs passed over must have left no output, which shows that just one was started.
        for (const QString &name : qAsConst(installed)) {
            if (name != started)
                QVERIFY(!QFile::exists(bin.filePath(name + ".out")));
        }
    }
};

QUOR_TEST_MAIN(TestControlPanel)
#include "tst_controlpanel.moc"
