// The sound module: the capture and the output-device query of
// soundcapture.cpp (built into this module, not into the program) behind the
// plain interface the program loads.

#include "platform/soundbackend.h"

namespace {

class PulseBackend : public SoundBackend
{
public:
    std::unique_ptr<SoundCapture> newCapture() override { return SoundCapture::create(); }
    QStringList outputNames() override { return outputs.names(); }

private:
    SoundOutputs outputs;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundBackend *quorCreateSoundBackend()
{
    return new PulseBackend;
}
