/*
 * Gives the web service root, looked up in the settings on each call with a built-in fallback, and
 * the program's version.
 */
#include "core/product.h"

#include "core/global.h"

#include <QSettings>

namespace Product {

QString serviceRoot()
{
    if (!dataPath.isEmpty()) {
        QSettings config(dataPath + QStringLiteral("/data/config.ini"), QSettings::IniFormat);
        QString root = config.value(QStringLiteral("/service/root")).toString().trimmed();
        if (!root.isEmpty()) {
            if (!root.endsWith(QLatin1Char('/')))
                root += QLatin1Char('/');
            return root;
        }
    }
    return DefaultServiceRoot;
}

bool serviceRootSet()
{
    // Compares the texts, so a setting that repeats the default counts as not set.
    return serviceRoot() != DefaultServiceRoot;
}

QString version()
{
    return QStringLiteral(QUOR_VERSION);
}

} // namespace Product
