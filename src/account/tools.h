#pragma once
// What the program remembers for the automatic login: the flag and the
// scrambled e-mail in data/config.ini, the password in the user's protected
// password store (never in a file). Static operations only; GUI thread.

#include <QObject>
#include <QString>

class Tools : public QObject
{
    Q_OBJECT

public:
    Tools() = delete;

    // dataPath + "/data/config.ini".
    static QString configFile();
    // "/config/quorIn" = "yes" or "no", written through to disk.
    static void setAutoLogin(bool on);
    // The scrambled e-mail into config.ini, the password into the store. A
    // store that cannot be used leaves the password unstored (logged).
    static void storeCredentials(const QString &email, const QString &password);
    // Replaces the stored password; config.ini is not touched.
    static void storePassword(const QString &password);
    // True, with both filled in, when the automatic login is on and an e-mail
    // and a password are stored.
    static bool readCredentials(QString &email, QString &password);

    static QString scrambleText(const QString &text);
    // A value that does not decode gives an empty text.
    static QString unscrambleText(const QString &text);
    // Each code above 255 becomes 0, then is XORed with the key's low byte
    // when the key is below 256. Applying it twice gives the text back.
    static QString xorChars(const QString &text, quint16 key);

    // The config.ini key of the e-mail: "/config/" and the MD5 of "username".
    static QString emailKey();
};
