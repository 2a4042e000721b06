#pragma once
// The headset page: one DHManager per connected headset, the current one's
// profile shown in the form's widgets, the main window's calls and the bus's
// reports relayed to the managers. As on the keyboard page, the tab ("zdy"
// the audio panel, "light" lighting) only shows and hides panels of the form.
//
// Split by area: pagehandset.cpp construction and the current headset,
// _devices the managers and relays, _profiles the profile bar, _audio the
// audio panel, _lighting the lighting tab, _layout scale and texts. Everything runs on the GUI thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/chromaeffect.h"
#include "core/device.h"
#include "core/keyrecords.h"
#include "core/lumera.h"
#include "core/settingsxml.h"
#include "page/pagescale.h"

class DHManager;
class QButtonGroup;
class QModelIndex;
class QPushButton;
class QStandardItemModel;

namespace Ui {
class PageHandset;
}

class PageHandset : public QWidget
{
    Q_OBJECT

public:
    explicit PageHandset(QWidget *parent = nullptr);
    ~PageHandset() override;

    // The window's records: each opened headset's loaded record is written back.
    void setDeviceList(QList<Device> &devices);
    // An arrival (opened) fills the caller's record; a departure releases its manager.
    void updateDevice(Device &device);
    // For lists and records nobody keeps.
    void setDeviceList(QList<Device> &&devices) { setDeviceList(devices); }
    void updateDevice(Device &&device) { updateDevice(device); }
    void setCurrentDevice(const QString &name);
    void setCurrentTab(const QString &tab);
    void refreshConfig();

    QString currentTab() const { return m_currentTab; }
    QList<Device> deviceList() const { return m_deviceList; }
    // The current headset's name; empty while none is current.
    QString currentDevice() const;
    QList<DHManager *> managers() const { return managerList; }
    DHManager *current() const { return currentManager; }

    // Relays to the managers.
    void setLumeraPower(const QString &devName, bool power);
    void setVolume(float level);
    void sendLumeraReport(const QString &devName, const unsigned char report[65], int sendType, bool delay);
    void setDevicePoint(const QString &devName, int x, int y);
    void openBoot(const QString &pid);
    void setChromaColors(const ChromaEffect *effect);
    // After a resume; the headset's manager puts its lighting back.
    void restoreLighting();

    void setLumera(Lumera lumera);
    void setLumeraIndex(int index);
    void setLanguage();
    // Both halves below, as a new scale factor asks.
    void setScale();
    // What the scale brings that others see: lists, models and ranges filled,
    // the page's state shown in them, signals sent. Runs at construction and
    // at every scale change, also while the page waits for its first showing.
    void setScaleContent();
    // Sizes, fonts and style sheets only: in the window's stack a page is laid
    // out when it first comes on screen.
    void layOut();
    // Lays the page out when the scale changed since it last was, or it never
    // was; the layout resets looks that the current device's view sets, so
    // that view is shown again.
    void ensureScaled();

signals:
    // A manager's settings file for the account (the window uploads it).
    void uploadRequested(const QString &name, const QString &path);
    void deviceChanged(Device device);
    void device_count_changed(int count);
    void soundLinkage();
    void lumeraPowerChanged(QString devName, bool power);
    void lumeraIndexChanged(int index);
    void lumeraEdit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    // Manager signals.
    void onDeviceChanged(Device device);
    void onDeviceConfigSwitched(int index);
    void onDeviceSoundLinkage();

    // Profiles.
    void on_configBox_activated(int index);
    void on_btnConfigEdit_clicked();
    void on_btnEditOk_clicked();
    void on_btnEditCancel_clicked();
    void onMenuPopUpItemClicked(const QString &type);

    // Audio panel.
    void on_dpsPower_clicked(bool checked);
    void on_v3dPower_clicked(bool checked);
    void on_v3dBox_activated(int index);
    void on_sceneBox_activated(int index);
    void on_mvSlider1_valueChanged(int value);
    void on_mvSlider2_valueChanged(int value);
    void on_mvSlider3_valueChanged(int value);
    void on_mvSlider4_valueChanged(int value);
    void on_mvSlider5_valueChanged(int value);
    void on_btnDataSave_clicked();
    void on_btnDataCancel_clicked();

    // Lighting.
    void on_lightPower_clicked(bool checked);
    void on_btnLightDefault_clicked();
    void on_btnLightLumera_clicked();
    void on_listView1_clicked(const QModelIndex &index);
    void on_listViewN_clicked(const QModelIndex &index);
    void on_btnEditLumera_clicked();
    void on_btnStaticColor_clicked();
    void on_btnColor1_clicked();
    void on_btnColor2_clicked();
    void on_btnRibEdit_clicked();
    void on_radioDirection1_clicked();
    void on_radioDirection2_clicked();
    void on_radioDirection3_clicked();
    void on_radioDirection4_clicked();
    void on_radioDirection5_clicked();
    void on_radioDirection6_clicked();
    void on_radioDirection7_clicked();
    void on_radioDirection8_clicked();
    void on_radioColor1_clicked();
    void on_radioColor2_clicked();
    void on_sliderBrightness_valueChanged(int value);
    void on_sliderSpeed_valueChanged(int value);
    void on_sliderWidth_valueChanged(int value);
    void on_palette1_btnOk_clicked();
    void on_palette1_btnCancel_clicked();
    void on_palette1_colorChanged(QColor color);
    void on_palette1_ribbonChanged(QList<RibbonItem> list);
    void on_btnLightSave_clicked();
    void on_btnLightCancel_clicked();

private:
    DHManager *addManager(Device &device);
    void releaseManager(DHManager *manager);
    void onOpenBootEvent(const QVariant &pid);
    void onLumeraReportEvent(const QVariantList &data);
    float computePageZoom() const;
    // The picture at the page's zoom, or smaller where it would not fit the
    // room the shown columns leave it.
    void fitPicture();
    // The profile a headset without one gets on first showing.
    void makeFirstProfile();
    // The audio values of the current profile into the panel; `withDps` also
    // sets the DPS switch.
    void loadAudio(bool withDps);
    void enableAudioButtons(bool on);

    // Lighting tab (pagehandset_lighting.cpp).
    // The zone of the current profile into the lighting widgets.
    void loadLighting();
    void hideEffectOptions();
    void enableLightButtons(bool on);
    // True for a current headset that takes effects (model class 11).
    bool takesEffects() const;
    // The list row of the zone's saved effect; -1 when no row shows it.
    int savedEffectRow() const;
    void openPalettePanel(QPushButton *button);
    void closePalettePanel();

    QString m_currentTab = QStringLiteral("zdy");
    QList<Device> m_deviceList;
    Ui::PageHandset *ui;

    QButtonGroup *directionGroup = nullptr;
    QButtonGroup *colorGroup = nullptr;
    QButtonGroup *lightKindGroup = nullptr;

    QStringList zoneEffects1;
    QStringList v3dModes;
    QStringList scenes;

    QStandardItemModel *zoneModel1 = nullptr;
    // The effect list waits for a headset or the page's first showing:
    // nothing else reads it, and its rows cost memory.
    bool m_featureRowsDue = true;
    void ensureFeatureRows();
    QStandardItemModel *lumeraModel = nullptr;

    int chosenMode1 = 0;
    float pageZoom = 1;
    SettingsXml settingsXml;
    QList<DHManager *> managerList;
    DHManager *currentManager = nullptr;

    bool editingColor1 = false;
    QString mainZoneRgbhx;
    int centerX = 0;
    int centerY = 0;
    QList<RibbonItem> mainZoneRibbon;
    QList<KeyLight> keyLights;

    PageScale m_pageScale;
};
