#pragma once
// The release check: asks the web service which release is the newest and
// where it is downloaded, in the background (the ResourceQueue) or, for the
// update page's button, at once; neither waits for the answer. GUI thread only.
//
// Everything about a release comes from the service's own host only: https
// with certificate checks (TLS errors are never ignored), or http on this
// machine for a local service; redirects only to https on the same host.

#include "core/replylimits.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

class VersionManager : public QObject
{
    Q_OBJECT

public:
    explicit VersionManager(QObject *parent = nullptr);

    // `answered` false: the query failed (no reply that counts, or one that
    // is no release document); `release` then holds the values of the last
    // query answered (none at first).
    using Answered = std::function<void(const QHash<QString, QString> &release, bool answered)>;

    // Asks now, beside the ResourceQueue (a check the user asked for):
    // `answered` gets "version" and "url" of the newest release from the
    // reply's slot, unless this object went meanwhile.
    void getVersion(Answered answered);
    // The same query as a job on the ResourceQueue, behind the jobs already
    // waiting there (the automatic check).
    void checkInBackground(Answered answered);

    // The query ends as a failure this long after its start, however its
    // bytes trickle in, or as soon as its answer grows past the service's cap.
    int transferTimeoutMs = ReplyLimits::RequestDeadlineMs;

    // The service's host by the rule above.
    static bool isTrustedAddress(const QUrl &url);
    // Starts a GET through `manager` with the limits and the redirect rule.
    static QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url, const ReplyLimits::Limits &limits);
    // No network error and HTTP 200.
    static bool counts(QNetworkReply *reply);
    // The language key of what a failed check tells the user: that no web
    // service is set, while none is, else that the network failed.
    static QString failureKey();

private:
    // The release query; null when no web service is set or the address is
    // not the service's own.
    QNetworkReply *ask();
    // Takes the values of a finished query; false when it failed.
    bool read(QNetworkReply *reply);

    // Only where the program has no manager of its own (networkManager).
    QNetworkAccessManager *manager = nullptr;
    QHash<QString, QString> release;
};
