#pragma once
// The on-screen key picker: one button per key of ":/xml/virtual_keyboard.xml"
// over a keyboard-shaped frame. In single-key mode a click reports the key as
// the default key table has it; in combination mode the modifiers toggle and
// a combination (at most three keys, in the order picked) is reported when an
// ordinary key follows a modifier, a modifier is switched off or a third key
// is added. The owner creates it hidden, places it and picks the mode; the
// combination being picked survives hiding and mode changes. The key buttons
// are made when the picker is first shown or its keys are first asked for: a
// page builds its picker at start, most runs never open it. GUI thread only.

#include <QList>
#include <QMap>
#include <QWidget>

#include "core/keyrecords.h"
#include "core/settingsxml.h"

class VirtualButton;

namespace Ui {
class VirtualKeyboard;
}

class VirtualKeyboard : public QWidget
{
    Q_OBJECT

public:
    explicit VirtualKeyboard(QWidget *parent = nullptr);
    ~VirtualKeyboard() override;

    // Single-key mode: no button is checkable; combination mode: exactly the
    // modifiers are. Keeps the combination picked so far.
    void setSingleKey(bool single);
    bool isSingleKey() const { return singleKey; }

    // Replaces every key button by the keys of the resource (the first
    // showing builds them once).
    void initKeys();

    // Shift, Ctrl and Alt of both sides and both Windows keys.
    static bool isModifier(int vkCode);

    // In ascending index.
    const QList<VirtualButton *> &buttons() const;
    const QMap<int, VirKeyBtn> &keys() const;

signals:
    void keyClicked(Key key);
    void keyClicked(QList<VirKeyBtn> vkList);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onButtonClicked(int index, bool checked);

private:
    void completeCombination();
    // Builds the key buttons unless they are there, in the mode picked so far.
    void ensureKeys();
    void applyMode();

    Ui::VirtualKeyboard *ui;
    bool keysBuilt = false;
    bool modePicked = false;
    bool singleKey = false;
    // A modifier was switched on since the last completion.
    bool modifierHeld = false;
    SettingsXml settingsXml;   // constructing it loads the default key table
    QMap<int, VirKeyBtn> vkMap;
    QList<VirKeyBtn> comboList;
    QList<VirtualButton *> buttonList;
};
