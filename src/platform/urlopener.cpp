#include "platform/urlopener.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace UrlOpener {

int answerLimitMs = 5000;

namespace {

// While an answer is awaited the handlers are looked at often, so that a
// handler that found no browser is told at once; afterwards only to reap them.
constexpr int AnswerPollMs = 50;
constexpr int ReapPollMs = 1000;

// Starts `handler url` in a session of its own, with nothing of the program's
// open in it; -1 when it could not be started (logged).
pid_t spawnHandler(const QString &handler, const QUrl &url)
{
    const QByteArray program = QFile::encodeName(handler);
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(address.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The browser may outlive the program: it must not hold its sockets or locks.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The program's own dispositions (the quit signals, an ignored SIGPIPE)
    // are not the browser's.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        qWarning() << "The desktop's URL handler did not run:" << std::strerror(error);
        return -1;
    }
    return pid;
}

// Waits for the handlers without blocking: a timer asks each whether it has
// ended. Answers stop with the event loop, so none comes after the window
// has gone; the handlers themselves are left running.
class Reaper : public QObject
{
public:
    explicit Reaper(QObject *parent)
        : QObject(parent)
    {
        clock.start();
        connect(&timer, &QTimer::timeout, this, &Reaper::poll);
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            quitting = true;
            timer.stop();
        });
    }

    static Reaper *instance()
    {
        static QPointer<Reaper> reaper;
        if (!reaper)
            reaper = new Reaper(QCoreApplication::instance());
        return reaper;
    }

    void add(pid_t pid, std::function<void(bool)> done)
    {
        handlers.push_back({pid, clock.elapsed() + answerLimitMs, std::move(done)});
        schedule();
    }

    int count() const { return int(handlers.size()); }

private:
    struct Handler
    {
        pid_t pid;
        qint64 answerByMs;
        std::function<void(bool)> done;   // empty once answered
    };

    void schedule()
    {
        if (quitting || handlers.empty()) {
            timer.stop();
            return;
        }
        bool awaited = false;
        for (const Handler &handler : handlers)
            awaited = awaited || handler.done;
        const int interval = awaited ? AnswerPollMs : ReapPollMs;
        if (!timer.isActive() || timer.interval() != interval)
            timer.start(interval);
    }

    void poll()
    {
        // Answered after the sweep: an answer may start another handler.
        std::vector<std::pair<std::function<void(bool)>, bool>> answers;
        const qint64 now = clock.elapsed();
        for (auto it = handlers.begin(); it != handlers.end();) {
            int status = 0;
            const pid_t ended = waitpid(it->pid, &status, WNOHANG);
            if (ended == 0) {
                if (it->done && now >= it->answerByMs) {
                    qDebug() << "the desktop's URL handler still runs after" << answerLimitMs
                             << "ms: it has opened the address";
                    answers.emplace_back(std::exchange(it->done, nullptr), true);
                }
                ++it;
                continue;
            }
            if (ended < 0 && errno == EINTR) {
                ++it;
                continue;
            }
            if (it->done) {
                // Reaped elsewhere (ECHILD), nothing is known: taken as opened.
                bool opened = true;
                if (ended == it->pid && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
                    qWarning() << "The desktop's URL handler found nothing to open the address with"
                               << "(exit status" << WEXITSTATUS(status) << ")";
                    opened = false;
                } else if (ended == it->pid && WIFSIGNALED(status)) {
                    qWarning() << "The desktop's URL handler did not run: ended by signal" << WTERMSIG(status);
                    opened = false;
                }
                answers.emplace_back(std::move(it->done), opened);
            }
            it = handlers.erase(it);
        }
        schedule();
        for (auto &answer : answers)
            answer.first(answer.second);
    }

    QTimer timer;
    QElapsedTimer clock;
    std::vector<Handler> handlers;
    bool quitting = false;
};

} // namespace

void open(const QUrl &url, std::function<void(bool)> done)
{
    const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (handler.isEmpty()) {
        done(QDesktopServices::openUrl(url));
        return;
    }
    const pid_t pid = spawnHandler(handler, url);
    if (pid < 0) {
        done(false);
        return;
    }
    Reaper::instance()->add(pid, std::move(done));
}

int running()
{
    return Reaper::instance()->count();
}

} // namespace UrlOpener
