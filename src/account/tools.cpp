/*
 * Keeps the login data in two places and brings them together again in readCredentials. The flag
 * and the e-mail pass through writeConfig into the ini file, the password through
 * storePasswordEntry into PasswordStore. storeCredentials does not touch the flag, so a later
 * readCredentials succeeds only if setAutoLogin(true) has been called as well.
 */
#include "account/tools.h"

#include "core/global.h"
#include "core/inifile.h"
#include "core/product.h"
#include "platform/passwordstore.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSettings>

namespace {

const QString AutoLoginKey = QStringLiteral("/config/quorIn");

bool writeConfig(const QString &key, const QString &value)
{
    // Atomic: a full disk leaves the old file, and the failure is logged there.
    return IniFile::setValue(Tools::configFile(), key, value);
}

// The failure ends here as a log line without the password; callers are not told.
void storePasswordEntry(const QString &password)
{
    if (!PasswordStore::instance().write(password))
        qWarning() << "credentials: the password store cannot be used, the password is not remembered";
}

} // namespace

QString Tools::configFile()
{
    return dataPath + QStringLiteral("/data/config.ini");
}

QString Tools::emailKey()
{
    // Computed once and then reused; the hashed word is fixed, so the key is the same in each run.
    static const QString key = QStringLiteral("/config/")
        + QString::fromLatin1(QCryptographicHash::hash("username", QCryptographicHash::Md5).toHex());
    return key;
}

void Tools::setAutoLogin(bool on)
{
    writeConfig(AutoLoginKey, on ? QStringLiteral("yes") : QStringLiteral("no"));
}

void Tools::storeCredentials(const QString &email, const QString &password)
{
    writeConfig(emailKey(), scrambleText(email));
    storePasswordEntry(password);
}

void Tools::storePassword(const QString &password)
{
    storePasswordEntry(password);
}

bool Tools::readCredentials(QString &email, QString &password)
{
    QSettings config(configFile(), QSettings::IniFormat);
    // Picks up what was written to the file by other means than this QSettings object.
    config.sync();
    if (config.value(AutoLoginKey).toString() != QLatin1String("yes"))
        return false;
    if (!config.contains(emailKey()))
        return false;
    // Read into a local first, so that the caller's email and password stay untouched on each path
    // that returns false.
    QString stored;
    if (!PasswordStore::instance().read(stored))
        return false;
    email = unscrambleText(config.value(emailKey()).toString());
    password = stored;
    return true;
}

// UTF-8, then Base64, then XOR. Base64 leaves only ASCII characters, which xorChars can turn back
// without loss.
QString Tools::scrambleText(const QString &text)
{
    return xorChars(QString::fromLatin1(text.toUtf8().toBase64()), Product::ScrambleKey);
}

QString Tools::unscrambleText(const QString &text)
{
    const QByteArray base64 = xorChars(text, Product::ScrambleKey).toUtf8();
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    QByteArray bytes = decoded.decoded;
    // The text ends at the first zero byte: "ab\0cd" becomes "ab".
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

QString Tools::xorChars(const QString &text, quint16 key)
{
    QString result(text.size(), QChar());
    for (int i = 0; i < text.size(); ++i) {
        ushort c = text.at(i).unicode();
        if (c >= 256)
            c = 0;
        // With key 3, 'A' (65) becomes 'B' (66), and a second pass gives 65 again. A key of 256 or
        // more leaves the character as it is.
        if (key < 256)
            c ^= key & 0xFF;
        result[i] = QChar(c);
    }
    return result;
}
