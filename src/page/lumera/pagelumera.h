#pragma once
// The multi-layer lighting editor page. Its form lays out the effect kinds
// and the selected effect's properties (left), the tools, the light-mode bar
// and the canvas area (middle) and the layer list (right). The form binds the
// on_ slots by name; the others are connected by the page's own code.

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "account/httpmanager.h"
#include "core/device.h"
#include "core/keyrecords.h"
#include "core/lumera.h"
#include "core/settingsxml.h"
#include "page/lumera/keyzones.h"
#include "page/pagescale.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTimer;
class LumeraCanvas;
class LumeraHandset;
class LumeraKeyboard;
class LumeraMouse;
class LumeraThread;
class QuickPopUp;
class ToolTipInfoPopUp;
class ToolTipPopUp;

namespace Ui {
class PageLumera;
}

class PageLumera : public QWidget
{
    Q_OBJECT

public:
    explicit PageLumera(QWidget *parent = nullptr);
    // Stops the engine and waits for its last frame before it goes.
    ~PageLumera() override;

    // ---- what the main window calls
    // Takes the window's devices: the opened lighting devices are the editor's,
    // those with the editor flag get a canvas and the editor-mode report, and
    // the engine runs while at least one has the flag.
    void setDeviceList(QList<Device> list);
    void reloadFile();
    // 0 saves, 1 drops the changes, 2 keeps editing.
    void finishEdit(int choice);
    void setLumeraIndex(int index);
    void setVolume(float volume);
    bool isEdited() const { return edited; }
    void setNoteLocked(bool locked) { noteLocked = locked; }
    bool isNoteLocked() const { return noteLocked; }
    // The form's texts in the current language; the three texts of the
    // trigger choice stay as they are.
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
    // Lays the page out when the scale changed since it last was, or it never was.
    void ensureScaled()
    {
        if (m_pageScale.upToDate())
            return;
        layOut();
        ensureEffectRows();
    }

    // ---- what the editor's areas call
    void rebuildCanvases();
    // The part of the design area the editor's view shows, in design units.
    QRect visibleDesignRect();
    void rescaleCanvases(int zoomIndex);
    void clearKeySelection();
    // Hides every control of the effect property panel.
    void hideEffectProperties();
    // Writes the editor file and announces the saved value; false (and
    // nothing announced) when the file could not be written.
    bool saveLumera();
    // Records the working value as a new history entry unless recording is
    // locked; a visible page then holds unsaved changes.
    void initNoteList();
    // The page holds unsaved changes: the save button is offered.
    void markEdited();
    // The working value is the saved one: the history holds only it, and
    // Undo, Redo and Save are off. Every save, a discard and a reload end here.
    void startCleanHistory();
    // Hands a light mode to the engine.
    void refreshEffect(const LumeraMode &mode);
    void showToolTip(QWidget *button, const QString &text);
    void showInfoTip(QWidget *widget, const QString &title, const QString &text);

    // ---- colour frames and the editor-mode report, posted on the bus for
    // the device pages to hand to the named device's manager
    void postReport(const QString &devName, int deviceType, const unsigned char *report, int sendType, bool pause);
    void enterLumeraMode(const Device &device);
    void sendKeyboardColors(const QString &devName, const QMap<int, QColor> &colours);
    void sendMouseColors(const QString &devName, const QMap<int, QColor> &colours);
    void sendHandsetColors(const QString &devName, const QMap<int, QColor> &colours);

    // ---- light modes and layers, the editor's files, zoom and undo history
    // Write the working copies back: currentLayer into currentMode, and
    // currentMode into the working value (each by its index; none matching: no change).
    void updateLayer();
    void updateLightMode();
    // One row per layer of currentMode, in stack order.
    void initLayerList();
    // The smallest layer index from 1 up that currentMode does not use.
    int nextLayerIndex() const;
    // Refills the light-mode box from the working value and activates the
    // selected mode (the first row when no mode has its index). Undo, Redo,
    // a discard and the page's scaling share it.
    void showSelectedMode();
    // Device names written by older versions, rewritten in place.
    static void upgradeDeviceName(QString &name);
    // A Wheel over no keys, red and green, with a one-stop gradient.
    static LumeraEffect defaultNewEffect();
    void readScale();
    // False (logged) when the zoom file could not be written.
    bool saveScale();

