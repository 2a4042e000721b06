#pragma once
// The lists the device pages fill and click alike: effect rows of FeatureItem widgets
// and the lighting editor's modes as LumeraItem rows. A refill frees the
// model and row widgets it replaces, since the pages refill on every reload.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/lumera.h"

class QAbstractItemModel;
class QListView;
class QStandardItemModel;
class QWidget;

namespace PageLists {

// One row per language key, row 0 drawn as selected; the new model (child of
// `page`) replaces `model` on the view. A row with an empty key is hidden.
void fillFeatureRows(QWidget *page, QListView *view, QStandardItemModel *&model, const QStringList &keys);

// The language keys of a device's list of mode numbers. A number the mode
// table does not name gets an empty key, so rows and numbers stay aligned
// and its row is hidden.
QStringList modeKeys(const QList<int> &modes);

// The mode at `row` of such a list; false beyond the list and for a number
// without a name, which is never chosen nor sent.
bool modeAt(const QList<int> &modes, int row, int &mode);

// The FeatureItem of `row` drawn as selected, every other row not.
void markRow(QListView *view, int row);

// One row per editor mode, selected where the mode's index is the record's.
void fillLumeraRows(QWidget *page, QListView *view, QStandardItemModel *&model, const Lumera &lumera);

// The LumeraItem of `row` drawn as selected, every other row not.
void markLumeraRow(QListView *view, const QAbstractItemModel *model, int row);

// Row `index` current and drawn as selected, the others not; -1 leaves none.
// Nothing without a model or for an index past its rows.
void selectLumeraRow(QListView *view, QStandardItemModel *model, int index);

// The view's clicked for `row` of `model`, as if the user had clicked it,
// and with `makeCurrent` the row made current, so that what reads the
// current row sees it. Nothing without a model or for a row outside it.
void clickRow(QListView *view, const QAbstractItemModel *model, int row, bool makeCurrent);

} // namespace PageLists
