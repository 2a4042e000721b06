#pragma once
// Application-wide state shared by every part of the program, and the small
// helpers everybody calls: scaling of design lengths, language texts, device
// picture names and macro numbering. GUI thread only, except isSuspended.

#include <QColor>
#include <QList>
#include <QMap>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>

#include "core/device.h"
#include "core/keyrecords.h"
#include "core/macro.h"

class LanguageSettings;
class QNetworkAccessManager;

// Default gradients by lighting mode, then gradient number (1 to 3).
using RibbonTable = QMap<int, QMap<int, QList<RibbonItem>>>;
// A key table by virtual-key code.
using KeyTable = QMap<int, Key>;

extern float scaleFactor;                 // 1.0 at 96 dpi, up to 3.5
extern QString dataPath;                  // per-user data folder, no trailing separator
extern QString languageCode;              // "zh", "tc", "en" or "kr"
extern LanguageSettings *languageSettings;// current language file, or null
extern QString defaultFileTime;           // date assumed for a resource never dated
extern QStringList lightNames;            // language keys of the lighting modes
extern QList<Macro> macroList;            // every user macro
extern RibbonTable defRibbonList;
extern RibbonTable defRibbonKeyboard;
extern RibbonTable defRibbonMouse;
extern KeyTable keyTable;
extern KeyTable keyTableUk;   // filled at its first keyTableForVariant
extern KeyTable keyTableKr;
extern KeyTable keyTableJp;
extern KeyTable keyTableDe;   // likewise
extern QNetworkAccessManager *networkManager;
// Set by the window: the program's one network manager is made at its first
// use. Making it loads the network module's plugins and starts its threads,
// which nothing needs before the window is up.
extern bool networkManagerOnFirstUse;
// networkManager, made now if it is to be made on first use; null when the
// program has none.
QNetworkAccessManager *sharedNetworkManager();
extern bool isAppUpdate;                  // an application update is on offer
extern std::atomic<bool> isSuspended;     // read by the HID workers
extern bool isLogin;                      // a user is logged in to the web service
extern QString recordMode;                // capture mode of the input hooks, empty when none

// Design lengths at 96 dpi times scaleFactor, each truncated toward zero.
QSize scaledSize(float width, float height);
QSize scaledSizeBy(float width, float height, float factor);
QRect scaledRect(float x, float y, float width, float height);
QRect scaledRectBy(float x, float y, float width, float height, float factor);
QMargins scaledMargins(float left, float top, float right, float bottom);
// One design length scaled the same way.
int scaled(float length);

// Text of `key` in the current language file; empty without one or for a missing key.
QString languageText(const QString &key);

// Base name of a device's pictures and layout file.
QString deviceImageName(const QString &name, int layoutVariant);

// Raises `number` to the smallest macro number, not below it, that no macro uses.
void nextFreeMacroNumber(int &number);

// Colour from RRGGBB text (characters after the sixth are ignored). Five
// characters or fewer give opaque black, a pair that is not hex reads as 0,
// and a component outside 0..255 (a sign, as in "-1") gives an invalid colour.
QColor colorFromHex(const QString &text);

// True when a name from outside (catalogue, download, imported file, device
// reply) may become part of a file path, URL or style sheet: non-empty,
// letters, digits, space, ".", "_" and "-" only, and no "..".
bool isSafeName(const QString &name);

// The key table a layout variant selects.
const KeyTable &keyTableForVariant(int layoutVariant);
