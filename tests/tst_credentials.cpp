// What the automatic login remembers: the flag and the scrambled e-mail in
// config.ini, the password only in the password store, and the scramble
// itself.

#include "quortest.h"

#include "logcapture.h"
#include "memorypasswordstore.h"

#include "account/tools.h"

#include <QDirIterator>
#include <QSettings>

namespace {

// The tests build this path themselves; the first test compares it with Tools::configFile(), so a
// write through it lands in the very file the login code reads.
QString configPath()
{
    return dataPath + QStringLiteral("/data/config.ini");
}

// Writes a raw value past Tools, which lets a test plant flag texts that setAutoLogin() would not
// produce.
void writeConfig(const QString &key, const QString &value)
{
    QuorTest::setSetting(configPath(), key, value);
}

// A file that cannot be opened reads as empty, so a comparison of contents does not tell a missing
// file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs the login functions of Tools against a real config.ini and a password store held in memory.
// Tools is never handed the store, yet its writes show up in it, so constructing the store is what
// puts it in place and it must exist before the first call. Each test starts without the data
// folder and with a new store, then sets or damages one piece and looks at what readCredentials()
// makes of it.
class TestCredentials : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuorTest::MemoryPasswordStore> store;

private slots:
    void init()
    {
        QDir(dataPath + QStringLiteral("/data")).removeRecursively();
        store = std::make_unique<QuorTest::MemoryPasswordStore>();
    }

    // Destroys the store before the next init(). The assignment there builds the new store first
    // and drops the old one after, so without this the two would overlap.
    void cleanup() { store.reset(); }

    void storedLoginKeepsThePasswordOutOfFiles()
    {
        const QString password = QStringLiteral("Secret_pass42");
        QCOMPARE(Tools::configFile(), configPath());
        Tools::setAutoLogin(true);   // creates the folder and the file
        Tools::storeCredentials(QStringLiteral("player.one@kestro.example"), password);

        QSettings config(configPath(), QSettings::IniFormat);
        // The full key list is compared, so a password saved under any further key name fails here
        // too.
        QCOMPARE(config.allKeys(),
                 QStringList({"config/14c4b06b824ec593239362517f538b29", "config/quorIn"}));
        QCOMPARE(config.value("/config/quorIn").toString(), QStringLiteral("yes"));
        QVERIFY(config.value(Tools::emailKey()).toString() != QStringLiteral("player.one@kestro.example"));
        QCOMPARE(store->entry, password);

        // The password as typed, in base64, and scrambled the way the e-mail is.
        const QList<QByteArray> forms = {password.toUtf8(), password.toUtf8().toBase64(),
                                         Tools::scrambleText(password).toUtf8()};
        QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int seen = 0;
        while (files.hasNext()) {
            const QByteArray content = readAll(files.next());
            ++seen;
            for (const QByteArray &form : forms)
                QVERIFY2(!content.contains(form), qPrintable(files.filePath()));
        }
        // With no file found the loop above would pass without having checked anything.
        QVERIFY(seen >= 1);

        QString email;
        QString read;
        QVERIFY(Tools::readCredentials(email, read));
        QCOMPARE(email, QStringLiteral("player.one@kestro.example"));
        QCOMPARE(read, password);
    }

    // A reader sees the values at once, without a cached copy of the file.
    void readerSeesLaterChanges()
    {
        QString email;
        QString password;
        QVERIFY(!Tools::readCredentials(email, password));   // fresh folder, no file
        Tools::setAutoLogin(true);
        Tools::storeCredentials(QStringLiteral("a@b.cn"), QStringLiteral("first_pass"));
        QVERIFY(Tools::readCredentials(email, password));

        // A password change replaces the entry and leaves the file alone.
        const QByteArray before = readAll(configPath());
        Tools::storePassword(QStringLiteral("second_pass"));
        QCOMPARE(readAll(configPath()), before);
        QVERIFY(Tools::readCredentials(email, password));
        // The variable still held the first password from the read above, so this also shows that
        // a successful read overwrites what the caller passes in.
        QCOMPARE(password, QStringLiteral("second_pass"));

        // Log-out turns the automatic login off and keeps what is stored.
        Tools::setAutoLogin(false);
        QVERIFY(!Tools::readCredentials(email, password));
        QSettings config(configPath(), QSettings::IniFormat);
        QCOMPARE(config.value("/config/quorIn").toString(), QStringLiteral("no"));
        QVERIFY(config.contains(Tools::emailKey()));
        QVERIFY(store->hasEntry);

        // A later login without an e-mail (the QR path) turns it on again with them.
        Tools::setAutoLogin(true);
        QVERIFY(Tools::readCredentials(email, password));
        QCOMPARE(email, QStringLiteral("a@b.cn"));
        QCOMPARE(password, QStringLiteral("second_pass"));
    }

