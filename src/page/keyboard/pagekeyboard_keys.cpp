// Key assignment and key capture on the keyboard page: the key panel with its
// eleven function rows, Save and Cancel, the two key layers, the hover box,
// the captured keys and combinations, and the page's event filter.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "core/global.h"
#include "manager/dkmanager.h"
#include "page/keyboard/keybuttonpopup.h"
#include "page/keypanel.h"
#include "page/pagemanagers.h"
#include "platform/controlpanel.h"
#include "widget/item/featureitem.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/virtualkeyboard.h"
#include "widget/widgetstyle.h"

#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>
#include <QStandardItemModel>

#include <algorithm>

using WidgetStyle::setIconPath;

namespace {

// Codes of the key tables' own keys (Fn, on-board slots, connections, locks)
// start here; such a key never gets another function.
constexpr int FirstSpecialCode = 500;

} // namespace

// ---- the function list and its options -------------------------------------

KeyPanel PageKeyboard::keyPanel() const
{
    // Built anew on each call instead of being kept, so it takes the featureModel pointer as it is
    // at that moment.
    return KeyPanel(KeyPanel::widgetsOf(ui, macroGroup, mediaGroup, mouseGroup), featureModel);
}

void PageKeyboard::buildFeatureRows()
{
    KeyPanel::fillRows(KeyPanel::widgetsOf(ui, macroGroup, mediaGroup, mouseGroup), this, featureModel, featureKeys);
}

void PageKeyboard::initFeatureOptions(int row)
{
    keyPanel().resetOptions(row, languageText(featureKeys.value(row)));
}

// ---- texts -------------------------------------------------------------------

Key PageKeyboard::keyName(int vkCode) const
{
    // Needs a current manager, as do the other text helpers here except featureText, which tests
    // for it. A code absent from the table gives a default Key.
    return currentManager->layoutKeyTable.value(vkCode);
}

bool PageKeyboard::fnLayerShown() const
{
    // Both conditions count: on a keyboard without an Fn layer the state of the button is ignored
    // and the main layer is meant.
    return currentManager->device.hasFn && ui->btnKeyFn->isChecked();
}

QString PageKeyboard::defaultFunction(const KeyBtn &keybtn) const
{
    if (!fnLayerShown())
        return keyName(keybtn.vkCode).name;
    // In the Fn layer the key's fnCode decides, not its vkCode. A code below 1 has no function and
    // reads as the text for "nothing", 400 to 499 go through the translation, and other codes show
    // the name from the table.
    const Key fn = keyName(keybtn.fnCode);
    if (fn.vkCode < 1)
        return languageText(QStringLiteral("nothing"));
    // The media keys' names are language keys.
    if (fn.vkCode >= 400 && fn.vkCode <= 499)
        return languageText(fn.name);
    return fn.name;
}

QString PageKeyboard::combinationText(const QString &value) const
{
    return KeyPanel::combinationText(value, currentManager->layoutKeyTable, QStringLiteral(" + "));
}

void PageKeyboard::featureText(int type, const QString &value, QString &text) const
{
    // The text is an in-out value: callers put a fallback into it first, and it stays untouched
    // when nothing matches. A macro number that is no longer in macroList therefore leaves the
    // fallback in the hover box.
    if (!currentManager)
        return;
    const int number = value.toInt();
    switch (type) {
    case KeyPanel::RowMacro:
        for (const Macro &macro : qAsConst(macroList)) {
            if (macro.index == number) {
                text = macro.name;
                return;
            }
        }
        break;
    case KeyPanel::RowRemap:
        text = keyName(number).name;
        break;
    case KeyPanel::RowCombination:
        text = combinationText(value);
        break;
    case KeyPanel::RowMedia: {
        // Only the part before the first comma is the index, counted from 0: "3,1" gives 3 and so
        // the fourth entry of mediaKeys. A value without a comma is taken whole.
        const int n = value.section(QLatin1Char(','), 0, 0).toInt();
        if (n >= 0 && n < mediaKeys.size())
            text = languageText(mediaKeys.at(n)).toUpper();
        break;
    }
    case KeyPanel::RowMouse:
        if (number >= 0 && number < mouseKeys.size())
            text = languageText(mouseKeys.at(number)).toUpper();
        break;
    case KeyPanel::RowText:
    case KeyPanel::RowLaunch:
        text = value;
        break;
    case KeyPanel::RowDisable:
        text = languageText(QStringLiteral("feature9"));
        break;
    case KeyPanel::RowProfile: {
        const QList<DeviceConfig> &configs = currentManager->device.configs;
        // Searched from the back, so of several profiles with the same index the last one in the
        // list gives the name.
        for (auto it = configs.crbegin(); it != configs.crend(); ++it) {
            if (it->index == number) {
                text = it->name;
                break;
            }
        }
        break;
    }
    case KeyPanel::RowFn:
        text = QStringLiteral("Fn");
        break;
    default:
        break;
    }
}

