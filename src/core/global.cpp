/*
 * Keeps the state shared across the program and the small helpers that read it: scaling of sizes,
 * language texts, macro numbers, key tables, colours and name checks. The helpers use the globals
 * as they stand at the call, so a size computed earlier does not follow a later change of
 * scaleFactor. The pointers start out null, and the helpers that use them allow for that.
 */
#include "core/global.h"

#include "core/languagesettings.h"
#include "core/resolvingaccessmanager.h"
#include "core/settingsxml.h"

#include <QNetworkAccessManager>
#include <QSet>

#include <cmath>

float scaleFactor = 1.0f;
QString dataPath;
QString languageCode = QStringLiteral("en");
LanguageSettings *languageSettings = nullptr;
QString defaultFileTime;
QStringList lightNames;
QList<Macro> macroList;
RibbonTable defRibbonList;
RibbonTable defRibbonKeyboard;
RibbonTable defRibbonMouse;
KeyTable keyTable;
KeyTable keyTableUk;
KeyTable keyTableKr;
KeyTable keyTableJp;
KeyTable keyTableDe;
QNetworkAccessManager *networkManager = nullptr;
bool networkManagerOnFirstUse = false;
bool isAppUpdate = false;
std::atomic<bool> isSuspended{false};
bool isLogin = false;
QString recordMode;

namespace {
// Products are taken in double precision and cut toward zero; nothing is rounded.
int cut(double value)
{
    return static_cast<int>(std::trunc(value));
}
} // namespace

QNetworkAccessManager *sharedNetworkManager()
{
    // Stays null unless a manager was set or making one on first use was switched on; once made,
    // the same one is returned.
    if (!networkManager && networkManagerOnFirstUse)
        networkManager = new ResolvingAccessManager;
    return networkManager;
}

int scaled(float length)
{
    // At a scale of 1.25 a length of 15 gives 18.75 and so 18.
    return cut(double(length) * double(scaleFactor));
}

QSize scaledSize(float width, float height)
{
    return QSize(scaled(width), scaled(height));
}

QSize scaledSizeBy(float width, float height, float factor)
{
    // The factors are multiplied before the single cut: 5 at 1.5 and 1.5 gives 11, where cutting
    // in between would give 10.
    const double f = double(scaleFactor) * double(factor);
    return QSize(cut(double(width) * f), cut(double(height) * f));
}

QRect scaledRect(float x, float y, float width, float height)
{
    // Position and size are cut separately, so at 1.5 a rectangle from 1 with width 1 ends at 2,
    // not at 3.
    return QRect(scaled(x), scaled(y), scaled(width), scaled(height));
}

QRect scaledRectBy(float x, float y, float width, float height, float factor)
{
    const double f = double(scaleFactor) * double(factor);
    return QRect(cut(double(x) * f), cut(double(y) * f), cut(double(width) * f), cut(double(height) * f));
}

QMargins scaledMargins(float left, float top, float right, float bottom)
{
    return QMargins(scaled(left), scaled(top), scaled(right), scaled(bottom));
}

QString languageText(const QString &key)
{
    if (!languageSettings)
        return QString();
    return languageSettings->value(QStringLiteral("/language/") + key);
}

QString deviceImageName(const QString &name, int layoutVariant)
{
    QString result = name;
    // "AB-12" with the UK layout becomes "AB_12_uk".
    result.replace(QLatin1Char('-'), QLatin1Char('_'));
    switch (layoutVariant) {
    case LayoutUk: result += QStringLiteral("_uk"); break;
    case LayoutKr: result += QStringLiteral("_kr"); break;
    case LayoutJp: result += QStringLiteral("_jp"); break;
    case LayoutDe: result += QStringLiteral("_de"); break;
    default: break;
    }
    return result;
}

void nextFreeMacroNumber(int &number)
{
    QSet<int> used;
    for (const Macro &macro : qAsConst(macroList))
        used.insert(macro.index);
    // A free number is kept as it came; 3 with 3 and 4 taken becomes 5.
    while (used.contains(number))
        ++number;
}

const KeyTable &keyTableForVariant(int layoutVariant)
{
    switch (layoutVariant) {
    case LayoutUk:
        // Must come before the return, as the caller gets a reference to the global table itself,
        // not a copy.
        SettingsXml::loadLayoutTables();
        return keyTableUk;
    case LayoutKr: return keyTableKr;
    // No table of its own exists: the default one serves, as for Korean.
    case LayoutJp: return keyTable;
    case LayoutDe:
        SettingsXml::loadLayoutTables();
        return keyTableDe;
    default: return keyTable;
    }
}

QColor colorFromHex(const QString &text)
{
    // Six hex digits are needed, without a leading "#"; anything after them is ignored.
    if (text.size() <= 5)
        return QColor(0, 0, 0);
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = text.mid(i * 2, 2).toInt(&ok, 16);
        rgb[i] = ok ? v : 0;
        // A pair that does not parse counts as 0, but one like "-5" parses as negative and gives
        // an invalid colour.
        if (rgb[i] < 0 || rgb[i] > 255)
            return QColor();
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    // Slashes and backslashes are not in the list, so with ".." refused above a name cannot lead
    // into another folder.
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('.')
              || c == QLatin1Char('_') || c == QLatin1Char('-')))
            return false;
    }
    return true;
}
