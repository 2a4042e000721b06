#pragma once
// Placeholder base of the keyboard, mouse and headset pages until each page is
// built: it keeps the connected devices of its kind and offers the operations
// and signals the main window uses, without any device work. The operations
// the window calls are noted, in order, in `calls`, in tests only (it would
// hold captured key names).

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/device.h"
#include "core/keyrecords.h"
#include "core/lumera.h"
#include "page/standin.h"

class StandInDevicePage : public QWidget
{
    Q_OBJECT

public:
    StandInDevicePage(int deviceType, QWidget *parent);

    // Keeps the opened devices of the page's kind.
    void setDeviceList(QList<Device> devices);
    void updateDevice(Device device);
    void setCurrentDevice(const QString &name);
    QString currentDevice() const { return m_currentDevice; }
    // Only with a current device.
    void setCurrentTab(const QString &tab);
    QString currentTab() const { return m_currentTab; }
    QList<Device> deviceList() const { return m_devices; }

    void restoreLighting();
    void updateMacros() { note(QStringLiteral("updateMacros")); }
    void onMacroChanged(QList<int> edList);
    void setLumeraIndex(int index) { note(QStringLiteral("setLumeraIndex %1").arg(index)); }
    void setLumeraPower(const QString &devName, bool power);
    void setDevicePoint(const QString &devName, int x, int y);
    void setLumera(Lumera lumera) { note(QStringLiteral("setLumera %1 %2").arg(lumera.index).arg(lumera.modes.size())); }
    void setLanguage() {}
    void setScale() {}
    void onVirtualKeyboardClicked(Key key) { note(QStringLiteral("onVirtualKeyboardClicked ") + key.name); }
    void addComKey(Key key) { note(QStringLiteral("addComKey ") + key.name); }
    // Notes the four colours (RRGGBB) the broadcast data holds at byte offsets 4, 8, 12 and 16.
    void setChromaColors(const void *data);
    void onMenuPopUpItemClicked(const QString &) {}

    QStringList calls;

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
    void note(const QString &call) { StandIn::note(calls, call); }

    int m_type;
    QList<Device> m_devices;
    QString m_currentDevice;
    QString m_currentTab = QStringLiteral("zdy");
};
