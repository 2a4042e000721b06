/*
 * Keeps the single broadcast object and fills its three tables, which map event codes to the
 * member functions that carry them. The tables are split by what an event brings: nothing, one
 * variant or a list of variants. create() has to run before instance() gives anything but null,
 * since instance() never builds the object itself.
 */
#include "core/quorbroadcast.h"

QuorBroadcast *QuorBroadcast::s_instance = nullptr;

QuorBroadcast::QuorBroadcast(QObject *parent)
    : QuorBroadcastImpl<QuorBroadcast, QuorEvent>(parent)
{
}

QuorBroadcast::~QuorBroadcast()
{
    // Only the published object clears the pointer; afterwards create() can build a new one.
    if (s_instance == this)
        s_instance = nullptr;
}

QuorBroadcast *QuorBroadcast::instance()
{
    return s_instance;
}

QuorBroadcast *QuorBroadcast::create(QObject *parent)
{
    // A repeated call returns the existing object and ignores the parent passed this time.
    if (s_instance)
        return s_instance;
    auto *bus = new QuorBroadcast(parent);
    bus->initVoidEvents();
    bus->initVariantEvents();
    bus->initVariantListEvents();
    // Published only once every table is filled.
    s_instance = bus;
    return bus;
}

void QuorBroadcast::initVoidEvents()
{
    m_voidEvents.insert(CUSTOM_EVENT_VOID, &QuorBroadcast::custom_event_void);
    // Two codes share one member here, so the table need not be one to one.
    m_voidEvents.insert(CUSTOM_EVENT_TML, &QuorBroadcast::custom_event_void);
}

void QuorBroadcast::initVariantEvents()
{
    m_variantEvents.insert(CUSTOM_EVENT_VARIANT, &QuorBroadcast::custom_event_variant);
    m_variantEvents.insert(CUSTOM_EVENT_IMAGE, &QuorBroadcast::custom_event_image);
    m_variantEvents.insert(CUSTOM_EVENT_DRIVER, &QuorBroadcast::custom_event_driver);
    m_variantEvents.insert(CUSTOM_EVENT_DEVICE_IN, &QuorBroadcast::custom_event_device_in);
    m_variantEvents.insert(CUSTOM_EVENT_DEVICE_OUT, &QuorBroadcast::custom_event_device_out);
    m_variantEvents.insert(CUSTOM_EVENT_OPEN_BOOT, &QuorBroadcast::custom_event_open_boot);
}

// A new event code needs a row in the table that fits its arguments, as the codes are listed by
// hand.
void QuorBroadcast::initVariantListEvents()
{
    m_listEvents.insert(CUSTOM_EVENT_VARIANT_LIST, &QuorBroadcast::custom_event_variant_list);
    m_listEvents.insert(CUSTOM_EVENT_LUMERA_KEYBOARD, &QuorBroadcast::custom_event_lumera_keyboard);
    m_listEvents.insert(CUSTOM_EVENT_LUMERA_MOUSE, &QuorBroadcast::custom_event_lumera_mouse);
    m_listEvents.insert(CUSTOM_EVENT_LUMERA_HANDSET, &QuorBroadcast::custom_event_lumera_handset);
    m_listEvents.insert(CUSTOM_EVENT_LUMERA_KEYPRESS, &QuorBroadcast::custom_event_lumera_keypress);
    m_listEvents.insert(CUSTOM_EVENT_DONGLE_CONNECTED, &QuorBroadcast::custom_event_dongle_connected);
    m_listEvents.insert(CUSTOM_EVENT_DONGLE_NOTCONNECTED, &QuorBroadcast::custom_event_dongle_notconnected);
    m_listEvents.insert(CUSTOM_EVENT_DEVICE_BIN_DATA, &QuorBroadcast::custom_event_device_bin_data);
}
