// Button assignment on the mouse page: the feature list and its option
// column, Save and Cancel for the layer shown, the two layers, key capture
// through the window's hooks and the on-screen picker, the texts beside the
// picture, and the page's event filter.

#include "page/mouse/pagemouse.h"
#include "ui_pagemouse.h"

#include "core/global.h"
#include "manager/dmmanager.h"
#include "page/keypanel.h"
#include "page/pagemanagers.h"
#include "platform/controlpanel.h"
#include "widget/item/featureitem.h"
#include "widget/popup/filedialog.h"
#include "widget/virtualkeyboard.h"
#include "widget/widgetstyle.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>
#include <QStandardItemModel>


using WidgetStyle::setIconPath;

namespace {

// Choices of the media and mouse-function rows.
const int MediaCount = 7;
const int MouseFunctionCount = 11;

} // namespace

// ---- the feature list and its options ----------------------------------------

KeyPanel PageMouse::keyPanel() const
{
    // Built anew for each call, so nothing can be kept in the KeyPanel object between calls. The
    // state of an edit (capturedKey, comKeys, capturing, selectedKeyBtn) lives on the page and is
    // handed in where it is needed.
    return KeyPanel(KeyPanel::widgetsOf(ui, macroModeGroup, mediaGroup, mouseFunctionGroup), featureModel);
}

void PageMouse::initFeatureOptions(int feature)
{
    keyPanel().resetOptions(feature, languageText(featureNames.value(feature)));
}

void PageMouse::clearCapture()
{
    capturedKey = Key();
    comKeys.clear();
}

// ---- lookups and texts ---------------------------------------------------------

bool PageMouse::fnLayerShown() const
{
    // Needs a manager; the slots leading here test for one first. A mouse without an Fn layer
    // counts as showing the default layer even if the Fn button is checked.
    return currentManager->device.hasFn && ui->btnKeyFn->isChecked();
}

const QMap<int, KeyAssignment> &PageMouse::layerAssignments() const
{
    // The reference leads into currentConfig, so use it at once and do not keep it across a change
    // of manager or profile.
    return fnLayerShown() ? currentManager->currentConfig.fnSet : currentManager->currentConfig.keySet;
}

Key PageMouse::tableKey(int vkCode) const
{
    return currentManager->layoutKeyTable.value(vkCode);
}

QString PageMouse::defaultFunction(const KeyBtn &keybtn) const
{
    // On the Fn layer a button has no function of its own, so the text is "nothing" there. On the
    // default layer the text key comes from the picture's table, and a button not listed there
    // gets an empty text.
    if (fnLayerShown())
        return languageText(QStringLiteral("nothing"));
    const QString key = ui->device->defaultTexts.value(keybtn.vkCode);
    return key.isEmpty() ? QString() : languageText(key);
}

QString PageMouse::featureText(int type, const QString &value) const
{
    if (!currentManager)
        return {};
    // The stored value is a string whose meaning depends on the type: a number for a macro, key or
    // profile, the text itself for RowText and RowLaunch. Macros and profiles are found by their
    // own index, not by list position: with macros of index 2 and 5, the value "5" names the
    // second one. One that no longer exists gives an empty text.
    switch (type) {
    case KeyPanel::RowMacro: {
        const int number = value.toInt();
        for (const Macro &macro : qAsConst(macroList)) {
            if (macro.index == number)
                return macro.name;
        }
        return {};
    }
    case KeyPanel::RowRemap:
        return tableKey(value.toInt()).name;
    case KeyPanel::RowCombination:
        return KeyPanel::combinationText(value, currentManager->layoutKeyTable, QStringLiteral("+"));
    case KeyPanel::RowMedia: {
        // A negative position means the value fits none of the choices, and the button is then
        // shown without a text.
        const int n = KeyPanel::storedPosition(value, MediaCount);
        return n < 0 ? QString() : languageText(mediaNames.value(n));
    }
    case KeyPanel::RowMouse: {
        const int n = KeyPanel::storedPosition(value, MouseFunctionCount);
        return n < 0 ? QString() : languageText(mouseNames.value(n));
    }
    case KeyPanel::RowText:
    case KeyPanel::RowLaunch:
        return value;
    case KeyPanel::RowDisable:
        return languageText(QStringLiteral("feature9"));
    case KeyPanel::RowProfile: {
        const int number = value.toInt();
        for (const DeviceConfig &config : qAsConst(currentManager->device.configs)) {
            if (config.index == number)
                return config.name;
        }
        return {};
    }
    case KeyPanel::RowFn:
        return QStringLiteral("Fn");
    default:
        return {};
    }
}

