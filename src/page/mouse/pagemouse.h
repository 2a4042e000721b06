#pragma once
// The mouse page: one DMManager per connected mouse, the mouse shown (the
// current manager) and its current profile in the widgets, the CUSTOMIZE
// ("zdy") and LIGHTING ("light") tabs, and the window's, the bus's and the
// managers' requests passed on to the managers. The class is split by area:
// devices and managers (_devices), profiles (_profiles), button assignment
// (_keys), lighting (_lighting), DPI and performance (_dpi), scaling and
// texts (_layout).

#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "core/chromaeffect.h"
#include "core/device.h"
#include "core/keyrecords.h"
#include "core/lumera.h"
#include "core/macrobindings.h"
#include "core/settingsxml.h"
#include "page/pagescale.h"

class DMManager;
class DpiItem;
class QButtonGroup;
class QListView;
class QPushButton;
class QStandardItemModel;
class ToolTipInfoPopUp;
class VirtualKeyboard;
class FeatureItem;
class KeyPanel;

namespace Ui {
class PageMouse;
}

class PageMouse : public QWidget
{
    Q_OBJECT

public:
    explicit PageMouse(QWidget *parent = nullptr);
    ~PageMouse() override;

    // ---- what the main window calls
    // Replaces every manager: one per opened mouse, the first of a product id
    // only; the devices the managers completed are written back into the list.
    void setDeviceList(QList<Device> &devices);
    void setDeviceList(QList<Device> &&devices) { setDeviceList(devices); }
    // A mouse arrived (opened) or left.
    void updateDevice(Device &device);
    void updateDevice(Device &&device) { updateDevice(device); }
    void setCurrentDevice(const QString &name);
    // Nothing without a current mouse.
    void setCurrentTab(const QString &tab);
    void refreshConfig();
    void updateMacros();
    // The keys and buttons bound to a macro on the page's devices, one line
    // per device and profile for the user.
    QStringList macroUsers(int number) const;
    // The buttons' names as the page's picture labels them; empty for a
    // button without a name of its own.
    MacroBindings::KeyNamer buttonNamer() const;
    // The macro is going: those keys and buttons get their own function back,
    // and the page shows its device so.
    void releaseMacro(int number);
    void setLumeraPower(const QString &devName, bool power);
    void setVolume(float level);
    void setDevicePoint(const QString &devName, int x, int y);
    // The colour broadcast's record: four 0x00BBGGRR words after its first word.
    void setChromaColors(const ChromaEffect *effect);
    void restoreLighting();
    void setLumera(Lumera lumera);
    void setLumeraIndex(int index);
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
    void setLanguage();
    void addComKey(Key key);
    // The short text of an assignment beside the picture; empty without a mouse.
    QString featureText(int type, const QString &value) const;

    // Bus handlers' targets.
    void sendLumeraReport(const QString &name, const QByteArray &report, int type, bool pause);
    void openBoot(const QString &pid);

    QString currentTab() const { return m_currentTab; }
    QList<Device> deviceList() const { return m_deviceList; }
    const QList<DMManager *> &managers() const { return managerList; }
    DMManager *current() const { return currentManager; }
    QString currentDevice() const;

