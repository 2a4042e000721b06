#pragma once
// Transcripts of the lighting senders and setters: the reports a manager
// queues while its worker is held, with the waits between them, in one list.
// Tables and frames of many pages are summed up in one line each (their page
// bytes are tested on their own); every other report is its bytes up to the
// last non-zero one, " +" marking the worker's pause after it. Afterwards the
// simulated device must have received exactly what was queued. Header only:
// it needs the simulated devices.

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

#include "lightingtest.h"

namespace LightingTranscript {

// A manager whose waits are noted instead of slept through. The colour
// table's acknowledgement comes at once, as from a quick device; `duringWait`
// runs inside the next wait, as a page event would.
template <typename Manager>
class Recorder : public LightingTest::Open<Manager>
{
public:
    struct Wait
    {
        int position;   // reports queued before it
        int ms;
    };
    QList<Wait> waitLog;
    std::function<void()> duringWait;

    void waitMs(int ms) override
    {
        const QList<ReportItem> q = queuedNow();
        if constexpr (std::is_base_of_v<KeyDeviceManager, Manager>) {
            if (ms == 10 && !q.isEmpty() && isLastTablePage(q.last()) && q.size() != m_ackedAt) {
                m_ackedAt = q.size();
                this->setRibbonAck(true);
                return;
            }
        }
        waitLog.append({q.size(), ms});
        if (duringWait) {
            const std::function<void()> run = std::move(duringWait);
            duringWait = nullptr;
            run();
        }
    }

    QList<ReportItem> queuedNow() const
    {
        QList<ReportItem> items;
        if (DataThread *worker = this->currentWorker())
            items = worker->pendingReports();
        if (!items.isEmpty())
            items.removeFirst();   // the marker that holds the worker
        return items;
    }

private:
    static bool isLastTablePage(const ReportItem &r) { return r.data[2] == 0x09 && r.data[6] == 0x17; }
    int m_ackedAt = -1;
};

inline QString hex(const unsigned char *bytes, int from, int to)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes) + from, to - from).toHex(' ').toUpper());
}

inline int trimmedEnd(const ReportItem &r, int from)
{
    int end = ReportBytes;
    while (end > from && r.data[end - 1] == 0)
        --end;
    return end;
}

inline bool isPageRun(const ReportItem &first, const ReportItem &r, int offset)
{
    const unsigned char table = first.data[2];
    if (r.data[1] != 0x03 || r.data[2] != table)
        return false;
    return table == 0x18 ? r.data[4] == offset : r.data[6] == offset;
}

inline bool startsTable(const ReportItem &r)
{
    const unsigned char table = r.data[1] == 0x03 ? r.data[2] : 0;
    return (table == 0x09 || table == 0x08 || table == 0x0A || table == 0x18) && isPageRun(r, r, 0);
}

inline QString tableLine(const QList<ReportItem> &items, int i, int j)
{
    const ReportItem &r = items.at(i);
    bool innerPause = false;
    for (int k = i; k < j - 1; ++k)
        innerPause = innerPause || items.at(k).delay;
    QString line;
    switch (r.data[2]) {
    case 0x09:
        line = QStringLiteral("colour table %1: %2").arg(hex(r.data.data(), 4, 5), hex(r.data.data(), 9, 15));
        if (j - i != 24)
            line += QStringLiteral(" (%1 pages)").arg(j - i);
        break;
    case 0x08: line = QStringLiteral("key colours, %1 pages").arg(j - i); break;
    case 0x0A: line = QStringLiteral("effect table %1, %2 pages").arg(hex(r.data.data(), 4, 5)).arg(j - i); break;
    default: {
        // Whole colours of the first report.
        const int end = 5 + (trimmedEnd(r, 5) - 5 + 2) / 3 * 3;
        line = QStringLiteral("frame of %1: %2").arg(j - i).arg(hex(r.data.data(), 5, end));
        break;
    }
    }
    return line + (innerPause ? QStringLiteral(" !inner pause") : QString()) + (items.at(j - 1).delay ? " +" : "");
}

