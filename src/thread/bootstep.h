#pragma once
// What the three bootloader step threads share: the bootloader handle, the
// waits (members, so tests can shorten them) and hidapi calls that give way
// when the thread is asked to stop. The owning dialog asks for that when it
// drops a step early; the step then returns without a closing signal.

#include <QLoggingCategory>

#include <hidapi/hidapi.h>

#include "core/bootprotocol.h"

// The lines logged for every page (on by default, like all debug output).
Q_DECLARE_LOGGING_CATEGORY(bootPages)

struct BootStep
{
    hid_device *handle = nullptr;
    int stepSleepMs = BootProtocol::StepSleepMs;
    int replyTimeoutMs = BootProtocol::ReplyTimeoutMs;

    // The wait before a step's first report; false when the thread was asked to stop.
    bool settle() const;
    // hid_write's result.
    int write(const BootProtocol::Report &report) const;
    // One reply within the time-out: its length, 0 or less for none (also
    // when the thread was asked to stop meanwhile).
    int read(BootProtocol::Report &reply) const;
    static bool stopRequested();
};
