#pragma once
// The system's sound capture, from a module loaded the first time sound is
// wanted (see soundbackend.h), so that the sound server's libraries stay out
// of a start. Without the module both calls stay inert.

#include "platform/soundcapture.h"

#include <QStringList>

#include <memory>

namespace SoundModule {

// A capture of the default output; null without the module.
std::unique_ptr<SoundCapture> newCapture();
// Output device names, the default first; empty without the module or a
// sound server. The module keeps its server connection between calls.
QStringList outputNames();

} // namespace SoundModule
