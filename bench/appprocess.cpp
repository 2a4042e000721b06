/*
 * Starts a program in a throwaway home on a private X server, waits for its first window, and
 * parses its CPU, memory and thread figures from /proc. A VirtualDisplay has to be started first,
 * since Sandbox::environment takes the display's name and DPI from it. Seed::copyInto fills a
 * sandbox before the measured program is spawned into it, and drain() empties the event queue
 * between runs. Processes come from spawn() and are reaped by endProcess(), including the X server
 * itself. The /proc readers keep no state and give running totals, so a caller subtracts two
 * readings.
 */
#include "appprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace AppProcess {

namespace {

// Upper limit for the seed run only; waitForMap returns as soon as the window is there.
const int MapTimeoutMs = 30000;

// `from` must not end in a slash: the rest of each path keeps its leading one, so with
// from=/a/image and to=/b/image, /a/image/x/y.png goes to /b/image/x/y.png. A missing `from`
// copies nothing, and QFile::copy leaves an existing target as it is.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

} // namespace

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // `ok` tells a variable set to 0 from one that does not parse, so 0 is kept.
    return ok ? value : fallback;
}

// argv[0] must be a full path, as posix_spawn does not search PATH, and `env` is the child's whole
// environment: nothing is inherited. Returns -1 when the spawn fails.
pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int keepFd)
{
    // These arrays only borrow the strings' memory, which the caller's vectors keep alive during
    // the call. Both need a closing null pointer.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char *> vars;
    for (const std::string &e : env)
        vars.push_back(const_cast<char *>(e.c_str()));
    vars.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (keepFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void endProcess(pid_t pid)
{
    // kill() with 0 or -1 would signal a whole process group or every process it may reach, and -1
    // is what a failed spawn() leaves.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// --- VirtualDisplay ------------------------------------------------------

bool VirtualDisplay::start()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", "3",   "-screen", "0",
                                           "1920x1080x24",  "-nolisten",  "tcp", "-dpi",    std::to_string(m_dpi),
                                           "-nocursor"};
    m_pid = spawn(argv, {"PATH=/usr/bin:/bin"}, fds[1]);
    // The parent's write end has to go, or read() below would never see end of file if Xvfb quits
    // early.
    close(fds[1]);
    if (m_pid <= 0) {
        close(fds[0]);
        return false;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // Reads byte by byte up to the newline: "12\n" becomes the display name ":12". An exit or ten
    // silent seconds ends the loop too.
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return false;
    m_name = ":" + number;
    m_display = XOpenDisplay(m_name.c_str());
    if (!m_display)
        return false;
    m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    // Without a window manager top-level windows are the root's children.
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    // Makes sure the server has taken the event selection before any program starts, so that an
    // early window is not missed.
    XSync(m_display, False);
    return true;
}

VirtualDisplay::~VirtualDisplay()
{
    // Disconnect while the server still runs: Xlib's default handler ends this process on a broken
    // connection.
    if (m_display)
        XCloseDisplay(m_display);
    endProcess(m_pid);
}

void VirtualDisplay::drain()
{
    // The round trip brings in events still on their way; the loop then discards them.
    XSync(m_display, False);
    XEvent event;
    while (XPending(m_display))
        XNextEvent(m_display, &event);
}

bool VirtualDisplay::waitForMap(pid_t pid, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = ConnectionNumber(m_display);
    for (;;) {
        // Empty Xlib's own queue before polling: events it has already read no longer make the
        // descriptor readable, and poll() would sleep past them.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify && windowPid(event.xmap.window) == pid)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        pollfd p{fd, POLLIN, 0};
        // Short enough to notice a program that ended without a window.
        poll(&p, 1, int(std::min<long long>(left, 200)));
    }
}

long VirtualDisplay::windowPid(unsigned long window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    // Xlib hands out format-32 items as longs, even where a long has 64 bits, hence the cast. A
    // window without the property gives -1, which matches no real process.
    if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success
        && data && count == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// --- Sandbox -------------------------------------------------------------

Sandbox::Sandbox(ServiceRoot root)
{
    const QString home = m_dir.path();
    for (const char *folder : {"data/Kestro/Quor Engine/data", "config", "cache", "run"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    // A runtime folder must be accessible to its owner alone, and Qt checks that.
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (root == CompiledIn)
        return;
    QFile config(home + QStringLiteral("/data/Kestro/Quor Engine/data/config.ini"));
    if (config.open(QIODevice::WriteOnly))
        config.write("[service]\nroot=http://127.0.0.1:9/\n");
}

std::vector<std::string> Sandbox::environment(const VirtualDisplay &display, const QStringList &extraEnv) const
{
    const QString home = m_dir.path();
    QStringList env = {QStringLiteral("HOME=") + home,
                       QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
                       QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
                       QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/cache"),
                       QStringLiteral("XDG_RUNTIME_DIR=") + home + QStringLiteral("/run"),
                       QStringLiteral("DISPLAY=") + QString::fromStdString(display.name()),
                       QStringLiteral("QT_QPA_PLATFORM=xcb"),
                       // Qt takes the logical DPI from here, not from the server's size.
                       QStringLiteral("QT_FONT_DPI=%1").arg(display.dpi()),
                       QStringLiteral("PATH=/usr/bin:/bin")};
    for (const char *keep : {"LANG", "LC_ALL"}) {
        if (qEnvironmentVariableIsSet(keep))
            env << QString::fromLatin1(keep) + QLatin1Char('=') + qEnvironmentVariable(keep);
    }
    // Appended, not merged: a name already listed above would appear twice.
    env << extraEnv;
    std::vector<std::string> out;
    for (const QString &e : env)
        out.push_back(e.toStdString());
    return out;
}

QString Sandbox::dataPath() const
{
    return m_dir.path() + QStringLiteral("/data/Kestro/Quor Engine");
}

// --- Seed ----------------------------------------------------------------

void Seed::copyInto(const Sandbox &sandbox, const char *program, const QStringList &extraEnv, VirtualDisplay &display)
{
    // Only the first call runs the program; later ones ignore `program` and `extraEnv` and copy
    // from the same kept sandbox.
    if (!m_seed) {
        m_seed = std::make_unique<Sandbox>();
        const pid_t pid = spawn({program}, m_seed->environment(display, extraEnv));
        if (pid > 0) {
            display.waitForMap(pid, MapTimeoutMs);
            // Ended before the copy, so that no file is still being written.
            endProcess(pid);
        }
        display.drain();
    }
    for (const char *folder : {"/bin/tml", "/image"})
        copyTree(m_seed->dataPath() + QLatin1String(folder), sandbox.dataPath() + QLatin1String(folder));
}

// --- /proc ---------------------------------------------------------------

QByteArray readProc(const QString &path)
{
    QFile file(path);
    // Empty when the file can't be opened, as after a thread has ended; the parsers below then
    // arrive at 0.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double processCpuMs(pid_t pid)
{
    const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
    // The fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();   // utime, stime
    // At 100 ticks a second, 150 ticks are 1500 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double residentMb(pid_t pid)
{
    for (const QByteArray &line : readProc(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        // The value is in kB: "VmRSS: 51200 kB" gives 50.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

std::map<int, ThreadCount> threadCounts(pid_t pid)
{
    std::map<int, ThreadCount> counts;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    // A thread that ends after this listing still gets an entry, with zeros for what could no
    // longer be read.
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadCount c;
        c.name = QString::fromUtf8(readProc(base + QLatin1Char('/') + tid + QStringLiteral("/comm")).trimmed());
        for (const QByteArray &line : readProc(base + QLatin1Char('/') + tid + QStringLiteral("/status")).split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                c.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        // The first schedstat field is the time spent on a CPU, in nanoseconds.
        c.cpuNs = readProc(base + QLatin1Char('/') + tid + QStringLiteral("/schedstat")).split(' ').value(0).toLongLong();
        counts[tid.toInt()] = c;
    }
    return counts;
}

} // namespace AppProcess
