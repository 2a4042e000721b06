// Device keys whose function the computer carries out: the device reports the
// key's event and HID usage, the manager finds the key's assignment in the
// current profile and opens the program, types the text or switches the
// profile. Paths and texts are never logged: they are what the user typed.

#include "manager/keydevicemanager.h"

#include "core/product.h"
#include "platform/keysynthesizer.h"
#include "platform/programlauncher.h"
#include "platform/virtualkeys.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <optional>

namespace {

enum Event { OpenProgram = 12, TypeText = 13, SwitchProfile = 14 };

int assignmentKind(int event)
{
    switch (event) {
    case OpenProgram: return FeatureLaunch;
    case TypeText: return FeatureText;
    case SwitchProfile: return FeatureProfile;
    default: return -1;
    }
}

// The first assignment, by key index, of the event's kind whose key reports
// this HID usage; a usage that does not parse counts as 0.
std::optional<KeyAssignment> matchingAssignment(const DeviceConfig &config, int event, int hidCode, int isFn)
{
    const int kind = assignmentKind(event);
    const QMap<int, KeyAssignment> &map = isFn != 0 ? config.fnSet : config.keySet;
    for (const KeyAssignment &a : map) {
        if (a.type != kind)
            continue;
        bool ok = false;
        const int usage = a.key.hidCode.toInt(&ok, 16);
        if ((ok ? usage : 0) == hidCode)
            return a;
    }
    return std::nullopt;
}

// A key must never start this program again: neither under the name it has
// where the profiles were made nor as the executable running now.
bool isThisProgram(const QString &path)
{
    if (path.contains(Product::WindowsExecutableName))
        return true;
    const QString resolved = path.contains(QLatin1Char('/')) ? path : QStandardPaths::findExecutable(path);
    if (resolved.isEmpty())
        return false;
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !own.isEmpty() && QFileInfo(resolved).canonicalFilePath() == own;
}

} // namespace

void KeyDeviceManager::onDeviceReadData(int type, int hidCode, int isFn)
{
    const char *logText = nullptr;
    switch (type) {
    case OpenProgram: logText = "打开应用"; break;
    case TypeText: logText = "打印文字"; break;
    case SwitchProfile: logText = "切换配置"; break;
    default: return;
    }
    qDebug().noquote() << QString::fromUtf8(logText);

    const std::optional<KeyAssignment> match = matchingAssignment(currentConfig, type, hidCode, isFn);
    if (!match)
        return;
    switch (type) {
    case OpenProgram:
        if (!isThisProgram(match->value))
            ProgramLauncher::instance().start(match->value);
        break;
    case TypeText:
        pasteText(match->value);
        break;
    case SwitchProfile:
        // Text that is no number names profile 0.
        switchConfigById(match->value.toInt());
        break;
    }
}

void KeyDeviceManager::pasteText(const QString &text)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setText(text, QClipboard::Clipboard);
    // On X11 the paste is served from the event loop once this returns.
    KeySynthesizer &keys = KeySynthesizer::instance();
    keys.sendKey(VirtualKeys::Control, true);
    keys.sendKey('V', true);
    keys.sendKey('V', false);
    keys.sendKey(VirtualKeys::Control, false);
}
