#pragma once
// Application-wide event bus. A poster names an event by number and hands over
// its data; every subscriber's handler runs at once, inside the post, in the
// posting thread (all posts are made on the GUI thread).

#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <type_traits>

enum QuorEvent {
    CUSTOM_EVENT_VOID = 10000,
    CUSTOM_EVENT_TML = 10001,                // device catalogue updated
    CUSTOM_EVENT_VARIANT = 20000,
    CUSTOM_EVENT_IMAGE = 20001,              // text: name a picture download was given
    CUSTOM_EVENT_DRIVER = 20002,             // text: driver name
    CUSTOM_EVENT_DEVICE_IN = 20003,
    CUSTOM_EVENT_DEVICE_OUT = 20004,         // text: name of the device that left
    CUSTOM_EVENT_OPEN_BOOT = 20005,          // text: product id to switch to its bootloader
    CUSTOM_EVENT_VARIANT_LIST = 30000,
    CUSTOM_EVENT_LUMERA_KEYBOARD = 30001,    // [name, report, send kind, pause]
    CUSTOM_EVENT_LUMERA_MOUSE = 30002,
    CUSTOM_EVENT_LUMERA_HANDSET = 30003,
    CUSTOM_EVENT_LUMERA_KEYPRESS = 30004,    // [name, key index, state]
    CUSTOM_EVENT_DONGLE_CONNECTED = 30005,   // [dongle pid, paired device pid]
    CUSTOM_EVENT_DONGLE_NOTCONNECTED = 30006,// [pid]
    CUSTOM_EVENT_DEVICE_BIN_DATA = 30007     // [isDevice, pid, length, image]
};

template <typename Bus, typename Event>
class QuorBroadcastImpl : public QObject
{
public:
    using VoidSignal = void (Bus::*)();
    using VariantSignal = void (Bus::*)(QVariant);
    using ListSignal = void (Bus::*)(QVariantList);

    explicit QuorBroadcastImpl(QObject *parent = nullptr) : QObject(parent) {}

    void broadcast(int number)
    {
        auto it = m_voidEvents.constFind(number);
        if (it != m_voidEvents.constEnd())
            emit(bus()->*(it.value()))();
    }

    void broadcast(int number, const QVariant &data)
    {
        auto it = m_variantEvents.constFind(number);
        if (it != m_variantEvents.constEnd())
            emit(bus()->*(it.value()))(data);
    }

    void broadcast(int number, const QVariantList &data)
    {
        auto it = m_listEvents.constFind(number);
        if (it != m_listEvents.constEnd())
            emit(bus()->*(it.value()))(data);
    }

    // The handler's parameter decides the table: none, one QVariant, or a
    // QVariantList. A number that is not in that table connects nothing.
    // The handler is any callable or a member function of `context`; the
    // connection is direct and ends when `context` is destroyed.
    template <typename Context, typename Handler>
    QMetaObject::Connection subscribe(int number, const Context *context, Handler handler)
    {
        constexpr HandlerKind kind = handlerKind<Handler>();
        static_assert(kind != HandlerKind::Invalid,
                      "a bus handler takes nothing, a QVariant or a QVariantList");
        if constexpr (kind == HandlerKind::Void) {
            auto it = m_voidEvents.constFind(number);
            if (it == m_voidEvents.constEnd())
                return {};
            return QObject::connect(bus(), it.value(), context, std::move(handler), Qt::DirectConnection);
        } else if constexpr (kind == HandlerKind::Variant) {
            auto it = m_variantEvents.constFind(number);
            if (it == m_variantEvents.constEnd())
                return {};
            return QObject::connect(bus(), it.value(), context, std::move(handler), Qt::DirectConnection);
        } else {
            auto it = m_listEvents.constFind(number);
            if (it == m_listEvents.constEnd())
                return {};
            return QObject::connect(bus(), it.value(), context, std::move(handler), Qt::DirectConnection);
        }
    }

    virtual void initVoidEvents() = 0;
    virtual void initVariantEvents() = 0;
    virtual void initVariantListEvents() = 0;

protected:
    enum class HandlerKind { Invalid, Void, Variant, List };

    template <typename Handler>
    static constexpr HandlerKind handlerKind()
    {
        if constexpr (std::is_member_function_pointer_v<Handler>) {
            using Fn = QtPrivate::FunctionPointer<Handler>;
            if constexpr (Fn::ArgumentCount == 0) {
                return HandlerKind::Void;
            } else {
                using Arg = std::decay_t<typename Fn::Arguments::Car>;
                if constexpr (std::is_same_v<Arg, QVariant>)
                    return HandlerKind::Variant;
                else if constexpr (std::is_same_v<Arg, QVariantList>)
                    return HandlerKind::List;
                else
                    return HandlerKind::Invalid;
            }
        } else if constexpr (std::is_invocable_v<Handler>) {
            return HandlerKind::Void;
        } else if constexpr (std::is_invocable_v<Handler, QVariant>) {
            return HandlerKind::Variant;
        } else if constexpr (std::is_invocable_v<Handler, QVariantList>) {
            return HandlerKind::List;
        } else {
            return HandlerKind::Invalid;
        }
    }

    Bus *bus() { return static_cast<Bus *>(this); }

    QHash<int, VoidSignal> m_voidEvents;
    QHash<int, VariantSignal> m_variantEvents;
    QHash<int, ListSignal> m_listEvents;
};

class QuorBroadcast : public QuorBroadcastImpl<QuorBroadcast, QuorEvent>
{
    Q_OBJECT
public:
    // The one bus object, or null before the main window has created it.
    static QuorBroadcast *instance();
    // Creates, fills and publishes the bus unless it exists; returns it.
    static QuorBroadcast *create(QObject *parent);

    ~QuorBroadcast() override;

    void initVoidEvents() override;
    void initVariantEvents() override;
    void initVariantListEvents() override;

signals:
    void custom_event_void();
    void custom_event_variant(QVariant data);
    void custom_event_image(QVariant data);
    void custom_event_driver(QVariant data);
    void custom_event_device_in(QVariant data);
    void custom_event_device_out(QVariant data);
    void custom_event_open_boot(QVariant data);
    void custom_event_variant_list(QVariantList data);
    void custom_event_lumera_keyboard(QVariantList data);
    void custom_event_lumera_mouse(QVariantList data);
    void custom_event_lumera_handset(QVariantList data);
    void custom_event_lumera_keypress(QVariantList data);
    void custom_event_dongle_connected(QVariantList data);
    void custom_event_dongle_notconnected(QVariantList data);
    void custom_event_device_bin_data(QVariantList data);

private:
    explicit QuorBroadcast(QObject *parent);
    static QuorBroadcast *s_instance;
};
