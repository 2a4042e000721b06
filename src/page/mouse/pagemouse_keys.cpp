// Button assignment on the mouse page: the feature list and its option
// column, Save and Cancel for the layer shown, the two layers, key capture
// through the window's hooks and the on-screen picker, the texts beside the
// picture, and the page's event filter.

#include "page/mouse/pagemouse.h"
#include "ui_pagemouse.h"

#include "core/global.h"
#include "manager/dmmanager.h"
#include "platform/controlpanel.h"
#include "widget/item/featureitem.h"
#include "widget/popup/filedialog.h"
#include "widget/virtualkeyboard.h"

#include <QApplication>

#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Rows of the feature list; a row is the assignment's type.
enum Row : int {
    RowDefault = 0,
    RowMacro = 1,
    RowRemap = 2,
    RowCombination = 3,
    RowMedia = 4,
    RowMouse = 5,
    RowText = 6,
    RowLaunch = 7,
    RowDisable = 8,
    RowProfile = 9,
    RowFn = 10,
};

const int MediaCount = 7;
const int MouseFunctionCount = 11;
const int MacroModeCount = 4;

// Shift, Ctrl and Alt of both sides and both Windows keys.
bool isModifier(int vkCode)
{
    return (vkCode >= 160 && vkCode <= 165) || vkCode == 91 || vkCode == 92;
}

// Position of the checked button in its group; 0 when none is checked.
int checkedPosition(const QButtonGroup *group)
{
    return std::max(0, group->buttons().indexOf(group->checkedButton()));
}

void checkPosition(QButtonGroup *group, int position)
{
    if (QAbstractButton *button = group->buttons().value(position))
        button->setChecked(true);
}

// A stored number within [0, count); -1 for anything else, an empty text included.
int storedPosition(const QString &value, int count)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n >= 0 && n < count ? n : -1;
}

void setIconPath(QAbstractButton *button, const QString &path)
{
    button->setIcon(QIcon(path));
    button->setProperty("iconPath", path);
}

} // namespace

// ---- the feature list and its options ----------------------------------------

FeatureItem *PageMouse::featureItem(int row) const
{
    if (!featureModel)
        return nullptr;
    return qobject_cast<FeatureItem *>(ui->listViewZdy->indexWidget(featureModel->index(row, 0)));
}

int PageMouse::currentFeatureRow() const
{
    return ui->listViewZdy->currentIndex().row();
}

void PageMouse::hideFeatureOptions()
{
    ui->editKey->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(ui->editKey), static_cast<QWidget *>(ui->btnTool),
                       static_cast<QWidget *>(ui->cBoxMacro), static_cast<QWidget *>(ui->cBoxConfig),
                       ui->itemTitleLayout2, ui->itemRadioLayout1, ui->itemRadioLayout2, ui->itemRadioLayout3,
                       static_cast<QWidget *>(ui->textEdit)})
        w->hide();
}

void PageMouse::initFeatureOptions(int feature)
{
    if (featureModel) {
        for (int r = 0; r < featureModel->rowCount(); ++r) {
            if (FeatureItem *item = featureItem(r))
                item->setSelected(r == feature);
        }
        ui->listViewZdy->setCurrentIndex(featureModel->index(feature, 0));
    }
    ui->labGnTitle->setText(languageText(featureNames.value(feature)));
    ui->editKey->clear();
    ui->cBoxMacro->setCurrentIndex(0);
    ui->radioMacro1->setChecked(true);
    ui->editCount->setText(QStringLiteral("1"));
    ui->radioMedia1->setChecked(true);
    ui->radioMouse1->setChecked(true);
    ui->textEdit->clear();
    ui->cBoxConfig->setCurrentIndex(0);
}

void PageMouse::setKeyButtonsEnabled(bool enabled)
{
    ui->btnKeyCancel->setEnabled(enabled);
    ui->btnKeySave->setEnabled(enabled);
}

void PageMouse::showKeyEdit(const QString &text, Qt::Alignment horizontal, bool enabled)
{
    ui->editKey->setText(text);
    ui->editKey->setAlignment(horizontal | Qt::AlignVCenter);
    ui->editKey->setEnabled(enabled);
    ui->editKey->show();
}

void PageMouse::showFnRow()
{
    if (!featureModel)
        return;
    const bool listed = currentManager->device.hasFn && ui->btnKeyDefault->isChecked();
    for (int r = 0; r < featureModel->rowCount(); ++r) {
        FeatureItem *item = featureItem(r);
        if (!item || item->index != RowFn)
            continue;
        featureModel->item(r)->setSizeHint(scaledSize(148, listed ? 35 : 0));
        item->setVisible(listed);
    }
}

