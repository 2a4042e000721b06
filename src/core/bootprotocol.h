#pragma once
// The reports a product's bootloader speaks during a firmware upgrade, as
// pure functions: erase, page writes, verify with its page reports and
// acknowledgements, and leave. Every report is 65 bytes, report id 0 first.
// The image travels in sectors of 512 bytes, each as 16 pages of 32 bytes.

#include <QByteArray>

#include <array>

namespace BootProtocol {

constexpr int ReportSize = 65;
constexpr int SectorBytes = 512;
constexpr int PageBytes = 32;
constexpr int PagesPerSector = SectorBytes / PageBytes;
// A sector number travels in one byte: more sectors would wrap onto the first.
constexpr int MaxSectors = 256;
constexpr int MaxImageBytes = MaxSectors * SectorBytes;

constexpr int ReplyTimeoutMs = 5000;
// Each step gives the bootloader this long before its first report.
constexpr int StepSleepMs = 1000;

using Report = std::array<unsigned char, ReportSize>;

// Sectors of an image of `length` bytes, a remainder counting as one more.
int sectorCount(int length);
// The first `length` bytes of `image` in a zero-filled buffer of whole sectors.
QByteArray paddedImage(const QByteArray &image, int length);

Report eraseReport(int firmwareKind);
// Page `page` of sector `sector` of a padded image (sector sent as its low byte).
Report pageReport(int sector, int page, const QByteArray &padded);
Report verifyReport(int firmwareKind);
Report pageAcknowledgement();
Report leaveReport();

// Replies, indexed as read (65 bytes, from byte 0).
bool isEraseSuccess(const unsigned char *reply);
bool isWriteSuccess(const unsigned char *reply);
// A page report announcing this sector's low byte and this page.
bool isPageReport(const unsigned char *reply, int sector, int page);
// True when the 32 data bytes of a page report equal that page of the padded image.
bool pageDataEquals(const unsigned char *reply, const QByteArray &padded, int sector, int page);

// Progress after sector `sector` (from 0) of `sectors`: 45 * sector / sectors.
int progress(int sector, int sectors);

} // namespace BootProtocol
