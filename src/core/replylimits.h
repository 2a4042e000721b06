#pragma once
// Every web request ends on time and within its size. A request has one
// deadline counted from its start, not from its last byte (a service sending
// a byte now and then would hold a per-byte time-out off for ever); a
// download's deadline grows with its length, so that it must keep up a
// minimum rate. Its body has a cap by what is fetched, held whatever the
// framing (announced, until close, chunked): the network thread keeps no
// more than the cap unread for the reader. A body encoded (gzip) although
// every request asks for it as it is counts as past the cap: its decoded
// size is unknown (see ResolvingAccessManager). A reply past either is
// aborted (it finishes with OperationCanceledError), with one log line; the
// caller can ask `exceeded` why. The watch lives as the reply's child, in the
// reply's thread.

#include <QtGlobal>

class QNetworkReply;

namespace ReplyLimits {

enum class Kind {
    ServiceReply,   // the service's JSON, dates and pages
    Picture,
    Firmware,
    Catalogue,
    SettingsFile,   // a settings file kept on the account
    Archive         // driver packages, picture archives, carousel, releases
};

// The bytes a body of that kind may have.
qint64 cap(Kind kind);

// A request answers within this long from its start.
constexpr int RequestDeadlineMs = 15000;
// A download has the request's deadline plus one second for every this many
// bytes announced (or, without an announced length, received).
constexpr qint64 MinimumBytesPerSecond = 32 * 1024;

struct Limits
{
    qint64 maxBytes = 0;
    int deadlineMs = RequestDeadlineMs;
    qint64 minimumBytesPerSecond = 0;   // 0: the deadline does not grow
    qint64 uploadBytes = 0;             // a body sent, counted like announced bytes
};

// A request whose answer is read whole: the service's JSON cap.
Limits request(int deadlineMs = RequestDeadlineMs);
// A download of that kind, at the minimum rate.
Limits download(Kind kind, int deadlineMs = RequestDeadlineMs);

// Watches `reply` from now on: call right after the request was made.
void watch(QNetworkReply *reply, const Limits &limits);

enum class Exceeded { None, Deadline, Size };
Exceeded exceeded(const QNetworkReply *reply);

// True when `consumed` bytes already read plus those waiting to be read fit
// the watched reply's cap. Readers ask before they read: the last piece of a
// body can arrive with its end, before the watch hears of it. Past the cap
// the reply is aborted (when still running), logged and marked exceeded.
bool withinCap(QNetworkReply *reply, qint64 consumed = 0);

// Keeps `reply`'s read-buffer limit (QNetworkReply::setReadBufferSize), as
// it stands then, on the toolkit's network thread from every start of the
// request there. The toolkit passes the limit on only while that thread has
// the request, and it hands over a request with a body (a POST, a PUT) from
// its event loop, after the caller set the limit: lost there, the thread
// would take in a chunked answer as fast as it comes. (Redirects the program's
// access manager follows itself, for the same reason.)
// `watch` calls it; a reply standing for another calls it for that one.
//
// Passed on as a signal, the limit would reach the network thread after the
// request, and that thread reads an answer that keeps coming without looking
// at its queue: with the reply's thread held up for a moment between the two
// (a loaded machine), hundreds of megabytes came in unlimited. So the limit
// goes with the request itself: that thread takes it as it starts it.
void keepReadBufferLimit(QNetworkReply *reply);

// While it lives, a request the toolkit starts on this thread at once (one
// without a body) takes `limit` to the network thread with it. The program's
// access manager makes its requests within one, once the caller set the
// limit on the reply it handed out.
class ReadLimitScope
{
public:
    explicit ReadLimitScope(qint64 limit);
    ~ReadLimitScope();
    ReadLimitScope(const ReadLimitScope &) = delete;
    ReadLimitScope &operator=(const ReadLimitScope &) = delete;

private:
    qint64 m_outer;
};

// The body's length as the service announced it, -1 when it did not (or
// announced it for an encoded body, whose decoded length differs).
qint64 announcedLength(const QNetworkReply *reply);

} // namespace ReplyLimits
