#pragma once
// Process-wide services of the program's entry: the hourly log files, their
// clean-up, and the one-copy-per-user lock.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

// Writes one message to "<dataPath>/xml/log(yyyy-MM-dd-hh).txt" as
// "<prefix> <time> [<source file>--><line>] <message>" followed by CR LF.
// Safe to call from any thread; a message that cannot be written is dropped.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The text written for one message, without the line end.
QString logLine(QtMsgType type, const QMessageLogContext &context, const QString &message,
                const QDateTime &now);

// Path of the log file that takes messages at `now`.
QString logFilePath(const QDateTime &now);

// The clock of the log: the local time by default. Tests set a fixed one;
// an empty function restores the default.
void setLogClock(std::function<QDateTime()> clock);
QDateTime logClockNow();

// Deletes the log files of "<dataPath>/xml" whose date lies more than seven
// days before the log clock's today.
void removeOldLogs();

// What must be right before the pages read the folders that unpackings into
// the data folder left half-way when the program was stopped (the catalogue,
// the carousel's pictures, the device pictures, the drivers, an update): each
// such folder is put back as it was before, or keeps what its archive placed
// (Archive::recoverBeforeWindow). Names of that form beside any other folder
// are left alone. Call once this copy holds the one-copy lock, before anything
// reads the folders. Returns the folders whose finishing (the sync, the
// commit, removing the staged files) is left for the unpacker's worker
// (Unpacker::finishRecoveries), which nothing reads and the window need not
// wait for.
QStringList finishInterruptedUnpackings();

// True unless another copy of the program already runs for this user. The
// lock taken by the first copy is kept until the process ends.
bool isFirstInstance();

// The organisation, application name and version the program runs under;
// they choose the data folder. Call first thing in main().
void setApplicationIdentity();

// Leaves all scaling to the program's own factor (from the screen's DPI):
// Qt's high-DPI scaling, asked for by attribute or by environment, would
// multiply every size a second time. Call before the application object exists.
void disableToolkitScaling();

// Turns off Qt's polling of network configurations, which the program never
// uses, unless the environment asks for a poll interval. Call before the
// application object exists.
void disableBearerPolling();
