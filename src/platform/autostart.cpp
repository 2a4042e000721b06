/*
 * Keeps the log-on entry as one file in the user's configuration folder, with the file itself as
 * the only state: write() replaces it, remove() deletes it and command() reads it back. The path
 * is worked out anew on each call. The text command() returns is still quoted and escaped as
 * quotedArgument() left it.
 */
#include "platform/autostart.h"

#include "core/filewrite.h"
#include "core/product.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AutoStart {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/kestro-quor-engine.desktop");
}

// `present` must not be null. It is set before the file is opened, so true with an empty result
// means an entry that could not be read or has no Exec line.
QString command(bool *present)
{
    QFile file(entryPath());
    *present = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return QString();
}

// For example, /opt/a$b 5% becomes "/opt/a\\$b 5%%", quotes included, and a single backslash ends
// as four.
QString quotedArgument(const QString &argument)
{
    // Inside the quotes '"', '`', '$' and '\' take a backslash; the file's own
    // string escaping then doubles every backslash, and '%' stands as "%%".
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool write(const QString &program, bool minimised)
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QString exec = quotedArgument(program);
    if (minimised)
        exec += QStringLiteral(" -autorun");
    // Both values go in with one arg() call: chained calls would take a "%1" or "%2" inside the
    // first value for a place to fill.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(Product::AppTitle, exec);
    QString why;
    if (!FileWrite::replace(path, text.toUtf8(), why)) {
        qWarning().noquote() << "autostart: could not write" << path << why;
        return false;
    }
    return true;
}

bool remove()
{
    QFile file(entryPath());
    return !file.exists() || file.remove();
}

} // namespace AutoStart
