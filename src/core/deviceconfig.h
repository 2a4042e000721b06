#pragma once
// A profile: one named configuration of a device, with its lighting zones,
// key assignments, DPI stages, headset audio values and options.

#include <QList>
#include <QMap>
#include <QString>

#include "core/keyrecords.h"

// Main lighting zone.
struct LightZone
{
    int power = 1;
    int mode = 0;
    int type = 0;
    int dpiLight = 0;
    int clickLight = 0;
    int speed = 2;
    int brightness = 9;
    int direction = 0;
    int width = 1;
    int centerX = 0;
    int centerY = 0;
    QString rgb = QStringLiteral("FF0000");
    QString rgbhx = QStringLiteral("FF00000000FF");   // two colours RRGGBB RRGGBB
    QList<KeyLight> keyLights;
    QList<RibbonItem> ribbon;
};

// Second and third lighting zones (no power, centre or per-key colours;
// direction comes before speed here).
struct LightSubZone
{
    int linkage = 0;
    int mode = 0;
    int type = 0;
    int dpiLight = 0;
    int clickLight = 0;
    int direction = 0;
    int speed = 2;
    int brightness = 9;
    int width = 1;
    QString rgb = QStringLiteral("FF0000");
    QString rgbhx = QStringLiteral("FF00000000FF");
    QList<RibbonItem> ribbon;
};

// One DPI stage of a mouse profile.
struct DpiLevel
{
    int index = 0;
    int state = 0;     // 1 = switched off
    int dpiX = 0;
    int dpiY = 0;
    int isXY = 0;
    QString rgb;
};

// The function of one key or button. `type` is the feature kind (0 default ... 10 Fn).
struct KeyAssignment
{
    Key key;
    int keyIndex = -1;
    int type = -1;
    QString value;
    int mode = -1;
    int repeat = -1;
};

// Feature kinds of KeyAssignment::type.
enum FeatureKind {
    FeatureDefault = 0,
    FeatureMacro = 1,
    FeatureRemap = 2,
    FeatureCombination = 3,
    FeatureMedia = 4,
    FeatureMouse = 5,
    FeatureText = 6,
    FeatureLaunch = 7,
    FeatureDisable = 8,
    FeatureProfile = 9,
    FeatureFn = 10
};

struct DeviceConfig
{
    int index = -1;
    QString name;
    LightZone light;
    LightSubZone light2;
    LightSubZone light3;
    int dpiIndex = 0;
    QList<DpiLevel> dpiLevels;
    int dpsPower = 0;
    int v3dPower = 0;
    int v3dIndex = 0;
    int scene = 0;
    int sensitivity = 0;
    int footsteps = 0;
    int voice = 0;
    int highPitch = 6;
    int lowPitch = 6;
    int feature1 = 0;   // Win lock: Alt+Tab disabled
    int feature2 = 0;   // Alt+F4
    int feature3 = 0;   // Shift+Tab
    int feature4 = 1;   // Windows keys
    int reportRate = 2; // 125, 250, 500, 1000 reports per second
    int correction = 0; // angle correction 0, 5, 10, 20
    QMap<int, KeyAssignment> keySet;   // normal layer by key index
    QMap<int, KeyAssignment> fnSet;    // Fn layer by key index
};
