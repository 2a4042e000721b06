#pragma once
// The current keyboard on the keyboard page: its photograph with one
// KeyButton over every key of its layout. On the key-assignment tab one key
// is picked at a time; on the lighting tab several keys are checked (by
// clicks or a rubber band) and painted, and the effect preview lies over the
// whole picture. Reports only by signals; reloads the photograph when the
// device's picture package arrives again.

#include <QList>
#include <QPoint>
#include <QWidget>

#include "core/device.h"
#include "core/keyrecords.h"
#include "core/settingsxml.h"

class ColorWindow;
class KeyButton;

namespace Ui {
class DeviceKeyboard;
}

class DeviceKeyboard : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceKeyboard(QWidget *parent = nullptr);
    ~DeviceKeyboard() override;

    void setDevice(const Device &device, float scale);
    void setScale(float scale);

    // Key-assignment tab.
    void setKeysCheckable(bool on);
    void showEditedMarks(bool show);
    void markEditedKeys(const QList<int> &keyIndexes);
    // Fn layer: the keys that open the layer show red.
    void markEditedFnKeys(const QList<int> &editedIndexes, const QList<int> &fnKeyIndexes);
    void setKeyChecked(const KeyBtn &keyBtn, bool checked);
    void uncheckAll();
    KeyBtn checkedKeyBtn() const;

    // Lighting tab.
    void setMultiSelect(bool on);
    void selectKeysInRect(QPoint a, QPoint b);
    void paintCheckedKeys(const QColor &color);
    void eraseCheckedKeys();
    void setKeyLightList(const QList<KeyLight> &list);

    // Effect preview overlay.
    void showColorWindow(bool show);
    void setColorWindowMode(int kind, int direction);
    void setCenterVisible(bool visible);
    void setCenter(int x, int y);
    QPoint center() const;
    void setColorWindowRibbon(const QList<RibbonItem> &ribbon, int x, int y, int width);

    const QList<KeyButton *> &buttons() const { return keyButtons; }
    ColorWindow *colorWindowWidget() const { return colorWindow; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    int imageWidth = 0;
    int imageHeight = 0;
    int reloadDelayMs = 2000;   // a burst of downloads gives one reload after this

signals:
    void itemHoverEnter(QPoint pos, KeyBtn keybtn);
    void itemHoverLeave();
    void itemClicked(bool checked, KeyBtn keybtn);
    void keyLightListChanged(QList<KeyLight> keyLightList);

public slots:
    void onItemBtnClicked(bool checked, KeyBtn keybtn);
    void onTimerOut();

private:
    void onImageEvent(const QVariant &value);
    void loadImage();
    QString keyStyle() const;
    // The key sheet of setDevice on reused buttons, unless setKeysCheckable came first.
    void applyPendingSheets();

    Ui::DeviceKeyboard *ui;
    QString pendingImage;
    float scale = 1.0f;
    SettingsXml settingsXml;    // constructing it reloads the global key tables
    Device device;
    QList<KeyButton *> keyButtons;
    bool sheetsPending = false;
    bool sheetsQueued = false;
    bool multiSelect = false;
    QList<KeyLight> keyLightList;
    ColorWindow *colorWindow = nullptr;
};
