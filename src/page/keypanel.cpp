/*
 * Shows the assignment of one key in a list of features with option widgets beside it, and turns
 * those widgets back into an assignment to save. On the way in, showRow looks up the key's entry,
 * hides and resets the options, and fills those of the chosen row; on the way out, store has read
 * build an entry and passes it to the manager. The capture and picker methods collect keys in
 * lists owned by the caller and show them in the key field. Row numbers double as entry types and
 * button positions as stored values, so the order of both is part of the saved data.
 */
#include "page/keypanel.h"

#include "manager/keydevicemanager.h"
#include "page/pagelists.h"
#include "widget/item/featureitem.h"
#include "widget/virtualkeyboard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTextEdit>

#include <algorithm>

namespace {

// Position of the checked button in its group; 0 when none is checked.
int checkedPosition(const QButtonGroup *group)
{
    // Positions follow the order in which the buttons joined the group, and read stores them
    // unchanged, so reordering the buttons would give saved entries another meaning.
    return std::max(0, group->buttons().indexOf(group->checkedButton()));
}

void checkPosition(QButtonGroup *group, int position)
{
    // value() yields a null pointer for a position outside the list, in which case the checked
    // button stays as it is.
    if (QAbstractButton *button = group->buttons().value(position))
        button->setChecked(true);
}

} // namespace

// The context object bounds the connections: Qt drops them when it is destroyed, so the callback
// can't outlive it.
void KeyPanel::connectChanges(const Widgets &w, QObject *context, const std::function<void()> &changed)
{
    for (QButtonGroup *group : {w.macroModeGroup, w.mediaGroup, w.mouseGroup})
        QObject::connect(group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), context,
                         [changed](QAbstractButton *) { changed(); });
    QObject::connect(w.repeatEdit, &QLineEdit::editingFinished, context, changed);
    // Unlike button clicks and box activations, textChanged also fires when code alters the text,
    // so filling the panel can call the callback too.
    QObject::connect(w.textEdit, &QTextEdit::textChanged, context, changed);
    for (QComboBox *box : {w.macroBox, w.profileBox})
        QObject::connect(box, QOverload<int>::of(&QComboBox::activated), context, [changed](int) { changed(); });
}

// The model pointer is passed by reference, so a model set by the fill reaches the caller, and the
// first row is made current only afterwards. With no keys the title keeps its text.
void KeyPanel::fillRows(const Widgets &w, QWidget *page, QStandardItemModel *&model, const QStringList &keys)
{
    PageLists::fillFeatureRows(page, w.list, model, keys);
    if (!keys.isEmpty())
        w.title->setText(languageText(keys.first()));
    w.list->setCurrentIndex(model->index(0, 0));
}

// Null before the list has a model and for a row without a feature widget, so callers check the
// result.
FeatureItem *KeyPanel::row(int row) const
{
    if (!model)
        return nullptr;
    return qobject_cast<FeatureItem *>(w.list->indexWidget(model->index(row, 0)));
}

// Gives -1 when the list has no current row.
int KeyPanel::currentRow() const
{
    return w.list->currentIndex().row();
}

// The Fn row is shrunk to height 0 instead of being removed, because the remaining rows must keep
// their numbers: those numbers are the entry types.
void KeyPanel::listFnRow(bool listed)
{
    if (!model)
        return;
    for (int r = 0; r < model->rowCount(); ++r) {
        FeatureItem *item = row(r);
        if (!item || item->index != RowFn)
            continue;
        model->item(r)->setSizeHint(scaledSize(148, listed ? 35 : 0));
        item->setVisible(listed);
    }
}

void KeyPanel::hideOptions()
{
    // The default row leaves the key field disabled, so it is enabled again before another row
    // uses it.
    w.keyEdit->setEnabled(true);
    for (QWidget *option : {static_cast<QWidget *>(w.keyEdit), static_cast<QWidget *>(w.tool),
                            static_cast<QWidget *>(w.macroBox), static_cast<QWidget *>(w.profileBox), w.macroTitle,
                            w.macroModes, w.mediaChoices, w.mouseChoices, static_cast<QWidget *>(w.textEdit)})
        option->hide();
}

// Puts neutral values into the option widgets, so that nothing from the previous key or row
// remains. It has to run before showOptions, which writes only what a stored entry supplies and
// otherwise relies on these values.
void KeyPanel::resetOptions(int selected, const QString &title)
{
    if (model) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (FeatureItem *item = row(r))
                item->setSelected(r == selected);
        }
        w.list->setCurrentIndex(model->index(selected, 0));
    }
    w.title->setText(title);
    w.keyEdit->clear();
    w.macroBox->setCurrentIndex(0);
    w.firstMacroMode->setChecked(true);
    w.repeatEdit->setText(QStringLiteral("1"));
    w.firstMedia->setChecked(true);
    w.firstMouse->setChecked(true);
    w.textEdit->clear();
    w.profileBox->setCurrentIndex(0);
}

