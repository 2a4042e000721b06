/*
 * Splits a download between two sides: the GUI thread keeps the counters and flags, while a State
 * shared with the disk worker's jobs carries the open file. open() makes a fresh State, write()
 * and readFrom() queue one job per piece, and finish() or discard() detaches the State and queues
 * the last job on it. Each write's answer returns through the guard object, lowers the queued
 * count, notes a failure and may wake the listener, from which reading goes on. As jobs run in
 * order, the last one sees the result of every write before it.
 */
#include "core/downloadfile.h"

#include "core/diskworker.h"
#include "core/filewrite.h"
#include "core/replylimits.h"

#include <QDebug>
#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

const QString DownloadFile::TemporarySuffix = QStringLiteral(".download");

// The file as the worker sees it; only the worker touches `file` and `why`.
struct DownloadFile::State
{
    explicit State(const QString &path)
        : file(path)
    {
    }
    QFile file;
    // Bytes the file really took; DownloadFile::count runs ahead of it, counting bytes as they are
    // handed over.
    qint64 count = 0;
    bool failed = false;
    QString why;
    std::atomic_bool abandoned{false};   // discarded: writes still waiting are skipped
};

namespace {

// Hands work to the program's disk worker.
void onWorker(std::function<void()> work, const QObject *context = nullptr, std::function<void()> then = {},
              DiskWorker::Kind kind = DiskWorker::Kind::Needed)
{
    DiskWorker::instance()->run(std::move(work), context, std::move(then), kind);
}

} // namespace

DownloadFile::DownloadFile(const QString &target)
    : targetPath(target)
{
}

DownloadFile::~DownloadFile()
{
    // Without this an unfinished download would leave its temporary file behind.
    if (!settled)
        discard();
}

void DownloadFile::open()
{
    if (state)
        discard();
    count = 0;
    queued = 0;
    failedSeen = false;
    roomAwaited = false;
    state = std::make_shared<State>(temporaryPath());
    // Replacing the guard drops answers still due from an earlier download, which would otherwise
    // subtract their sizes from the queued count just reset.
    guard = std::make_unique<QObject>();
    settled = false;
    onWorker([s = state] {
        if (!s->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            s->failed = true;
            s->why = s->file.errorString();
        }
    });
}

void DownloadFile::tellListener()
{
    // Called through a copy: the listener may end the download, and with it
    // this object and the function it holds, while it runs.
    const std::function<void()> call = listener;
    call();
}

void DownloadFile::setListener(const QObject *context, std::function<void()> changed)
{
    listenerContext = context;
    listener = std::move(changed);
}

bool DownloadFile::write(const QByteArray &data)
{
    // True means only that the bytes were queued: the write may still fail, which shows here once
    // its answer has come back.
    if (failedSeen || settled || !state)
        return false;
    handOver(data);
    return true;
}

void DownloadFile::handOver(const QByteArray &data)
{
    count += data.size();
    queued += data.size();
    // Set by the worker and read in the answer, which runs after the work has ended, so the two
    // never touch it at once.
    const auto failed = std::make_shared<bool>(false);
    const qint64 size = data.size();
    auto after = [this, size, failed] {
        queued -= size;
        const bool newlyFailed = *failed && !failedSeen;
        failedSeen = failedSeen || *failed;
        // With eight full pieces queued (4 MiB) reading stops; the first one written leaves 3.5
        // MiB and wakes the listener.
        const bool room = roomAwaited && queued < MaxQueuedBytes;
        if ((newlyFailed || room) && listenerContext && listener)
            tellListener();
    };
    onWorker(
        [s = state, data, failed] {
            // After one failure the later pieces are skipped too, so the file never gets a hole
            // and its count stays that of an unbroken start.
            if (s->abandoned || s->failed) {
                *failed = s->failed;
                return;
            }
            // Straight to the file: a full disk shows at the write that meets it.
            if (!s->file.isOpen() || !FileWrite::writeAll(s->file, data, s->why)) {
                s->failed = true;
                *failed = true;
                return;
            }
            s->count += data.size();
        },
        guard.get(), std::move(after), DiskWorker::Kind::Droppable);
}

