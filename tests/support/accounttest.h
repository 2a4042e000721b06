#pragma once
// Helpers of the account dialog tests: filling and pressing a form's parts by
// object name, the web service's root in the program's settings, and a
// language file whose texts are their own keys. Header only.

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "account/accountdialog.h"
#include "core/global.h"
#include "core/languagesettings.h"

#include <QPointer>

#include "fixturewrite.h"
#include "widgettest.h"

namespace AccountTest {

const QString GoodEmail = QStringLiteral("player.one@kestro.cn");
const QString GoodPassword = QStringLiteral("pass_w0rd");

inline void setServiceRoot(const QString &root)
{
    QuorTest::setSetting(dataPath + QStringLiteral("/data/config.ini"), QStringLiteral("/service/root"), root);
}

inline void fill(QObject *dialog, const char *name, const QString &value)
{
    QuorTest::part<QLineEdit>(dialog, name)->setText(value);
}

// Presses the button and, on an account dialog, waits until the request it
// sent has been answered and handed over.
inline void click(QObject *dialog, const char *name)
{
    QTest::mouseClick(QuorTest::part<QPushButton>(dialog, name), Qt::LeftButton);
    const QPointer<AccountDialog> account = qobject_cast<AccountDialog *>(dialog);
    if (account && !QTest::qWaitFor([&account] { return !account || !account->webClient.busy(); }, 20000))
        qWarning("the dialog's request was not answered");
}

// A text key as the language file below shows it (keys match without regard to case).
inline QString key(const char *name)
{
    return QString::fromLatin1(name).toLower();
}

// Writes to `path` a language file that maps every key of the English
// resource to itself, so that the dialogs' texts can be checked by key.
inline void writeKeysLanguage(const QString &path)
{
    const LanguageSettings english(QStringLiteral(":/language/language_en.ini"));
    QVERIFY(english.isLoaded());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[language]\n");
    for (const QString &entry : english.keys()) {
        const QString name = entry.section(QLatin1Char('/'), 1);
        file.write((name + QLatin1Char('=') + name + QLatin1Char('\n')).toUtf8());
    }
}

} // namespace AccountTest
