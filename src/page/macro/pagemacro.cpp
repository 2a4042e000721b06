/*
 * Keeps three things in step: the macro list, the two list views whose rows are widgets, and the
 * property panel for one event. A click on a macro marks its row, the row's signal brings its
 * events into the second list, and a click there opens the panel. Edits change macroList, refresh
 * the rows, save, and usually note the macro's number for takeEditedMacros(). currentMacro and
 * currentEvent are list positions with -1 for none, so hasMacro() or hasEvent() is checked before
 * macro() is used. A press and its release share a tag, by which findPartner() pairs them.
 */
#include "page/macro/pagemacro.h"

#include "ui_pagemacro.h"

#include "account/httpmanager.h"
#include "core/global.h"
#include "core/macrobindings.h"
#include "page/macro/macroitem.h"
#include "page/macro/recorditem.h"
#include "widget/pictureonpolish.h"
#include "widget/popup/mmessagebox.h"
#include "widget/popup/tooltippopup.h"
#include "widget/mstackedwidget.h"

#include <QButtonGroup>
#include <QDebug>
#include <QIntValidator>
#include <QPointer>
#include <QStandardItemModel>

#include <utility>

namespace {
constexpr int MaxDelay = 60000;
} // namespace

PageMacro::PageMacro(QWidget *parent)
    : QWidget(MStackedWidget::pageParent(parent))
    , ui(new Ui::PageMacro)
    , webClient(new HttpManager)
{
    ui->setupUi(this);
    PictureOnPolish::watch(this);
    editedMacros.clear();
    for (QWidget *w : {static_cast<QWidget *>(ui->btnMacroAdd), static_cast<QWidget *>(ui->btnMacroImport),
                       static_cast<QWidget *>(ui->btnRecord), static_cast<QWidget *>(ui->btnInset),
                       static_cast<QWidget *>(ui->btnClear), static_cast<QWidget *>(ui->btnDelete),
                       static_cast<QWidget *>(ui->btnUp), static_cast<QWidget *>(ui->btnDown),
                       static_cast<QWidget *>(ui->editKey)})
        w->installEventFilter(this);

    // Radio buttons with a common parent exclude one another as a single set; separate groups let
    // a delay, a kind and a mouse button be chosen at the same time.
    auto *delays = new QButtonGroup(this);
    delays->addButton(ui->radioDelay1);
    delays->addButton(ui->radioDelay2);
    delays->addButton(ui->radioDelay3);
    ui->radioDelay1->setChecked(true);
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(ui->radioKey);
    kinds->addButton(ui->radioMouse);
    ui->radioKey->setChecked(true);
    auto *buttons = new QButtonGroup(this);
    buttons->addButton(ui->radioMouseLeft);
    buttons->addButton(ui->radioMouseMiddle);
    buttons->addButton(ui->radioMouseRight);
    ui->radioMouseLeft->setChecked(true);
    ui->editDelay1->setValidator(new QIntValidator(0, MaxDelay, this));
    ui->editDelay2->setValidator(new QIntValidator(0, MaxDelay, this));
    ui->rightLayoutView->hide();
    toolTip = new ToolTipPopUp(this);
    toolTip->hide();
    macroFolder = dataPath + QStringLiteral("/xml");
    currentMacro = -1;
    currentEvent = -1;

    eventTimer.start();
    clockMs = [this] { return eventTimer.elapsed(); };
    upload = [this](const QString &path) { webClient->uploadUserConf(QStringLiteral("macro"), path); };

    // In the window's stack the page is laid out when it first comes on
    // screen; what its lists hold is there from the start.
    if (MStackedWidget::laysOutOnShowing(this))
        setScaleContent();
    else
        setScale();
    loadMacros();
    qDebug() << "PageMacro created";
}

PageMacro::~PageMacro()
{
    delete ui;
    // webClient was created without a parent, so no QObject tree deletes it.
    delete webClient;
}

QList<int> PageMacro::takeEditedMacros()
{
    // Reading empties the list, so an edit is handed over once. It holds macro numbers, not rows.
    return std::exchange(editedMacros, QList<int>());
}

bool PageMacro::takeMacrosSaved()
{
    return std::exchange(macrosSaved, false);
}

