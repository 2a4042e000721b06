#pragma once
// What the stand-in pages share until the real pages replace them: they note
// the calls the window makes only when tests ask for it, so the application
// keeps no record of routed keys or calls.

#include <QString>
#include <QStringList>

namespace StandIn {

// Off in the application; the test programs turn it on.
extern bool record;

inline void note(QStringList &calls, const QString &call)
{
    if (record)
        calls.append(call);
}

} // namespace StandIn
