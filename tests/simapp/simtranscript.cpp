/*
 * Counts reports and finished colour frames per device and, while a file is open, writes a line
 * for each report. record() raises the tallies and writes the line; tally() hands out a copy, with
 * zeros for a device not heard from. m_lock guards the tallies and the file together, so writeTo()
 * may come between two reports; those before it are counted but not written.
 */
#include "simtranscript.h"

#include <QFile>

namespace {

// The last report of a colour frame: 00 03 18 <last> <this>, this = last.
bool endsFrame(const QByteArray &bytes)
{
    return bytes.size() > 4 && bytes.at(1) == 0x03 && bytes.at(2) == 0x18 && bytes.at(3) == bytes.at(4);
}

} // namespace

SimTranscript::SimTranscript(std::function<QString(int)> nameOf)
    : m_nameOf(std::move(nameOf))
{
}

SimTranscript::~SimTranscript()
{
    if (m_file)
        std::fclose(m_file);
}

bool SimTranscript::writeTo(const QString &path)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "w");
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_file)
        std::fclose(m_file);
    // A failed open stores null here, so the earlier file is closed and writing stops.
    m_file = file;
    return file != nullptr;
}

bool SimTranscript::writing() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_file != nullptr;
}

void SimTranscript::record(const SimHid::Record &record)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    Tally &tally = m_tallies[record.device];
    ++tally.reports;
    if (endsFrame(record.bytes))
        ++tally.frames;
    if (m_file) {
        std::fprintf(m_file, "%lld %s %s\n", static_cast<long long>(record.atMs), qPrintable(m_nameOf(record.device)),
                     record.bytes.left(16).toHex().constData());
        // Flushed per line, so the file can be followed while the app runs.
        std::fflush(m_file);
    }
}

void SimTranscript::noteStartUpOver()
{
    // Before the lock: see the header.
    const qint64 ms = clockUs() / 1000;
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file)
        return;
    std::fprintf(m_file, "%lld start-up over\n", static_cast<long long>(ms));
    std::fflush(m_file);
}

SimTranscript::Tally SimTranscript::tally(int device) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_tallies.value(device);
}