void PageMacro::setEditKey(Key key)
{
    pendingKey = key;
    ui->editKey->setText(key.name);
}

bool PageMacro::hasMacro() const
{
    return currentMacro >= 0 && currentMacro < macroList.size();
}

bool PageMacro::hasEvent() const
{
    return hasMacro() && currentEvent >= 0 && currentEvent < macroList.at(currentMacro).events.size();
}

Macro &PageMacro::macro()
{
    // Has no range check: call it only when hasMacro() is true, and don't keep the reference
    // across an append to or a removal from macroList.
    return macroList[currentMacro];
}

void PageMacro::markEdited()
{
    if (hasMacro())
        markEdited(macro().index);
}

void PageMacro::markEdited(int number)
{
    if (!editedMacros.contains(number))
        editedMacros.append(number);
}

int PageMacro::nextMacroTag() const
{
    if (!hasMacro())
        return 0;
    // The highest tag counts, not the number of pairs: if tags 0 and 2 are left after a deletion
    // the next is 3, while a count would hand out 2 again. An empty macro starts at 0.
    int tag = -1;
    for (const MacroEvent &event : macroList.at(currentMacro).events)
        tag = qMax(tag, event.tag);
    return tag + 1;
}

// The press of a pair lies ahead of its release: a press looks forward
// first, a release backward first.
int PageMacro::findPartner(const MacroEvent &event, int row) const
{
    if (!hasMacro())
        return -1;
    const QList<MacroEvent> &events = macroList.at(currentMacro).events;
    const bool down = event.state == QLatin1String("down");
    if (!down && event.state != QLatin1String("up"))
        return -1;
    auto forward = [&]() -> int {
        for (int i = row + 1; i < events.size(); ++i) {
            if (events.at(i).tag == event.tag)
                return i;
        }
        return -1;
    };
    auto backward = [&]() -> int {
        // The clamp lets row lie past the end of the list, so an event that isn't in it yet can be
        // looked up too.
        for (int i = qMin(row, events.size()) - 1; i >= 0; --i) {
            if (events.at(i).tag == event.tag)
                return i;
        }
        return -1;
    };
    // The order matters when a tag occurs in two pairs. With down, up, down, up all tagged 0, the
    // release in row 1 finds row 0 backward; a forward search would take the press in row 2. The
    // other direction is tried only when the first finds nothing.
    const int first = down ? forward() : backward();
    return first >= 0 ? first : (down ? backward() : forward());
}

// ---- macro list ----------------------------------------------------------

void PageMacro::setMacroModel()
{
    QStandardItemModel *old = macroModel;
    macroModel = new QStandardItemModel(this);
    ui->listView1->setModel(macroModel);
    if (old)
        old->deleteLater();
}

void PageMacro::setEventModel()
{
    QStandardItemModel *old = eventModel;
    eventModel = new QStandardItemModel(this);
    ui->listView2->setModel(eventModel);
    if (old)
        old->deleteLater();
}

// i must be the number of rows the model already has, because the widget is placed at index i
// right after the append. The item itself carries only the row's size.
void PageMacro::appendMacroRow(int i)
{
    auto *item = new QStandardItem;
    item->setData(scaledSize(200, 24), Qt::SizeHintRole);
    auto *row = new MacroItem(this);
    row->setMacro(i, macroList.at(i));
    connect(row, SIGNAL(itemSelected(int)), this, SLOT(onListView1ItemSelected(int)));
    connect(row, SIGNAL(itemEdit(int,QString)), this, SLOT(onListView1ItemEdit(int,QString)));
    connect(row, SIGNAL(itemRename(int,QString)), this, SLOT(onListView1ItemRename(int,QString)));
    macroModel->appendRow(item);
    ui->listView1->setIndexWidget(macroModel->index(i, 0), row);
}

void PageMacro::appendEventRow(const MacroEvent &event)
{
    if (!eventModel)
        return;
    auto *item = new QStandardItem;
    item->setData(scaledSize(200, 27), Qt::SizeHintRole);
    auto *row = new RecordItem(this);
    const int count = eventModel->rowCount();
    row->setEvent(count, event);
    eventModel->appendRow(item);
    ui->listView2->setIndexWidget(eventModel->index(count, 0), row);
}

