// Key assignment and key capture on the keyboard page: the key panel with its
// eleven function rows, Save and Cancel, the two key layers, the hover box,
// the captured keys and combinations, and the page's event filter.

#include "page/keyboard/pagekeyboard.h"
#include "ui_pagekeyboard.h"

#include "core/global.h"
#include "manager/dkmanager.h"
#include "page/keyboard/keybuttonpopup.h"
#include "platform/controlpanel.h"
#include "widget/item/featureitem.h"
#include "widget/popup/filedialog.h"
#include "widget/popup/tooltipinfopopup.h"
#include "widget/virtualkeyboard.h"

#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Rows of the function list; a row is the assignment's type.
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

// Codes of the key tables' own keys (Fn, on-board slots, connections, locks)
// start here; such a key never gets another function.
constexpr int FirstSpecialCode = 500;

bool isModifier(int vkCode)
{
    return VirtualKeyboard::isModifier(vkCode);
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

void setIconPath(QAbstractButton *button, const QString &path)
{
    button->setIcon(QIcon(path));
    button->setProperty("iconPath", path);
}

} // namespace

// ---- the function list and its options -------------------------------------

void PageKeyboard::buildFeatureRows()
{
    // The rows' widgets go with the old model, so repeated scalings leave
    // nothing behind.
    if (QStandardItemModel *old = featureModel) {
        ui->listViewZdy->setModel(nullptr);
        for (int r = 0; r < old->rowCount(); ++r)
            delete ui->listViewZdy->indexWidget(old->index(r, 0));
        delete old;
    }
    featureModel = new QStandardItemModel(this);
    ui->listViewZdy->setModel(featureModel);
    for (int i = 0; i < featureKeys.size(); ++i) {
        auto *item = new QStandardItem;
        item->setSizeHint(scaledSize(148, 35));
        auto *row = new FeatureItem(this);
        row->setFeature(i, featureKeys.at(i));
        row->setSelected(i == 0);
        if (i == 0)
            ui->labGnTitle->setText(languageText(featureKeys.at(i)));
        featureModel->appendRow(item);
        ui->listViewZdy->setIndexWidget(featureModel->index(i, 0), row);
    }
    ui->listViewZdy->setCurrentIndex(featureModel->index(0, 0));
}

FeatureItem *PageKeyboard::featureItem(int row) const
{
    if (!featureModel)
        return nullptr;
    return qobject_cast<FeatureItem *>(ui->listViewZdy->indexWidget(featureModel->index(row, 0)));
}

int PageKeyboard::currentFeatureRow() const
{
    return ui->listViewZdy->currentIndex().row();
}

void PageKeyboard::hideFeatureOptions()
{
    ui->editKey->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(ui->editKey), static_cast<QWidget *>(ui->btnTool),
                       static_cast<QWidget *>(ui->cBoxMacro), static_cast<QWidget *>(ui->cBoxConfig),
                       ui->itemTitleLayout2, ui->itemRadioLayout1, ui->itemRadioLayout2, ui->itemRadioLayout3,
                       static_cast<QWidget *>(ui->textEdit)})
        w->hide();
}

void PageKeyboard::initFeatureOptions(int row)
{
    if (featureModel) {
        for (int r = 0; r < featureModel->rowCount(); ++r) {
            if (FeatureItem *item = featureItem(r))
                item->setSelected(r == row);
        }
        ui->listViewZdy->setCurrentIndex(featureModel->index(row, 0));
    }
    ui->labGnTitle->setText(languageText(featureKeys.value(row)));
    ui->editKey->clear();
    ui->cBoxMacro->setCurrentIndex(0);
    ui->radioMacro1->setChecked(true);
    ui->editCount->setText(QStringLiteral("1"));
    ui->radioMedia1->setChecked(true);
    ui->radioMouse1->setChecked(true);
    ui->textEdit->clear();
    ui->cBoxConfig->setCurrentIndex(0);
}

