/*
 * Fills list views with one custom widget per row and keeps the drawn selection in step with a row
 * number or mode index. Each fill goes through replaceModel, which swaps in an empty model, after
 * which rows are appended and given their widgets. The highlight lives in the row widgets and is
 * separate from the view's current index, so the marking functions change only the drawing, while
 * selectLumeraRow sets both.
 */
#include "page/pagelists.h"

#include "core/global.h"
#include "widget/item/featureitem.h"
#include "widget/item/lumeraitem.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QStandardItemModel>

namespace PageLists {

namespace {

// A new empty model on the view; the old one, its row widgets and the view's
// old selection model are freed.
QStandardItemModel *replaceModel(QWidget *page, QListView *view, QStandardItemModel *&model)
{
    QStandardItemModel *old = model;
    if (old) {
        // The row widgets go first, while the view still shows the old model and can find them by
        // its indexes.
        for (int r = 0; r < old->rowCount(); ++r)
            delete view->indexWidget(old->index(r, 0));
    }
    model = new QStandardItemModel(page);
    // setModel gives the view a new selection model without deleting the previous one, so that
    // pointer is fetched beforehand. The old model is deleted last, when the view no longer uses
    // it.
    QItemSelectionModel *oldSelection = view->selectionModel();
    view->setModel(model);
    delete oldSelection;
    delete old;
    return model;
}

QStandardItem *sizedRow()
{
    auto *item = new QStandardItem;
    item->setSizeHint(scaledSize(148, 35));
    return item;
}

} // namespace

void fillFeatureRows(QWidget *page, QListView *view, QStandardItemModel *&model, const QStringList &keys)
{
    QStandardItemModel *rows = replaceModel(page, view, model);
    for (int r = 0; r < keys.size(); ++r) {
        rows->appendRow(sizedRow());
        auto *row = new FeatureItem(page);
        row->setFeature(r, keys.at(r));
        row->setSelected(r == 0);
        // The row must already be in the model, since a widget can only be attached to a valid
        // index.
        view->setIndexWidget(rows->index(r, 0), row);
        if (keys.at(r).isEmpty()) {
            view->setRowHidden(r, true);
            // Hidden after setIndexWidget, because the view shows a widget it is given. The row
            // still counts, so later rows keep their numbers.
            row->hide();
        }
    }
}

QStringList modeKeys(const QList<int> &modes)
{
    QStringList keys;
    for (int mode : modes)
        keys << lightNames.value(mode);
    return keys;
}

bool modeAt(const QList<int> &modes, int row, int &mode)
{
    // The bounds are tested before at(), which must not be called outside the list. On false,
    // `mode` keeps the caller's value.
    if (row < 0 || row >= modes.size() || lightNames.value(modes.at(row)).isEmpty())
        return false;
    mode = modes.at(row);
    return true;
}

// A row of -1 clears every highlight, as no row number equals it. Rows whose widget is not a
// FeatureItem are passed over.
void markRow(QListView *view, int row)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (auto *item = qobject_cast<FeatureItem *>(view->indexWidget(model->index(r, 0))))
            item->setSelected(r == row);
    }
}

void fillLumeraRows(QWidget *page, QListView *view, QStandardItemModel *&model, const Lumera &lumera)
{
    QStandardItemModel *rows = replaceModel(page, view, model);
    for (int r = 0; r < lumera.modes.size(); ++r) {
        const LumeraMode &mode = lumera.modes.at(r);
        rows->appendRow(sizedRow());
        auto *row = new LumeraItem(page);
        row->setText(mode.name);
        // Compared by the mode's own index, not its row: with mode indexes 3 and 7 and a record
        // index of 7, the second row is highlighted. Without a match none is.
        row->setSelected(mode.index == lumera.index);
        view->setIndexWidget(rows->index(r, 0), row);
    }
}

void selectLumeraRow(QListView *view, QStandardItemModel *model, int index)
{
    // With 5 rows, index 5 returns early and leaves the earlier selection alone, while a negative
    // index goes on and clears it.
    if (!model || index >= model->rowCount())
        return;
    view->setCurrentIndex(index < 0 ? QModelIndex() : model->index(index, 0));
    markLumeraRow(view, model, index);
}

void markLumeraRow(QListView *view, const QAbstractItemModel *model, int row)
{
    if (!model)
        return;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (auto *item = qobject_cast<LumeraItem *>(view->indexWidget(model->index(r, 0))))
            item->setSelected(r == row);
    }
}

void clickRow(QListView *view, const QAbstractItemModel *model, int row, bool makeCurrent)
{
    if (!model || row < 0 || row >= model->rowCount())
        return;
    const QModelIndex index = model->index(row, 0);
    // Emitting the signal runs the connected slots but bypasses the view's mouse handling, so the
    // current row does not move by itself.
    emit view->clicked(index);
    if (makeCurrent)
        view->setCurrentIndex(index);
}

} // namespace PageLists