void PageMacro::rebuildEventRows()
{
    if (!eventModel)
        setEventModel();
    // Clearing drops the row widgets but leaves currentEvent as it was, so callers select a row or
    // reset it afterwards.
    eventModel->clear();
    if (hasMacro()) {
        for (const MacroEvent &event : qAsConst(macro().events))
            appendEventRow(event);
    }
}

void PageMacro::refreshMacroList()
{
    setMacroModel();
    for (int i = 0; i < macroList.size(); ++i)
        appendMacroRow(i);
    if (macroModel->rowCount() > 0)
        selectMacroRow(0);
    saveMacros();
}

void PageMacro::selectMacroRow(int row)
{
    // Does what a click on the row does. A row outside the model gives an invalid index, whose row
    // is -1, and so deselects the whole list.
    on_listView1_clicked(macroModel ? macroModel->index(row, 0) : QModelIndex());
}

void PageMacro::on_listView1_clicked(QModelIndex index)
{
    if (macroModel) {
        for (int i = 0; i < macroModel->rowCount(); ++i) {
            // setSelected(true) emits itemSelected, which runs onListView1ItemSelected() before
            // the loop goes on; that is where currentMacro changes.
            if (auto *row = qobject_cast<MacroItem *>(ui->listView1->indexWidget(macroModel->index(i, 0))))
                row->setSelected(i == index.row());
        }
    }
    currentEvent = -1;
    ui->rightLayoutView->hide();
}

void PageMacro::onListView1ItemSelected(int index)
{
    // A click on the macro already shown keeps its event rows. To force a reload, currentMacro is
    // set to -1 first, as deleteMacro() does.
    if (index == currentMacro || index < 0 || index >= macroList.size())
        return;
    // Presses held in the macro left behind are not this macro's.
    heldTags.clear();
    setEventModel();
    for (const MacroEvent &event : qAsConst(macroList.at(index).events))
        appendEventRow(event);
    currentMacro = index;
}

void PageMacro::addMacroAtEnd(Macro macro)
{
    // The list grows before the row is built from it, and the selection makes the new macro
    // current, so markEdited() at the end notes the new macro's number.
    macroList.append(macro);
    appendMacroRow(macroList.size() - 1);
    ui->listView1->scrollToBottom();
    selectMacroRow(macroList.size() - 1);
    saveMacros();
    markEdited();
}

void PageMacro::on_btnMacroAdd_clicked()
{
    Macro macro;
    int number = 1;
    nextFreeMacroNumber(number);
    macro.index = number;
    macro.name = QStringLiteral("Macro%1").arg(number);
    addMacroAtEnd(macro);
}

void PageMacro::onListView1ItemEdit(int index, QString type)
{
    if (index < 0 || index >= macroList.size())
        return;
    if (type == QLatin1String("delete")) {
        deleteMacro(index);
    } else if (type == QLatin1String("copy")) {
        // Taken by value, so the new number and name don't reach the original. The events keep
        // their tags, which need to differ only within one macro.
        Macro copy = macroList.at(index);
        int number = 1;
        nextFreeMacroNumber(number);
        copy.index = number;
        copy.name = QStringLiteral("Macro%1").arg(number);
        addMacroAtEnd(copy);
    } else if (type == QLatin1String("export")) {
        exportMacro(index);
    }
}

void PageMacro::setMacroBindings(std::function<QStringList(int number)> users, std::function<void(int number)> release)
{
    macroUsers = std::move(users);
    releaseMacroUsers = std::move(release);
}

bool PageMacro::confirmDeletion(const Macro &macro, const QStringList &users)
{
    // The panel holds a few lines; the rest is summed up.
    constexpr int MaxLines = 6;
    // exec() runs its own event loop, in which the page or the box may be destroyed. The guarded
    // pointers turn null then: a lost page counts as a no, and deleting a null box does nothing.
    QPointer<PageMacro> self(this);
    QPointer<MMessageBox> box = new MMessageBox(window());
    box->setGeometry(window()->geometry());
    box->setCancelVisible(true);
    box->setText(languageText(QStringLiteral("warning")),
                 languageText(QStringLiteral("macroInUse"))
                     .arg(macro.name, MacroBindings::shorten(users, MaxLines).join(QLatin1Char('\n'))));
    const int answer = box->exec();
    delete box.data();
    return self && answer == MMessageBox::OkResult;
}