    // ---- the editor's state, shared by the page's areas
    QList<Device> deviceList;               // each entry carries its canvas point
    LumeraThread *engine = nullptr;         // owned
    QList<LumeraKeyboard *> keyboardCanvases;
    QList<LumeraMouse *> mouseCanvases;
    QList<LumeraHandset *> handsetCanvases;
    QMap<QString, LumeraCanvas *> canvasMap;
    QString lumeraPath;
    QString scalePath;
    Lumera lumera;                          // the working value all editing changes
    int noteIndex = 0;
    QList<Lumera> noteList;                 // history; the first entry is the last saved state
    LumeraMode currentMode;
    LumeraLayer currentLayer;
    LumeraEffect currentEffect;
    QPoint centerPoint{-1, -1};
    int zoomIndex = 5;
    static constexpr float zoomSteps[9] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f};
    QString toolName = QStringLiteral("arrow");
    QStringList effectNames;
    int ribbonModes[10] = {0, 1, 1, 2, 3, 3, 4, 7, 5, 11};
    bool editColor1 = false;
    bool overEditOk = false;
    // The design area at zoom 1.0, in design units.
    static constexpr int DesignWidth = 2510;
    static constexpr int DesignHeight = 1800;

    // ---- key selection, effects on it, canvas tools and quick selections
    // Shows what the selected keys hold: the one effect under all of them with
    // its properties, or the hint that they mix effects.
    void setKeySelection(const KeySelection &selection);
    // Marks effect kind `kind` and shows its controls filled from `effect`;
    // a kind outside the list marks nothing and shows nothing.
    void showEffectProperties(const LumeraEffect &effect, int kind);
    QPoint selectionCenter(const KeySelection &selection) const;
    int nextEffectIndex() const;
    static QString colorButtonStyle(const QColor &colour);
    static void sortRibbon(QList<RibbonItem> &list);
    // The checked keys of every canvas, as records and as indexes.
    void selectedKeyMaps(KeySelection &selection, KeyZone &indexForm) const;
    static void removeKeysFromLayer(const KeyZone &keys, LumeraLayer &layer);
    void updateToolCursor();
    void readQuickSelections();
    bool quickZoneChecked(const QString &name, int number, const QList<int> &checked) const;
    void quickCheckedMap(QMap<QString, QList<int>> &map) const;
    // Where the quick-selection pop-up opens: just below its button.
    QPoint quickPopUpPosition() const;

    bool bandMoved = false;
    LumeraKeyboard *dragKeyboard = nullptr;
    LumeraMouse *dragMouse = nullptr;
    LumeraHandset *dragHandset = nullptr;
    QPoint dragOffset;
    int bandState = 0;                      // 0 idle, 1 band held, 2 being released
    QPoint bandStart;
    QPoint bandEnd;
    QRect bandRect;
    bool quickShown = false;
    bool quickClosed = false;               // closed, and the design area has not heard of it yet
    QPointer<QuickPopUp> quickPopUp;
    QMap<int, QList<int>> quickSets;        // key groups of the quick boxes 1 to 6
    // Pause before the pop-up follows its button again; tests shorten it.
    int quickFollowMs = 100;

signals:
    void deviceList_changed(QList<Device> deviceList);
    void devicePoint_changed(QString name, QPoint point);
    void lumera_changed(Lumera lumera);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The design area's tools and the quick-selection button; consumes nothing.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_listView1_clicked(QModelIndex index);
    void on_radioDirection1_clicked();
    void on_radioDirection2_clicked();
    void on_radioDirection3_clicked();
    void on_radioDirection4_clicked();
    void on_spinAngle_valueChanged(int value);
    void on_btnRibEdit_clicked();
    void on_radioColor1_clicked();
    void on_radioColor2_clicked();
    void on_btnColor1_clicked();
    void on_btnColor2_clicked();
    void on_btnStaticColor_clicked();
    void on_sliderSpeed_valueChanged(int value);
    void on_sliderWidth_valueChanged(int value);
    void on_btnCenter_clicked();
    void btnCenterOk_clicked();
    void on_palette1_colorChanged(QColor color);
    void on_palette1_ribbonChanged(QList<RibbonItem> list);
    void on_palette1_btnCancel_clicked();
    void on_palette1_btnOk_clicked();
    void onQuickAllChecked(bool checked);
    void onQuickItemChecked(QString deviceName, int index, bool checked);
    void onQuickShow(bool isShow);
    void on_btnCon1_clicked();
    void on_btnCon2_clicked();
    void on_btnCon3_clicked();
    void on_btnCon4_clicked();
    void on_btnCon5_clicked();
    void on_btnCon6_clicked();
    void on_btnConMax_clicked();
    void on_btnConMin_clicked();
    void on_btnBack_clicked();
    void on_btnForword_clicked();
    void on_btnSave_clicked();
    void on_btnAdd_clicked();
    void on_btnDelete_clicked();
    void on_cboxMode_activated(int index);
    void on_btnTool_clicked();
    void on_btnEditOk_clicked();
    void on_btnEditCancel_clicked();
    void onMenuPopUpItemClicked(QString type);
    void on_listView2_clicked(QModelIndex index);
    void onLayerItemPowerChanged(int index, bool power);
    void onLayerItemTranChanged(int index, int tran);
    void keyboard_btn_clicked(QString devName, int index);
    void keyboard_btn_hover(QString devName, int index);
    void keyboard_btn_leave(QString devName, int index);
    void onColorChanged(QMap<QString, QMap<int, QColor>> colorTotalMap);
    void onDeviceKeyStateChanged(QString devName, int index, int state);
    void onTimerOut();