// ---- a key chosen on the picture ---------------------------------------------

bool PageKeyboard::keyRemappable(const KeyBtn &keybtn) const
{
    // Without an Fn layer only the key's own code matters, and the state of the two layer buttons
    // is not asked.
    if (!currentManager->device.hasFn)
        return keybtn.vkCode < FirstSpecialCode;
    if (ui->btnKeyDefault->isChecked() && keybtn.vkCode >= FirstSpecialCode)
        return false;
    if (ui->btnKeyFn->isChecked()) {
        // In the Fn layer either code can rule the key out. A key with vkCode 65 and fnCode 501
        // can be changed in the main layer but not here.
        if (keybtn.vkCode >= FirstSpecialCode || keybtn.fnCode >= FirstSpecialCode)
            return false;
        // A key that the main layer has turned into Fn itself cannot carry a function in the Fn
        // layer, since it is the key being held there.
        const auto &keySet = currentManager->currentConfig.keySet;
        const auto it = keySet.constFind(keybtn.index);
        if (it != keySet.cend() && it->type == KeyPanel::RowFn)
            return false;
    }
    return true;
}

void PageKeyboard::on_device_itemClicked(bool checked, KeyBtn keybtn)
{
    if (m_currentTab != QLatin1String("zdy") || !currentManager)
        return;

    // Fn Key can only be given in the main layer of a keyboard with an Fn layer.
    keyPanel().listFnRow(currentManager->device.hasFn && ui->btnKeyDefault->isChecked());

    // A refused key is unchecked again on the picture and the three left columns close.
    // selectedKeyBtn and the captured keys keep their earlier values, as the return comes before
    // they are set.
    if (!keyRemappable(keybtn)) {
        ui->device->setKeyChecked(keybtn, false);
        if (!ui->leftLayout1->isHidden())
            keyPopUp->hide();
        ui->leftLayout1->hide();
        ui->leftLayout2->hide();
        ui->leftLayout3->hide();
        return;
    }

    selectedKeyBtn = keybtn;
    currentManager->setSelectedKey(keybtn);
    // Each key starts with nothing captured: a key caught for another one
    // would be saved here while the field shows nothing.
    capturedKey = Key();
    comboKeys.clear();
    if (checked) {
        // The hover box was placed with the column's width counted in or left out, so it is hidden
        // when the column's state changes. The test has to come before show(), after which the
        // column would no longer count as hidden.
        if (ui->leftLayout1->isHidden())
            keyPopUp->hide();
        ui->leftLayout1->show();
        showKeyAssignment();
        // Switched off after the assignment is shown, so a newly chosen key starts with nothing to
        // save whatever filling the widgets did to the button.
        keyPanel().setSaveEnabled(false);
    } else {
        if (!ui->leftLayout1->isHidden())
            keyPopUp->hide();
        ui->leftLayout1->hide();
        ui->leftLayout2->hide();
        ui->leftLayout3->hide();
    }
}

void PageKeyboard::refreshCheckedKey()
{
    // A negative index means that no key is checked. Otherwise the click is played again, so the
    // panel shows the assignment of the layer just chosen, the captured keys are dropped, and a
    // key that this layer does not allow is unchecked.
    const KeyBtn checked = ui->device->checkedKeyBtn();
    if (checked.index >= 0)
        on_device_itemClicked(true, checked);
}

void PageKeyboard::on_btnKeyDefault_clicked()
{
    if (!currentManager)
        return;
    ui->device->markEditedKeys(currentManager->currentConfig.keySet.keys());
    refreshCheckedKey();
}