void PageKeyboard::setKeyButtonsEnabled(bool enabled)
{
    ui->btnKeyCancel->setEnabled(enabled);
    ui->btnKeySave->setEnabled(enabled);
}

void PageKeyboard::showKeyEdit(const QString &text, Qt::Alignment horizontal, bool enabled)
{
    ui->editKey->setText(text);
    ui->editKey->setAlignment(horizontal | Qt::AlignVCenter);
    ui->editKey->setEnabled(enabled);
    ui->editKey->show();
}

// ---- texts -------------------------------------------------------------------

Key PageKeyboard::keyName(int vkCode) const
{
    return currentManager->layoutKeyTable.value(vkCode);
}

bool PageKeyboard::fnLayerShown() const
{
    return currentManager->device.hasFn && ui->btnKeyFn->isChecked();
}

QString PageKeyboard::defaultFunction(const KeyBtn &keybtn) const
{
    if (!fnLayerShown())
        return keyName(keybtn.vkCode).name;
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
    QStringList parts;
    for (const QString &part : value.split(QLatin1Char(','))) {
        const int code = part.toInt();
        const Key key = keyName(code);
        parts << (isModifier(code) ? key.value : key.name);
    }
    return parts.join(QStringLiteral(" + "));
}

void PageKeyboard::featureText(int type, const QString &value, QString &text) const
{
    if (!currentManager)
        return;
    const int number = value.toInt();
    switch (type) {
    case RowMacro:
        for (const Macro &macro : qAsConst(macroList)) {
            if (macro.index == number) {
                text = macro.name;
                return;
            }
        }
        break;
    case RowRemap:
        text = keyName(number).name;
        break;
    case RowCombination:
        text = combinationText(value);
        break;
    case RowMedia: {
        const int n = value.section(QLatin1Char(','), 0, 0).toInt();
        if (n >= 0 && n < mediaKeys.size())
            text = languageText(mediaKeys.at(n)).toUpper();
        break;
    }
    case RowMouse:
        if (number >= 0 && number < mouseKeys.size())
            text = languageText(mouseKeys.at(number)).toUpper();
        break;
    case RowText:
    case RowLaunch:
        text = value;
        break;
    case RowDisable:
        text = languageText(QStringLiteral("feature9"));
        break;
    case RowProfile: {
        const QList<DeviceConfig> &configs = currentManager->device.configs;
        for (auto it = configs.crbegin(); it != configs.crend(); ++it) {
            if (it->index == number) {
                text = it->name;
                break;
            }
        }
        break;
    }
    case RowFn:
        text = QStringLiteral("Fn");
        break;
    default:
        break;
    }
}

// ---- a key chosen on the picture ---------------------------------------------

bool PageKeyboard::keyRemappable(const KeyBtn &keybtn) const
{
    if (!currentManager->device.hasFn)
        return keybtn.vkCode < FirstSpecialCode;
    if (ui->btnKeyDefault->isChecked() && keybtn.vkCode >= FirstSpecialCode)
        return false;
    if (ui->btnKeyFn->isChecked()) {
        if (keybtn.vkCode >= FirstSpecialCode || keybtn.fnCode >= FirstSpecialCode)
            return false;
        const auto &keySet = currentManager->currentConfig.keySet;
        const auto it = keySet.constFind(keybtn.index);
        if (it != keySet.cend() && it->type == RowFn)
            return false;
    }
    return true;
}

