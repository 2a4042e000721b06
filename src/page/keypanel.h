#pragma once
// The key-assignment column the keyboard and mouse pages show beside their
// picture: the list of assignment kinds (one FeatureItem row each, the row
// number being the assignment's type) and the option widgets of each kind.
// Both forms name these widgets alike, so one KeyPanel, made on demand from
// either form, fills them and reads them back. It holds only pointers: the
// page owns every widget and the list's model.

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <optional>

#include "core/global.h"

class FeatureItem;
class KeyDeviceManager;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QEvent;
class QPoint;
class QLabel;
class QLineEdit;
class QListView;
class QObject;
class QStandardItemModel;
class QTextEdit;
class QWidget;

class KeyPanel
{
public:
    // Rows of the list of kinds; a row is the assignment's type.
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

    struct Widgets
    {
        QListView *list = nullptr;
        QLabel *title = nullptr;
        QLineEdit *keyEdit = nullptr;
        QAbstractButton *tool = nullptr;
        QComboBox *macroBox = nullptr;
        QComboBox *profileBox = nullptr;
        QWidget *macroTitle = nullptr;
        QWidget *macroModes = nullptr;
        QWidget *mediaChoices = nullptr;
        QWidget *mouseChoices = nullptr;
        QTextEdit *textEdit = nullptr;
        QLineEdit *repeatEdit = nullptr;
        QAbstractButton *firstMacroMode = nullptr;
        QAbstractButton *firstMedia = nullptr;
        QAbstractButton *firstMouse = nullptr;
        QAbstractButton *save = nullptr;
        QAbstractButton *cancel = nullptr;
        QButtonGroup *macroModeGroup = nullptr;
        QButtonGroup *mediaGroup = nullptr;
        QButtonGroup *mouseGroup = nullptr;
    };

    template<class Form>
    static Widgets widgetsOf(Form *ui, QButtonGroup *macroModes, QButtonGroup *media, QButtonGroup *mouse)
    {
        Widgets w;
        w.list = ui->listViewZdy;
        w.title = ui->labGnTitle;
        w.keyEdit = ui->editKey;
        w.tool = ui->btnTool;
        w.macroBox = ui->cBoxMacro;
        w.profileBox = ui->cBoxConfig;
        w.macroTitle = ui->itemTitleLayout2;
        w.macroModes = ui->itemRadioLayout1;
        w.mediaChoices = ui->itemRadioLayout2;
        w.mouseChoices = ui->itemRadioLayout3;
        w.textEdit = ui->textEdit;
        w.repeatEdit = ui->editCount;
        w.firstMacroMode = ui->radioMacro1;
        w.firstMedia = ui->radioMedia1;
        w.firstMouse = ui->radioMouse1;
        w.save = ui->btnKeySave;
        w.cancel = ui->btnKeyCancel;
        w.macroModeGroup = macroModes;
        w.mediaGroup = media;
        w.mouseGroup = mouse;
        return w;
    }

    // Calls `changed` whenever the user changes an option: a choice, the
    // repeat count, the text, a box's entry.
    static void connectChanges(const Widgets &w, QObject *context, const std::function<void()> &changed);

    KeyPanel(const Widgets &widgets, QStandardItemModel *model)
        : w(widgets), model(model)
    {
    }

    // A new list of kinds for `keys` (language keys), the first one chosen;
    // the model and row widgets it replaces are freed.
    static void fillRows(const Widgets &w, QWidget *page, QStandardItemModel *&model, const QStringList &keys);

    FeatureItem *row(int row) const;
    int currentRow() const;
    // The Fn-key row is listed (full height) or not (no height, hidden).
    void listFnRow(bool listed);

    void hideOptions();
    // Selects `row` and puts every option back to its first choice.
    void resetOptions(int row, const QString &title);
    void setSaveEnabled(bool enabled);
    void showKeyEdit(const QString &text, Qt::Alignment horizontal, bool enabled);

    // What the option column shows for a kind besides the stored entry.
    struct Shown
    {
        QString title;               // the kind's name over the options
        QString defaultText;         // the default row of a key with no entry of that kind
        QString storedDefaultText;   // the default row of a key whose entry is the default
        bool focusText = false;      // the text row takes the focus
    };
    // Selects `row` and shows its options for the key `keyIndex`, filled from
    // its entry of that kind in `layer`; that entry, if it has one.
    std::optional<KeyAssignment> showRow(int row, const QMap<int, KeyAssignment> &layer, int keyIndex,
                                         const QList<DeviceConfig> &configs, const KeyTable &table,
                                         const Shown &shown);
    // The kind of the key's entry in `layer`; the default row when it has none.
    static int storedRow(const QMap<int, KeyAssignment> &layer, int keyIndex);

    // The capture a focus on the key field starts, unless one runs: "key" on
    // the remap row, "comKey" on the combination row (whose keys go); empty
    // on other rows.
    QString startCapture(bool &capturing, QList<Key> &combination) const;
    // A left press on the enabled key field of the remap or combination row
    // opens the picker, for one key on the remap row.
    bool opensPicker(const QEvent *press, bool &singleKey) const;
    // Where the picker opens: below and right of `anchor` (the lighting Cancel button).
    static QPoint pickerPosition(const QWidget *anchor);

    // Stores what the options say for `key` in the layer shown (the Fn layer
    // where the device has one and `fnShown`), or resets its entry on the
    // default row. False while the edit is incomplete (nothing captured or
    // typed yet): nothing is stored and the edit goes on.
    bool store(KeyDeviceManager *manager, const KeyBtn &key, const Key &captured, const QList<Key> &combination,
               bool fnShown, QList<int> &fnKeys) const;

    // A combination is at most three keys, and only a modifier may be followed.
    static bool acceptsCombinationKey(const QList<Key> &combination, const Key &key);
    // Appends an accepted key and shows the combination in the key field.
    void appendCombinationKey(QList<Key> &combination, const Key &key) const;
    // A combination completed on the on-screen picker.
    void showPickedCombination(QList<Key> &combination, const QList<VirKeyBtn> &picked, const KeyTable &table) const;
    // A single key picked or captured.
    void showPickedKey(const Key &key) const;

    // "Ctrl + A" for "162,65": modifiers by their legend, other keys by name.
    static QString combinationText(const QString &value, const KeyTable &table, const QString &separator);
    // A stored number within [0, count); -1 for anything else, an empty text included.
    static int storedPosition(const QString &value, int count);

private:
    enum class Reading {
        Reset,        // the default row: the key's entry goes
        Store,        // the assignment is complete
        Nothing,      // no macro or profile to point at: nothing stored, the edit ends
        Incomplete,   // nothing captured or typed yet: the edit goes on
    };
    // Reads the options of `row` into the assignment's type, mode, repeat count and value.
    Reading read(int row, const Key &captured, const QList<Key> &combination, const QList<DeviceConfig> &configs,
                 KeyAssignment &assignment) const;
    void showOptions(int row, const KeyAssignment *stored, const QList<DeviceConfig> &configs, const KeyTable &table,
                     const Shown &shown);
    void fillMacroOptions(const KeyAssignment &entry);
    void checkStoredChoice(QButtonGroup *group, const QString &value);
    void focusKeyEdit() const;

    Widgets w;
    QStandardItemModel *model;
};
