#pragma once
// Keeps one resource of a device or dongle (firmware image, driver package,
// one picture) in step with the web service: the service's time of the file
// is compared with the time stored in data/config.ini when it was last
// fetched, and a FileManager download starts when the file is newer on the
// service or, where the local file is tested, missing here. The time is
// stored as the download starts.
//
// The managers differ only in the parameters (see the factories); the date
// query waits in a nested event loop, so the owner may be deleted or let go
// meanwhile: `run` notices and stops.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

struct Device;

struct ResourceSync
{
    QString owner;           // device or dongle name, posted with the download's events
    QString fileName;        // F
    QString serviceFolder;   // S, below release/ on the service
    QString localFolder;     // L
    QString key;             // K in data/config.ini
    bool testLocalFile = true;
    // Device managers read a stored time before the default time as the default time.
    bool raiseToDefault = true;

    // The firmware image of a device (kind = firmware kind) or a dongle (kind = model index).
    static ResourceSync firmware(const QString &name, int kind, bool dongle);
    static ResourceSync driver(const QString &name, bool dongle);
    static ResourceSync picture(const QString &deviceName, const QString &picture, bool archive);

    enum Outcome {
        NotOnService,   // the service has no such file
        UpToDate,
        Started,        // a download started and its time is stored
        Refused,        // a name that may not become a path
        Offline,        // nothing can be fetched: nothing asked, nothing stored
        Abandoned       // the owner went while the service answered
    };
    // `waitMs` is the owner's pause before a download starts; `stillWanted`
    // is asked after each wait (none: always).
    Outcome run(const std::function<bool()> &stillWanted, const std::function<void(int)> &waitMs) const;
    // The same for an owner that is wanted for as long as it exists.
    Outcome run(const QObject *context, const std::function<void(int)> &waitMs) const;

    // How long the managers pause before a download starts; tests shorten it.
    static int downloadPauseMs;
};

// The pictures a device manager keeps for a device of that kind, in the
// order they are synced.
struct SyncedPicture
{
    QString name;
    bool archive = false;
    bool operator==(const SyncedPicture &other) const { return name == other.name && archive == other.archive; }
};
QList<SyncedPicture> devicePictures(int deviceType, const Device &device);
