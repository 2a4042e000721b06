#pragma once
// The hidraw back end's doorbell: a descriptor of the device node, opened
// read-only and non-blocking, whose copies of the reports only tell that
// hidapi's descriptor has one to read.

#include "platform/hiddoorbell.h"

// Takes `fd` over (it is closed with the doorbell).
std::unique_ptr<HidDoorbell> hidrawDoorbell(int fd);
