#pragma once
// The contract between the program and the loadable sound module, which
// holds the system capture and the output-device query (soundcapture.h) with
// the sound server's client libraries. One exported factory; the program owns
// the backend and every capture it makes.

#include "platform/soundcapture.h"

#include <QStringList>

#include <memory>

class SoundBackend
{
public:
    virtual ~SoundBackend() = default;

    // A capture of what the default output plays (not yet opened).
    virtual std::unique_ptr<SoundCapture> newCapture() = 0;
    // Output device names, the default first; empty without a sound server.
    virtual QStringList outputNames() = 0;
};

// Exported by the module under this name.
#define QUOR_SOUND_BACKEND_FACTORY "quorCreateSoundBackend"
using SoundBackendFactory = SoundBackend *(*)();