void PageKeyboard::on_btnKeyFn_clicked()
{
    if (!currentManager)
        return;
    QList<int> fnKeys;
    // Fills the list that markEditedFnKeys takes beside the indexes of the edited keys. Saving
    // gets its list from store instead.
    currentManager->getFnKeys(fnKeys);
    ui->device->markEditedFnKeys(currentManager->currentConfig.fnSet.keys(), fnKeys);
    refreshCheckedKey();
}

// ---- the panel -----------------------------------------------------------------

const QMap<int, KeyAssignment> &PageKeyboard::layerAssignments() const
{
    // Returns a reference into the current manager's configuration, so it must not be kept beyond
    // the life of that manager, and currentManager must be set before the call.
    return fnLayerShown() ? currentManager->currentConfig.fnSet : currentManager->currentConfig.keySet;
}

void PageKeyboard::showRowOptions(int row, bool clicked)
{
    // Collects the texts that the panel cannot work out itself. The row's widgets are then filled
    // by showRow, which hands back the stored assignment if there is one; clicked tells a choice
    // by the user from a mere display and decides about the focus.
    KeyPanel::Shown shown;
    shown.title = languageText(featureKeys.value(row));
    shown.defaultText = defaultFunction(selectedKeyBtn);
    // A stored default names the key itself, in the Fn layer too.
    shown.storedDefaultText = keyName(selectedKeyBtn.vkCode).name;
    shown.focusText = clicked;
    const std::optional<KeyAssignment> stored =
        keyPanel().showRow(row, layerAssignments(), selectedKeyBtn.index, currentManager->device.configs,
                           currentManager->layoutKeyTable, shown);

    if (clicked && stored && row == KeyPanel::RowCombination) {
        // Moving the focus into the edit may start a capture, which empties
        // the combination: that comes first, so the stored keys are all
        // taken back.
        ui->editKey->setFocus(Qt::OtherFocusReason);
        comboKeys.clear();
        // The value is a list of key codes: "17,67" looks up 17 and then 67, so the keys go back
        // in their stored order. Each passes the same test in addComKey as a key pressed by the
        // user.
        for (const QString &part : stored->value.split(QLatin1Char(',')))
            addComKey(keyName(part.toInt()));
        // Written last, so the edit ends up showing the whole stored combination whatever the
        // focus change and the refill put there.
        ui->editKey->setText(combinationText(stored->value));
    }
}

void PageKeyboard::showKeyAssignment()
{
    // The row comes from what is stored for the key in the layer shown, and false keeps the focus
    // out of the edit.
    if (currentManager)
        showRowOptions(KeyPanel::storedRow(layerAssignments(), selectedKeyBtn.index), false);
}

void PageKeyboard::on_listViewZdy_clicked(const QModelIndex &index)
{
    if (!currentManager)
        return;
    // Choosing a row is already a change that can be saved, even before an option is touched.
    keyPanel().setSaveEnabled(true);
    showRowOptions(index.row(), true);
}

// ---- Save and Cancel -------------------------------------------------------------

void PageKeyboard::endKeyEdit()
{
    keyPanel().setSaveEnabled(false);
    capturing = false;
    virtualKeyboard->hide();
    emit recordStop();
}

void PageKeyboard::on_btnKeySave_clicked()
{
    if (!currentManager)
        return;
    // Read once before store and used again after it, so the marks drawn below belong to the layer
    // that was saved.
    const bool fnFlag = ui->btnKeyFn->isChecked();
    QList<int> fnKeys;
    // When store returns false, the edit goes on: Save keeps its state and a running capture is
    // not stopped.
    if (!keyPanel().store(currentManager, selectedKeyBtn, capturedKey, comboKeys, fnFlag, fnKeys))
        return;

    // The manager may have gone while its message was shown.
    if (!currentManager)
        return;
    // The same marks as the two layer buttons draw, made again because the set of edited keys may
    // have changed. Without an Fn layer the main layer is marked whatever the button says.
    if (!(currentManager->device.hasFn && fnFlag))
        ui->device->markEditedKeys(currentManager->currentConfig.keySet.keys());
    else
        ui->device->markEditedFnKeys(currentManager->currentConfig.fnSet.keys(), fnKeys);
    endKeyEdit();
}