QMap<int, QString> PageMouse::buttonTexts() const
{
    QMap<int, QString> texts;
    if (!currentManager)
        return texts;
    const DeviceConfig &config = currentManager->currentConfig;
    // insert replaces a text already there, so if both layer buttons were checked the Fn layer's
    // text would win for a button assigned in both.
    auto add = [&](const QMap<int, KeyAssignment> &map) {
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            texts.insert(it.key(), featureText(it->type, it->value));
    };
    if (ui->btnKeyDefault->isChecked())
        add(config.keySet);
    if (ui->btnKeyFn->isChecked())
        add(config.fnSet);
    return texts;
}

QMap<int, QString> PageMouse::fnButtonTexts() const
{
    QMap<int, QString> texts;
    if (!currentManager)
        return texts;
    // Reads the Fn layer whichever layer button is checked, unlike buttonTexts, which goes by the
    // buttons.
    const QMap<int, KeyAssignment> &fnSet = currentManager->currentConfig.fnSet;
    for (auto it = fnSet.cbegin(); it != fnSet.cend(); ++it)
        texts.insert(it.key(), featureText(it->type, it->value));
    return texts;
}

// ---- a button chosen on the picture ---------------------------------------------

void PageMouse::on_device_itemClicked(bool checked, KeyBtn keybtn)
{
    if (m_currentTab != QLatin1String("zdy") || !currentManager)
        return;
    keyPanel().listFnRow(currentManager->device.hasFn && ui->btnKeyDefault->isChecked());
    // Set before showKeyAssignment, which looks up the assignment through selectedKeyBtn.index.
    selectedKeyBtn = keybtn;
    currentManager->setSelectedKey(keybtn);
    // Drops keys captured for the button chosen before, so that a later Save cannot store them on
    // this one.
    clearCapture();
    if (checked) {
        ui->leftLayout1->show();
        showKeyAssignment();
        // Comes after the options are filled, so a change signal that reaches optionChanged on the
        // way does not leave Save enabled with nothing edited.
        keyPanel().setSaveEnabled(false);
    } else {
        ui->leftLayout1->hide();
        ui->leftLayout2->hide();
    }
}

void PageMouse::showRowOptions(int row, bool clicked)
{
    KeyPanel::Shown shown;
    shown.title = languageText(featureNames.value(row));
    shown.defaultText = defaultFunction(selectedKeyBtn);
    shown.storedDefaultText = shown.defaultText;
    // Only a row the user clicked asks for focus in the text field; showing a stored assignment
    // passes false.
    shown.focusText = clicked;
    keyPanel().showRow(row, layerAssignments(), selectedKeyBtn.index, currentManager->device.configs,
                       currentManager->layoutKeyTable, shown);
}

void PageMouse::showKeyAssignment()
{
    // The row comes from the table of the layer shown, so switching layers and calling this again
    // is enough to show the other assignment.
    if (currentManager)
        showRowOptions(KeyPanel::storedRow(layerAssignments(), selectedKeyBtn.index), false);
}

void PageMouse::on_listViewZdy_clicked(QModelIndex index)
{
    if (!currentManager)
        return;
    // Picking a kind of assignment already counts as an edit, so Save is offered before any option
    // is touched.
    keyPanel().setSaveEnabled(true);
    clearCapture();
    showRowOptions(index.row(), true);
}

// ---- Save and Cancel ---------------------------------------------------------------

void PageMouse::endKeyEdit()
{
    // Closes an edit after a successful store: Save goes off, the picker is hidden and recordStop
    // tells listeners that this page wants no more keys.
    keyPanel().setSaveEnabled(false);
    capturing = false;
    hideKeyPicker();
    emit recordStop();
}

