#pragma once
// Menu pop-ups whose entries are labels: only a left press on an entry
// counts, and it names the entry's type.

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QString>

namespace MenuEntry {

// The type of the entry whose label `watched` is, when `event` is a left
// press on it; empty otherwise. Entries carry `label` and `type`.
template<class Entries>
QString pressedType(const Entries &entries, const QObject *watched, const QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress
        || static_cast<const QMouseEvent *>(event)->button() != Qt::LeftButton)
        return {};
    for (const auto &entry : entries) {
        if (entry.label == watched)
            return entry.type;
    }
    return {};
}

} // namespace MenuEntry
