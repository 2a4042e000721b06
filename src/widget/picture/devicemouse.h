#pragma once
// The current mouse on the mouse page: its photograph, a labelled KeyButton
// per mouse button showing the button's function, and a connector line
// picture from each label to its button. One button is picked at a time; the
// left button cannot be picked in the main layer. Reloads the photograph when
// the device's picture package arrives again.

#include <QList>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QWidget>

#include "core/device.h"
#include "core/keyrecords.h"
#include "core/settingsxml.h"

class KeyButton;
class QLabel;

namespace Ui {
class DeviceMouse;
}

class DeviceMouse : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceMouse(QWidget *parent = nullptr);
    ~DeviceMouse() override;

    void setDevice(const Device &device);
    void setScale(float scale);
    // Photograph size; only for an opened device and a non-negative scale.
    void setImageScale(float scale);
    void setLanguage();
    void setButtonTexts(const QMap<int, QString> &texts);
    void setFnButtonTexts(const QMap<int, QString> &texts);
    void setButtonsVisible(bool visible);
    void clearSelection();
    KeyBtn checkedKeyBtn() const;
    // A button's default text as its label shows it, in the current language;
    // empty for a code without one.
    QString buttonName(int vkCode) const;

    const QList<KeyButton *> &buttonList() const { return buttons; }
    const QList<QLabel *> &lineList() const { return lines; }

    QMap<int, QString> defaultTexts;   // language key of a button's default text, by vkCode
    int imageWidth = 0;
    int imageHeight = 0;
    int reloadDelayMs = 2000;          // a burst of downloads gives one reload after this

signals:
    void itemClicked(bool checked, KeyBtn keybtn);

public slots:
    void onItemBtnClicked(bool checked, KeyBtn keybtn);
    void onTimerOut();

private:
    void onImageEvent(const QVariant &value);
    void loadImage();
    QString lineStyle(int index, int state) const;
    void setLineState(int index);
    void setButtonText(KeyButton *button, const QString &text);
    // The labels' font: the design size, smaller with a picture zoomed below
    // its design size, down to a size still easily read.
    QFont labelFont() const;
    int lastCheckedIndex() const;

    Ui::DeviceMouse *ui;
    QString pendingImage;
    float scale = 1.0f;
    SettingsXml settingsXml;    // constructing it reloads the global key tables
    Device device;
    QList<KeyButton *> buttons;
    QList<QLabel *> lines;      // accessible name: the button's index
    QHash<const KeyButton *, QString> fullTexts;   // before cutting to the label's width
    bool fnLayer = false;
};