void PageMouse::on_btnKeySave_clicked()
{
    if (!currentManager)
        return;
    const bool fn = ui->btnKeyFn->isChecked();
    QList<int> fnKeys;
    // When store refuses, the edit stays open as it is: Save remains enabled, the captured keys
    // are kept and recording is not stopped.
    if (!keyPanel().store(currentManager, selectedKeyBtn, capturedKey, comKeys, fn, fnKeys))
        return;

    // The manager may have gone while its message was shown.
    if (!currentManager)
        return;
    // The texts are read back from the config after the store, so the picture shows the new
    // assignment. The Fn layer goes through its own setter.
    if (currentManager->device.hasFn && fn)
        ui->device->setFnButtonTexts(fnButtonTexts());
    else
        ui->device->setButtonTexts(buttonTexts());
    endKeyEdit();
}

void PageMouse::on_btnKeyCancel_clicked()
{
    // Loads the stored assignment over whatever the option widgets hold. Save is switched off
    // after that, once the widgets have settled.
    showKeyAssignment();
    keyPanel().setSaveEnabled(false);
    hideKeyPicker();
    emit recordStop();
}

void PageMouse::on_btnTool_clicked()
{
    if (!currentManager)
        return;
    // Programs on Linux carry no file-name extension: every file is offered.
    const QString path = FileDialog::openFileName(this, tr("Open File"), QStringLiteral("."), QString());
    if (!currentManager)
        return; // the mouse went while the chooser was open
    // No file chosen empties the field and leaves Save as it was.
    if (path.isEmpty()) {
        ui->editKey->clear();
        return;
    }
    ui->editKey->setText(path);
    keyPanel().setSaveEnabled(true);
}

// The option widgets only make the edit savable.
void PageMouse::optionChanged()
{
    keyPanel().setSaveEnabled(true);
}

// ---- layers ------------------------------------------------------------------------

void PageMouse::on_btnKeyDefault_clicked()
{
    ui->device->setButtonTexts(buttonTexts());
    const KeyBtn checked = ui->device->checkedKeyBtn();
    // A negative index means no button is chosen on the picture; the call then goes through with
    // false and hides the option columns. The Fn slot differs: without a chosen button it leaves
    // the columns alone.
    on_device_itemClicked(checked.index >= 0, checked);
}

void PageMouse::on_btnKeyFn_clicked()
{
    ui->device->setFnButtonTexts(fnButtonTexts());
    const KeyBtn checked = ui->device->checkedKeyBtn();
    if (checked.index >= 0)
        on_device_itemClicked(true, checked);
}

// ---- captured keys -----------------------------------------------------------------

void PageMouse::onVirtualKeyboardClicked(Key key)
{
    capturedKey = key;
    // Tells startCapture, at the field's next focus-in, that a capture is already under way.
    capturing = true;
    keyPanel().showPickedKey(key);
}

void PageMouse::onVirtualKeyboardClicked(QList<VirKeyBtn> vkList)
{
    if (!currentManager)
        return;
    capturing = true;
    keyPanel().showPickedCombination(comKeys, vkList, currentManager->layoutKeyTable);
}

void PageMouse::addComKey(Key key)
{
    // A refused key changes nothing, not even capturing, so the combination built so far stays as
    // it is.
    if (!KeyPanel::acceptsCombinationKey(comKeys, key))
        return;
    capturing = true;
    keyPanel().appendCombinationKey(comKeys, key);
}

// ---- the on-screen picker ----------------------------------------------------------

void PageMouse::createVirtualKeyboard()
{
    // The page is the parent and frees the picker with itself.
    virtualKeyboard = new VirtualKeyboard(this);
    virtualKeyboard->hide();
    // Both the signal and the slot are overloaded, so each pair has to be named by its argument
    // type; the bare names would be ambiguous.
    connect(virtualKeyboard, QOverload<Key>::of(&VirtualKeyboard::keyClicked), this,
            QOverload<Key>::of(&PageMouse::onVirtualKeyboardClicked));
    connect(virtualKeyboard, QOverload<QList<VirKeyBtn>>::of(&VirtualKeyboard::keyClicked), this,
            QOverload<QList<VirKeyBtn>>::of(&PageMouse::onVirtualKeyboardClicked));
    // Lets eventFilter see clicks on the picker, which it needs to return focus to the key field.
    virtualKeyboard->installEventFilter(this);
}