    // The match is exact: "yes" in lower case turns the login on, while "Yes", "true" and "1"
    // count as off, like a missing flag.
    void autoLoginFlag_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("Yes") << "Yes" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("absent") << "" << false;
    }

    void autoLoginFlag()
    {
        QFETCH(QString, flag);
        QFETCH(bool, on);
        // An empty flag leaves the key out of the file instead of writing an empty value.
        if (!flag.isEmpty())
            writeConfig(QStringLiteral("/config/quorIn"), flag);
        // E-mail and password are both in place, so the flag alone decides the result.
        writeConfig(Tools::emailKey(), Tools::scrambleText(QStringLiteral("a@b.cn")));
        store->write(QStringLiteral("pass_word"));
        QString email;
        QString password;
        QCOMPARE(Tools::readCredentials(email, password), on);
    }

    // Each row takes away one of the three things a login needs and keeps the other two, so each
    // must be enough on its own to make the read fail.
    void missingPieces_data()
    {
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("usable");
        QTest::newRow("no e-mail") << false << true << true;
        QTest::newRow("no password") << true << false << true;
        QTest::newRow("store unusable") << true << true << false;
    }

    void missingPieces()
    {
        QFETCH(bool, email);
        QFETCH(bool, password);
        QFETCH(bool, usable);
        Tools::setAutoLogin(true);
        if (email)
            writeConfig(Tools::emailKey(), Tools::scrambleText(QStringLiteral("a@b.cn")));
        if (password)
            store->write(QStringLiteral("pass_word"));
        // Set after the write, so in the last row the store does hold a password and the read
        // fails only because the store is unusable.
        store->usable = usable;
        QString readEmail;
        QString readPassword;
        QVERIFY(!Tools::readCredentials(readEmail, readPassword));
    }

    // A store that cannot be used fails with a log line that holds no value.
    void unusableStoreIsLoggedWithoutTheValues()
    {
        store->usable = false;
        QuorTest::LogCapture log;
        Tools::storeCredentials(QStringLiteral("a@b.cn"), QStringLiteral("Hidden_pass1"));
        Tools::storePassword(QStringLiteral("Hidden_pass2"));
        // One line for each of the two calls.
        QCOMPARE(log.messages().size(), 2);
        for (const QString &line : log.messages()) {
            QVERIFY(line.contains(QStringLiteral("password store cannot be used")));
            // The start that both test passwords share, so one check covers both calls.
            QVERIFY(!line.contains(QStringLiteral("Hidden_pass")));
            QVERIFY(!line.contains(QStringLiteral("a@b.cn")));
        }
        QVERIFY(!store->hasEntry);
    }

    void scrambleRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII address") << "player.one_2@kestro.example";
        QTest::newRow("empty") << "";
        QTest::newRow("non-ASCII") << QString::fromUtf8("spieler.müller@kestro.example");
        QTest::newRow("one character") << "a";
    }

    void scrambleRoundTrips()
    {
        QFETCH(QString, text);
        const QString scrambled = Tools::scrambleText(text);
        QCOMPARE(Tools::unscrambleText(scrambled), text);
        if (!text.isEmpty()) {
            QVERIFY(scrambled != text);
            // Rules out a scramble that is nothing but base64.
            QVERIFY(scrambled != QString::fromLatin1(text.toUtf8().toBase64()));
        }

        // And through config.ini, whatever control characters it holds.
        writeConfig(Tools::emailKey(), scrambled);
        QSettings config(configPath(), QSettings::IniFormat);
        QCOMPARE(Tools::unscrambleText(config.value(Tools::emailKey()).toString()), text);
    }

    // A value damaged by hand gives an empty e-mail.
    void damagedValueGivesEmpty()
    {
        QCOMPARE(Tools::unscrambleText(QStringLiteral("!!not base64!!")), QString());
        // XOR with the same key undoes itself, so unscrambleText() gets back exactly "YQ=A" and
        // has to reject it as base64, since a letter follows the padding.
        QCOMPARE(Tools::unscrambleText(Tools::xorChars(QStringLiteral("YQ=A"), Product::ScrambleKey)), QString());
    }

    void xorChars()
    {
        QString all;
        // Stops at 255 because higher codes are not kept and could not survive the round trip.
        for (int c = 0; c < 256; ++c)
            all += QChar(c);
        for (const quint16 key : {quint16(0), quint16(0x5A), quint16(0xFF)})
            QCOMPARE(Tools::xorChars(Tools::xorChars(all, key), key), all);

        // 0x41 ^ 0x01 = 0x40, which is "@", and 0x42 ^ 0x01 = 0x43, which is "C".
        QCOMPARE(Tools::xorChars(QStringLiteral("AB"), 0x01), QStringLiteral("@C"));
        // A key of 256 or more leaves the codes; a code of 256 or more becomes 0 first.
        QCOMPARE(Tools::xorChars(QStringLiteral("AB"), 0x101), QStringLiteral("AB"));
        // The character is U+4E2D, above 255, so it becomes 0 and then 0 ^ 0x20 = 0x20.
        QCOMPARE(Tools::xorChars(QString::fromUtf8("中"), 0x20), QString(QChar(0x20)));
        // The code is set to 0 even when the key is too large to be applied, so 0 is what remains.
        QCOMPARE(Tools::xorChars(QString::fromUtf8("中"), 0x100), QString(QChar(0)));
    }
};

QUOR_TEST_MAIN(TestCredentials)
#include "tst_credentials.moc"
