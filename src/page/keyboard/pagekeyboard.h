#pragma once
// The keyboard page: one DKManager per connected keyboard, the current one's
// profile shown in the form's widgets, and the main window's calls and the
// bus's reports relayed to the managers. The page has no tab widget: the tab
// ("zdy" customize, "light" lighting) only shows and hides panels of the form.
//
// Split by area: pagekeyboard.cpp construction and the current keyboard,
// _devices the managers and relays, _keys key assignment and capture,
// _profiles profiles, Win-lock, on-board slots and battery, _lighting the
// lighting zones, _paint per-key colours and the effect centre, _layout scale
// and texts. Everything runs on the GUI thread.

#include <QList>
#include <QRect>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "core/chromaeffect.h"
#include "core/device.h"
#include "core/keyrecords.h"
#include "core/lumera.h"
#include "core/settingsxml.h"
#include "core/spectrumbar.h"
#include "page/pagescale.h"

class DKManager;
class FeatureItem;
class KeyButtonPopUp;
class KeyPanel;
class QAbstractItemView;
class QButtonGroup;
class QFrame;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class ToolTipInfoPopUp;
class VirtualKeyboard;
struct KeyAssignment;

namespace Ui {
class PageKeyboard;
}

class PageKeyboard : public QWidget
{
    Q_OBJECT

public:
    explicit PageKeyboard(QWidget *parent = nullptr);
    ~PageKeyboard() override;

    // The window's records: each opened keyboard's loaded record is written back.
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
    // The current keyboard's name; empty while none is current.
    QString currentDevice() const;
    QList<DKManager *> managers() const { return managerList; }
    DKManager *current() const { return currentManager; }

    // Relays to the managers.
    void updateMacros();
    void restoreLighting();
    // The keys and buttons bound to a macro on the page's devices, one line
    // per device and profile for the user.
    QStringList macroUsers(int number) const;
    // The macro is going: those keys and buttons get their own function back,
    // and the page shows its device so.
    void releaseMacro(int number);
    void setLumeraPower(const QString &devName, bool power);
    void setSpectrum(QVector<SpectrumBar> bars);
    void setVolume(float level);
    void sendLumeraReport(const QString &devName, const unsigned char report[65], int sendType, bool delay);
    void setDevicePoint(const QString &devName, int x, int y);
    void openBoot(const QString &pid);
    void setChromaColors(const ChromaEffect *effect);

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
    void setLumeraIndex(int index);
    void setLumera(Lumera lumera);
    // The band's rectangle: a zero extent counts as one pixel.
    static QRect selectionRect(QPoint a, QPoint b);
    // One key of a physical combination (the window's "comKey" capture).
    void addComKey(Key key);
    // Places and shows the tool tip beside the profile column.
    void showToolTip(QWidget *anchor, const QString &title, const QString &text);

signals:
    // A manager's settings file for the account (the window uploads it).
    void uploadRequested(const QString &name, const QString &path);
    void deviceChanged(Device device);
    void device_count_changed(int count);
    void deviceDongleState(QString pid, int state);
    void macroChanged();
    void recordStart(QString type);
    void recordStop();
    void soundLinkage();
    void lumeraPowerChanged(QString devName, bool power);
    void lumeraIndexChanged(int index);
    void lumeraEdit();

public slots:
    void onMacroChanged(QList<int> edList);
    // A captured key: from the window's "key" capture or the picker's single-key mode.
    void onVirtualKeyboardClicked(Key key);
    // A combination completed on the picker.
    void onVirtualKeyboardClicked(QList<VirKeyBtn> keys);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // Manager signals.
    void onDeviceChanged(Device device);
    void onDeviceConfigSwitched(int index);
    void onDeviceMacroChanged();
    void onDeviceSoundLinkage();
    void onDeviceBatteryState(QString pid, int number, int state);

    // Profiles.
    void on_configBox_activated(int index);
    void on_btnEditOk_clicked();
    void on_btnEditCancel_clicked();
    void on_btnConfigEdit_clicked();
    void onMenuPopUpItemClicked(const QString &key);

    // Win-lock, on-board slots.
    void on_btnOnboard_clicked();
    void onMrIndexChanged(int slot, int number);
    void on_wlCheckBox1_clicked(bool checked);
    void on_wlCheckBox2_clicked(bool checked);
    void on_wlCheckBox3_clicked(bool checked);
    void on_wlCheckBox4_clicked(bool checked);

