#pragma once
// The keyboard's manager: its profiles, key tables, lighting and on-board
// memory, on the frame it shares with the mouse and headset managers.

#include <QList>
#include <QString>
#include <QVector>

#include "core/spectrumbar.h"
#include "manager/keydevicemanager.h"

class DKManager : public KeyDeviceManager
{
    Q_OBJECT

public:
    explicit DKManager(QObject *parent = nullptr);

    void readLayout(Device &device) override;

    // ---- profiles
    void resetConfig() override;
    void switchConfig(int position) override;
    void applyAll() override;

    // ---- keys, Win lock and on-board memory
    void setSelectedKey(KeyBtn keybtn) { selectedKey = keybtn; }
    virtual void sendFnKeyTables(DeviceConfig config) { Q_UNUSED(config) }
    virtual void setWinLock(int option, bool on) { Q_UNUSED(option) Q_UNUSED(on) }
    virtual void sendWinLock(DeviceConfig config) { Q_UNUSED(config) }
    virtual void startOnboardWrite() {}
    virtual int initMrBit() { return 0; }
    bool checkMacroIsBind(int number, QList<int> numbers) { Q_UNUSED(number) Q_UNUSED(numbers) return false; }
    using KeyDeviceManager::checkMacroIsBind;

    // ---- lighting
    virtual void enterLumeraMode() {}
    virtual void leaveLumeraMode();
    virtual void enterAdvancedMode(int type) { Q_UNUSED(type) }
    // Wheel angles or wave phases per key (models 3, 4 and 10).
    virtual void sendEffectTable(DeviceConfig config);
    // The per-key colour pages of the keyboard's model.
    void sendKeyLightTable(const QList<KeyLight> &keyLights);
    void sendSpectrumFrame(QVector<SpectrumBar> bars);
    void writeSpectrumFrame(QVector<SpectrumBar> bars);
    void light2GradientTable(QList<QColor> &table) const;
    // The bars of the last spectrum frame sent.
    QVector<SpectrumBar> previousSpectrum = QVector<SpectrumBar>(40);
    void setKeyLightList(QList<KeyLight> list) { keyLightList = list; }

signals:
    void batteryState(QString pid, int number, int state);

private slots:
    void onDeviceDongleState(const QString &pid, int state);
    virtual void device_isWindLock(bool isLock) { Q_UNUSED(isLock) }
    void device_batteryState(const QString &pid, int number, int state) { emit batteryState(pid, number, state); }
    virtual void refreshData() {}
    void outSoundRazerMode(int type);

protected:
    void connectWorker(DataThread *worker) override;
    void leaveHostLighting() override;
    void applyNewProfile() override;
    // After the zone reports: the lighting editor's or the audio modes' host
    // lighting, or the device's own.
    void lightingTail();

    // Per-key colours handed over by the keyboard picture.
    QList<KeyLight> keyLightList;
};
