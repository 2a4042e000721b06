#pragma once
// The keyboard's manager: its profiles, key tables, lighting and on-board
// memory, on the frame it shares with the mouse and headset managers.

#include <QList>
#include <QString>
#include <QVector>

#include "core/spectrumbar.h"
#include "manager/keydevicemanager.h"
#include "manager/keytables.h"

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
    void sendKeyTables(DeviceConfig config) override;
    // Main and Fn table, for keyboards with an Fn layer.
    virtual void sendFnKeyTables(DeviceConfig config);
    // 1024 bytes: the main slot table, then the Fn one.
    void buildKeyTables(DeviceConfig config, QByteArray &image) override;
    // The assignments and trailer of a 512-byte slot table.
    void encodeKeyMap(const DeviceConfig &config, QByteArray &table) const;
    void encodeFnKeyMap(const DeviceConfig &config, QByteArray &table) const;
    // `slot` false: the flavour of report tables.
    void encodeSpecialKey(int offset, int keyIndex, int code, QByteArray &table, bool slot) const;
    // Option 1 to 4 on or off; any other option does nothing.
    virtual void setWinLock(int option, bool on);
    virtual void sendWinLock(DeviceConfig config);
    // The on-board write of the working profile (keyboards with one on-board profile).
    virtual void startOnboardWrite();
    virtual int initMrBit();
    void setMrConfig(int mr, int number) override;
    void writeAllSlots() override;
    void writeCurrentSlot(int number) override;
    // Only the profiles numbered `number` bind one of these macros.
    bool checkMacroIsBind(int number, QList<int> numbers);
    using KeyDeviceManager::checkMacroIsBind;

    // ---- lighting
    // The zones' reports and tables, from the profile copy they are given.
    void sendLightPower(DeviceConfig config) override;
    void sendLight(DeviceConfig config) override;
    void sendLight2(DeviceConfig config) override;
    void sendLight3(DeviceConfig config) override;
    // Store the zone, save, then send it or hand it to the host.
    void setLight(LightZone zone) override;
    void setLight2(LightSubZone zone) override;
    void setLight3(LightSubZone zone) override;
    void setLightPower(bool on) override;
    void setLumeraMode(bool lumera) override;
    // As setLumeraMode, with a write of the file that tells the page nothing.
    void setLumeraPower(bool on) override;
    void restoreLighting() override;
    void applyLighting() override;
    // The lighting editor drives the whole keyboard (zone 0).
    virtual void enterLumeraMode();
    virtual void leaveLumeraMode();
    // Zone 1, 2 or 3 takes host-driven frames; its first frame follows.
    virtual void enterAdvancedMode(int type);
    // Wheel angles or wave phases per key (models 3, 4 and 10).
    virtual void sendEffectTable(DeviceConfig config);
    // The per-key colour pages of the keyboard's model.
    void sendKeyLightTable(const QList<KeyLight> &keyLights);
    void sendSpectrumFrame(QVector<SpectrumBar> bars);
    void writeSpectrumFrame(QVector<SpectrumBar> bars);
    void writeSpectrumFrameOf(const DeviceConfig &config, const QVector<SpectrumBar> &bars);
    void light2GradientTable(QList<QColor> &table) const;
    // The bars of the last spectrum frame sent.
    QVector<SpectrumBar> previousSpectrum = QVector<SpectrumBar>(40);
    void setKeyLightList(QList<KeyLight> list) { keyLightList = list; }

signals:
    void batteryState(QString pid, int number, int state);

public slots:
    void onMacroChanged(QList<int> edList) override;

private slots:
    void onDeviceDongleState(const QString &pid, int state);
    virtual void device_isWindLock(bool isLock);
    void device_batteryState(const QString &pid, int number, int state) { emit batteryState(pid, number, state); }
    // The current profile's slot, lock options and lighting again (after a
    // profile was created, deleted or imported).
    virtual void refreshData();
    void outSoundRazerMode(int type);

protected slots:
    void onDeviceReadData(int type, int hidCode, int isFn) override;
    void device_isCheckSuccess(bool isSuccess, int type) override;
    void device_writeDataPage(int page, int mr) override;
    void device_isWriteSuccess(bool isSuccess) override;
    void device_writeMacroPage(int page) override;
    void device_isMacroSuccess(bool isSuccess) override;

protected:
    void connectWorker(DataThread *worker) override;
    void leaveHostLighting() override;
    void applyNewProfile() override;
    // After the zone reports: the lighting editor's or the audio modes' host
    // lighting, or the device's own.
    void lightingTail();
    // The lighting editor takes the keyboard over, or gives it back to the zones.
    void editorEntry();
    void editorExit();
    // The three zones of the current profile, 10 ms apart.
    void sendZones();
    // enterAdvancedMode with the first frame drawn from `config`.
    void enterHostZone(int type, const DeviceConfig &config);
    // The main zone's reports and tables after its power report.
    void sendMainZone(const DeviceConfig &config);

    bool keysInSlots() const override;
    int macroLimit() const override { return 15; }
    void writeOnboardCopy() override;
    void rewriteHeldProfile(int number) override;
    void logAssignment(const KeyAssignment &assignment, bool fnShown) const override;
    // The tables of a profile before its assignments.
    QByteArray defaultTable(KeyTables::Layer layer, bool slot) const;
    KeyTables::Context encoding(KeyTables::Layout layout, KeyTables::Layer layer) const;

    // ---- on-board write
    void startSlotWrite() override;
    void sendImagePage(int n);
    void sendKeyTablePage(int n);
    void sendOnboardMacroPage(int n);
    // The on-board write of profile `number`, 0 the working one.
    void startOnboardWriteOf(int number);
    // Keyboards with one on-board profile: its key tables and macros.
    QByteArray onboardKeyTable = QByteArray(512, '\0');
    QByteArray onboardFnTable = QByteArray(512, '\0');
    bool fnTablePhase = false;
    bool awaitPageOne = false;
    QList<Macro> onboardMacros;

    // Per-key colours handed over by the keyboard picture.
    QList<KeyLight> keyLightList;
};