void PageKeyboard::on_btnKeyCancel_clicked()
{
    // The stored assignment is shown first and endKeyEdit follows, so Save ends up disabled even
    // if refilling the widgets enabled it.
    showKeyAssignment();
    endKeyEdit();
}

void PageKeyboard::on_btnTool_clicked()
{
    if (!currentManager)
        return;
    // Programs on Linux carry no file-name extension: every file is offered.
    const QString path = FileDialog::openFileName(this, tr("Open File"), QStringLiteral("."), QString());
    if (!currentManager)
        return; // the keyboard went while the chooser was open
    // An empty path empties the edit and leaves Save as it was.
    if (path.isEmpty()) {
        ui->editKey->clear();
        return;
    }
    ui->editKey->setText(path);
    keyPanel().setSaveEnabled(true);
}

// The option widgets only make the edit savable.
void PageKeyboard::optionChanged()
{
    if (currentManager)
        keyPanel().setSaveEnabled(true);
}

// ---- the hover box ---------------------------------------------------------------

void PageKeyboard::on_device_itemHoverEnter(QPoint pos, KeyBtn keybtn)
{
    if (!currentManager || keybtn.vkCode == 0 || m_currentTab != QLatin1String("zdy"))
        return;
    const Key key = keyName(keybtn.vkCode);
    const bool editable = keybtn.editable >= 0 && keybtn.editable <= 2;
    const int w = int(180 * pageZoom);
    const int h = editable ? 90 : 81;
    const float s = scaleFactor;

    // Centred over the key, 3 design pixels above it.
    QPoint p = ui->device->pos();
    // pos() is relative to the picture's parent, so the width of the key panel's column is added
    // while that column is shown.
    if (!ui->leftLayout1->isHidden())
        p.rx() += ui->leftLayout1->width();
    // Half of the difference in width moves the box to the left. With pageZoom and scaleFactor at
    // 1 and a key 40 wide, w is 180 and the box starts 70 left of the key; for an editable key it
    // starts 93 above it, its height of 90 plus the gap of 3.
    const int x = int(p.x() + pos.x() - (w - keybtn.width * pageZoom) * s * 0.5);
    const int y = int(p.y() + pos.y() - (h + 3) * s);

    QString title = languageText(QStringLiteral("feature1"));
    QString name = key.name;
    QString text = key.name;
    const DeviceConfig &config = currentManager->currentConfig;
    const bool hasFn = currentManager->device.hasFn;
    // The main layer looks only in keySet. If nothing is stored, the box keeps the title of the
    // first function and the key's own name set above.
    if (!hasFn || ui->btnKeyDefault->isChecked()) {
        const auto found = config.keySet.constFind(keybtn.index);
        if (found != config.keySet.cend()) {
            title = languageText(featureKeys.value(found->type));
            featureText(found->type, found->value, text);
        }
    } else if (ui->btnKeyFn->isChecked()) {
        name = QStringLiteral("Fn+%1").arg(key.name);
        const auto main = config.keySet.constFind(keybtn.index);
        // This comes before the look into fnSet: a key that the main layer makes Fn is shown as Fn
        // here too, even if fnSet holds an entry for it.
        if (main != config.keySet.cend() && main->type == KeyPanel::RowFn) {
            title = languageText(QStringLiteral("feature11"));
            text = QStringLiteral("Fn");
        } else {
            // Set before the lookup, because featureText leaves the text alone when it finds
            // nothing, and the built-in Fn function then remains.
            text = defaultFunction(keybtn);
            const auto found = config.fnSet.constFind(keybtn.index);
            if (found != config.fnSet.cend()) {
                title = languageText(featureKeys.value(found->type));
                featureText(found->type, found->value, text);
            }
        }
    }
    // The value 0 asks for the note in both layers, 1 only in the main layer and 2 only in the Fn
    // layer. With 1 while Fn is chosen the box keeps its height of 90 but gets no note.
    const bool note = keybtn.editable == 0 || (keybtn.editable == 1 && ui->btnKeyDefault->isChecked())
                      || (keybtn.editable == 2 && ui->btnKeyFn->isChecked());

    // Made on the first hover and reused afterwards; fitPicture passes later zoom changes on to
    // it.
    if (!keyPopUp) {
        keyPopUp = new KeyButtonPopUp(this);
        keyPopUp->setScale(pageZoom);
    }
    keyPopUp->setInfo(name, title, text, note);
    keyPopUp->setGeometry(x, y, int(w * s), int(h * s));
    keyPopUp->raise();
    keyPopUp->show();
}