void PageKeyboard::on_device_itemClicked(bool checked, KeyBtn keybtn)
{
    if (m_currentTab != QLatin1String("zdy") || !currentManager)
        return;

    // Fn Key can only be given in the main layer of a keyboard with an Fn layer.
    const bool fnRow = currentManager->device.hasFn && ui->btnKeyDefault->isChecked();
    if (featureModel) {
        for (int r = 0; r < featureModel->rowCount(); ++r) {
            FeatureItem *item = featureItem(r);
            if (!item || item->index != RowFn)
                continue;
            featureModel->item(r)->setSizeHint(scaledSize(148, fnRow ? 35 : 0));
            item->setVisible(fnRow);
        }
    }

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
    if (checked) {
        if (ui->leftLayout1->isHidden())
            keyPopUp->hide();
        ui->leftLayout1->show();
        showKeyAssignment(keybtn);
        setKeyButtonsEnabled(false);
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
    currentManager->getFnKeys(fnKeys);
    ui->device->markEditedFnKeys(currentManager->currentConfig.fnSet.keys(), fnKeys);
    refreshCheckedKey();
}

// ---- the panel -----------------------------------------------------------------

void PageKeyboard::fillMacroOptions(const KeyAssignment &entry)
{
    const int number = entry.value.toInt();
    for (int i = 0; i < macroList.size(); ++i) {
        if (macroList.at(i).index == number) {
            ui->cBoxMacro->setCurrentIndex(i);
            break;
        }
    }
    if (entry.mode >= 0 && entry.mode <= 3)
        checkPosition(macroGroup, entry.mode);
    ui->editCount->setText(QString::number(entry.repeat));
}

void PageKeyboard::selectProfileRow(const QString &value)
{
    const int number = value.toInt();
    const QList<DeviceConfig> &configs = currentManager->device.configs;
    for (int i = configs.size() - 1; i >= 0; --i) {
        if (configs.at(i).index == number) {
            ui->cBoxConfig->setCurrentIndex(i);
            break;
        }
    }
}

const QMap<int, KeyAssignment> &PageKeyboard::layerAssignments() const
{
    return fnLayerShown() ? currentManager->currentConfig.fnSet : currentManager->currentConfig.keySet;
}

void PageKeyboard::showKeyAssignment(KeyBtn keybtn)
{
    if (!currentManager)
        return;
    const QMap<int, KeyAssignment> &map = layerAssignments();
    const auto found = map.constFind(keybtn.index);
    if (found == map.cend()) {
        hideFeatureOptions();
        initFeatureOptions(RowDefault);
        showKeyEdit(defaultFunction(keybtn), Qt::AlignHCenter, false);
        return;
    }
    const KeyAssignment entry = *found;
    hideFeatureOptions();
    initFeatureOptions(entry.type);
    switch (entry.type) {
    case RowDefault:
        showKeyEdit(keyName(keybtn.vkCode).name, Qt::AlignHCenter, false);
        break;
    case RowMacro:
        fillMacroOptions(entry);
        ui->cBoxMacro->show();
        ui->itemTitleLayout2->show();
        ui->itemRadioLayout1->show();
        break;
    case RowRemap:
        showKeyEdit(keyName(entry.value.toInt()).name, Qt::AlignHCenter, true);
        break;
    case RowCombination:
        showKeyEdit(combinationText(entry.value), Qt::AlignHCenter, true);
        break;
    case RowMedia: {
        const int n = entry.value.section(QLatin1Char(','), 0, 0).toInt();
        if (n >= 0 && n <= 6)
            checkPosition(mediaGroup, n);
        ui->itemRadioLayout2->show();
        break;
    }
    case RowMouse: {
        const int n = entry.value.toInt();
        if (n >= 0 && n <= 4)
            checkPosition(mouseGroup, n);
        ui->itemRadioLayout3->show();
        break;
    }
    case RowText:
        ui->textEdit->setPlainText(entry.value);
        ui->textEdit->show();
        break;
    case RowLaunch:
        showKeyEdit(entry.value, Qt::AlignLeft, true);
        ui->btnTool->show();
        break;
    case RowProfile:
        selectProfileRow(entry.value);
        ui->cBoxConfig->show();
        break;
    default:
        break;
    }
}

void PageKeyboard::on_listViewZdy_clicked(const QModelIndex &index)
{
    if (!currentManager)
        return;
    setKeyButtonsEnabled(true);
    const int row = index.row();
    hideFeatureOptions();
    initFeatureOptions(row);

    const QMap<int, KeyAssignment> &map = layerAssignments();
    const auto found = map.constFind(selectedKeyBtn.index);
    const bool filled = found != map.cend() && found->type == row;
    const KeyAssignment entry = filled ? *found : KeyAssignment();

    switch (row) {
    case RowDefault:
        showKeyEdit(defaultFunction(selectedKeyBtn), Qt::AlignHCenter, false);
        break;
    case RowMacro:
        if (filled)
            fillMacroOptions(entry);
        ui->cBoxMacro->show();
        ui->itemTitleLayout2->show();
        ui->itemRadioLayout1->show();
        break;
    case RowRemap:
        showKeyEdit(filled ? keyName(entry.value.toInt()).name : QString(), Qt::AlignHCenter, true);
        break;
    case RowCombination:
        showKeyEdit(QString(), Qt::AlignHCenter, true);
        if (filled) {
            // Moving the focus into the edit may start a capture, which
            // empties the combination: that comes first, so the stored keys
            // are all taken back.
            ui->editKey->setFocus(Qt::OtherFocusReason);
            comboKeys.clear();
            for (const QString &part : entry.value.split(QLatin1Char(',')))
                addComKey(keyName(part.toInt()));
            ui->editKey->setText(combinationText(entry.value));
        }
        break;
    case RowMedia:
        if (filled) {
            const int n = entry.value.section(QLatin1Char(','), 0, 0).toInt();
            if (n >= 0 && n <= 6)
                checkPosition(mediaGroup, n);
        }
        ui->itemRadioLayout2->show();
        break;
    case RowMouse:
        if (filled) {
            const int n = entry.value.toInt();
            if (n >= 0 && n <= 4)
                checkPosition(mouseGroup, n);
        }
        ui->itemRadioLayout3->show();
        break;
    case RowText:
        if (filled)
            ui->textEdit->setPlainText(entry.value);
        ui->textEdit->show();
        ui->textEdit->setFocus(Qt::OtherFocusReason);
        break;
    case RowLaunch:
        showKeyEdit(filled ? entry.value : QString(), Qt::AlignLeft, true);
        ui->btnTool->show();
        break;
    case RowProfile:
        if (filled)
            selectProfileRow(entry.value);
        ui->cBoxConfig->show();
        break;
    default:
        break;
    }
}

// ---- Save and Cancel -------------------------------------------------------------

void PageKeyboard::endKeyEdit()
{
    setKeyButtonsEnabled(false);
    capturing = false;
    virtualKeyboard->hide();
    emit recordStop();
}

void PageKeyboard::on_btnKeySave_clicked()
{
    if (!currentManager)
        return;
    const int row = currentFeatureRow();
    const bool fnFlag = ui->btnKeyFn->isChecked();
    const int layer = currentManager->device.hasFn && fnFlag ? 1 : 0;
    QList<int> fnKeys;

    if (row == RowDefault) {
        currentManager->resetKeyAssignment(layer, fnFlag, fnKeys);
    } else if (row >= RowMacro && row <= RowFn) {
        KeyAssignment assignment;
        assignment.key = keyName(selectedKeyBtn.vkCode);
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
                assignment.mode = checkedPosition(macroGroup);
                if (assignment.mode == 1)
                    assignment.repeat = ui->editCount->text().toInt();
            }
            break;
        }
        case RowRemap:
            // Nothing captured yet: a remap to no key would put a wrong
            // entry into the device's key table.
            if (capturedKey.vkCode == -1)
                return;
            assignment.value = QString::number(capturedKey.vkCode);
            break;
        case RowCombination: {
            QStringList codes;
            for (const Key &key : qAsConst(comboKeys))
                codes << QString::number(key.vkCode);
            assignment.value = codes.join(QLatin1Char(','));
            break;
        }
        case RowMedia:
            assignment.value = QString::number(checkedPosition(mediaGroup));
            break;
        case RowMouse:
            assignment.value = QString::number(checkedPosition(mouseGroup));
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
            currentManager->setKeyAssignment(layer, assignment, fnFlag, fnKeys);
    }

    // The manager may have gone while its message was shown.
    if (!currentManager)
        return;
    if (layer == 0)
        ui->device->markEditedKeys(currentManager->currentConfig.keySet.keys());
    else
        ui->device->markEditedFnKeys(currentManager->currentConfig.fnSet.keys(), fnKeys);
    endKeyEdit();
}