void PageMouse::clearCapture()
{
    capturedKey = Key();
    comKeys.clear();
}

// ---- lookups and texts ---------------------------------------------------------

bool PageMouse::fnLayerShown() const
{
    return currentManager->device.hasFn && ui->btnKeyFn->isChecked();
}

const QMap<int, KeyAssignment> &PageMouse::layerAssignments() const
{
    return fnLayerShown() ? currentManager->currentConfig.fnSet : currentManager->currentConfig.keySet;
}

Key PageMouse::tableKey(int vkCode) const
{
    return currentManager->layoutKeyTable.value(vkCode);
}

QString PageMouse::defaultFunction(const KeyBtn &keybtn) const
{
    if (fnLayerShown())
        return languageText(QStringLiteral("nothing"));
    const QString key = ui->device->defaultTexts.value(keybtn.vkCode);
    return key.isEmpty() ? QString() : languageText(key);
}

QString PageMouse::combinationText(const QString &value, const QString &separator) const
{
    QStringList parts;
    for (const QString &part : value.split(QLatin1Char(','))) {
        const int code = part.toInt();
        const Key key = tableKey(code);
        parts << (isModifier(code) ? key.value : key.name);
    }
    return parts.join(separator);
}

QString PageMouse::featureText(int type, const QString &value) const
{
    if (!currentManager)
        return {};
    switch (type) {
    case RowMacro: {
        const int number = value.toInt();
        for (const Macro &macro : qAsConst(macroList)) {
            if (macro.index == number)
                return macro.name;
        }
        return {};
    }
    case RowRemap:
        return tableKey(value.toInt()).name;
    case RowCombination:
        return combinationText(value, QStringLiteral("+"));
    case RowMedia: {
        const int n = storedPosition(value, MediaCount);
        return n < 0 ? QString() : languageText(mediaNames.value(n));
    }
    case RowMouse: {
        const int n = storedPosition(value, MouseFunctionCount);
        return n < 0 ? QString() : languageText(mouseNames.value(n));
    }
    case RowText:
    case RowLaunch:
        return value;
    case RowDisable:
        return languageText(QStringLiteral("feature9"));
    case RowProfile: {
        const int number = value.toInt();
        for (const DeviceConfig &config : qAsConst(currentManager->device.configs)) {
            if (config.index == number)
                return config.name;
        }
        return {};
    }
    case RowFn:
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
    showFnRow();
    selectedKeyBtn = keybtn;
    currentManager->setSelectedKey(keybtn);
    clearCapture();
    if (checked) {
        ui->leftLayout1->show();
        showKeyAssignment(keybtn);
        setKeyButtonsEnabled(false);
    } else {
        ui->leftLayout1->hide();
        ui->leftLayout2->hide();
    }
}

void PageMouse::fillMacroOptions(const KeyAssignment &entry)
{
    const int number = entry.value.toInt();
    for (int i = 0; i < macroList.size(); ++i) {
        if (macroList.at(i).index == number) {
            ui->cBoxMacro->setCurrentIndex(i);
            break;
        }
    }
    if (entry.mode >= 0 && entry.mode < MacroModeCount)
        checkPosition(macroModeGroup, entry.mode);
    ui->editCount->setText(QString::number(entry.repeat));
}

void PageMouse::selectProfileEntry(const QString &value)
{
    const int number = value.toInt();
    const QList<DeviceConfig> &configs = currentManager->device.configs;
    for (int i = 0; i < configs.size(); ++i) {
        if (configs.at(i).index == number) {
            ui->cBoxConfig->setCurrentIndex(i);
            break;
        }
    }
}

void PageMouse::checkStoredRadio(const KeyAssignment &entry)
{
    if (entry.type == RowMedia) {
        const int n = storedPosition(entry.value, MediaCount);
        if (n >= 0)
            checkPosition(mediaGroup, n);
    } else if (entry.type == RowMouse) {
        const int n = storedPosition(entry.value, MouseFunctionCount);
        if (n >= 0)
            checkPosition(mouseFunctionGroup, n);
    }
}

void PageMouse::showKeyAssignment(KeyBtn keybtn)
{
    if (!currentManager)
        return;
    const QMap<int, KeyAssignment> &map = layerAssignments();
    const auto found = map.constFind(keybtn.index);
    hideFeatureOptions();
    if (found == map.cend()) {
        initFeatureOptions(RowDefault);
        showKeyEdit(defaultFunction(keybtn), Qt::AlignHCenter, false);
        return;
    }
    const KeyAssignment entry = *found;
    initFeatureOptions(entry.type);
    switch (entry.type) {
    case RowDefault:
        showKeyEdit(defaultFunction(keybtn), Qt::AlignHCenter, false);
        break;
    case RowMacro:
        fillMacroOptions(entry);
        ui->cBoxMacro->show();
        ui->itemTitleLayout2->show();
        ui->itemRadioLayout1->show();
        break;
    case RowRemap:
        showKeyEdit(tableKey(entry.value.toInt()).name, Qt::AlignHCenter, true);
        break;
    case RowCombination:
        showKeyEdit(combinationText(entry.value, QStringLiteral(" + ")), Qt::AlignHCenter, true);
        break;
    case RowMedia:
        checkStoredRadio(entry);
        ui->itemRadioLayout2->show();
        break;
    case RowMouse:
        checkStoredRadio(entry);
        ui->itemRadioLayout3->show();
        break;
    case RowText:
        ui->textEdit->setPlainText(entry.value);
        ui->textEdit->show();
        break;
    case RowLaunch:
        showKeyEdit(entry.value, Qt::AlignLeft, true);
        ui->btnTool->show();
        break;
    case RowProfile:
        selectProfileEntry(entry.value);
        ui->cBoxConfig->show();
        break;
    default:
        break;
    }
}

void PageMouse::on_listViewZdy_clicked(QModelIndex index)
{
    if (!currentManager)
        return;
    const int row = index.row();
    setKeyButtonsEnabled(true);
    hideFeatureOptions();
    initFeatureOptions(row);
    clearCapture();

    const QMap<int, KeyAssignment> &map = layerAssignments();
    const auto found = map.constFind(selectedKeyBtn.index);
    const bool stored = found != map.cend() && found->type == row;
    const KeyAssignment entry = stored ? *found : KeyAssignment();

    switch (row) {
    case RowDefault:
        showKeyEdit(defaultFunction(selectedKeyBtn), Qt::AlignHCenter, false);
        break;
    case RowMacro:
        if (stored)
            fillMacroOptions(entry);
        ui->cBoxMacro->show();
        ui->itemTitleLayout2->show();
        ui->itemRadioLayout1->show();
        break;
    case RowRemap:
        showKeyEdit(stored ? tableKey(entry.value.toInt()).name : QString(), Qt::AlignHCenter, true);
        break;
    case RowCombination:
        showKeyEdit(stored ? combinationText(entry.value, QStringLiteral(" + ")) : QString(), Qt::AlignHCenter,
                    true);
        break;
    case RowMedia:
        checkStoredRadio(entry);
        ui->itemRadioLayout2->show();
        break;
    case RowMouse:
        checkStoredRadio(entry);
        ui->itemRadioLayout3->show();
        break;
    case RowText:
        if (stored)
            ui->textEdit->setPlainText(entry.value);
        ui->textEdit->show();
        ui->textEdit->setFocus(Qt::OtherFocusReason);
        break;
    case RowLaunch:
        showKeyEdit(stored ? entry.value : QString(), Qt::AlignLeft, true);
        ui->btnTool->show();
        break;
    case RowProfile:
        if (stored)
            selectProfileEntry(entry.value);
        ui->cBoxConfig->show();
        break;
    default:
        break;
    }
}

// ---- Save and Cancel ---------------------------------------------------------------

void PageMouse::endKeyEdit()
{
    setKeyButtonsEnabled(false);
    capturing = false;
    hideKeyPicker();
    emit recordStop();
}

void PageMouse::on_btnKeySave_clicked()
{
    if (!currentManager)
        return;
    const int row = currentFeatureRow();
    const bool fn = ui->btnKeyFn->isChecked();
    const int layer = currentManager->device.hasFn && fn ? 1 : 0;
    QList<int> fnKeys;

    if (row == RowDefault) {
        currentManager->resetKeyAssignment(layer, fn, fnKeys);
    } else if (row >= RowMacro && row <= RowFn) {
        KeyAssignment assignment;
        assignment.key = tableKey(selectedKeyBtn.vkCode);
        assignment.keyIndex = selectedKeyBtn.index;
        assignment.type = row;
        assignment.mode = 0;
        assignment.repeat = 0;
        bool store = true;
        switch (row) {
        case RowMacro: {
            const int position = ui->cBoxMacro->currentIndex();
            store = position >= 0 && position < macroList.size();
            if (store) {
                assignment.value = QString::number(macroList.at(position).index);
                assignment.mode = checkedPosition(macroModeGroup);
                if (assignment.mode == 1)
                    assignment.repeat = ui->editCount->text().toInt();
            }
            break;
        }
        case RowRemap:
            // Nothing captured for this button: a remap to no key is no assignment.
            if (capturedKey.vkCode < 0)
                return;
            assignment.value = QString::number(capturedKey.vkCode);
            break;
        case RowCombination: {
            if (comKeys.isEmpty())
                return;
            QStringList codes;
            for (const Key &key : qAsConst(comKeys))
                codes << QString::number(key.vkCode);
            assignment.value = codes.join(QLatin1Char(','));
            break;
        }
        case RowMedia:
            assignment.value = QString::number(checkedPosition(mediaGroup));
            break;
        case RowMouse:
            assignment.value = QString::number(checkedPosition(mouseFunctionGroup));
            break;
        case RowText:
            assignment.value = ui->textEdit->toPlainText();
            if (assignment.value.isEmpty())
                return;
            break;
        case RowLaunch:
            assignment.value = ui->editKey->text();
            if (assignment.value.isEmpty())
                return;
            break;
        case RowDisable:
            assignment.value = QStringLiteral("0");
            break;
        case RowProfile: {
            const QList<DeviceConfig> &configs = currentManager->device.configs;
            const int position = ui->cBoxConfig->currentIndex();
            store = position >= 0 && position < configs.size();
            if (store)
                assignment.value = QString::number(configs.at(position).index);
            break;
        }
        case RowFn:
            assignment.value = QStringLiteral("500");
            break;
        }
        if (store)
            currentManager->setKeyAssignment(layer, assignment, fn, fnKeys);
    }

    // The manager may have gone while its message was shown.
    if (!currentManager)
        return;
    if (layer == 1)
        ui->device->setFnButtonTexts(fnButtonTexts());
    else
        ui->device->setButtonTexts(buttonTexts());
    endKeyEdit();
}

void PageMouse::on_btnKeyCancel_clicked()
{
    showKeyAssignment(selectedKeyBtn);
    setKeyButtonsEnabled(false);
    hideKeyPicker();
    emit recordStop();
}

void PageMouse::on_btnTool_clicked()
{
    // Programs on Linux carry no file-name extension: every file is offered.
    const QString path = FileDialog::openFileName(this, tr("Open File"), QStringLiteral("."), QString());
    if (path.isEmpty()) {
        ui->editKey->clear();
        return;
    }
    ui->editKey->setText(path);
    setKeyButtonsEnabled(true);
}

// The option widgets only make the edit savable.
void PageMouse::optionChanged()
{
    setKeyButtonsEnabled(true);
}

void PageMouse::on_editCount_editingFinished() { optionChanged(); }
void PageMouse::on_radioMacro1_clicked() { optionChanged(); }
void PageMouse::on_radioMacro2_clicked() { optionChanged(); }
void PageMouse::on_radioMacro3_clicked() { optionChanged(); }
void PageMouse::on_radioMacro4_clicked() { optionChanged(); }
void PageMouse::on_radioMedia1_clicked() { optionChanged(); }
void PageMouse::on_radioMedia2_clicked() { optionChanged(); }
void PageMouse::on_radioMedia3_clicked() { optionChanged(); }
void PageMouse::on_radioMedia4_clicked() { optionChanged(); }
void PageMouse::on_radioMedia5_clicked() { optionChanged(); }
void PageMouse::on_radioMedia6_clicked() { optionChanged(); }
void PageMouse::on_radioMedia7_clicked() { optionChanged(); }
void PageMouse::on_radioMouse1_clicked() { optionChanged(); }
void PageMouse::on_radioMouse2_clicked() { optionChanged(); }
void PageMouse::on_radioMouse3_clicked() { optionChanged(); }
void PageMouse::on_radioMouse4_clicked() { optionChanged(); }
void PageMouse::on_radioMouse5_clicked() { optionChanged(); }
void PageMouse::on_radioMouse6_clicked() { optionChanged(); }
void PageMouse::on_radioMouse7_clicked() { optionChanged(); }
void PageMouse::on_radioMouse8_clicked() { optionChanged(); }
void PageMouse::on_radioMouse9_clicked() { optionChanged(); }
void PageMouse::on_radioMouse10_clicked() { optionChanged(); }
void PageMouse::on_radioMouse11_clicked() { optionChanged(); }
void PageMouse::on_textEdit_textChanged() { optionChanged(); }

void PageMouse::on_cBoxMacro_activated(int index)
{
    Q_UNUSED(index)
    optionChanged();
}

void PageMouse::on_cBoxConfig_activated(int index)
{
    Q_UNUSED(index)
    optionChanged();
}

// ---- layers ------------------------------------------------------------------------

void PageMouse::on_btnKeyDefault_clicked()
{
    ui->device->setButtonTexts(buttonTexts());
    const KeyBtn checked = ui->device->checkedKeyBtn();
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
    note(QStringLiteral("onVirtualKeyboardClicked ") + key.name);
    ui->editKey->setText(key.name);
    capturedKey = key;
    capturing = true;
    ui->editKey->setFocus(Qt::OtherFocusReason);
    setKeyButtonsEnabled(true);
}

void PageMouse::onVirtualKeyboardClicked(QList<VirKeyBtn> vkList)
{
    if (!currentManager)
        return;
    comKeys.clear();
    QStringList legends;
    for (const VirKeyBtn &button : qAsConst(vkList)) {
        const Key key = tableKey(button.vkCode);
        comKeys.append(key);
        legends << key.value;
    }
    ui->editKey->setText(legends.join(QStringLiteral(" + ")));
    capturing = true;
    ui->editKey->setFocus(Qt::OtherFocusReason);
    setKeyButtonsEnabled(true);
}

void PageMouse::addComKey(Key key)
{
    note(QStringLiteral("addComKey ") + key.name);
    const bool held = std::any_of(comKeys.cbegin(), comKeys.cend(),
                                  [&key](const Key &k) { return k.vkCode == key.vkCode; });
    // A combination is at most three keys, and only a modifier may be followed.
    if (held || comKeys.size() >= 3 || (comKeys.size() == 2 && !isModifier(comKeys.at(1).vkCode)))
        return;
    comKeys.append(key);
    QStringList shown;
    if (comKeys.size() == 1) {
        shown << key.value;
    } else {
        for (const Key &k : qAsConst(comKeys))
            shown << (isModifier(k.vkCode) ? k.value : k.name);
    }
    ui->editKey->setText(shown.join(QStringLiteral(" + ")));
    capturing = true;
    ui->editKey->setFocus(Qt::OtherFocusReason);
    setKeyButtonsEnabled(true);
}

// ---- the on-screen picker ----------------------------------------------------------

void PageMouse::createVirtualKeyboard()
{
    virtualKeyboard = new VirtualKeyboard(this);
    virtualKeyboard->hide();
    connect(virtualKeyboard, QOverload<Key>::of(&VirtualKeyboard::keyClicked), this,
            QOverload<Key>::of(&PageMouse::onVirtualKeyboardClicked));
    connect(virtualKeyboard, QOverload<QList<VirKeyBtn>>::of(&VirtualKeyboard::keyClicked), this,
            QOverload<QList<VirKeyBtn>>::of(&PageMouse::onVirtualKeyboardClicked));
    virtualKeyboard->installEventFilter(this);
}

bool PageMouse::keyPickerHasFocus() const
{
    // During the key field's focus-out the new focus is already set; a key
    // of the picker counts as the picker.
    const QWidget *focus = QApplication::focusWidget();
    return virtualKeyboard && focus && (focus == virtualKeyboard || virtualKeyboard->isAncestorOf(focus));
}

void PageMouse::showKeyPicker(bool singleKey)
{
    virtualKeyboard->setSingleKey(singleKey);
    const QPoint p = ui->btnLightCancel->pos();
    virtualKeyboard->move(int(p.x() + 180 * scaleFactor), int(p.y() + 120 * scaleFactor));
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
        if (capturing)
            break;
        const int row = currentFeatureRow();
        if (row == RowRemap) {
            capturing = true;
            emit recordStart(QStringLiteral("mouseKey"));
        } else if (row == RowCombination) {
            capturing = true;
            comKeys.clear();
            emit recordStart(QStringLiteral("mouseComKey"));
        }
        break;
    }
    case QEvent::FocusOut:
        // A click on the picker keeps the capture going.
        if (keyPickerHasFocus()) {
            ui->editKey->setFocus(Qt::OtherFocusReason);
        } else {
            capturing = false;
            hideKeyPicker();
            emit recordStop();
        }
        break;
    case QEvent::MouseButtonPress: {
        const int row = currentFeatureRow();
        if (ui->editKey->isEnabled() && (row == RowRemap || row == RowCombination)
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            showKeyPicker(row == RowRemap);
        break;
    }
    default:
        break;
    }
}

bool PageMouse::eventFilter(QObject *watched, QEvent *event)
{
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
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            ControlPanel::instance().openMouseSettings();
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