void PageMacro::deleteMacro(int index)
{
    // A copy, because the list can change while the question is open; its number and name find the
    // macro again later.
    const Macro doomed = macroList.at(index);
    const int number = doomed.index;
    // Keys call a macro by number; while another macro keeps that number
    // they still call something.
    int sameNumber = 0;
    for (const Macro &m : qAsConst(macroList))
        sameNumber += m.index == number ? 1 : 0;
    // With two macros numbered 3 the count is 2, so nothing is asked and the keys stay bound to
    // the number of the one that remains.
    const QStringList users = macroUsers && sameNumber == 1 ? macroUsers(number) : QStringList();
    if (!users.isEmpty()) {
        if (!confirmDeletion(doomed, users))
            return;
        // The question waited: the list may have changed meanwhile.
        index = -1;
        for (int i = 0; i < macroList.size() && index < 0; ++i) {
            if (macroList.at(i).index == number && macroList.at(i).name == doomed.name)
                index = i;
        }
        if (index < 0)
            return;
        // No key is left calling a number that the next new macro takes.
        if (releaseMacroUsers)
            releaseMacroUsers(number);
    }
    macroList.removeAt(index);
    macroModel->removeRow(index);
    // Resets the guard in onListView1ItemSelected(): the row selected next may have the same
    // position as the old current one and must still load its events.
    currentMacro = -1;
    for (int i = 0; i < macroModel->rowCount(); ++i) {
        if (auto *row = qobject_cast<MacroItem *>(ui->listView1->indexWidget(macroModel->index(i, 0))))
            row->setMacro(i, macroList.at(i));
    }
    // Selects the row above: deleting row 2 selects row 1. Deleting row 0 passes -1, which selects
    // nothing and leads into the block below.
    if (macroModel->rowCount() > 0)
        selectMacroRow(index - 1);
    // With no macro selected the events of the deleted one must not stay
    // on screen to be edited.
    if (!hasMacro()) {
        heldTags.clear();
        setEventModel();
        currentEvent = -1;
        ui->rightLayoutView->hide();
    }
    saveMacros();
    // The number is passed along because the macro has left the list and another may be current.
    markEdited(number);
}

void PageMacro::onListView1ItemRename(int index, QString name)
{
    if (index < 0 || index >= macroList.size())
        return;
    macroList[index].name = name;
    saveMacros();
}

// ---- event list ------------------------------------------------------------

void PageMacro::selectEventRow(int row)
{
    on_listView2_clicked(eventModel ? eventModel->index(row, 0) : QModelIndex());
}

void PageMacro::on_listView2_clicked(QModelIndex index)
{
    if (!hasMacro() || index.row() < 0 || index.row() >= macro().events.size())
        return;
    currentEvent = index.row();
    const MacroEvent event = macro().events.at(currentEvent);
    const int partner = findPartner(event, currentEvent);
    for (int i = 0; i < eventModel->rowCount(); ++i) {
        // The first flag marks the clicked row alone, the second both halves of the pair; a
        // partner of -1 matches no row.
        if (auto *row = qobject_cast<RecordItem *>(ui->listView2->indexWidget(eventModel->index(i, 0))))
            row->setSelected(i == currentEvent, i == currentEvent || i == partner);
    }
    ui->rightLayoutView->show();
    // setText() emits no editingFinished and setChecked() no clicked, so filling the panel writes
    // nothing back to the event.
    ui->editDelay2->setText(QString::number(event.delay));
    if (event.type == QLatin1String("key")) {
        ui->radioKey->setChecked(true);
        ui->editKey->show();
        ui->editKey->setText(event.name);
        ui->radioMouseLeft->hide();
        ui->radioMouseMiddle->hide();
        ui->radioMouseRight->hide();
    } else {
        ui->radioMouse->setChecked(true);
        ui->editKey->hide();
        ui->radioMouseLeft->show();
        ui->radioMouseMiddle->show();
        ui->radioMouseRight->show();
        if (event.keyCode == 240)
            ui->radioMouseLeft->setChecked(true);
        else if (event.keyCode == 241)
            ui->radioMouseRight->setChecked(true);
        else if (event.keyCode == 242)
            ui->radioMouseMiddle->setChecked(true);
    }
}

