#pragma once
// Placeholder base of the keyboard, mouse and headset pages until each page is
// built: it keeps the connected devices of its kind and offers the operations
// and signals the main window uses, without any device work.

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "core/device.h"
#include "core/keyrecords.h"

class StandInDevicePage : public QWidget
{
    Q_OBJECT

public:
    StandInDevicePage(int deviceType, QWidget *parent);

    // Keeps the opened devices of the page's kind.
    void setDeviceList(QList<Device> devices);
    void updateDevice(Device device);
    void setCurrentDevice(const QString &name);
    // Only with a current device.
    void setCurrentTab(const QString &tab);
    QString currentTab() const { return m_currentTab; }
    QList<Device> deviceList() const { return m_devices; }

    void restoreLighting();
    void updateMacros() {}
    void onMacroChanged(QList<int>) {}
    void setLumeraIndex(int) {}
    void setLumeraPower(const QString &, bool) {}
    void setDevicePoint(const QString &, int, int) {}
    void setLanguage() {}
    void setScale() {}
    void onVirtualKeyboardClicked(Key) {}
    void addComKey(Key) {}
    void setChromaColors(const void *) {}
    void onMenuPopUpItemClicked(const QString &) {}

signals:
    void deviceChanged(Device device);
    void device_count_changed(int count);
    void macroChanged();
    void lumeraPowerChanged(QString devName, bool power);
    void lumeraIndexChanged(int index);
    void lumeraEdit();
    void soundLinkage();
    void recordStart(QString type);
    void recordStop();

private:
    int m_type;
    QList<Device> m_devices;
    QString m_currentDevice;
    QString m_currentTab = QStringLiteral("zdy");
};