// One line per report, table or frame, and per wait. The waits between the
// pages of a table, and right after its last page, follow its line.
template <typename Manager>
QStringList describeWithWaits(const Recorder<Manager> &m, const QList<ReportItem> &items)
{
    const auto waits = m.waitLog;
    QStringList out;
    int w = 0;
    auto waitsUpTo = [&](int position) {
        for (; w < waits.size() && waits.at(w).position <= position; ++w)
            out << QStringLiteral("wait %1").arg(waits.at(w).ms);
    };
    int i = 0;
    while (i < items.size()) {
        waitsUpTo(i);
        const ReportItem &r = items.at(i);
        if (startsTable(r)) {
            int j = i + 1;
            while (j < items.size() && isPageRun(r, items.at(j), j - i))
                ++j;
            out << tableLine(items, i, j);
            waitsUpTo(j);
            i = j;
            continue;
        }
        out << hex(r.data.data(), 0, trimmedEnd(r, 1)) + (r.delay ? " +" : "");
        ++i;
    }
    waitsUpTo(items.size());
    return out;
}

// What `action` queues, with its waits; then the device must receive it all.
template <typename Manager, typename Action>
QStringList transcript(Recorder<Manager> &m, const SimHid::DevicePtr &sim, Action action)
{
    HeldWorker held(m, sim);
    m.waitLog.clear();
    action();
    const QList<ReportItem> items = m.queuedNow();
    const QStringList lines = describeWithWaits(m, items);
    const int before = sim->transcript().size();
    held.release();
    // Finer than QTRY's 50 ms steps: every test takes many transcripts.
    QElapsedTimer clock;
    clock.start();
    while (sim->transcript().size() < before + items.size() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    [&] {
        QCOMPARE(sim->transcript().size(), before + items.size());
        const QList<SimHid::Record> records = sim->transcript().mid(before);
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(records.at(i).bytes,
                     QByteArray(reinterpret_cast<const char *>(items.at(i).data.data()), ReportBytes));
    }();
    return lines;
}

// The manager of a plugged and opened device of that kind and model, on a
// layout 200 x 100 with one key on its bottom edge and one light element.
template <typename Manager, typename Concrete = Recorder<Manager>>
std::unique_ptr<Concrete> recorder(const SimHid::DevicePtr &sim, int type, int model)
{
    SimHid::plug(sim);
    auto m = std::make_unique<Concrete>();
    Device &d = m->device;
    d.name = QStringLiteral("dev-%1").arg(sim->productId(), 4, 16, QLatin1Char('0'));
    d.type = type;
    d.model = model;
    d.vid = Product::VendorId;
    d.pid = QStringLiteral("%1").arg(sim->productId(), 4, 16, QLatin1Char('0')).toUpper();
    d.width = 200;
    d.height = 100;
    KeyBtn key;
    key.index = 0;
    key.lightIndex = 0;
    key.tag = QStringLiteral("key");
    key.x = 0;
    key.y = 90;
    key.width = 10;
    key.height = 10;
    KeyBtn light = key;
    light.index = type == DeviceType::Keyboard ? 126 : type == DeviceType::Mouse ? 1000 : 2000;
    light.tag = QStringLiteral("light");
    light.y = 50;
    d.keys = {key, light};
    if (HidLink::openDevice(d) != HidLink::OpenResult::Opened)
        qWarning() << "could not open" << d.name;
    d.opened = true;
    d.configs = {m->currentConfig};
    d.configs[0].index = 1;
    d.index = 1;
    m->currentConfig.index = 1;
    return m;
}

// Runs of one wait in one line: "wait 5 x6".
inline QStringList collapsedWaits(const QStringList &lines)
{
    QStringList out;
    for (int i = 0; i < lines.size();) {
        int j = i + 1;
        if (lines.at(i).startsWith(QLatin1String("wait "))) {
            while (j < lines.size() && lines.at(j) == lines.at(i))
                ++j;
        }
        out << (j - i > 1 ? QStringLiteral("%1 x%2").arg(lines.at(i)).arg(j - i) : lines.at(i));
        i = j;
    }
    return out;
}

} // namespace LightingTranscript
