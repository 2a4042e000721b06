#pragma once
// What the devices of the simulated-devices build receive: tallied per device
// (reports, and colour frames whose last report came) and, when a file is
// named, written to it as it comes, "<ms> <name> <first 16 bytes in hex>",
// with "<ms> start-up over" when the start-up has handed the devices over.
// Only tallied: the app runs for as long as someone drives it, and every
// report kept would grow its heap for good.
//
// record() is the bus's watcher: it runs under the bus's lock and then takes
// this object's own. So nothing here calls into the bus (its clock included)
// while holding its own lock: a report recorded at that moment would wait
// for it while it waits for the bus, and the window's thread with it.

#include "simhid.h"

#include <QHash>
#include <QString>

#include <cstdio>
#include <functional>
#include <mutex>

class SimTranscript
{
public:
    struct Tally
    {
        qint64 frames = 0;
        qint64 reports = 0;
    };

    // `nameOf` gives the name a device id is written under.
    explicit SimTranscript(std::function<QString(int device)> nameOf);
    ~SimTranscript();
    SimTranscript(const SimTranscript &) = delete;
    SimTranscript &operator=(const SimTranscript &) = delete;

    // False when the file cannot be written; the tallies go on.
    bool writeTo(const QString &path);
    bool writing() const;

    // For SimHid::watchReports.
    void record(const SimHid::Record &record);
    void noteStartUpOver();
    Tally tally(int device) const;

    // The bus's clock, which the start-up note reads; tests step in before it.
    std::function<qint64()> clockUs = &SimHid::clockUs;

private:
    const std::function<QString(int)> m_nameOf;
    mutable std::mutex m_lock;
    QHash<int, Tally> m_tallies;
    std::FILE *m_file = nullptr;
};
