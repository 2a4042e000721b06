// The four UI language files compiled into the program: every key the program
// asks for is present and non-empty in each, the files keep their on-disk
// format, and lookups ignore letter case.

#include "quortest.h"

#include "core/global.h"
#include "core/languagesettings.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

namespace {

// Every key of a language file, in file order, spelt as the English file
// spells it. "VerificationFail" stands twice in the files and once here.
const char *const allKeys[] = {
    "home", "keyboard", "mouse", "handset", "mousepad", "macroset", "lumera", "home1", "home2",
    "home3", "home4", "table1", "table2", "table3", "table4", "feature1", "feature2", "feature3",
    "feature4", "feature5", "feature6", "feature7", "feature8", "feature9", "feature10",
    "feature11", "execution", "macroPlay1", "macroPlay2", "macroPlay3", "macroPlay4", "winLock",
    "winLock1", "winLock2", "winLock3", "winLock4", "property1", "property1_1", "light1", "light2",
    "light3", "light4", "light5", "light6", "light7", "light8", "light9", "light10", "light11",
    "light12", "light13", "light14", "light15", "light16", "light17", "light18", "AuroraMode",
    "oneColorMode", "lightMode1", "lightMode2", "lightMode3", "lightMode4", "lightMode5",
    "lightMode6", "lightMode7", "direction1", "direction2", "direction3", "direction4",
    "direction5", "direction6", "direction7", "direction8", "mode1", "mode2", "mode3", "mode4",
    "color1", "color2", "media1", "media2", "media3", "media4", "media5", "media6", "media7",
    "mouse1", "mouse1_1", "mouse2", "mouse2_1", "mouse3", "mouse3_1", "mouse4", "mouse5", "mouse6",
    "mouse7", "mouse8", "mouse9", "mouse10", "mouse11", "mouse12", "mouse13", "lightness1",
    "lightness2", "speed1", "speed2", "width1", "width2", "button1", "button2", "button3",
    "button4", "button5", "button6", "setCenter", "editLumera", "lightPower", "normalMode",
    "lumeraMode", "performance", "pollingRate", "angleAdjust", "property2", "property2_1", "noKeyboardSettings",
    "noMouseSettings", "dpiSet",
    "enableXY", "keyArea", "sideLight", "lightEdge", "lightLogo", "lightScroll", "lightLink",
    "create", "delete", "import", "export", "importFail", "deleteLastProfile", "insert", "clear", "moveUp",
    "moveDown", "rename",
    "copy", "writeDevice", "macro", "delay", "delaySet", "delay1", "delay2", "delay3", "delay4",
    "record1", "record2", "recording", "property", "event", "event1", "event2", "key",
    "virtualkeyboard", "keyTip", "keyTip2", "createModeTip", "addLayerTip", "mixedMode", "lumeraEditor", "quickSel",
    "allDevice",
    "layer", "opacity", "effectLayer", "quick1", "quick2", "quick3", "quick4", "quick5", "quick6",
    "quick7", "quick8", "quick9", "quick10", "lumeraCon1", "lumeraCon2", "lumeraCon3", "lumeraCon4",
    "lumeraCon5", "lumeraInfo1", "lumeraInfo2", "lumeraInfo3", "lumeraInfo4", "lumeraInfo5",
    "lumeraInfo6", "zoom", "minify", "forward", "backward", "email1", "email2", "about",
    "appUpdate", "autoLaunch", "website", "contact", "noBrowser", "copyright", "checkUpdate", "satrtMin",
    "startTip", "lastVersion", "lastVersion1", "appDownload", "appDownloadSuccess", "appDownloadFail", "checkUpdateFail",
    "noService",
    "tipAccount",
    "tipPassword", "tipPasswordAgain", "bind", "login", "regist", "forgetPassword", "bindAccount1",
    "bindAccount2", "backToLogin", "resetPassword", "logout", "passwordFormat", "emailFormat",
    "usernamePasswordError", "emailActivateFail", "VerificationFail", "RegistrationFail",
    "RegistrationFail2", "accountExists", "registerSuccess", "loginFail", "VerificationFile",
    "PasswordsNotMatch", "verify", "VerificatgionSuccess", "VerificationCode", "send",
    "oldPassword", "newPassword", "confirmPassword", "viewVerification", "passwordResetSuccess",
    "passwordResetSuccess2", "passwordResetFail", "passwordResetFail2", "PasswordFail1",
    "PasswordFail2", "VerificationError", "reset", "reset1", "WeChatLogin", "ScanQRCode",
    "ScanSuccess", "ConfirmLogin", "LoginCanceled", "ScanOrExit", "WeChatTip1", "WeChatTip2",
    "FirmwareTitle", "newFirmware", "updateTip", "upgrade", "retry", "bootSuccess", "bootFail",
    "updateSuccess", "ereaseSuccess", "ereaseFail", "writing", "writeSuccess", "writeFail",
    "verifyFail", "verifySuccess", "bindMacroTip", "macroInUse", "checkFail", "saveFail", "onboard", "nothing", "notRemap",
    "onboardTip", "firmwareTip", "waitBoot", "warning", "saveLight", "normalKey", "fnComKey",
    "battery0", "battery1", "battery2", "update", "update1", "open", "quit",
};

// These codes are both the row names of the data-driven tests and the last part of each resource
// name. English is in the list too, so it goes through the same checks as the translations.
const QStringList languageCodes = {QStringLiteral("en"), QStringLiteral("zh"),
                                   QStringLiteral("tc"), QStringLiteral("kr")};

// The ":/" prefix makes Qt read from the resources built into the executable, so the tests need no
// file on disk: "kr" gives ":/language/language_kr.ini".
QString resourceOf(const QString &code)
{
    return QStringLiteral(":/language/language_%1.ini").arg(code);
}

QStringList keyList()
{
    QStringList keys;
    for (const char *key : allKeys)
        keys << QString::fromLatin1(key);
    return keys;
}

// The spelling a file must use: the English file writes two keys in lower
// case where the others (and the program) capitalise them.
QString spelling(const QString &key, const QString &code)
{
    // Only the first letter changes: "emailFormat" becomes "EmailFormat" for "zh", "tc" and "kr"
    // and stays as it is for "en". Every other key is returned untouched for all four codes.
    if (code != QLatin1String("en")
        && (key == QLatin1String("emailFormat") || key == QLatin1String("passwordFormat")))
        return key.at(0).toUpper() + key.mid(1);
    return key;
}

// Shared by the _data slots of the tests that run once per language. The column name must stay
// "code", because those tests fetch it by that name.
void addLanguageRows()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : languageCodes)
        QTest::newRow(qPrintable(code)) << code;
}

