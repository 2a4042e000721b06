#include "audio/soundmanager.h"

#include "platform/soundmodule.h"

#include <algorithm>
#include <cstring>

SoundManager::SoundManager(QObject *parent)
    : SoundManager(parent, SoundModule::newCapture())
{
}

SoundManager::SoundManager(QObject *parent, std::unique_ptr<SoundCapture> source)
    : QObject(parent)
    , m_source(std::move(source))
{
}

SoundManager::~SoundManager() = default;

void SoundManager::stopCapture()
{
    m_stopped = true;
}

void SoundManager::recordAudioStream()
{
    // Set up here, on the capture thread: a sound server that does not
    // answer keeps this thread waiting, never the one that made the capture.
    if (!m_source || m_stopped || !m_source->open() || m_stopped)
        return;
    m_running = true;
    m_block = QByteArray(BlockSize, '\0');
    QByteArray packet;
    while (!m_stopped) {
        if (!m_source->read(packet))
            break;
        if (packet.isEmpty() || m_stopped)
            continue;
        // A longer packet's tail is dropped.
        std::memcpy(m_block.data(), packet.constData(), size_t(std::min<int>(packet.size(), BlockSize)));
        emit dataChanged(m_block);
    }
    m_running = false;
}
