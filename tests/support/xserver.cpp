/*
 * Forks an Xvfb process and points this program, or the environment of a child program, at its
 * display. The child writes its display number into a pipe, and the parent waits for that line.
 * The process id stays in one file-wide variable, so one server is tracked at a time and
 * stopXServer() must run to end and reap it.
 */
#include "xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QuorTest {

namespace {

pid_t xServer = 0;

} // namespace

QByteArray startXServer()
{
    int ready[2];
    if (pipe(ready) != 0)
        return QByteArray();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const QByteArray fd = QByteArray::number(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "+extension", "RECORD",
               "-screen", "0", "1400x800x24", static_cast<char *>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that dies makes read() return 0 and ends the
    // loop early.
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        return QByteArray();
    }
    xServer = pid;
    QByteArray number;
    pollfd wait = {ready[0], POLLIN, 0};
    char c = 0;
    while (!number.endsWith('\n') && poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1)
        number += c;
    close(ready[0]);
    // The final newline proves the number whole: "99\n" becomes ":99".
    return number.endsWith('\n') ? ':' + number.trimmed() : QByteArray();
}

QByteArray runOnXServer()
{
    const QByteArray display = startXServer();
    qputenv("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return display;
}

void runOnXServer(QProcessEnvironment &env, const QByteArray &display)
{
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
}

void stopXServer()
{
    if (xServer > 0) {
        kill(xServer, SIGTERM);
        waitpid(xServer, nullptr, 0);
        xServer = 0;
    }
}

} // namespace QuorTest