void KeyPanel::setSaveEnabled(bool enabled)
{
    w.cancel->setEnabled(enabled);
    w.save->setEnabled(enabled);
}

// The caller chooses only the horizontal alignment. A disabled field also keeps opensPicker from
// accepting a press.
void KeyPanel::showKeyEdit(const QString &text, Qt::Alignment horizontal, bool enabled)
{
    w.keyEdit->setText(text);
    w.keyEdit->setAlignment(horizontal | Qt::AlignVCenter);
    w.keyEdit->setEnabled(enabled);
    w.keyEdit->show();
}

void KeyPanel::fillMacroOptions(const KeyAssignment &entry)
{
    const int number = entry.value.toInt();
    // The entry holds the macro's index, not its place in the list: with indexes 3, 7 and 9, a
    // stored 7 selects box position 1. Without a match the box stays where resetOptions put it.
    // The box must list the macros in the order of macroList.
    for (int i = 0; i < macroList.size(); ++i) {
        if (macroList.at(i).index == number) {
            w.macroBox->setCurrentIndex(i);
            break;
        }
    }
    if (entry.mode >= 0 && entry.mode < w.macroModeGroup->buttons().size())
        checkPosition(w.macroModeGroup, entry.mode);
    w.repeatEdit->setText(QString::number(entry.repeat));
}

void KeyPanel::checkStoredChoice(QButtonGroup *group, const QString &value)
{
    // A media entry may carry more after its number.
    const int n = storedPosition(value.section(QLatin1Char(','), 0, 0), group->buttons().size());
    if (n >= 0)
        checkPosition(group, n);
}

std::optional<KeyAssignment> KeyPanel::showRow(int row, const QMap<int, KeyAssignment> &layer, int keyIndex,
                                               const QList<DeviceConfig> &configs, const KeyTable &table,
                                               const Shown &shown)
{
    // A copy: filling the widgets may reach the profile.
    std::optional<KeyAssignment> stored;
    const auto found = layer.constFind(keyIndex);
    // An entry of another type counts as nothing stored, since its value would be read in the
    // wrong format: a list of key codes is no macro index.
    if (found != layer.cend() && found->type == row)
        stored = *found;
    // The order matters: hiding and resetting after showOptions would wipe out what it has just
    // filled in.
    hideOptions();
    resetOptions(row, shown.title);
    showOptions(row, stored ? &*stored : nullptr, configs, table, shown);
    return stored;
}

// A key without an entry counts as default, which mirrors read, where the default row asks for a
// reset instead of an entry.
int KeyPanel::storedRow(const QMap<int, KeyAssignment> &layer, int keyIndex)
{
    const auto found = layer.constFind(keyIndex);
    return found == layer.cend() ? int(RowDefault) : found->type;
}

// A null entry means that the key has nothing stored for this row, so the widgets keep their reset
// values. Rows without options, such as RowDisable and RowFn, end in the default branch and show
// nothing.
void KeyPanel::showOptions(int row, const KeyAssignment *stored, const QList<DeviceConfig> &configs,
                           const KeyTable &table, const Shown &shown)
{
    switch (row) {
    case RowDefault:
        showKeyEdit(stored ? shown.storedDefaultText : shown.defaultText, Qt::AlignHCenter, false);
        break;
    case RowMacro:
        if (stored)
            fillMacroOptions(*stored);
        w.macroBox->show();
        w.macroTitle->show();
        w.macroModes->show();
        break;
    case RowRemap:
        showKeyEdit(stored ? table.value(stored->value.toInt()).name : QString(), Qt::AlignHCenter, true);
        break;
    case RowCombination:
        showKeyEdit(stored ? combinationText(stored->value, table, QStringLiteral(" + ")) : QString(),
                    Qt::AlignHCenter, true);
        break;
    case RowMedia:
        if (stored)
            checkStoredChoice(w.mediaGroup, stored->value);
        w.mediaChoices->show();
        break;
    case RowMouse:
        if (stored)
            checkStoredChoice(w.mouseGroup, stored->value);
        w.mouseChoices->show();
        break;
    case RowText:
        if (stored)
            w.textEdit->setPlainText(stored->value);
        w.textEdit->show();
        if (shown.focusText)
            w.textEdit->setFocus(Qt::OtherFocusReason);
        break;
    case RowLaunch:
        showKeyEdit(stored ? stored->value : QString(), Qt::AlignLeft, true);
        w.tool->show();
        break;
    case RowProfile:
        if (stored) {
            // The last profile of that number, should a file hold two.
            const int number = stored->value.toInt();
            // The number is matched against the profiles' indexes: with 1, 2 and 2, a stored 2
            // selects box position 2.
            for (int i = configs.size() - 1; i >= 0; --i) {
                if (configs.at(i).index == number) {
                    w.profileBox->setCurrentIndex(i);
                    break;
                }
            }
        }
        w.profileBox->show();
        break;
    default:
        break;
    }
}