bool PageMouse::keyPickerHasFocus() const
{
    // During the key field's focus-out the new focus is already set; a key
    // of the picker counts as the picker.
    const QWidget *focus = QApplication::focusWidget();
    // focusWidget() is null when no widget of the application has the focus, and that counts as
    // leaving the picker.
    return virtualKeyboard && focus && (focus == virtualKeyboard || virtualKeyboard->isAncestorOf(focus));
}

void PageMouse::showKeyPicker(bool singleKey)
{
    // Mode and place are set before show, so the picker does not appear in the wrong form or jump.
    // The picker must have been created by now; hideKeyPicker, in contrast, may run without one.
    virtualKeyboard->setSingleKey(singleKey);
    virtualKeyboard->move(KeyPanel::pickerPosition(ui->btnLightCancel));
    virtualKeyboard->raise();
    virtualKeyboard->show();
}

void PageMouse::hideKeyPicker()
{
    if (virtualKeyboard)
        virtualKeyboard->hide();
}

// ---- the event filter --------------------------------------------------------------

void PageMouse::keyEditEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The window tells this page's captures from the keyboard page's by their names.
        const QString kind = keyPanel().startCapture(capturing, comKeys);
        if (kind == QLatin1String("key"))
            emit recordStart(QStringLiteral("mouseKey"));
        else if (kind == QLatin1String("comKey"))
            emit recordStart(QStringLiteral("mouseComKey"));
        break;
    }
    case QEvent::FocusOut:
        // A click on the picker keeps the capture going.
        if (keyPickerHasFocus()) {
            // Giving the focus back raises another FocusIn, so startCapture runs again with the
            // current value of capturing.
            ui->editKey->setFocus(Qt::OtherFocusReason);
        } else {
            // The focus really went elsewhere, so recording stops. Save is left alone, as the
            // captured key may still be stored.
            capturing = false;
            hideKeyPicker();
            emit recordStop();
        }
        break;
    case QEvent::MouseButtonPress: {
        bool singleKey = false;
        if (keyPanel().opensPicker(event, singleKey))
            showKeyPicker(singleKey);
        break;
    }
    default:
        break;
    }
}

bool PageMouse::eventFilter(QObject *watched, QEvent *event)
{
    // No branch swallows its event: all end at the base class filter, which returns false, so the
    // watched widgets still act on their own clicks and focus changes.
    const QEvent::Type type = event->type();
    const bool enter = type == QEvent::Enter;
    const bool leave = type == QEvent::Leave;
    if (watched == ui->editKey) {
        keyEditEvent(event);
    } else if (watched == ui->btnRibEdit) {
        if (enter || leave)
            setIconPath(ui->btnRibEdit, enter ? QStringLiteral(":/image/icon_ribEdit2.png")
                                              : QStringLiteral(":/image/icon_ribEdit1.png"));
    } else if (watched == ui->btnTool) {
        if (enter || leave)
            setIconPath(ui->btnTool,
                        enter ? QStringLiteral(":/image/def_more2.png") : QStringLiteral(":/image/def_more1.png"));
    } else if (watched == ui->labWinBtn) {
        // The type is tested first because the cast to QMouseEvent is valid only for a mouse
        // event.
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (!ControlPanel::instance().openMouseSettings())
                PageManagers::showWarning(this, QStringLiteral("noMouseSettings"));
        }
    } else if (virtualKeyboard && watched == virtualKeyboard) {
        // A click on the picker keeps the capture and the field's text.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            capturing = true;
            ui->editKey->setFocus(Qt::OtherFocusReason);
        }
    }
    // The profile bar's rename focus rule and the on-board button.
    profileControlsEvent(watched, event);
    return QWidget::eventFilter(watched, event);
}
