#pragma once
// Workers of one device path take turns: a worker that replaces another (a page
// that takes a device over again while the old manager's worker still sends
// its leave reports) sends and reads nothing until every worker started
// before it for that path has ended. Otherwise both would write between each
// other's reports and read each other's replies on the shared handle.
//
// A worker joins the line when it is started (on the owner's thread, so the
// line follows the order of starts), waits on its own thread for its turn and
// leaves the line when its loop ends or it is destroyed.

#include <QString>

#include <functional>

namespace PathTurn {

// Appends `worker` to the line of `path`, unless it is in it already.
void join(const QString &path, const void *worker);
// Longest wait for a turn; the workers before it drain for far less.
constexpr int MaxWaitMs = 2000;
// Until `worker` is first in the line of `path`, or `stopped` says so (checked
// whenever wakeWaiters() is called), or MaxWaitMs passed. False when stopped.
bool wait(const QString &path, const void *worker, const std::function<bool()> &stopped);
// Takes `worker` out of the line of `path`; the next one's turn comes.
void leave(const QString &path, const void *worker);
// Every waiter checks its `stopped` again.
void wakeWaiters();

} // namespace PathTurn