void PageKeyboard::on_btnKeyCancel_clicked()
{
    showKeyAssignment(selectedKeyBtn);
    endKeyEdit();
}

void PageKeyboard::on_btnTool_clicked()
{
    if (!currentManager)
        return;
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
void PageKeyboard::optionChanged()
{
    if (currentManager)
        setKeyButtonsEnabled(true);
}

void PageKeyboard::on_editCount_editingFinished() { optionChanged(); }
void PageKeyboard::on_radioMacro1_clicked() { optionChanged(); }
void PageKeyboard::on_radioMacro2_clicked() { optionChanged(); }
void PageKeyboard::on_radioMacro3_clicked() { optionChanged(); }
void PageKeyboard::on_radioMacro4_clicked() { optionChanged(); }
void PageKeyboard::on_radioMedia1_clicked() { optionChanged(); }
void PageKeyboard::on_radioMedia2_clicked() { optionChanged(); }
void PageKeyboard::on_radioMedia3_clicked() { optionChanged(); }
void PageKeyboard::on_radioMedia4_clicked() { optionChanged(); }
void PageKeyboard::on_radioMedia5_clicked() { optionChanged(); }
void PageKeyboard::on_radioMedia6_clicked() { optionChanged(); }
void PageKeyboard::on_radioMedia7_clicked() { optionChanged(); }
void PageKeyboard::on_radioMouse1_clicked() { optionChanged(); }
void PageKeyboard::on_radioMouse2_clicked() { optionChanged(); }
void PageKeyboard::on_radioMouse3_clicked() { optionChanged(); }
void PageKeyboard::on_radioMouse4_clicked() { optionChanged(); }
void PageKeyboard::on_radioMouse5_clicked() { optionChanged(); }
void PageKeyboard::on_textEdit_textChanged() { optionChanged(); }

void PageKeyboard::on_cBoxMacro_activated(int index)
{
    Q_UNUSED(index)
    optionChanged();
}

void PageKeyboard::on_cBoxConfig_activated(int index)
{
    Q_UNUSED(index)
    optionChanged();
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
    if (!ui->leftLayout1->isHidden())
        p.rx() += ui->leftLayout1->width();
    const int x = int(p.x() + pos.x() - (w - keybtn.width * pageZoom) * s * 0.5);
    const int y = int(p.y() + pos.y() - (h + 3) * s);

    QString title = languageText(QStringLiteral("feature1"));
    QString name = key.name;
    QString text = key.name;
    const DeviceConfig &config = currentManager->currentConfig;
    const bool hasFn = currentManager->device.hasFn;
    if (!hasFn || ui->btnKeyDefault->isChecked()) {
        const auto found = config.keySet.constFind(keybtn.index);
        if (found != config.keySet.cend()) {
            title = languageText(featureKeys.value(found->type));
            featureText(found->type, found->value, text);
        }
    } else if (ui->btnKeyFn->isChecked()) {
        name = QStringLiteral("Fn+%1").arg(key.name);
        const auto main = config.keySet.constFind(keybtn.index);
        if (main != config.keySet.cend() && main->type == RowFn) {
            title = languageText(QStringLiteral("feature11"));
            text = QStringLiteral("Fn");
        } else {
            text = defaultFunction(keybtn);
            const auto found = config.fnSet.constFind(keybtn.index);
            if (found != config.fnSet.cend()) {
                title = languageText(featureKeys.value(found->type));
                featureText(found->type, found->value, text);
            }
        }
    }
    const bool note = keybtn.editable == 0 || (keybtn.editable == 1 && ui->btnKeyDefault->isChecked())
                      || (keybtn.editable == 2 && ui->btnKeyFn->isChecked());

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
    ui->editKey->setText(key.name);
    capturedKey = key;
    ui->editKey->setFocus(Qt::OtherFocusReason);
    setKeyButtonsEnabled(true);
}

void PageKeyboard::onVirtualKeyboardClicked(QList<VirKeyBtn> keys)
{
    if (!currentManager)
        return;
    comboKeys.clear();
    QString text;
    for (int i = 0; i < keys.size(); ++i) {
        const Key key = keyName(keys.at(i).vkCode);
        text += (i == 0 ? QString() : QStringLiteral(" + ")) + key.value;
        comboKeys.append(key);
    }
    ui->editKey->setText(text);
    ui->editKey->setFocus(Qt::OtherFocusReason);
    setKeyButtonsEnabled(true);
}

void PageKeyboard::addComKey(Key key)
{
    const bool held = std::any_of(comboKeys.cbegin(), comboKeys.cend(),
                                  [&key](const Key &k) { return k.vkCode == key.vkCode; });
    if (held || comboKeys.size() >= 3 || (comboKeys.size() == 2 && !isModifier(comboKeys.at(1).vkCode)))
        return;
    comboKeys.append(key);
    QStringList shown;
    if (comboKeys.size() == 1) {
        shown << key.value;
    } else {
        for (const Key &k : qAsConst(comboKeys))
            shown << (isModifier(k.vkCode) ? k.value : k.name);
    }
    ui->editKey->setText(shown.join(QStringLiteral(" + ")));
    ui->editKey->setFocus(Qt::OtherFocusReason);
    setKeyButtonsEnabled(true);
}

// ---- the event filter --------------------------------------------------------------

void PageKeyboard::keyEditEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        if (capturing)
            break;
        const int row = currentFeatureRow();
        if (row == RowRemap) {
            capturing = true;
            emit recordStart(QStringLiteral("key"));
        } else if (row == RowCombination) {
            capturing = true;
            comboKeys.clear();
            emit recordStart(QStringLiteral("comKey"));
        }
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
        const int row = currentFeatureRow();
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!ui->editKey->isEnabled() || (row != RowRemap && row != RowCombination)
            || mouse->button() != Qt::LeftButton)
            break;
        virtualKeyboard->setSingleKey(row == RowRemap);
        const QPoint p = ui->btnLightCancel->pos();
        virtualKeyboard->move(int(p.x() + 180 * scaleFactor), int(p.y() + 120 * scaleFactor));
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
    if (currentManager) {
        if (watched == ui->btnRibEdit) {
            if (enter || leave)
                setIconPath(ui->btnRibEdit, enter ? QStringLiteral(":/image/icon_ribEdit2.png")
                                                  : QStringLiteral(":/image/icon_ribEdit1.png"));
        } else if (watched == ui->editKey) {
            keyEditEvent(event);
        } else if (watched == ui->btnTool || watched == ui->btnConfigEdit) {
            if (enter || leave)
                setIconPath(static_cast<QAbstractButton *>(watched),
                            enter ? QStringLiteral(":/image/def_more2.png") : QStringLiteral(":/image/def_more1.png"));
        } else if (watched == ui->labWinBtn) {
            if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                ControlPanel::instance().openKeyboardSettings();
        } else if (watched == virtualKeyboard) {
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
                ui->editKey->setText(ui->editKey->text());
                ui->editKey->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    // The rename row and the on-board button.
    profileEventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}