void PageMacro::on_btnInset_clicked()
{
    if (!hasMacro() || macro().events.size() > MaxMacroEvents - 1)
        return;
    MacroEvent down;
    down.delay = 0;
    down.type = QStringLiteral("key");
    down.keyCode = -1;
    down.tag = nextMacroTag();
    down.state = QStringLiteral("down");
    // Copying gives the release the same tag, which makes the two a pair.
    MacroEvent up = down;
    up.state = QStringLiteral("up");

    QList<MacroEvent> &events = macro().events;
    if (!hasEvent()) {
        events.append(down);
        events.append(up);
        appendEventRow(down);
        appendEventRow(up);
        ui->listView2->scrollToBottom();
        selectEventRow(eventModel->rowCount() - 2);
    } else {
        events.insert(currentEvent + 1, down);
        events.insert(currentEvent + 2, up);
        setEventModel();
        for (const MacroEvent &event : qAsConst(events))
            appendEventRow(event);
        const int row = currentEvent + 1;
        ui->listView2->scrollTo(eventModel->index(row, 0));
        selectEventRow(row);
    }
    saveMacros();
    markEdited();
}

void PageMacro::on_btnClear_clicked()
{
    if (!hasMacro())
        return;
    ui->rightLayoutView->hide();
    macro().events.clear();
    if (eventModel)
        eventModel->clear();
    saveMacros();
    markEdited();
}

void PageMacro::on_btnDelete_clicked()
{
    if (!hasEvent())
        return;
    QList<MacroEvent> &events = macro().events;
    const int partner = findPartner(events.at(currentEvent), currentEvent);
    // The later row goes first so that the earlier position stays valid. Without a partner (-1)
    // qMax gives currentEvent and a single event is removed.
    events.removeAt(qMax(currentEvent, partner));
    if (partner >= 0)
        events.removeAt(qMin(currentEvent, partner));
    rebuildEventRows();
    const int above = currentEvent - 1;
    int next = -1;
    // The row above is preferred. With six events, deleting the release in row 5 and its press in
    // row 4 leaves rows 0 to 3; row 4 is gone, so partner - 1 = 3 is taken.
    if (above >= 0 && above < events.size())
        next = above;
    else if (partner - 1 >= 0 && partner - 1 < events.size())
        next = partner - 1;
    if (next >= 0) {
        ui->listView2->scrollTo(eventModel->index(next, 0));
        selectEventRow(next);
    } else {
        // The panel would otherwise edit whatever event now sits in the old row.
        currentEvent = -1;
        ui->rightLayoutView->hide();
    }
    saveMacros();
    if (events.isEmpty())
        ui->rightLayoutView->hide();
    markEdited();
}

void PageMacro::on_btnDown_clicked()
{
    if (!hasEvent() || currentEvent >= macro().events.size() - 1)
        return;
    QList<MacroEvent> &events = macro().events;
    const MacroEvent &event = events.at(currentEvent);
    const int partner = findPartner(event, currentEvent);
    // A press may not pass its release: with the press in row 2 and the release in row 3 it stays,
    // with the release in row 5 it moves to row 3. A press without a release gets -1 and stays.
    // This is settled before the swap, as event refers to a slot of the list.
    const bool moves = event.state == QLatin1String("up")
                       || (event.state == QLatin1String("down") && partner > currentEvent + 1);
    if (moves) {
        events.swapItemsAt(currentEvent, currentEvent + 1);
        rebuildEventRows();
        selectEventRow(currentEvent + 1);
    }
    saveMacros();
    markEdited();
}

void PageMacro::on_btnUp_clicked()
{
    if (!hasEvent() || currentEvent < 1)
        return;
    QList<MacroEvent> &events = macro().events;
    const MacroEvent &event = events.at(currentEvent);
    const int partner = findPartner(event, currentEvent);
    // The mirror case: a release in row 4 stays below a press in row 3, but moves to row 3 when
    // its press is in row 1. A release without a press also moves, since -1 is less than
    // currentEvent - 1 from row 1 on.
    const bool moves = (event.state == QLatin1String("down") && partner > currentEvent)
                       || (event.state == QLatin1String("up") && partner < currentEvent - 1);
    if (moves) {
        events.swapItemsAt(currentEvent, currentEvent - 1);
        rebuildEventRows();
        selectEventRow(currentEvent - 1);
    }
    saveMacros();
    markEdited();
}