// The assignment is complete only when the result is Store; on the other results it may be
// untouched or partly filled. Incomplete means that the row still needs a key or a text, Nothing
// that there is no valid choice to save. The key and keyIndex fields are left to the caller.
KeyPanel::Reading KeyPanel::read(int row, const Key &captured, const QList<Key> &combination,
                                 const QList<DeviceConfig> &configs, KeyAssignment &assignment) const
{
    if (row == RowDefault)
        return Reading::Reset;
    if (row < RowMacro || row > RowFn)
        return Reading::Nothing;
    // Mode and repeat start at 0, so rows other than the macro row store no leftovers in them.
    assignment.type = row;
    assignment.mode = 0;
    assignment.repeat = 0;
    switch (row) {
    case RowMacro: {
        const int position = w.macroBox->currentIndex();
        // The position is -1 while the box is empty, and the list may be shorter than the box, so
        // both ends are checked before at().
        if (position < 0 || position >= macroList.size())
            return Reading::Nothing;
        assignment.value = QString::number(macroList.at(position).index);
        assignment.mode = checkedPosition(w.macroModeGroup);
        // The repeat count matters only for the mode at position 1; other modes store 0. Text that
        // isn't a number also becomes 0.
        if (assignment.mode == 1)
            assignment.repeat = w.repeatEdit->text().toInt();
        break;
    }
    case RowRemap:
        // A remap to no key would put a wrong entry into the device's key table.
        if (captured.vkCode < 0)
            return Reading::Incomplete;
        assignment.value = QString::number(captured.vkCode);
        break;
    case RowCombination: {
        if (combination.isEmpty())
            return Reading::Incomplete;
        QStringList codes;
        for (const Key &key : combination)
            codes << QString::number(key.vkCode);
        // Codes 17 and 65 become "17,65", the form that combinationText splits again.
        assignment.value = codes.join(QLatin1Char(','));
        break;
    }
    case RowMedia:
        assignment.value = QString::number(checkedPosition(w.mediaGroup));
        break;
    case RowMouse:
        assignment.value = QString::number(checkedPosition(w.mouseGroup));
        break;
    case RowText:
        assignment.value = w.textEdit->toPlainText();
        if (assignment.value.isEmpty())
            return Reading::Incomplete;
        break;
    case RowLaunch:
        assignment.value = w.keyEdit->text();
        if (assignment.value.isEmpty())
            return Reading::Incomplete;
        break;
    case RowDisable:
        // This row has no options to read, so its value is fixed and can't be incomplete.
        assignment.value = QStringLiteral("0");
        break;
    case RowProfile: {
        const int position = w.profileBox->currentIndex();
        if (position < 0 || position >= configs.size())
            return Reading::Nothing;
        // The profile's own index is stored, not its box position, and showOptions searches for
        // that index on the way back.
        assignment.value = QString::number(configs.at(position).index);
        break;
    }
    case RowFn:
        assignment.value = QStringLiteral("500");
        break;
    }
    return Reading::Store;
}

// Returns false only when a key or a text is still lacking, so the caller can keep the panel open
// for input; a row with nothing to save also counts as done.
bool KeyPanel::store(KeyDeviceManager *manager, const KeyBtn &key, const Key &captured,
                     const QList<Key> &combination, bool fnShown, QList<int> &fnKeys) const
{
    // Layer 1 needs both a device with an Fn layer and the Fn view; otherwise the change goes to
    // layer 0.
    const int layer = manager->device.hasFn && fnShown ? 1 : 0;
    KeyAssignment assignment;
    assignment.key = manager->layoutKeyTable.value(key.vkCode);
    assignment.keyIndex = key.index;
    switch (read(currentRow(), captured, combination, manager->device.configs, assignment)) {
    case Reading::Incomplete:
        return false;
    case Reading::Reset:
        manager->resetKeyAssignment(layer, fnShown, fnKeys);
        break;
    case Reading::Store:
        manager->setKeyAssignment(layer, assignment, fnShown, fnKeys);
        break;
    case Reading::Nothing:
        break;
    }
    return true;
}