private:
    // The visible covers take the size of the panels they cover.
    void placeCovers();
    void readLumeraFile();
    // Light-mode menu: a fresh mode appended under the next number, then chosen.
    void appendLightMode(LumeraMode mode);
    void fillModeBox();
    void importLightModeFile();
    void exportLightModeFile();
    // The canvases' checked keys reach the property panel, or the Pen and
    // Paintbucket go off when nothing is checked.
    void showCheckedKeys();
    // Undo and Redo: the working value becomes the entry under the cursor.
    void restoreNote();
    void onKeyPressEvent(const QVariantList &data);
    void sendColors(const QString &devName, int deviceType, const QMap<int, QColor> &colours);
    void showWriteFailure();
    void uploadLumeraFile();

    // ---- key selection, effects, tools and quick selections
    QList<LumeraCanvas *> allCanvases() const;
    // Gives the canvases the board's colour to paint themselves (see
    // LumeraCanvas::setBackdrop) while the page shows and they lie apart.
    void updateBackdrops();
    KeySelection gatherSelection() const;
    void initEffectList();
    void setEffectRowSelected(int row);
    // Nothing to give an effect to: the effect list is covered, the panel is
    // empty and the hint (a language key) says why.
    void showNoKeyState(const char *hint = "keyTip");
    // The language key of the hint when the current mode has no layer to
    // hold an effect (no mode at all, or a mode without layers); null otherwise.
    const char *missingLayerHint() const;
    // Keys selected that carry no effect: no effect row, an empty panel and
    // the tip to choose one; the tip row above shown when `tipShown`.
    void showKeysWithoutEffect(bool tipShown);
    // A copy of the shown effect for the selected keys, with a fresh index.
    LumeraEffect effectForSelection(const KeySelection &selection) const;
    // Gives the selected keys their new effect; a selection without keys
    // changes nothing.
    void commitEffect(const LumeraEffect &effect);
    // One property of the shown effect changed: the selection gets its own copy.
    void changeProperty(const std::function<void(LumeraEffect &, const KeySelection &)> &set);
    // Writes the current layer through to the working value, records it and
    // hands the mode to the engine.
    void recordChange();
    void showButtonColour(QPushButton *button, const QColor &colour);
    QColor buttonColour(const QPushButton *button) const;
    // The palette without gradients, on the colour of `button`, in place of the effect's options.
    void openColourPalette(const QPushButton *button);
    void chooseTool(int tool);
    void designAreaEvent(QObject *watched, QEvent *event);
    void moveToolEvent(QEvent *event);
    void bandEvent(QEvent *event);
    void pickCenter(const QPoint &position);
    // Hover pictures and tips of the page's buttons, the Pen and Paintbucket
    // pictures as they go on and off, and the rename editor's focus rule.
    void lookEvent(QObject *watched, QEvent *event);
    void paintBand();
    void openQuickPopUp();
    void followQuickPopUp();

    bool noteLocked = false;
    bool edited = false;
    Ui::PageLumera *ui;
    QPushButton *btnCenterOk = nullptr;
    QFrame *listCover = nullptr;
    QFrame *leftCover = nullptr;
    QFrame *rightCover = nullptr;
    QTimer *blinkTimer = nullptr;
    QButtonGroup *directionGroup = nullptr;
    QButtonGroup *colorGroup = nullptr;
    QButtonGroup *styleGroup = nullptr;
    QButtonGroup *toolGroup = nullptr;
    QStandardItemModel *effectModel = nullptr;
    // The effect list waits for the page's first showing: only a user
    // choosing keys on the page reads it, and its rows cost memory.
    bool m_effectRowsDue = true;
    void ensureEffectRows();
    QStandardItemModel *layerModel = nullptr;
    HttpManager httpManager;
    SettingsXml settings;
    QLabel *centerMarker = nullptr;
    ToolTipPopUp *toolTip = nullptr;
    ToolTipInfoPopUp *infoTip = nullptr;

    PageScale m_pageScale;
};
