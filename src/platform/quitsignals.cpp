#include "platform/quitsignals.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] written by the handler, [1] read on the GUI thread.
int caughtFds[2] = {-1, -1};
// Those this program catches: one ignored at the start (nohup) stays ignored.
bool caughtTerm = false;
bool caughtInt = false;
bool caughtHup = false;

void setDisposition(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    // The handler runs alone: a second quit signal waits until the first one's
    // dispositions are set, and then meets them.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGHUP);
    // A read or write of another thread goes on rather than failing.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls: sigaction and write.
void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    // A hang-up never ends the program at once, and comes but once: the
    // terminal is gone. A SIGTERM or SIGINT after it is the session ending
    // in its order, and still lets the quit finish.
    if (caughtHup)
        setDisposition(SIGHUP, SIG_IGN);
    // After a SIGTERM or SIGINT, the next of either is someone who will not
    // wait: it ends the program at once.
    if (signal != SIGHUP) {
        if (caughtInt)
            setDisposition(SIGINT, SIG_DFL);
        if (caughtTerm)
            setDisposition(SIGTERM, SIG_DFL);
    }
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = write(caughtFds[0], &number, 1);
    errno = savedErrno;
}

} // namespace

bool QuitSignals::install()
{
    if (caughtFds[0] >= 0)
        return true;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, caughtFds) != 0) {
        caughtFds[0] = caughtFds[1] = -1;
        return false;
    }
    for (auto [signal, caught] : {std::pair(SIGTERM, &caughtTerm), std::pair(SIGINT, &caughtInt),
                                  std::pair(SIGHUP, &caughtHup)}) {
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        *caught = true;
        setDisposition(signal, onQuitSignal);
    }
    return true;
}

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    if (caughtFds[1] < 0) {
        qWarning() << "quit signals: not caught; SIGTERM, SIGINT and SIGHUP end the program at once";
        return;
    }
    // Said once, as the log is there: a quit signal that does nothing is no fault.
    QStringList ignored;
    for (auto [name, caught] : {std::pair("SIGTERM", caughtTerm), std::pair("SIGINT", caughtInt),
                                std::pair("SIGHUP", caughtHup)}) {
        if (!caught)
            ignored << QLatin1String(name);
    }
    if (!ignored.isEmpty())
        qInfo().noquote() << "quit signals:" << ignored.join(QStringLiteral(" and "))
                          << "ignored since the start (nohup, a background job): left ignored";
    notifier = new QSocketNotifier(caughtFds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::readCaught);
}

namespace {

const char *signalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

} // namespace

void QuitSignals::readCaught()
{
    char numbers[16];
    ssize_t count = 0;
    while ((count = read(caughtFds[1], numbers, sizeof numbers)) > 0 || (count < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < count; ++i) {
            qInfo() << "quit:" << signalName(numbers[i]) << "received";
            emit received(numbers[i]);
        }
    }
}
