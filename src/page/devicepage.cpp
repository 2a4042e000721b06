#include "page/devicepage.h"

#include <QDebug>

#include <cstring>

StandInDevicePage::StandInDevicePage(int deviceType, QWidget *parent)
    : QWidget(parent)
    , m_type(deviceType)
{
}

void StandInDevicePage::setDeviceList(QList<Device> devices)
{
    qDebug().noquote() << metaObject()->className() << "setDeviceList" << devices.size();
    m_devices.clear();
    for (const Device &device : qAsConst(devices)) {
        if (device.opened && device.type == m_type)
            m_devices.append(device);
    }
    emit device_count_changed(m_devices.size());
}

void StandInDevicePage::updateDevice(Device device)
{
    qDebug().noquote() << metaObject()->className() << "updateDevice" << device.name << device.opened;
    const int at = m_devices.indexOf(device);
    if (device.opened && at >= 0)
        m_devices[at] = device;
    else if (device.opened)
        m_devices.append(device);
    else if (at >= 0)
        m_devices.removeAt(at);
    else
        return;
    emit device_count_changed(m_devices.size());
}

void StandInDevicePage::setCurrentDevice(const QString &name)
{
    note(QStringLiteral("setCurrentDevice ") + name);
    m_currentDevice = name;
}

void StandInDevicePage::setCurrentTab(const QString &tab)
{
    note(QStringLiteral("setCurrentTab ") + tab);
    if (!m_currentDevice.isEmpty())
        m_currentTab = tab;
}

void StandInDevicePage::restoreLighting()
{
    qDebug().noquote() << metaObject()->className() << "restoreLighting";
}

void StandInDevicePage::onMacroChanged(QList<int> edList)
{
    QStringList numbers;
    for (int number : qAsConst(edList))
        numbers << QString::number(number);
    note(QStringLiteral("onMacroChanged ") + numbers.join(QLatin1Char(',')));
}

void StandInDevicePage::setLumeraPower(const QString &devName, bool power)
{
    note(QStringLiteral("setLumeraPower %1 %2").arg(devName).arg(power));
}

void StandInDevicePage::setDevicePoint(const QString &devName, int x, int y)
{
    note(QStringLiteral("setDevicePoint %1 %2 %3").arg(devName).arg(x).arg(y));
}

void StandInDevicePage::setChromaColors(const void *data)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    QStringList colours;
    for (int offset = 4; offset <= 16; offset += 4) {
        quint32 bgr = 0;   // 0x00BBGGRR
        std::memcpy(&bgr, bytes + offset, sizeof bgr);
        colours << QStringLiteral("%1%2%3")
                       .arg(bgr & 0xff, 2, 16, QLatin1Char('0'))
                       .arg((bgr >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                       .arg((bgr >> 16) & 0xff, 2, 16, QLatin1Char('0'));
    }
    note(QStringLiteral("setChromaColors ") + colours.join(QLatin1Char(' ')));
}
