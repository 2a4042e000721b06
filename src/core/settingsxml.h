#pragma once
// XML settings module: the one place that opens settings documents, converts
// colours to and from their stored text, loads the key tables and reads and
// writes the per-device settings files, the profile and macro exports and the
// user's gradients.
//
// The module keeps no state of its own; every operation is static, so a holder
// may call them through its member or directly. Constructing a SettingsXml
// reloads the global key tables. GUI thread only.
//
// Every writer rebuilds its document and saves it atomically: it returns false
// when the file could not be written, and the previous file is then left whole.

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

#include <functional>

#include "core/device.h"
#include "core/deviceconfig.h"
#include "core/global.h"
#include "core/lumera.h"
#include "core/macro.h"

class SettingsXml
{
public:
    // Sections a device manager takes from the per-device settings file.
    enum ProfileReader {
        KeyboardMouseReader,   // light, light2, light3, keySet/macro, fnSet, dpi, function
        HandsetReader          // light, dps, function
    };

    // Loads keyTable and keyTableKr (keyTableJp stays empty).
    SettingsXml();
    // Loads keyTableUk and keyTableDe where they are empty; keyTableForVariant
    // calls it, as most runs never see a keyboard of those layouts.
    static void loadLayoutTables();

    // Adds every row of a key-table file to `table` under its virtual-key code.
    static void readKeyTable(KeyTable &table, const QString &path);

    // ---- documents
    // Parses the file (after Base64 decoding when asked). A missing, unreadable
    // or malformed file gives an empty document; a missing file's folder is created.
    // A file larger than MaxDocumentBytes or nested deeper than
    // MaxDocumentDepth is refused, with a log line, like a malformed one.
    static QDomDocument openDocument(const QString &path, bool base64);
    // Far above any real file: the biggest are settings files of a few
    // hundred kilobytes, nested six levels deep.
    static constexpr qint64 MaxDocumentBytes = 16 * 1024 * 1024;
    static constexpr int MaxDocumentDepth = 64;
    static QDomElement rootElement(const QString &path);
    static QDomElement rootElementBase64(const QString &path);

    // ---- colour texts
    static QString colorToHex(const QColor &color);       // "rrggbb", "000000" when invalid
    static QString colorToHexRgba(const QColor &color);   // "rrggbbaa"
    static QColor hexToColor(const QString &text);        // same rule as colorFromHex

    // Orders gradient stops by ascending position, keeping equal positions in order.
    static void sortRibbonItems(QList<RibbonItem> &ribbon);

    // ---- macro tags
    // Tag of a "down" event for keyCode that has no "up" partner; when all are
    // paired, the tag of the last such "down"; -1 when there is none.
    static int unpairedDownTag(const QList<MacroEvent> &events, int keyCode);
    // Largest tag plus one; 0 for an empty list.
    static int nextMacroTag(const QList<MacroEvent> &events);

    // ---- user gradients ("quor_ribbon.xml")
    // Replaces the root's child `name` by the stops, written last; other
    // gradients stay, further children of that name go.
    static bool writeRibbon(const QList<RibbonItem> &ribbon, const QString &name, const QString &path);

    // ---- per-device settings file ("quor_<name>.xml")
    // `folder` + "/quor_<name>.xml", or an empty text (logged) when the name is
    // not a safe file-name part.
    static QString deviceFilePath(const QString &folder, const QString &deviceName);
    // Rewrites the whole file at `path` from the device's record.
    static bool writeProfile(const Device &device, const QString &path);
    // writeProfile to the device's own file in `folder`; refused for an unsafe name.
    static bool writeDeviceProfile(const Device &device, const QString &folder);
    // Sets only the root's "point" in the device's own file in `folder` (a
    // new file holds nothing else), leaving the profiles its manager saved;
    // refused for an unsafe name.
    static bool writeDevicePoint(const QString &deviceName, const QPoint &point, const QString &folder);
    // Replaces the device's profiles and sets index, lumera, point and mr1..mr4
    // from its file in `folder` (falling back to the file of its former name).
    // Returns true when a document was read; otherwise the device has no
    // profiles and those values are 0.
    static bool readDeviceProfile(Device &device, const QString &folder,
                                  ProfileReader reader = KeyboardMouseReader);

    // ---- profile export ("*.tp")
    static bool exportProfile(const DeviceConfig &config, const QList<Macro> &macros, const QString &path);
    // The profile of an export file of either layout; its macros are appended to
    // `macros`. `found` tells whether the file held a profile at all (a default
    // profile is returned otherwise). `device` gives the layout size that centres
    // the older layout's main zone.
    static DeviceConfig readProfile(const Device &device, const QString &path, QList<Macro> &macros,
                                    bool *found = nullptr);

    // ---- macros ("quor_macro.xml" and "*.tm")
    static bool writeMacros(const QList<Macro> &macros, const QString &path);
    // Every macro of the macro file in file order; empty for a missing file.
    static QList<Macro> readMacroFile(const QString &path);
    static bool exportMacros(const Macro &macro, const QString &path);
    // The macro of an export file of either layout; number -1, no name and no
    // events when the file holds none.
    static Macro readMacros(const QString &path);

    // ---- lighting editor ("quor_lumera.xml", "*.tlp", "quor_lumeraScale.xml")
    // Always UTF-8 with a UTF-8 declaration, whatever an older file declared.
    static bool writeLumeraFile(const Lumera &lumera, const QString &path);
    // One mode; unlike the settings file it keeps zone entries without keys.
    static bool exportLightMode(const LumeraMode &mode, const QString &path);
    static bool writeScale(int step, const QString &path);
    // Every light mode of the editor's settings file and the selected mode's
    // number; index 0 and no modes for a missing or unreadable file. Each
    // gradient is put in position order and every device name passes through
    // `renameDevice` when given.
    static Lumera readLumera(const QString &path, void (*renameDevice)(QString &) = nullptr);
    // The first light mode of an export file, names and stop order as stored;
    // the empty mode, and `found` false, when the file holds none.
    // Both readers: missing or malformed numbers read as 0, a colour with a
    // component outside 0..255 stays invalid, nothing is clamped.
    static LumeraMode importLightMode(const QString &path, bool *found = nullptr);

    // ---- writing procedure shared by every writer (the lighting editor's too)
    // Loads the file at `path` and drops its root element, keeping the other
    // top-level nodes; a document that had no root gets the XML declaration.
    static QDomDocument documentWithoutRoot(const QString &path);
    // Saves atomically with an indentation of 4, in the encoding the document's
    // declaration names (UTF-8 without one). False, and the old file whole,
    // when it could not be written. Removes first the temporary files killed
    // saves of the same file left, and nothing else (see FileWrite).
    static bool saveDocument(const QDomDocument &document, const QString &path);

    // Test seam: called once the new content is complete but before it replaces
    // the file. Returning false abandons the save as a crash at that moment would.
    static std::function<bool(const QString &path)> beforeCommit;
};
