#pragma once
// The macro editor page. It edits the global macroList in place: every
// change is written back at once and saved (and uploaded while a user is
// logged in). The main window takes the numbers of edited macros and the
// saved flag before it switches pages, and routes the captured key and
// button events of a recording here.
//
// Split by area: the list and event editing (pagemacro.cpp), recording
// (pagemacro_record.cpp), the macro files (pagemacro_files.cpp) and the
// form's scale, texts and hover tips (pagemacro_layout.cpp).

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/keyrecords.h"
#include "core/macro.h"
#include "core/settingsxml.h"
#include "page/pagescale.h"

class HttpManager;
class QStandardItemModel;
class ToolTipPopUp;

namespace Ui {
class PageMacro;
}

class PageMacro : public QWidget
{
    Q_OBJECT

public:
    explicit PageMacro(QWidget *parent = nullptr);
    ~PageMacro() override;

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
        if (!m_pageScale.upToDate())
            layOut();
    }
    void setLanguage();
    void setEditKey(Key key);
    void recordKeyEvent(const QString &type, Key key, const QString &state);
    void recordMouseEvent(const QString &type, const QString &name, int keyCode, const QString &state);
    void restartEventTimer();
    void refreshMacroList();
    void loadMacros();
    void reloadMacros();
    QList<int> takeEditedMacros();
    bool takeMacrosSaved();
    // Who calls a macro, one line per device and profile, and the release of
    // those keys and buttons to their own function; the main window answers
    // for every device. A macro that keys call is deleted only once the user
    // agreed, and its keys are released with it. Without them nothing is asked.
    void setMacroBindings(std::function<QStringList(int number)> users, std::function<void(int number)> release);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void recordStart(QString type);
    void recordStop();

private slots:
    void on_btnMacroAdd_clicked();
    void on_btnMacroImport_clicked();
    void on_radioDelay1_clicked();
    void on_radioDelay2_clicked();
    void on_radioDelay3_clicked();
    void on_btnRecord_clicked();
    void on_listView1_clicked(QModelIndex index);
    void onListView1ItemSelected(int index);
    void onListView1ItemEdit(int index, QString type);
    void onListView1ItemRename(int index, QString name);
    void on_btnInset_clicked();
    void on_btnClear_clicked();
    void on_btnDelete_clicked();
    void on_btnDown_clicked();
    void on_btnUp_clicked();
    void on_listView2_clicked(QModelIndex index);
    void on_editDelay2_editingFinished();
    void on_radioKey_clicked();
    void on_radioMouse_clicked();
    void on_editKey_editingFinished();
    void on_radioMouseLeft_clicked();
    void on_radioMouseMiddle_clicked();
    void on_radioMouseRight_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class TestMacroPage;

    bool hasMacro() const;
    bool hasEvent() const;
    Macro &macro();
    int findPartner(const MacroEvent &event, int row) const;
    int nextMacroTag() const;
    void appendEventRow(const MacroEvent &event);
    void markEdited();
    void markEdited(int number);
    bool saveMacros();
    void showSaveFailure();
    void deleteMacro(int index);
    // The question before a macro that keys call goes; true to go on.
    bool confirmDeletion(const Macro &macro, const QStringList &users);
    void exportMacro(int index);
    qint64 elapsedSinceEvent() const;
    void appendMacroRow(int i);
    void addMacroAtEnd(Macro macro);
    void setMacroModel();
    void setEventModel();
    void rebuildEventRows();
    void selectMacroRow(int row);
    void selectEventRow(int row);
    void showEditedEvent(int partner);
    void setMouseButton(const QString &name, int keyCode);
    void recordEvent(MacroEvent event);
    bool roomFor(const MacroEvent &event) const;
    void stopRecording();
    void showToolTip(QWidget *button, const QString &text);

    QElapsedTimer eventTimer;
    bool macrosSaved = false;
    QList<int> editedMacros;
    Ui::PageMacro *ui;
    HttpManager *webClient;
    bool firstEvent = false;
    bool recording = false;
    bool recordHovered = false;
    QString macroFolder;
    SettingsXml settings;
    QStandardItemModel *macroModel = nullptr;
    QStandardItemModel *eventModel = nullptr;
    int currentMacro = -1;
    int currentEvent = -1;
    Key pendingKey;
    QHash<int, int> heldTags;
    ToolTipPopUp *toolTip = nullptr;
    int listWidth = 0;

    // Monotonic milliseconds behind eventTimer; tests replace it.
    std::function<qint64()> clockMs;
    qint64 eventStart = -1;
    std::function<QStringList(int number)> macroUsers;
    std::function<void(int number)> releaseMacroUsers;
    // Sends the written macro file to the user's account; tests replace it.
    std::function<void(const QString &path)> upload;

    PageScale m_pageScale;
};