// Gives the distinct markers in a text, so neither their order nor repeats count: "New Firmware %1
// V%2 exist" gives {"%1", "%2"}, and a translation may put %2 first. The pattern takes a single
// digit, so "%10" would count as "%1".
QSet<QString> placeholders(const QString &text)
{
    QSet<QString> found;
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    auto it = marker.globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured());
    return found;
}

} // namespace

// The file format test reads the raw bytes, while the others that open a language file go through
// LanguageSettings. Both views are needed: the reader ignores letter case, so a misspelt capital
// in a key shows up only in the raw comparison. Qt Test calls each _data slot first and then runs
// the test of the same name once per row.
class TestLanguageFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, also when a check failed
    // and returned early. A test may therefore leave its reader in the global pointer. Setting the
    // pointer to null matters, since the next call deletes it again, and deleting null does
    // nothing.
    void cleanup()
    {
        delete languageSettings;
        languageSettings = nullptr;
        languageCode = QStringLiteral("en");
    }

    // Guards the table the other tests rely on. Adding a key to the program means adding it to the
    // table and to all four files, and raising 303 here and in everyKeyHasText, and 304 in
    // fileFormat.
    void keyTableIsComplete()
    {
        const QStringList keys = keyList();
        QCOMPARE(keys.size(), 303);
        QSet<QString> lower;
        for (const QString &key : keys)
            lower.insert(key.toLower());
        // Two keys that differ only in letter case would fall together in the lower-case set and
        // make it smaller than the list. Lookups ignore case, so such a pair could not be told
        // apart.
        QCOMPARE(lower.size(), keys.size());
    }

    // Bytes on disk: UTF-8 without byte-order mark, CR LF line ends, one
    // [language] section and exactly the keys of the table, spelt as the
    // program expects, each once apart from the doubled "VerificationFail".
    void fileFormat_data() { addLanguageRows(); }
    void fileFormat()
    {
        QFETCH(QString, code);
        QFile file(resourceOf(code));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray data = file.readAll();

        QVERIFY(!data.startsWith("\xEF\xBB\xBF"));
        // The converter replaces bad bytes without failing; only the state object tells how many
        // it met.
        QTextCodec::ConverterState state;
        QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
        QCOMPARE(state.invalidChars, 0);
        QVERIFY(data.endsWith("\r\n"));
        // Together these two counts rule out a lone LF and a lone CR. With 300 CR LF pairs and one
        // stray LF, the first comparison would be 301 against 300.
        QCOMPARE(data.count('\n'), data.count("\r\n"));
        QCOMPARE(data.count('\r'), data.count("\r\n"));
        // The reader drops double quotes from a text; none belongs in one.
        QVERIFY(!data.contains('"'));

        QStringList lines = QString::fromUtf8(data).split(QStringLiteral("\r\n"));
        lines.removeLast(); // after the final line end
        // value(0) gives an empty string for an empty list, where at(0) would assert.
        QCOMPARE(lines.value(0), QStringLiteral("[language]"));

        QStringList fileKeys;
        for (int i = 1; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if (line.isEmpty())
                continue;
            // The first equals sign ends the key, so a text may contain further ones. The check on
            // the position refuses both a line without a sign (-1) and a line with an empty key
            // (0).
            const int eq = line.indexOf(QLatin1Char('='));
            QVERIFY2(eq > 0, qPrintable(QStringLiteral("line %1: %2").arg(i + 1).arg(line)));
            // A plain second section header has already failed for want of an equals sign; this
            // catches one that contains such a sign.
            QVERIFY2(!line.startsWith(QLatin1Char('[')), qPrintable(line));
            const QString key = line.left(eq);
            QCOMPARE(key.trimmed(), key);
            fileKeys << key;
        }

        QStringList expected;
        for (const QString &key : keyList())
            expected << spelling(key, code);
        // The table has the doubled key once, so the second copy is added by hand: 303 + 1 = 304.
        expected << QStringLiteral("VerificationFail");
        QCOMPARE(fileKeys.size(), 304);
        // Lists are sorted and compared rather than sets, so the order of keys in a file is free,
        // but a key written twice or left out is still found. The comparison is case-sensitive,
        // which is what makes the spelling rule count.
        QStringList sortedFile = fileKeys, sortedExpected = expected;
        sortedFile.sort();
        sortedExpected.sort();
        QCOMPARE(sortedFile, sortedExpected);
    }

    // What the program actually sees through the reader: every key gives a
    // text in every language.
    void everyKeyHasText_data() { addLanguageRows(); }
    void everyKeyHasText()
    {
        QFETCH(QString, code);
        const LanguageSettings settings(resourceOf(code));
        // Checked first so that a file that did not load is reported as such and not as a long
        // list of missing keys.
        QVERIFY(settings.isLoaded());
        // Missing keys are collected rather than checked one by one, so a single failure names
        // them all. A text of nothing but white space counts as missing.
        QStringList missing;
        for (const QString &key : keyList()) {
            if (settings.value(QStringLiteral("/language/") + key).trimmed().isEmpty())
                missing << key;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        // One less than the 304 lines in the file, because the reader must list the doubled key
        // once.
        QCOMPARE(settings.keys().size(), 303);
    }

    // The code fills %1, %2 into the texts, so a translation must keep the
    // place-holders of the English text. The copyright line is the one
    // exception: the about page fills %1 with a comma only for English and
    // Korean and shows the Chinese lines as written.
    void placeholdersMatchEnglish()
    {
        const LanguageSettings english(resourceOf(QStringLiteral("en")));
        for (const QString &code : languageCodes) {
            const LanguageSettings other(resourceOf(code));
            for (const QString &key : keyList()) {
                if (key == QLatin1String("copyright"))
                    continue;
                const QString path = QStringLiteral("/language/") + key;
                QVERIFY2(placeholders(other.value(path)) == placeholders(english.value(path)),
                         qPrintable(code + QLatin1Char(' ') + key));
            }
            const QString copyright = other.value(QStringLiteral("/language/copyright"));
            // The test works in both directions: the English and Korean lines must contain %1, and
            // the two Chinese ones must not, since nothing would replace it there.
            const bool fillsComma = code == QLatin1String("en") || code == QLatin1String("kr");
            QVERIFY2(copyright.contains(QLatin1String("%1")) == fillsComma, qPrintable(code));
        }
    }

    void lookupIgnoresLetterCase()
    {
        // languageText() takes the bare key, without the "/language/" prefix that value() needs,
        // and answers from this global reader. It is made with new because cleanup() deletes it.
        languageSettings = new LanguageSettings(resourceOf(QStringLiteral("en")));
        QCOMPARE(languageText(QStringLiteral("EmailFormat")),
                 QStringLiteral("Email address format incorrect!"));
        // The line break has to come from the reader. The format test allows LF only as part of a
        // CR LF line end, so a text cannot hold a raw one in the file.
        QVERIFY(languageText(QStringLiteral("PasswordFormat")).contains(QLatin1Char('\n')));
        QCOMPARE(languageText(QStringLiteral("FEATURE1")), QStringLiteral("Default"));

        // The old reader must go before the pointer is overwritten, or nothing could free it any
        // more. languageCode is left alone: the texts below follow the file that is loaded.
        delete languageSettings;
        languageSettings = new LanguageSettings(resourceOf(QStringLiteral("zh")));
        QCOMPARE(languageText(QStringLiteral("emailformat")), QStringLiteral("邮箱格式不正确！"));
        QCOMPARE(languageText(QStringLiteral("HOME")), QStringLiteral("首页"));
    }

    void fixedTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Name, code and key are plain ASCII and can pass through Latin-1; the text is a QString
        // because many rows hold Chinese or Korean.
        auto row = [](const char *name, const char *code, const char *key, const QString &text) {
            QTest::newRow(name) << QString::fromLatin1(code) << QString::fromLatin1(key) << text;
        };
        row("default", "en", "feature1", QStringLiteral("Default"));
        row("home zh", "zh", "home", QStringLiteral("首页"));
        row("store en", "en", "home1", QStringLiteral("MALL"));
        row("store zh", "zh", "home1", QStringLiteral("官方商城"));
        row("store tc", "tc", "home1", QStringLiteral("官方商店"));
        row("store kr", "kr", "home1", QStringLiteral("쇼핑몰"));
        row("place-holders", "en", "newFirmware",
            QStringLiteral("New Firmware %1 V%2 exist.Please update!"));
        // In the INI format of QSettings an unquoted comma separates list items. Here the text
        // must arrive as one string with its comma.
        row("comma kept", "en", "registerSuccess",
            QStringLiteral("Register successfully,Please log in!"));
        row("line break", "en", "macroPlay3", QStringLiteral("Continous Playback\nOn/off"));
        row("typo kept", "en", "email1", QStringLiteral("Customer Sevice Email"));
        row("full-width colon", "en", "lastVersion1", QStringLiteral("Latest Version："));
        // When a key stands twice, the first text must win; this row and the next pin that for
        // English and Chinese.
        row("first of doubled key", "en", "VerificationFail", QStringLiteral("Verification fail!"));
        row("first of doubled key zh", "zh", "VerificationFail", QStringLiteral("验证失败！"));
        // The key and its text do not match in meaning, so this row keeps the pairing from being
        // changed by going on the name alone.
        row("undo", "en", "forward", QStringLiteral("Undo"));
        // The English texts of "reset" and "reset1" differ only in capitals, so swapping the two
        // keys would be easy to miss.
        row("reset button", "en", "reset", QStringLiteral("RESET"));
        row("reset entry", "en", "reset1", QStringLiteral("Reset"));
        row("title zh", "zh", "warning", QStringLiteral("提示"));
        row("save question zh", "zh", "saveLight", QStringLiteral("是否保存灯光效果？"));
        row("tray quit zh", "zh", "quit", QStringLiteral("退出程序"));
        row("lighting tab zh", "zh", "table3", QStringLiteral("灯光"));
    }

    void fixedTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const LanguageSettings settings(resourceOf(code));
        // Compared exactly, without trimming, so a stray space at either end of a text fails the
        // row.
        QCOMPARE(settings.value(QStringLiteral("/language/") + key), text);
    }
};

// The test class is defined in a .cpp file, so its moc output has to be included below, after the
// class definition.
QUOR_TEST_MAIN(TestLanguageFiles)
#include "tst_languagefiles.moc"
