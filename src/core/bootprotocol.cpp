/*
 * Builds the upgrade reports and checks the bootloader's replies, with no input or output and no
 * state kept. Page writes and the later comparison compute the same offset into the padded image,
 * so both must be given the same buffer. The reply checks read fixed byte positions and rely on
 * the caller for a full-length reply.
 */
#include "core/bootprotocol.h"

#include <cstring>

namespace BootProtocol {
namespace {

Report command(unsigned char b1, unsigned char b2, unsigned char b3, unsigned char b4 = 0)
{
    Report r{};
    r[1] = b1;
    r[2] = b2;
    r[3] = b3;
    r[4] = b4;
    return r;
}

// Offsets within a page report from the bootloader.
constexpr int PageDataAt = 5;

} // namespace

int sectorCount(int length)
{
    if (length <= 0)
        return 0;
    // Rounds up: 513 bytes give (513 + 511) / 512 = 2 sectors.
    return (length + SectorBytes - 1) / SectorBytes;
}

QByteArray paddedImage(const QByteArray &image, int length)
{
    length = qBound(0, length, image.size());
    QByteArray padded(sectorCount(length) * SectorBytes, '\0');
    if (length > 0)
        std::memcpy(padded.data(), image.constData(), size_t(length));
    return padded;
}

Report eraseReport(int firmwareKind)
{
    return command(0x00, 0x01, 0x08, (unsigned char)firmwareKind);
}

Report pageReport(int sector, int page, const QByteArray &padded)
{
    Report r = command(0x00, 0x02, 0x25, (unsigned char)sector);
    r[5] = (unsigned char)page;
    const int at = sector * SectorBytes + page * PageBytes;
    // A page outside the image still yields a report, with its data bytes left zero.
    if (at >= 0 && at + PageBytes <= padded.size())
        std::memcpy(r.data() + 6, padded.constData() + at, PageBytes);
    return r;
}

Report verifyReport(int firmwareKind)
{
    return command(0x00, 0x03, 0x08, (unsigned char)firmwareKind);
}

Report pageAcknowledgement()
{
    return command(0x80, 0x03, 0x08, 0x00);
}

Report leaveReport()
{
    return command(0x00, 0x04, 0x08);
}

bool isEraseSuccess(const unsigned char *reply)
{
    return reply[1] == 0x01 && reply[3] == 0x00;
}

bool isWriteSuccess(const unsigned char *reply)
{
    return reply[1] == 0x02 && reply[5] == 0x00;
}

bool isPageReport(const unsigned char *reply, int sector, int page)
{
    return reply[0] == 0x80 && reply[1] == 0x03 && reply[3] == (sector & 0xFF) && reply[4] == page;
}

bool pageDataEquals(const unsigned char *reply, const QByteArray &padded, int sector, int page)
{
    const int at = sector * SectorBytes + page * PageBytes;
    // A page outside the image counts as a mismatch. Reply data starts at byte 5, one earlier than
    // in the report sent.
    return at >= 0 && at + PageBytes <= padded.size()
        && std::memcmp(reply + PageDataAt, padded.constData() + at, PageBytes) == 0;
}

int progress(int sector, int sectors)
{
    // Integer division: sector 128 of 256 gives 5760 / 256 = 22, and the last sector stays below
    // 45.
    return sectors > 0 ? 45 * sector / sectors : 0;
}

} // namespace BootProtocol