    // Key assignment.
    void on_listViewZdy_clicked(const QModelIndex &index);
    void on_btnTool_clicked();
    void on_btnKeyCancel_clicked();
    void on_btnKeySave_clicked();
    void on_btnKeyDefault_clicked();
    void on_btnKeyFn_clicked();
    void on_device_itemHoverEnter(QPoint pos, KeyBtn keybtn);
    void on_device_itemHoverLeave();
    void on_device_itemClicked(bool checked, KeyBtn keybtn);

    // Lighting.
    void on_lightPower_clicked(bool checked);
    void on_btnLightDefault_clicked();
    void on_btnLightLumera_clicked();
    void on_btnLight1_clicked();
    void on_btnLight2_clicked();
    void on_btnLight3_clicked();
    void on_checkBox_clicked(bool checked);
    void on_listView1_clicked(const QModelIndex &index);
    void on_listView2_clicked(const QModelIndex &index);
    void on_listView3_clicked(const QModelIndex &index);
    void on_btnStaticColor_clicked();
    void on_radioDirection1_clicked();
    void on_radioDirection2_clicked();
    void on_radioDirection3_clicked();
    void on_radioDirection4_clicked();
    void on_radioDirection5_clicked();
    void on_radioDirection6_clicked();
    void on_radioDirection7_clicked();
    void on_radioDirection8_clicked();
    void on_btnRibEdit_clicked();
    void on_radioColor1_clicked();
    void on_radioColor2_clicked();
    void on_btnColor1_clicked();
    void on_btnColor2_clicked();
    void on_sliderBrightness_valueChanged(int value);
    void on_sliderSpeed_valueChanged(int value);
    void on_sliderWidth_valueChanged(int value);
    void on_btnLightCancel_clicked();
    void on_btnLightSave_clicked();
    void on_palette1_colorChanged(QColor color);
    void on_palette1_ribbonChanged(QList<RibbonItem> list);
    void on_palette1_btnOk_clicked();
    void on_palette1_btnCancel_clicked();

    // Per-key colours, effect centre and the editor's list.
    void on_listViewN_clicked(const QModelIndex &index);
    void on_btnEditLumera_clicked();
    void on_btnLightErase_clicked();
    void on_btnCenter_clicked();
    void btnCenterOk_clicked();
    void on_device_keyLightListChanged(QList<KeyLight> list);
    void on_palette2_colorChanged(QColor color);

private:
    friend class TestKeyboardPaint;

    DKManager *addManager(Device &device);
    void releaseManager(DKManager *manager);
    void onOpenBootEvent(const QVariant &pid);
    void onLumeraReportEvent(const QVariantList &data);
    float computePageZoom() const;
    // The page's zoom, lowered where the keyboard's picture would not fit the
    // room the shown columns and boxes leave it; and the picture, its keys and
    // the hover box laid out at it.
    float fittedPageZoom() const;
    void fitPicture();
    // The zone tabs' texts sized to the part of each tab the others leave in view.
    void fitZoneTabTexts();
    // The profile a keyboard without one gets on first showing.
    void makeFirstProfile();
    void fillZoneLists();
    void showOnboardIcon();
    // The last battery report, for the current keyboard.
    void showBattery();

    // Key assignment (pagekeyboard_keys.cpp).
    // The key panel over this page's widgets; made on demand, it holds no state.
    KeyPanel keyPanel() const;
    void buildFeatureRows();
    // Selects the row and resets every option to its first choice.
    void initFeatureOptions(int row);
    // Shows the options of `row` for the selected key, filled from its entry
    // of that kind in the layer shown; `clicked` when the row was chosen.
    void showRowOptions(int row, bool clicked);
    // Loads the selected key's stored function of the layer shown into the panel.
    void showKeyAssignment();
    void optionChanged();
    // Save and Cancel end the edit and any capture.
    void endKeyEdit();
    void refreshCheckedKey();
    bool keyRemappable(const KeyBtn &keybtn) const;
    bool fnLayerShown() const;
    // The current layer's assignments of the current profile.
    const QMap<int, KeyAssignment> &layerAssignments() const;
    // The key-name table of the keyboard's layout variant.
    Key keyName(int vkCode) const;
    // What the key does in the layer shown when nothing is assigned.
    QString defaultFunction(const KeyBtn &keybtn) const;
    // "Ctrl + A" for "162,65": modifiers by their legend, other keys by name.
    QString combinationText(const QString &value) const;
    // The readable text of a function; `text` stays as it is when there is none.
    void featureText(int type, const QString &value, QString &text) const;
    void keyEditEvent(QEvent *event);