void KeyPanel::focusKeyEdit() const
{
    // connectChanges doesn't watch the key field, so a captured or picked key enables the buttons
    // here.
    w.keyEdit->setFocus(Qt::OtherFocusReason);
    w.cancel->setEnabled(true);
    w.save->setEnabled(true);
}

// An empty result means that no capture was started, either because one is running or because the
// row takes no keys. The early return also keeps a repeated call from clearing the keys collected
// so far.
QString KeyPanel::startCapture(bool &capturing, QList<Key> &combination) const
{
    if (capturing)
        return {};
    const int row = currentRow();
    if (row != RowRemap && row != RowCombination)
        return {};
    capturing = true;
    if (row == RowRemap)
        return QStringLiteral("key");
    combination.clear();
    return QStringLiteral("comKey");
}

// The event must be a mouse event, as the cast isn't checked. singleKey is written only when the
// result is true.
bool KeyPanel::opensPicker(const QEvent *press, bool &singleKey) const
{
    const int row = currentRow();
    if (!w.keyEdit->isEnabled() || (row != RowRemap && row != RowCombination)
        || static_cast<const QMouseEvent *>(press)->button() != Qt::LeftButton)
        return false;
    singleKey = row == RowRemap;
    return true;
}

QPoint KeyPanel::pickerPosition(const QWidget *anchor)
{
    // The offset grows with the scale: at a factor of 1.5, an anchor at (100, 40) gives (370,
    // 220), in the coordinates of the anchor's parent.
    const QPoint p = anchor->pos();
    return QPoint(int(p.x() + 180 * scaleFactor), int(p.y() + 120 * scaleFactor));
}

bool KeyPanel::acceptsCombinationKey(const QList<Key> &combination, const Key &key)
{
    const bool held = std::any_of(combination.cbegin(), combination.cend(),
                                  [&key](const Key &k) { return k.vkCode == key.vkCode; });
    // At most three different keys are taken, and a third only after a second that is a modifier:
    // modifier, modifier, letter passes, but modifier, letter, letter is refused. The size test
    // comes first, so at(1) is reached only with two keys present.
    return !held && combination.size() < 3 && (combination.size() != 2 || VirtualKeyboard::isModifier(combination.at(1).vkCode));
}

void KeyPanel::appendCombinationKey(QList<Key> &combination, const Key &key) const
{
    // Nothing is checked here, so acceptsCombinationKey has to be asked first.
    combination.append(key);
    QStringList shown;
    if (combination.size() == 1) {
        shown << key.value;
    } else {
        // The whole text is rebuilt, because a first key that isn't a modifier changes from its
        // value to its name once a second key joins it.
        for (const Key &k : qAsConst(combination))
            shown << (VirtualKeyboard::isModifier(k.vkCode) ? k.value : k.name);
    }
    w.keyEdit->setText(shown.join(QStringLiteral(" + ")));
    focusKeyEdit();
}

void KeyPanel::showPickedCombination(QList<Key> &combination, const QList<VirKeyBtn> &picked,
                                     const KeyTable &table) const
{
    // The picked keys replace whatever was captured before, in the order they were picked.
    combination.clear();
    QStringList legends;
    for (const VirKeyBtn &button : picked) {
        const Key key = table.value(button.vkCode);
        combination.append(key);
        legends << key.value;
    }
    w.keyEdit->setText(legends.join(QStringLiteral(" + ")));
    focusKeyEdit();
}

void KeyPanel::showPickedKey(const Key &key) const
{
    w.keyEdit->setText(key.name);
    focusKeyEdit();
}

QString KeyPanel::combinationText(const QString &value, const KeyTable &table, const QString &separator)
{
    QStringList parts;
    // With 17 a modifier and 65 not, "17,65" gives the value of the first key and the name of the
    // second, joined by the separator. An empty string still yields one part, which is looked up
    // as code 0.
    for (const QString &part : value.split(QLatin1Char(','))) {
        const int code = part.toInt();
        const Key key = table.value(code);
        parts << (VirtualKeyboard::isModifier(code) ? key.value : key.name);
    }
    return parts.join(separator);
}

int KeyPanel::storedPosition(const QString &value, int count)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    // toInt returns 0 for text that isn't a number, so ok is needed to tell it from position 0.
    // With a count of 5, "4" gives 4, while "5" and "x" give -1.
    return ok && n >= 0 && n < count ? n : -1;
}
