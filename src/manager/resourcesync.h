#pragma once
// Keeps one resource of a device or dongle (firmware image, driver package,
// one picture) in step with the web service: the service's time of the file
// is compared with the time stored in data/config.ini when it was last
// fetched, and a FileManager download starts when the file is newer on the
// service or, where the local file is tested, missing here. The time is
// stored once the file is in place, an archive once it is unpacked, so that
// a download or an unpacking that fails or is undone is fetched again at the
// next check.
//
// The managers differ only in the parameters (see the factories). `enqueue`
// puts the sync on the ResourceQueue, where nothing waits; `run` does the
// same steps with a date query that waits in a nested event loop, so the
// owner may be deleted or let go meanwhile: it notices and stops.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class FileManager;
class ResourceJob;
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
        Started,        // a download started; its time is stored once it is in place
        Refused,        // a name that may not become a path
        Offline,        // nothing can be fetched: nothing asked, nothing stored
        Abandoned       // the owner went while the service answered
    };
    // `waitMs` is the owner's pause before a download starts; `stillWanted`
    // is asked after each wait (none: always).
    Outcome run(const std::function<bool()> &stillWanted, const std::function<void(int)> &waitMs) const;
    // The same for an owner that is wanted for as long as it exists.
    Outcome run(const QObject *context, const std::function<void(int)> &waitMs) const;

    // The same steps as a job on the ResourceQueue; `done` hears the outcome
    // (Started once the download has ended), unless the job was abandoned.
    // `pauseMs` is the owner's pause before a download starts.
    struct Job
    {
        const QObject *owner = nullptr;
        std::function<bool()> stillWanted;
        bool urgent = false;
        int pauseMs = 0;
        std::function<void(Outcome)> done;
    };
    void enqueue(const Job &job) const;

    // The steps `run` and `enqueue` share.
    // Refused or Offline when nothing may be asked, else none.
    std::optional<Outcome> refusal() const;
    QString servicePath() const { return serviceFolder + QLatin1Char('/') + fileName; }
    struct Decision
    {
        Outcome outcome;        // NotOnService, UpToDate or Started: a download is due
        QDateTime serverTime;
    };
    Decision decide(const QByteArray &answer) const;
    // Starts the download, which stores the service's time once the file is
    // in place; the FileManager, a child of the ResourceQueue, deletes itself
    // once finished.
    FileManager *startDownload(const QDateTime &serverTime) const;

    // How long the managers pause before a download starts; tests shorten it.
    static int downloadPauseMs;
};

// An archive at the release root (the catalogue, the carousel pictures),
// fetched when the service's time is newer than the stored one, on the
// ResourceQueue. The time is stored once the archive is unpacked.
struct ArchiveSync
{
    QString archive;
    QString key;             // in data/config.ini
    QString folder;          // unpacked there
    QString imageName;       // posted with the download's events; empty: none set
    QString storedDefault;   // stands for a missing key
    QString floor;           // a stored time earlier than this counts as this
    // `done` hears Started once the download has ended.
    void enqueue(const QObject *owner, const std::function<void(ResourceSync::Outcome)> &done = {}) const;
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
