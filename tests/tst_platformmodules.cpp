// The sound capture and the key ring come from modules loaded the first time
// they are used: the program itself maps none of their libraries, a missing
// module leaves the service inert (logged once), and the modules the build
// made load and work.

#include "quortest.h"

#include "logcapture.h"

#include "audio/soundmanager.h"
#include "platform/passwordstore.h"
#include "platform/module.h"
#include "platform/soundmodule.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Whether a file whose name contains `part` is mapped into this process.
bool mapped(const char *part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(part);
}

// The key ring's store, bypassing the in-memory one every test runs with.
class SystemPasswordStore
{
public:
    SystemPasswordStore()
        : previous(PasswordStore::replacement())
    {
        PasswordStore::setInstance(nullptr);
    }
    ~SystemPasswordStore() { PasswordStore::setInstance(previous); }
    PasswordStore &store() { return PasswordStore::instance(); }

private:
    PasswordStore *previous;
};

} // namespace

class TestPlatformModules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No sound server is reached, whatever the machine has.
        qputenv("PULSE_SERVER", "unix:/nonexistent/quor-no-server");
    }

    // The program library links none of the modules' libraries.
    void nothingMappedBeforeUse()
    {
        for (const char *library : {"libpulse", "libsndfile", "libQt5Multimedia", "libqt5keychain"})
            QVERIFY2(!mapped(library), library);
    }

    // Without the modules: no capture, no output names, no password, and
    // each missing module is logged once however often it is asked for.
    void missingModulesStayInert()
    {
        QTemporaryDir empty;
        Module::setFolder(empty.path());
        QuorTest::LogCapture log;

        QVERIFY(!SoundModule::newCapture());
        QVERIFY(SoundModule::outputNames().isEmpty());
        QVERIFY(SoundModule::outputNames().isEmpty());
        SoundManager capture;
        QSignalSpy blocks(&capture, &SoundManager::dataChanged);
        capture.recordAudioStream();
        QCOMPARE(blocks.count(), 0);

        SystemPasswordStore keyRing;
        QString password = QStringLiteral("unchanged");
        QVERIFY(!keyRing.store().write(QStringLiteral("secret")));
        QVERIFY(!keyRing.store().read(password));
        QCOMPARE(password, QStringLiteral("unchanged"));

        int soundLines = 0;
        int keyRingLines = 0;
        for (const QString &line : log.messages()) {
            soundLines += line.startsWith(QLatin1String("module quor_sound is not available"));
            keyRingLines += line.startsWith(QLatin1String("module quor_keyring is not available"));
            QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
        }
        QCOMPARE(soundLines, 1);
        QCOMPARE(keyRingLines, 1);
        for (const char *library : {"libpulse", "libqt5keychain"})
            QVERIFY2(!mapped(library), library);
    }

    // The build's sound module: a capture that stays inert without a server
    // (its libraries come in only now), and no output names.
    void soundModuleLoadsOnFirstUse()
    {
        Module::setFolder(QStringLiteral(QUOR_MODULE_FOLDER));
        std::unique_ptr<SoundCapture> capture = SoundModule::newCapture();
        QVERIFY(capture);
        QVERIFY(mapped("libpulse-simple"));
        QVERIFY(!capture->open());
        QByteArray packet;
        QVERIFY(!capture->read(packet));
        QVERIFY(SoundModule::outputNames().isEmpty());

        SoundManager manager;
        QSignalSpy blocks(&manager, &SoundManager::dataChanged);
        manager.recordAudioStream();
        QCOMPARE(blocks.count(), 0);
    }

    // The build's key-ring module loads and hands out its store; the store
    // is not asked anything here, as no key ring is there to answer.
    void keyRingModuleLoadsOnFirstUse()
    {
        Module::setFolder(QStringLiteral(QUOR_MODULE_FOLDER));
        auto factory = reinterpret_cast<PasswordStoreFactory>(
            Module::resolve(QStringLiteral("quor_keyring"), QUOR_PASSWORD_STORE_FACTORY));
        QVERIFY(factory);
        QVERIFY(mapped("libqt5keychain"));
        std::unique_ptr<PasswordStore> store(factory());
        QVERIFY(store);
    }
};

QUOR_TEST_MAIN(TestPlatformModules)
#include "tst_platformmodules.moc"
