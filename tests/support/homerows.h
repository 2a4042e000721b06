#pragma once
// The rows the home page shows, top to bottom, as "<name> on" for a connected
// device and "<name> off" for the others.

#include "page/home/pagehome.h"
#include "page/home/homelistitem.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QStringList>

namespace QuorTest {

inline QStringList homeRows(const PageHome *page)
{
    QStringList rows;
    const auto *view = page->findChild<QListView *>(QStringLiteral("listView"));
    const QAbstractItemModel *model = view->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const auto *item = qobject_cast<HomeListItem *>(view->indexWidget(model->index(row, 0)));
        rows << (item ? item->name() + (item->device().opened ? QStringLiteral(" on") : QStringLiteral(" off"))
                      : QStringLiteral("(no widget)"));
    }
    return rows;
}

} // namespace QuorTest