void DownloadFile::readFrom(QNetworkReply *reply)
{
    roomAwaited = false;
    // An aborted reply is closed: nothing more to read.
    if (!reply->isOpen())
        return;
    // A reply without a status gives 0 here, so its body is dropped like that of any status but
    // 200.
    const bool store = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    if (!store) {
        reply->readAll();
        return;
    }
    if (!ReplyLimits::withinCap(reply, count))
        return;
    if (failedSeen || settled) {
        qWarning().noquote() << "download: cannot write" << temporaryPath();
        // The owner may let this object go as the reply finishes.
        reply->abort();
        return;
    }
    // One piece per turn, each written as soon as the worker gets to it.
    constexpr qint64 Piece = 512 * 1024;
    if (reply->bytesAvailable() <= 0)
        return;
    // Checked before the piece is added, so the queue may pass the limit by less than one piece.
    if (queued >= MaxQueuedBytes) {
        roomAwaited = true;
        return;
    }
    handOver(reply->read(std::min(reply->bytesAvailable(), Piece)));
    // One timer at a time, however often this is called meanwhile; its context is the guard, so it
    // cannot fire into a destroyed object.
    if (reply->bytesAvailable() > 0 && !turnAwaited) {
        turnAwaited = true;
        QTimer::singleShot(0, guard.get(), [this] {
            turnAwaited = false;
            if (listenerContext && listener)
                tellListener();
        });
    }
}

void DownloadFile::finish(qint64 expectedLength, qint64 minimumBytes, bool rename, const QObject *context,
                          std::function<void(const Outcome &)> done)
{
    const auto outcome = std::make_shared<Outcome>();
    const QString target = targetPath;
    // Taking the state leaves the job as its holder, so this object may go at once while the file
    // is still being completed.
    std::shared_ptr<State> s = std::exchange(state, nullptr);
    settled = true;
    if (!s) {
        outcome->failure = QStringLiteral("not opened");
        // Sent through the worker as well, so that `done` is not called from within finish().
        onWorker([] {}, context, [outcome, done] { done(*outcome); });
        return;
    }
    onWorker(
        [s, outcome, target, expectedLength, minimumBytes, rename] {
            QFile &file = s->file;
            // The first failed check skips the flush and the sync, but the close below still
            // happens. The outcome starts as Failed, so early returns need only fill in the
            // reason.
            bool ok = !s->failed && !s->abandoned && file.isOpen() && file.flush();
            if (ok && file.error() != QFileDevice::NoError)
                ok = false;
            // On disk before it takes the target's name.
            if (ok && ::fsync(file.handle()) != 0) {
                ok = false;
                s->why = FileWrite::systemError(errno);
            }
            if (file.isOpen())
                file.close();
            if (ok && file.error() != QFileDevice::NoError) {
                ok = false;
                s->why = file.errorString();
            }
            // With 1000 expected and 900 stored the reason reads "900 of 1000 bytes"; a negative
            // length turns the check off.
            if (ok && expectedLength >= 0 && s->count != expectedLength) {
                ok = false;
                s->why = QStringLiteral("%1 of %2 bytes").arg(s->count).arg(expectedLength);
            }
            outcome->written = s->count;
            const QString temporary = file.fileName();
            if (!ok) {
                QFile::remove(temporary);
                outcome->failure = s->why;
                return;
            }
            if (s->count < minimumBytes) {
                outcome->state = Outcome::TooShort;
                return;
            }
            if (!rename) {
                outcome->state = Outcome::Whole;
                return;
            }
            // rename(2) replaces an existing target atomically; QFile::rename would not.
            if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
                outcome->failure = FileWrite::systemError(errno);
                QFile::remove(temporary);
                return;
            }
            outcome->state = Outcome::Committed;
        },
        context, [outcome, done] { done(*outcome); });
}

void DownloadFile::discard(const QObject *context, std::function<void(const QString &)> done)
{
    settled = true;
    std::shared_ptr<State> s = std::exchange(state, nullptr);
    const auto why = std::make_shared<QString>();
    // Set right away rather than in the job below, so writes already queued ahead of that job are
    // skipped instead of stored and then removed.
    if (s)
        s->abandoned = true;
    onWorker(
        [s, why] {
            if (!s)
                return;
            if (s->failed)
                *why = s->why;
            if (s->file.isOpen())
                s->file.close();
            // Queued before any later open() of the same target, so it cannot remove the new
            // download's file.
            QFile::remove(s->file.fileName());
        },
        done ? context : nullptr, [why, done] { done(*why); });
}
