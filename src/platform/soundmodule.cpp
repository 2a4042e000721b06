#include "platform/soundmodule.h"

#include "platform/module.h"
#include "platform/soundbackend.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Made once the module is there; until then every call asks the loader, which
// remembers a missing module.
SoundBackend *backend()
{
    static QMutex mutex;
    static std::unique_ptr<SoundBackend> made;
    QMutexLocker locker(&mutex);
    if (!made) {
        auto factory = reinterpret_cast<SoundBackendFactory>(
            Module::resolve(QStringLiteral("quor_sound"), QUOR_SOUND_BACKEND_FACTORY));
        if (factory)
            made.reset(factory());
    }
    return made.get();
}

} // namespace

std::unique_ptr<SoundCapture> SoundModule::newCapture()
{
    SoundBackend *sound = backend();
    return sound ? sound->newCapture() : nullptr;
}

QStringList SoundModule::outputNames()
{
    SoundBackend *sound = backend();
    return sound ? sound->outputNames() : QStringList();
}
