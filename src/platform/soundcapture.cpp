/*
 * Records the monitor of the default output as fixed-size PCM packets, and separately keeps track
 * of that output's name. Capture is blocking: open() connects a stream, and read() then fills one
 * packet per call on the caller's thread. The name travels the other way round: the first names()
 * call starts a threaded main loop, whose callbacks store each answer under a mutex, and later
 * calls copy the last one stored. A timer and the context's state callback together replace a
 * connection that fails or stalls.
 */
#include "platform/soundcapture.h"

#include <QDebug>
#include <QMutex>

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <atomic>

namespace {

const char *const ClientName = "Kestro Quor Engine";

void warnOnce(std::atomic<bool> &said, const char *what, int error)
{
    // exchange() hands back the old value, so when several threads fail at once just one of them
    // logs.
    if (!said.exchange(true))
        qWarning() << "sound capture:" << what << "-" << pa_strerror(error)
                   << "; sound-driven lighting gets no sound";
}

// Separate flags, so a capture failure does not silence the first warning about output names.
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
        // uint32_t(-1) leaves a value to the server; tlength, prebuf and minreq matter for
        // playback streams only.
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        // 44100 / 100 * 1 * 2 = 882 bytes, which is 441 mono samples of 16 bits.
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
        // Blocks until the whole packet has been filled, so success never leaves a partly written
        // one.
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

// Runs on the server thread of a threaded main loop: every callback below is
// called there, and everything but the name is touched only there (or after
// the loop has stopped).
struct SoundOutputs::Server
{
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_time_event *check = nullptr;

    QMutex mutex;   // guards name
    QString name;

    // A connection that is not ready by then is dropped and made anew, so a
    // server that hangs or goes away is asked again now and then.
    static constexpr int CheckMs = 5000;

    ~Server()
    {
        if (!loop)
            return;
        // Joins the server thread: it only ever sleeps in poll or runs a short callback.
        pa_threaded_mainloop_stop(loop);
        // With the thread joined, no callback can run during this cleanup. The context and the
        // timer both belong to the loop, so they go before it is freed.
        dropContext();
        if (check)
            api()->time_free(check);
        pa_threaded_mainloop_free(loop);
    }

    bool start()
    {
        loop = pa_threaded_mainloop_new();
        if (!loop)
            return false;
        // Done before the thread starts, so the context and timer need no main loop lock here.
        connectContext();
        return pa_threaded_mainloop_start(loop) >= 0;
    }

    pa_mainloop_api *api() const { return pa_threaded_mainloop_get_api(loop); }

    void setName(const QString &text)
    {
        QMutexLocker lock(&mutex);
        name = text;
    }

    void dropContext()
    {
        if (!context)
            return;
        // Disconnecting changes the context's state. With the callbacks still set, onState would
        // take that for a failure, clear the name and arm the timer again.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void connectContext()
    {
        context = pa_context_new(api(), ClientName);
        if (context) {
            pa_context_set_state_callback(context, &Server::onState, this);
            pa_context_set_subscribe_callback(context, &Server::onEvent, this);
            if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
                warnOnce(outputsWarned, "no sound server", pa_context_errno(context));
        }
        // Armed even when no context could be made, since onCheck is what tries again.
        checkLater();
    }

    void checkLater()
    {
        timeval when;
        pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(CheckMs) * PA_USEC_PER_MSEC);
        // One timer event is reused, so a new call moves the pending deadline instead of adding a
        // second.
        if (check)
            api()->time_restart(check, &when);
        else
            check = api()->time_new(api(), &when, &Server::onCheck, this);
    }

    void askDefault()
    {
        // Gives up only this reference; the request goes on and its reply arrives in onInfo.
        if (pa_operation *op = pa_context_get_server_info(context, &Server::onInfo, this))
            pa_operation_unref(op);
    }

    static void onCheck(pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata)
    {
        auto *server = static_cast<Server *>(userdata);
        // A ready connection ends the checks: the timer is not armed again until onState sees the
        // context fail.
        if (server->context && pa_context_get_state(server->context) == PA_CONTEXT_READY)
            return;
        server->dropContext();
        server->connectContext();
    }

    static void onState(pa_context *context, void *userdata)
    {
        auto *server = static_cast<Server *>(userdata);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            // The default output's changes arrive as server events.
            if (pa_operation *op = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
                pa_operation_unref(op);
            // Asked after subscribing, so a change made in between still arrives as an event.
            server->askDefault();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            warnOnce(outputsWarned, "no sound server", pa_context_errno(context));
            server->setName(QString());
            // Made anew at the check, outside this context's own callback.
            server->checkLater();
        }
    }

    static void onEvent(pa_context *, pa_subscription_event_type_t type, uint32_t, void *userdata)
    {
        // The type also carries the kind of change in other bits; the mask leaves just the
        // facility.
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
            static_cast<Server *>(userdata)->askDefault();
    }

    static void onInfo(pa_context *, const pa_server_info *info, void *userdata)
    {
        static_cast<Server *>(userdata)->setName(
            info && info->default_sink_name ? QString::fromUtf8(info->default_sink_name) : QString());
    }
};

SoundOutputs::SoundOutputs() = default;

// Defaulted here, where Server is complete, as unique_ptr needs that to delete it.
SoundOutputs::~SoundOutputs() = default;

QStringList SoundOutputs::names()
{
    {
        // Makes concurrent first calls share one Server. The pointer is not replaced afterwards,
        // so it can be read below without this lock.
        QMutexLocker lock(&m_startMutex);
        if (!m_server) {
            m_server = std::make_unique<Server>();
            if (!m_server->start())
                warnOnce(outputsWarned, "no sound server", PA_ERR_INTERNAL);
        }
    }
    QMutexLocker lock(&m_server->mutex);
    if (m_server->name.isEmpty())
        return {};
    return {m_server->name};
}