    // Lighting modes the host drives frame by frame: 9 and 10 on a model-6
    // mouse, 11 to 13 on the others.
    static bool isHostDrivenMode(int model, int mode);
    // The on-board picture for a profile: the lowest slot that holds it.
    static QString onboardIcon(const Device &device, int profileIndex);
    // A profile's colour text: "rrggbb", lower case.
    static QString colorToHex(const QColor &color);

signals:
    // A manager's settings file for the account (the window uploads it).
    void uploadRequested(const QString &name, const QString &path);
    void deviceChanged(Device device);
    void device_count_changed(int count);
    void macroChanged();
    void recordStart(QString type);
    void recordStop();
    void soundLinkage();
    void lumeraPowerChanged(QString devName, bool power);
    void lumeraIndexChanged(int index);
    void lumeraEdit();

public slots:
    // A captured key: from the window's "mouseKey" capture or the picker's single-key mode.
    void onVirtualKeyboardClicked(Key key);

private slots:
    void onVirtualKeyboardClicked(QList<VirKeyBtn> vkList);
    void on_listViewZdy_clicked(QModelIndex index);
    void on_btnTool_clicked();
    void on_btnKeyCancel_clicked();
    void on_btnKeySave_clicked();
    void onDeviceChanged(Device device);
    void onDeviceConfigSwitched(int index);
    void onDeviceDpiChanged(int index);
    void onDeviceSoundLinkage();
    void onDeviceMacroChanged();
    void on_device_itemClicked(bool checked, KeyBtn keybtn);
    void on_lightPower_clicked(bool checked);
    void on_btnKeyDefault_clicked();
    void on_btnKeyFn_clicked();
    void on_btnLightDefault_clicked();
    void on_btnLightLumera_clicked();
    void on_configBox_activated(int index);
    void on_btnEditOk_clicked();
    void on_btnEditCancel_clicked();
    void on_btnConfigEdit_clicked();
    void on_btnOnboard_clicked();
    void onMenuPopUpItemClicked(QString type);
    void onMrIndexChanged(int mr, int index);
    void on_listView1_clicked(QModelIndex index);
    void on_listView2_clicked(QModelIndex index);
    void on_listView3_clicked(QModelIndex index);
    void on_listViewN_clicked(QModelIndex index);
    void on_btnEditLumera_clicked();
    void on_radioDirection1_clicked();
    void on_radioDirection2_clicked();
    void on_radioDirection3_clicked();
    void on_radioDirection4_clicked();
    void on_radioDirection5_clicked();
    void on_radioDirection6_clicked();
    void on_radioDirection7_clicked();
    void on_radioDirection8_clicked();
    void on_radioStyle1_clicked();
    void on_radioStyle2_clicked();
    void on_btnRibEdit_clicked();
    void on_radioColor1_clicked();
    void on_radioColor2_clicked();
    void on_btnStaticColor_clicked();
    void on_btnColor1_clicked();
    void on_btnColor2_clicked();
    void on_sliderBrightness_valueChanged(int value);
    void on_sliderSpeed_valueChanged(int value);
    void on_btnLightCancel_clicked();
    void on_btnLightSave_clicked();
    void on_palette1_colorChanged(QColor color);
    void on_palette1_ribbonChanged(QList<RibbonItem> list);
    void on_palette1_btnCancel_clicked();
    void on_palette1_btnOk_clicked();
    void on_sliderReportRate_valueChanged(int value);
    void on_sliderCorrection_valueChanged(int value);
    void on_btnDpi1_clicked();
    void on_btnDpi2_clicked();
    void on_btnDpi3_clicked();
    void on_btnDpi4_clicked();
    void on_btnDpi5_clicked();
    void on_btnDpi6_clicked();
    void btnDpi_boxChecked(int index, bool checked);
    void btnDpi_radioClicked(int index);
    void on_btnLight1_clicked(bool checked);
    void on_btnLight2_clicked(bool checked);
    void on_btnLight3_clicked(bool checked);
    void on_btnLight2_linkageChanged(bool linkage, bool focus);
    void on_btnLight3_linkageChanged(bool linkage, bool focus);

public slots:
    void onMacroChanged(QList<int> edList);

private slots:
    void on_dpiPalette_closed();
    void on_dpiPalette_colorChanged(QColor color);
    void on_dpiPalette_slider_valueChanged(int no, int value);
    void on_dpiPalette_slider_valueChanged();
    void on_dpiPalette_checkStateChanged(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // ---- managers
    DMManager *addManager(Device &device);
    void connectManager(DMManager *manager);
    void releaseManager(DMManager *manager);
    void onOpenBootEvent(const QVariant &value);
    void onLumeraReportEvent(const QVariantList &data);

    // ---- showing the current mouse
    void createFirstProfile();
    // A new, empty model for the list; the old one and its row widgets are freed.
    void replaceModel(QListView *view, QStandardItemModel **model);
    void fillEffectLists();
    QStringList zoneKeys(int zone) const;
    void fillProfileBoxes();
    void fillLightingSource();
    void fillZones();
    void fillPerformance();
    void showPicture(int extraWidth);
    void fillLayer();
    void showZoneRow(QListView *view, int row, bool current);

    // ---- hooks of the lighting, DPI and assignment areas
    void readDefaultRibbons();
    void showZoneLinkage(int zone, bool linkage);
    // Lighting tab (zones 1 to 3 as the effect lists number them).
    void hideEffectOptions();
    void updateLinkageArrow(QPushButton *arrow, bool linkage);
    void chooseEffect(int zone, const QModelIndex &index);
    void showZone(int zone);
    void reselectEffect(int zone, bool firstRowWhenMissing);
    void loadPendingFrom(int zone);
    int visibleZone() const;
    int editedZone() const;
    void openColourEditor(QPushButton *button);
    void enableLightingButtons();
    QListView *effectView(int zone) const;
    void connectDpiItems();
    void configureDpiEditor(int model);
    void showDpiLevels();
    // Position of the DPI button open in the editor, -1 for none.
    int openDpiPosition() const;
    void openDpiLevel(int position);
    void restyleDpiItems();
    // The DPI strip and the editor at the current scale; the sixth button is the sniper level.
    void scaleDpiControls();

    // ---- profile menu and on-board memory
    // Where the profile menu and the on-board pop-up open, under btnConfigEdit.
    QPoint popUpPosition() const;
    // After a profile was created, deleted or imported.
    void showAgain();
    void showOnboardIcon();
    // The profile controls' part of the event filter: hover looks, the
    // rename's focus rule and the on-board tip. Never consumes the event.
    void profileControlsEvent(QObject *watched, QEvent *event);
    void createVirtualKeyboard();
    void initFeatureOptions(int feature);
    QMap<int, QString> buttonTexts() const;
    QMap<int, QString> fnButtonTexts() const;
    void showToolTip(QWidget *anchor, const QString &title, const QString &text);
    void computeZoom();
    // The picture and its buttons at the zoom computeZoom gives.
    void fitPicture();

    // ---- the key panel
    // The key panel over this page's widgets; made on demand, it holds no state.
    KeyPanel keyPanel() const;
    // Shows the options of `row` for the selected button, filled from its
    // entry of that kind in the layer shown; `clicked` when the row was chosen.
    void showRowOptions(int row, bool clicked);
    // Loads the selected button's stored function of the layer shown into the panel.
    void showKeyAssignment();
    bool fnLayerShown() const;
    const QMap<int, KeyAssignment> &layerAssignments() const;
    Key tableKey(int vkCode) const;
    QString defaultFunction(const KeyBtn &keybtn) const;
    // Nothing captured: a save of Remap Key or Key Combination stores nothing.
    void clearCapture();
    void endKeyEdit();
    void optionChanged();
    void keyEditEvent(QEvent *event);
    bool keyPickerHasFocus() const;
    void showKeyPicker(bool singleKey);
    void hideKeyPicker();

    QString m_currentTab = QStringLiteral("zdy");
    QList<Device> m_deviceList;
    Ui::PageMouse *ui;
    QButtonGroup *macroModeGroup = nullptr;
    QButtonGroup *mediaGroup = nullptr;
    QButtonGroup *mouseFunctionGroup = nullptr;
    QButtonGroup *directionGroup = nullptr;
    QButtonGroup *colorModeGroup = nullptr;
    QButtonGroup *styleGroup = nullptr;
    QButtonGroup *layerGroup = nullptr;
    QButtonGroup *lightSourceGroup = nullptr;
    QStringList featureNames;
    QStringList effectNames1;
    QStringList effectNames2;
    QStringList effectNames3;
    QStringList mediaNames;
    QStringList mouseNames;
    // btnDpi1 to btnDpi6.
    QList<DpiItem *> dpiItems;
    QStandardItemModel *featureModel = nullptr;
    // The assignment list waits for a mouse or the page's first showing:
    // nothing else reads it, and its rows cost memory.
    bool m_featureRowsDue = true;
    void ensureFeatureRows();
    QStandardItemModel *effectModel1 = nullptr;
    QStandardItemModel *effectModel2 = nullptr;
    QStandardItemModel *effectModel3 = nullptr;
    QStandardItemModel *lumeraModel = nullptr;
    int pendingMode1 = 0;
    int pendingMode2 = 0;
    int pendingMode3 = 0;
    float zoom = 1.0f;
    SettingsXml settingsXml;
    QList<DMManager *> managerList;
    DMManager *currentManager = nullptr;
    bool renameHover = false;
    KeyBtn selectedKeyBtn;
    Key capturedKey;
    QList<Key> comKeys;
    VirtualKeyboard *virtualKeyboard = nullptr;
    bool capturing = false;
    bool editingColor1 = false;
    QString pendingRgb;
    QString pendingRgbhx;
    QList<RibbonItem> pendingRibbon;
    ToolTipInfoPopUp *toolTipPopUp = nullptr;

    PageScale m_pageScale;
};