    // Profiles, Win-lock and on-board slots (pagekeyboard_profiles.cpp).
    // The profile box with the current profile chosen, and the key panel's profile list.
    void fillProfileBoxes();
    // After create, delete and import: the profile list changed.
    void reloadAfterProfileListChange();
    void showWinLock(const DeviceConfig &config);
    void setWinLockOption(int option, bool on);
    void setOnboardIcon(const QString &icon);
    // The rename's focus rule and the on-board button's tool tip.
    bool profileEventFilter(QObject *watched, QEvent *event);
    // The rubber band over the picture's panel (pagekeyboard_paint.cpp); never consumes.
    void bandEventFilter(QObject *watched, QEvent *event);
    void paintBand();
    // Replaces a list view's model, freeing the old one with its row widgets.
    void replaceModel(QAbstractItemView *view, QStandardItemModel *&model);

    // Lighting tab.
    void hideEffectOptions();
    void setLightButtonsEnabled(bool enabled);
    // Emits the zone list's clicked for `row` and makes it the current row, so
    // that Save and the palette read the effect shown; rows outside the list
    // are ignored.
    void clickEffectRow(int zone, int row);
    // The row that shows `mode` in a zone's list (model 10 keeps the modes in
    // the device's lists); -1 when no row does.
    int rowOfMode(int zone, int mode) const;
    // The list's current row, else the zone's saved mode (no row is current
    // after a reload until one is clicked).
    int effectRow(const QListView *view, int savedMode) const;
    void showMainZoneEffect(int kind, int row);
    void showModel5Effect(int row);
    void showModel2Effect(int row);
    void showZone2Effect(int row);
    void showModel10Zone2Effect(int row);
    void showZone3Effect(int row);
    void showPaintPanel();
    void setZoneTabSheets(int selected);
    void openPalettePanel(QPushButton *button);
    void closePalettePanel();
    LightZone mainZoneToSave(int kind) const;
    LightSubZone subZoneToSave(int kind) const;

    QString m_currentTab = QStringLiteral("zdy");
    QList<Device> m_deviceList;
    Ui::PageKeyboard *ui;

    QFrame *centerFrame = nullptr;
    QPushButton *centerOkButton = nullptr;
    QLabel *bandOverlay = nullptr;
    // Rubber band of the per-key painting: 0 idle, 1 dragged, 2 blocked while
    // the editor's modes are shown. Corners in bandOverlay's coordinates,
    // (0, 0) when there is no band.
    int bandState = 0;
    bool bandMoved = false;
    QPoint bandStart;
    QPoint bandEnd;
    QStandardItemModel *lumeraModel = nullptr;

    QButtonGroup *macroGroup = nullptr;
    QButtonGroup *mediaGroup = nullptr;
    QButtonGroup *mouseGroup = nullptr;
    QButtonGroup *directionGroup = nullptr;
    QButtonGroup *colorGroup = nullptr;
    QButtonGroup *keyLayerGroup = nullptr;
    QButtonGroup *lightKindGroup = nullptr;

    QStringList featureKeys;
    QStringList zoneEffects1;
    QStringList zoneEffects2;
    QStringList zoneEffects3;
    QStringList mediaKeys;
    QStringList mouseKeys;

    QStandardItemModel *featureModel = nullptr;
    // The function and effect lists wait for a keyboard or the page's first
    // showing: nothing else reads them, and their rows cost memory.
    bool m_featureRowsDue = true;
    void ensureFeatureRows();
    QStandardItemModel *zoneModel1 = nullptr;
    QStandardItemModel *zoneModel2 = nullptr;
    QStandardItemModel *zoneModel3 = nullptr;

    int chosenMode1 = 0;
    int chosenMode2 = 0;
    int chosenMode3 = 0;
    bool editingColor1 = false;

    float pageZoom = 1;
    SettingsXml settingsXml;
    QList<DKManager *> managerList;
    DKManager *currentManager = nullptr;

    KeyBtn selectedKeyBtn;
    Key capturedKey;
    QList<Key> comboKeys;
    bool capturing = false;
    bool comboCapturing = false;

    QString mainZoneRgbhx;
    int centerX = 0;
    int centerY = 0;
    QList<RibbonItem> mainZoneRibbon;
    QList<KeyLight> keyLights;

    QString batteryDeviceName;
    int batteryNumber = 0;
    int batteryState = 0;

    ToolTipInfoPopUp *toolTipPopUp = nullptr;
    KeyButtonPopUp *keyPopUp = nullptr;
    VirtualKeyboard *virtualKeyboard = nullptr;
    // The mouse is over the rename's OK button, so leaving the edit keeps the rename.
    bool editOkHovered = false;

    PageScale m_pageScale;
};
