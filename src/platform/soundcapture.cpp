#include "platform/soundcapture.h"

#include <QDebug>
#include <QElapsedTimer>

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <atomic>

namespace {

const char *const ClientName = "Kestro Quor Engine";

void warnOnce(std::atomic<bool> &said, const char *what, int error)
{
    if (!said.exchange(true))
        qWarning() << "sound capture:" << what << "-" << pa_strerror(error)
                   << "; sound-driven lighting gets no sound";
}

std::atomic<bool> captureWarned{false};
std::atomic<bool> outputsWarned{false};

class PulseCapture final : public SoundCapture
{
public:
    ~PulseCapture() override
    {
        if (m_stream)
            pa_simple_free(m_stream);
    }

    bool open() override
    {
        if (m_stream)
            return true;
        const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(SampleRate), uint8_t(Channels)};
        // Small fragments, so that every read returns after about 10 ms.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(PacketBytes);
        int error = 0;
        m_stream = pa_simple_new(nullptr, ClientName, PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "sound linkage",
                                 &format, nullptr, &attr, &error);
        if (!m_stream)
            warnOnce(captureWarned, "no sound server", error);
        return m_stream != nullptr;
    }

    bool read(QByteArray &packet) override
    {
        if (!m_stream)
            return false;
        packet.resize(PacketBytes);
        int error = 0;
        if (pa_simple_read(m_stream, packet.data(), size_t(packet.size()), &error) < 0) {
            qWarning() << "sound capture: the stream failed -" << pa_strerror(error);
            packet.clear();
            return false;
        }
        return true;
    }

private:
    pa_simple *m_stream = nullptr;
};

} // namespace

std::unique_ptr<SoundCapture> SoundCapture::create()
{
    return std::make_unique<PulseCapture>();
}

// ---- output device names ------------------------------------------------

struct SoundOutputs::Server
{
    pa_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    QElapsedTimer lastAttempt;

    ~Server() { disconnect(); }

    void disconnect()
    {
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        if (loop) {
            pa_mainloop_free(loop);
            loop = nullptr;
        }
    }

    bool connect()
    {
        if (context && pa_context_get_state(context) == PA_CONTEXT_READY)
            return true;
        disconnect();
        // A missing server is asked again only now and then: the names are
        // wanted every few tens of milliseconds.
        if (lastAttempt.isValid() && lastAttempt.elapsed() < RetryMs)
            return false;
        lastAttempt.start();
        loop = pa_mainloop_new();
        context = loop ? pa_context_new(pa_mainloop_get_api(loop), ClientName) : nullptr;
        if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            warnOnce(outputsWarned, "no sound server", context ? pa_context_errno(context) : PA_ERR_INTERNAL);
            disconnect();
            return false;
        }
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0) {
                warnOnce(outputsWarned, "no sound server", pa_context_errno(context));
                disconnect();
                return false;
            }
        }
    }

    static constexpr qint64 RetryMs = 5000;
};

SoundOutputs::SoundOutputs()
    : m_server(new Server)
{
}

SoundOutputs::~SoundOutputs() = default;

QStringList SoundOutputs::names()
{
    if (!m_server->connect())
        return {};
    QString name;
    auto onInfo = [](pa_context *, const pa_server_info *info, void *userdata) {
        if (info && info->default_sink_name)
            *static_cast<QString *>(userdata) = QString::fromUtf8(info->default_sink_name);
    };
    pa_operation *op = pa_context_get_server_info(m_server->context, onInfo, &name);
    if (!op) {
        m_server->disconnect();
        return {};
    }
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        if (pa_mainloop_iterate(m_server->loop, 1, nullptr) < 0)
            break;
    }
    pa_operation_unref(op);
    if (name.isEmpty())
        return {};
    return {name};
}
