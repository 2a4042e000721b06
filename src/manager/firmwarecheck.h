#pragma once
// The check, a while after a manager took a device or dongle over, whether
// the firmware image in the data folder is newer than the firmware the
// product reported; a newer image is posted whole (event 30007) and the main
// window offers the upgrade. One routine for devices and dongles.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace FirmwareCheck {

struct Subject
{
    bool isDevice = true;   // false: a dongle
    QString name;
    QString pid;
    QString version;        // "%1.%2" as the product reported it; empty when unread
    bool opened = false;
    int kind = 0;           // firmware kind; a dongle's model index
};

// Reads "<data folder>/bin/<name>_<kind>.bin" whole. A kind of 0 or below
// reads nothing; with `dongleAlias`, "dongle" of kind 0 reads kind 5.
bool readImage(const QString &name, int kind, bool dongleAlias, QByteArray &image);

// Where the version sits in the subject's image: bytes 282/283 for kind 5
// (dongles: model index above 4), else 198/199.
int versionOffset(const Subject &subject);

// "%1.%2": major in decimal, minor as two hex digits; empty when the image
// is too short to hold them.
QString imageVersion(const QByteArray &image, int offset);

// Major and minor of a version text "%1.%2" (major decimal, minor hex);
// none for any other text.
std::optional<std::pair<int, int>> parseVersion(const QString &text);

// True when `image` names a later version than `current`, major byte first.
// A text that is not a version is never newer, nor is anything newer than it.
bool isNewer(const QString &image, const QString &current);

// The whole check on an image already read: logs, and posts 30007 when the
// image is newer. True when it posted.
bool offerIfNewer(const Subject &subject, const QByteArray &image);

// The check of a manager: nothing for a subject that is not open or has no
// version, or whose image cannot be read; else the image is kept in
// `binData` and `binSize` and offered when newer. True when it posted.
bool run(const Subject &subject, bool dongleAlias, QByteArray &binData, int &binSize);

// A takeover's check runs once both its delay has passed and the image's
// sync has ended, so that it reads the image the service offered, whole.
class Gate
{
public:
    void reset() { m_delayPassed = m_imageSynced = false; }
    // Each marks its half and tells whether the check is due now.
    bool delayPassed() { m_delayPassed = true; return m_imageSynced; }
    bool imageSynced() { m_imageSynced = true; return m_delayPassed; }

private:
    bool m_delayPassed = false;
    bool m_imageSynced = false;
};

} // namespace FirmwareCheck