// ---- property panel --------------------------------------------------------

void PageMacro::showEditedEvent(int partner)
{
    // Refreshes the touched rows in place instead of rebuilding the list. A partner of -1 means
    // that the selected row alone has changed.
    const QList<MacroEvent> &events = macro().events;
    if (auto *row = qobject_cast<RecordItem *>(ui->listView2->indexWidget(eventModel->index(currentEvent, 0)))) {
        row->setEvent(currentEvent, events.at(currentEvent));
        row->setSelected(true, true);
    }
    if (partner < 0)
        return;
    if (auto *row = qobject_cast<RecordItem *>(ui->listView2->indexWidget(eventModel->index(partner, 0)))) {
        row->setEvent(partner, events.at(partner));
        row->setSelected(false, true);
    }
}

void PageMacro::on_editDelay2_editingFinished()
{
    const QString text = ui->editDelay2->text();
    if (text.isEmpty() || !hasEvent())
        return;
    bool ok = false;
    const int delay = text.toInt(&ok);
    if (!ok || delay < 0 || delay > MaxDelay)
        return;
    macro().events[currentEvent].delay = delay;
    // Press and release have delays of their own, so the partner is left alone.
    showEditedEvent(-1);
    saveMacros();
    markEdited();
}

void PageMacro::on_radioKey_clicked()
{
    // Only the controls change here. The event keeps its mouse button until a key is captured and
    // on_editKey_editingFinished() runs, whereas choosing the mouse rewrites the pair at once.
    ui->editKey->clear();
    ui->editKey->show();
    ui->radioMouseLeft->hide();
    ui->radioMouseMiddle->hide();
    ui->radioMouseRight->hide();
}

void PageMacro::on_radioMouse_clicked()
{
    ui->editKey->hide();
    ui->radioMouseLeft->show();
    ui->radioMouseMiddle->show();
    ui->radioMouseRight->show();
    on_radioMouseLeft_clicked();
}

void PageMacro::on_editKey_editingFinished()
{
    // editingFinished also comes when the field just loses the focus; with no key waiting, nothing
    // is written. The key comes from setEditKey(), not from the field's text.
    if (pendingKey.name.isEmpty() || !hasEvent())
        return;
    QList<MacroEvent> &events = macro().events;
    const int partner = findPartner(events.at(currentEvent), currentEvent);
    for (int row : {currentEvent, partner}) {
        if (row < 0)
            continue;
        events[row].type = QStringLiteral("key");
        events[row].name = pendingKey.name;
        events[row].keyCode = pendingKey.vkCode;
    }
    // Used up, so a later loss of focus can't write this key into another event.
    pendingKey = Key();
    showEditedEvent(partner);
    saveMacros();
    markEdited();
}

void PageMacro::setMouseButton(const QString &name, int keyCode)
{
    if (!hasEvent())
        return;
    QList<MacroEvent> &events = macro().events;
    const int partner = findPartner(events.at(currentEvent), currentEvent);
    for (int row : {currentEvent, partner}) {
        if (row < 0)
            continue;
        // The type is written as well, so a key pair turns into a mouse pair; tag, state and delay
        // stay.
        events[row].type = QStringLiteral("mouse");
        events[row].name = name;
        events[row].keyCode = keyCode;
    }
    showEditedEvent(partner);
    saveMacros();
    markEdited();
}

void PageMacro::on_radioMouseLeft_clicked()
{
    // on_listView2_clicked() picks the radio button from these codes: 240 left, 241 right, 242
    // middle. Change both places together.
    setMouseButton(QStringLiteral("Left"), 240);
}

void PageMacro::on_radioMouseMiddle_clicked()
{
    setMouseButton(QStringLiteral("Middle"), 242);
}

void PageMacro::on_radioMouseRight_clicked()
{
    setMouseButton(QStringLiteral("Right"), 241);
}
