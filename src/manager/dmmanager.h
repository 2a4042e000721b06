#pragma once
// The mouse's manager: its profiles, button tables, DPI stages, options,
// lighting and on-board memory, on the frame the managers share.

#include <QList>
#include <QString>

#include "manager/keydevicemanager.h"
#include "manager/keytables.h"

class DMManager : public KeyDeviceManager
{
    Q_OBJECT

public:
    explicit DMManager(QObject *parent = nullptr);

    void readLayout(Device &device) override;

    // ---- profiles
    void resetConfig() override;
    void switchConfig(int position) override;
    void applyAll() override;
    // Also DPI index 1 and the default DPI levels.
    DeviceConfig newProfile(int number, const QList<RibbonItem> &ribbon) const override;

    // ---- DPI and options
    // The six default stages of this mouse's model; the last is the sniper stage.
    void defaultDpiLevels(QList<DpiLevel> &levels) const;
    virtual void setReportRate(int value);
    virtual void setCorrection(int value);
    // The page has set dpiIndex already.
    virtual void setDpiIndex(bool send);
    // The page has changed dpiLevels already. Without `send` (a slider still
    // moving) the file is saved but not uploaded; the final step uploads.
    virtual void setDpiLevels(bool send);
    virtual void sendReportRate(DeviceConfig config);
    virtual void sendCorrection(DeviceConfig config);
    virtual void sendDpiIndex(DeviceConfig config);
    virtual void sendDpiLevels(DeviceConfig config);
    // The device's DPI keys: the next stage in use (with wrap), the next one
    // up or down (no wrap; the sniper stage is never taken). A step that finds
    // no stage does nothing.
    virtual void cycleDpiIndex();
    virtual void raiseDpiIndex();
    virtual void lowerDpiIndex();
    // The stage for a moment, when the profile has it; nothing is stored.
    virtual void sendTransientDpiIndex(int level);

    // ---- keys and macros
    // Main and Fn table as three reports (the model that takes them so).
    void sendKeyTables(DeviceConfig config) override;
    // 180 bytes: the main slot table, then the Fn one.
    void buildKeyTables(DeviceConfig config, QByteArray &image) override;
    // The button template, the layout's defaults, the assignments and the
    // trailer of a 90-byte slot table.
    void encodeKeyMap(const DeviceConfig &config, QByteArray &table) const;
    void encodeFnKeyMap(const DeviceConfig &config, QByteArray &table) const;
    void encodeSpecialKey(int offset, int keyIndex, int code, QByteArray &table) const;
    void applyButtonDefaults(QByteArray &table) const;
    // Refreshes onboardMacros; true when one of the numbers is among them.
    bool onboardMacrosEdited(QList<int> numbers);

    // ---- on-board memory
    virtual void startOnboardWrite(int s);
    virtual void selectSlot(DeviceConfig config);
    virtual void clearDeviceData(int slot);
    void setMrConfig(int mr, int number) override;
    void writeAllSlots() override;
    void writeCurrentSlot(int number) override;
    // The data image of the model that stores its profiles by slot command.
    void buildDataImage(DeviceConfig profile);

    // ---- lighting
    void sendLightPower(DeviceConfig config) override;
    void sendLight(DeviceConfig config) override;
    void sendLight2(DeviceConfig config) override;
    void sendLight3(DeviceConfig config) override;
    void setLight(LightZone zone) override;
    void setLight2(LightSubZone zone) override;
    void setLight3(LightSubZone zone) override;
    void setLightPower(bool on) override;
    void setLumeraMode(bool lumera) override;
    void setLumeraPower(bool on) override;
    void restoreLighting() override;
    void applyLighting() override;
    // The logo zone's linkage when `zone2`, else the scroll wheel's; saved only with `save`.
    virtual void setLightLinkage(bool linkage, bool save, bool zone2);
    virtual void sendLinkage(DeviceConfig config);
    // The whole mouse takes host-driven frames; a dark level frame follows.
    virtual void enterAdvancedMode();
    virtual void leaveAdvancedMode();
    // The main zone's modes whose colours the host streams: sound (level)
    // and colour broadcast. The mouse of model 6 numbers them differently.
    bool isSoundMode(int mode) const;
    bool isBroadcastMode(int mode) const;
    bool isHostMode(int mode) const { return isSoundMode(mode) || isBroadcastMode(mode); }

signals:
    void dpiChanged(int index);

public slots:
    void onMacroChanged(QList<int> edList) override;

protected slots:
    void onDeviceReadData(int type, int hidCode, int isFn) override;
    void device_isCheckSuccess(bool isSuccess, int type) override;
    void device_writeDataPage(int page, int mr) override;
    void device_isWriteSuccess(bool isSuccess) override;
    void device_writeMacroPage(int page) override;
    void device_isMacroSuccess(bool isSuccess) override;

protected:
    void deviceTaken() override;
    void leaveHostLighting() override { leaveAdvancedMode(); }
    void applyNewProfile() override;
    // The whole profile as plain reports (the model that selects its slot).
    void sendReportTables();
    // Options, DPI and lighting; the keys went as a slot image.
    void sendPlain();
    void lightingTail();
    // The logo (2) or scroll-wheel (3) zone.
    void sendSubZone(const LightSubZone &zone, int number);

    bool keysInSlots() const override;
    int macroLimit() const override { return 6; }
    void writeOnboardCopy() override;
    void rewriteHeldProfile(int number) override;
    KeyTables::Context encoding(KeyTables::Layout layout, KeyTables::Layer layer) const;
    // Refills onboardMacros from the profile and its slots' profiles.
    virtual void collectOnboardMacros();
    virtual void sendOnboardMacroPage(int n);

    // ---- on-board write
    // The model whose slots are chosen by command, with a data image.
    bool slotsByCommand() const { return !keysInSlots(); }
    void startSlotWrite() override;
    void sendImagePage(int n);
    void sendDataPage(int n, int mr);
    // The first on-board initialisation: slots 1 to 4 in turn, then the mark.
    bool isOnboardInitDone() const;
    void initOnboardSlot(int n);
    void markOnboardInitDone();
    bool firstInitApplies() const;
    // startOnboardWrite (s) carrying profile `number`, 0 the working one.
    void startOnboardWriteOf(int s, int number);
    void sendStart(int s, int number = 0);
    QByteArray dataImage = QByteArray(192, '\0');
    // The slot the first initialisation walks; 0: no walk.
    int initWalkSlot = 0;
    // curMrIndex of the write under way.
    int runningMrIndex = 0;

    // Button n at entry n-1; 20 entries each.
    const QByteArray onboardButtonTemplate = KeyTables::onboardButtonTemplate();
    const QByteArray reportButtonTemplate = KeyTables::reportButtonTemplate();
    const QByteArray fnButtonTemplate = QByteArray(KeyTables::MouseTemplateButtons * KeyTables::EntryBytes, '\0');
    // Macro numbers of the on-board write.
    QList<int> onboardMacros;

    // The device name of the last setDevice.
    QString lastDeviceName;
    // Raised by setDevice for a mouse seen for the first time; consumed by the first on-board initialisation.
    bool firstInitPending = false;
    int curMrIndex = 0;
    bool mr1Cleared = false;
    bool sniperActive = false;

private:
    // The stage at `position` becomes current: stored, saved, sent, announced.
    void takeDpiIndex(int position);
    void sniperKey(int hidCode);
    void endSniper();
};