void PageKeyboard::on_device_itemHoverLeave()
{
    if (keyPopUp)
        keyPopUp->hide();
}

// ---- captured keys ---------------------------------------------------------------

void PageKeyboard::onVirtualKeyboardClicked(Key key)
{
    // Kept until Save, which hands it to store; choosing a key on the picture resets it.
    capturedKey = key;
    keyPanel().showPickedKey(key);
}

void PageKeyboard::onVirtualKeyboardClicked(QList<VirKeyBtn> keys)
{
    if (!currentManager)
        return;
    keyPanel().showPickedCombination(comboKeys, keys, currentManager->layoutKeyTable);
}

void PageKeyboard::addComKey(Key key)
{
    if (KeyPanel::acceptsCombinationKey(comboKeys, key))
        keyPanel().appendCombinationKey(comboKeys, key);
}

// ---- the event filter --------------------------------------------------------------

void PageKeyboard::keyEditEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Gets the capture flag and the combination as the page's own members. An empty kind means
        // that there is nothing to record, and then no recordStart goes out.
        const QString kind = keyPanel().startCapture(capturing, comboKeys);
        if (!kind.isEmpty())
            emit recordStart(kind);
        break;
    }
    case QEvent::FocusOut:
        // A click on the picker keeps the capture going.
        if (virtualKeyboard && virtualKeyboard->hasFocus()) {
            ui->editKey->setFocus(Qt::OtherFocusReason);
        } else {
            capturing = false;
            if (virtualKeyboard)
                virtualKeyboard->hide();
            emit recordStop();
        }
        break;
    case QEvent::MouseButtonPress: {
        bool singleKey = false;
        // Decides whether this press opens the picker and fills in singleKey, which is passed on
        // before the picker is shown.
        if (!keyPanel().opensPicker(event, singleKey))
            break;
        virtualKeyboard->setSingleKey(singleKey);
        virtualKeyboard->move(KeyPanel::pickerPosition(ui->btnLightCancel));
        virtualKeyboard->show();
        virtualKeyboard->raise();
        break;
    }
    default:
        break;
    }
}

bool PageKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool enter = type == QEvent::Enter;
    const bool leave = type == QEvent::Leave;
    // Without a keyboard the page's own reactions are left out, but the two filters at the end and
    // the base class still see the event.
    if (currentManager) {
        if (watched == ui->btnRibEdit) {
            if (enter || leave)
                setIconPath(ui->btnRibEdit, enter ? QStringLiteral(":/image/icon_ribEdit2.png")
                                                  : QStringLiteral(":/image/icon_ribEdit1.png"));
        } else if (watched == ui->editKey) {
            keyEditEvent(event);
        } else if (watched == ui->btnTool || watched == ui->btnConfigEdit) {
            // The cast relies on the comparison just made: watched is one of these two buttons.
            if (enter || leave)
                setIconPath(static_cast<QAbstractButton *>(watched),
                            enter ? QStringLiteral(":/image/def_more2.png") : QStringLiteral(":/image/def_more1.png"));
        } else if (watched == ui->labWinBtn) {
            if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                if (!ControlPanel::instance().openKeyboardSettings())
                    PageManagers::showWarning(this, QStringLiteral("noKeyboardSettings"));
            }
        } else if (watched == virtualKeyboard) {
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
                // In a QLineEdit, setting the same text again drops the selection and puts the
                // cursor at the end. The focus then returns to the edit, so keys are caught there
                // and not by the picker.
                ui->editKey->setText(ui->editKey->text());
                ui->editKey->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    // The rename row and the on-board button.
    profileEventFilter(watched, event);
    bandEventFilter(watched, event);
    // No branch above returns early, so an event handled there still reaches the watched widget
    // unless the base class stops it.
    return QWidget::eventFilter(watched, event);
}
