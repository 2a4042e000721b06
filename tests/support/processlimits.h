#pragma once
// What a test needs of its own process: a full disk stood in for by a file
// size limit, the peak of its memory, and the bytes it has written.

#include <QtGlobal>

namespace QuorTest {

// While it lives, no file of this process can grow past `bytes`: a write
// beyond fails with EFBIG, as on a full disk (SIGXFSZ is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active() const { return set; }

private:
    bool set = false;
    unsigned long long savedCurrent = 0;
    void (*savedHandler)(int) = nullptr;
    bool handlerSaved = false;
};

// Starts the peak resident size over from the current size.
void resetPeakMemory();
// The peak resident size since the last reset, in bytes (-1 when unknown).
qint64 peakMemoryBytes();
// Bytes this process has handed to write calls so far (-1 when unknown).
qint64 bytesWritten();

} // namespace QuorTest
