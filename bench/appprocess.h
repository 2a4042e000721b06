#pragma once
// The application as a process under measurement, shared by the benchmarks
// that start it: spawning with a fresh home, the virtual X server its windows
// go to, and what /proc tells of its threads.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

// Xlib's, without its macros in every includer.
typedef struct _XDisplay Display;

namespace AppProcess {

using Clock = std::chrono::steady_clock;

// An integer from the environment, `fallback` when unset or not a number.
int envInt(const char *name, int fallback);

// Spawns `argv` with `env`; stdout and stderr go to /dev/null. `keepFd`, when
// set, is handed to the child as descriptor 3.
pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int keepFd = -1);
// SIGTERM, then SIGKILL after two seconds; reaps the child.
void endProcess(pid_t pid);

// A virtual X server (Xvfb, 1920x1080, no window manager) and a connection
// that watches its top-level windows being mapped.
class VirtualDisplay
{
public:
    explicit VirtualDisplay(int dpi) : m_dpi(dpi) {}
    ~VirtualDisplay();
    bool start();

    const std::string &name() const { return m_name; }
    int dpi() const { return m_dpi; }
    // Forgets what happened before the next run.
    void drain();
    // Waits for `pid` to map a top-level window; false when it ends first or
    // the time runs out.
    bool waitForMap(pid_t pid, int timeoutMs);

private:
    long windowPid(unsigned long window);

    const int m_dpi;
    pid_t m_pid = -1;
    std::string m_name;
    Display *m_display = nullptr;
    unsigned long m_pidAtom = 0; // an Atom
};

// A fresh home for one run: data, config, cache and runtime folders, and a
// web service root that is a closed port on this machine.
class Sandbox
{
public:
    // Where the program's web service is: a closed port on 127.0.0.1, so that
    // nothing leaves the machine, or the root compiled into the program (a
    // host that does not resolve), as a newcomer runs it.
    enum ServiceRoot { ClosedLocalPort, CompiledIn };
    explicit Sandbox(ServiceRoot root = ClosedLocalPort);

    // The program's environment on `display`, with `extraEnv` (NAME=value) added.
    std::vector<std::string> environment(const VirtualDisplay &display, const QStringList &extraEnv) const;
    // The program's data folder.
    QString dataPath() const;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The simulated app draws layouts and pictures for its fixture devices when
// its data folder has none; that is the test double's work, not the
// program's, so it is done once in a first run and copied into every run's home.
class Seed
{
public:
    // Runs `program` once (waiting for its window) unless done already, then
    // copies what it drew into `sandbox`.
    void copyInto(const Sandbox &sandbox, const char *program, const QStringList &extraEnv, VirtualDisplay &display);

private:
    std::unique_ptr<Sandbox> m_seed;
};

QByteArray readProc(const QString &path);
// CPU time of the whole process so far (exited threads included), in ms.
double processCpuMs(pid_t pid);
double residentMb(pid_t pid);

struct ThreadCount
{
    QString name;
    long long switches = 0;   // voluntary and involuntary context switches
    long long cpuNs = 0;
};
// Per thread id, what each living thread of `pid` has done so far.
std::map<int, ThreadCount> threadCounts(pid_t pid);

} // namespace AppProcess
