#pragma once
// Placeholder base of the keyboard, mouse and headset pages until each page is
// built: it keeps one device manager per connected device of its kind, passes
// the managers' signals on, hands them the bootloader requests and the
// lighting editor's reports, and offers the operations and signals the main
// window uses. The operations the window calls are noted, in order, in
// `calls`, in tests only (it would hold captured key names).

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include "core/device.h"
#include "core/keyrecords.h"
#include "core/lumera.h"
#include "core/spectrumbar.h"
#include "page/standin.h"

class DeviceManager;

class StandInDevicePage : public QWidget
{
    Q_OBJECT

public:
    StandInDevicePage(int deviceType, QWidget *parent);
    ~StandInDevicePage() override;

    // One manager per opened device of the page's kind. The managers read the
    // devices' layouts and profiles into the caller's records.
    void setDeviceList(QList<Device> &devices);
    void updateDevice(Device &device);
    // For lists and records nobody keeps.
    void setDeviceList(QList<Device> &&devices) { setDeviceList(devices); }
    void updateDevice(Device &&device) { updateDevice(device); }
    // Makes the device's current profile its manager's; a device without
    // profiles first gets "PROFILE1", which is applied and saved.
    void setCurrentDevice(const QString &name);
    QString currentDevice() const { return m_currentDevice; }
    // Only with a current device.
    void setCurrentTab(const QString &tab);
    QString currentTab() const { return m_currentTab; }
    QList<Device> deviceList() const;

    void restoreLighting();
    void updateMacros();
    void onMacroChanged(QList<int> edList);
    void setLumeraIndex(int index) { note(QStringLiteral("setLumeraIndex %1").arg(index)); }
    void setLumeraPower(const QString &devName, bool power);
    void setDevicePoint(const QString &devName, int x, int y);
    void setLumera(Lumera lumera) { note(QStringLiteral("setLumera %1 %2").arg(lumera.index).arg(lumera.modes.size())); }
    void setLanguage() {}
    void setScale() {}
    void onVirtualKeyboardClicked(Key key) { note(QStringLiteral("onVirtualKeyboardClicked ") + key.name); }
    void addComKey(Key key) { note(QStringLiteral("addComKey ") + key.name); }
    // The four colours (0x00BBGGRR) the broadcast data holds at byte offsets
    // 4, 8, 12 and 16 become stops at 0, 1/3, 2/3 and 1 of every manager's colour-broadcast frame.
    void setChromaColors(const void *data);
    // The analysed sound: the keyboard's managers take the 40 bars; every
    // manager takes the level.
    void setSpectrum(QVector<SpectrumBar> bars);
    void setVolume(float level);
    void onMenuPopUpItemClicked(const QString &) {}

    QStringList calls;
    // The managers, in the order of deviceList().
    QList<DeviceManager *> managers() const { return m_managers; }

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
    // Passed on from the managers.
    void configSwitched(int index);
    void dpiChanged(int index);
    void batteryState(QString pid, int number, int state);

private:
    void note(const QString &call) { StandIn::note(calls, call); }
    DeviceManager *createManager();
    // Takes the device over; false when the manager went during its set-up.
    bool addManager(Device &device);
    void releaseManager(DeviceManager *manager);
    void onOpenBoot(const QVariant &pid);
    void onLumeraReport(const QVariantList &data);
    void showSaveFailure();

    QList<DeviceManager *> m_managers;

    int m_type;
    QString m_currentDevice;
    QString m_currentTab = QStringLiteral("zdy");
};
