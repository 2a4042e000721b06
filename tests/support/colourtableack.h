#pragma once
// Simulated keyboards and mice that acknowledge the colour table pages of a
// zone's gradient (00 03 09 .. 17 <page>) as the devices do after the last
// page (83 09 .. with 88 in byte 7), so a manager's wait for it ends at once.
// Header only: it needs the simulated devices, which only the test programs link.

#include "simhid.h"

namespace QuorTest {

inline void acknowledgeColourTables(const SimHid::DevicePtr &device)
{
    constexpr int lastPage = 23;
    device->model().on(SimHid::Kind::Output, SimHid::bytes(QStringLiteral("00 03 09"), 3),
                       [](SimHid::SimDevice &d, const SimHid::Record &r) {
                           if (r.bytes.size() > 6 && r.bytes.at(5) == 0x17 && r.bytes.at(6) == lastPage)
                               d.reply(r, SimHid::bytes(QStringLiteral("83 09 00 00 00 00 00 88")));
                       });
}

} // namespace QuorTest
