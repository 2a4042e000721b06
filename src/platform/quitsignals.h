#pragma once
// The signals that end a program on Linux: the service manager's SIGTERM when
// the session ends, SIGINT from a terminal's Ctrl-C, SIGHUP when the terminal
// goes. Each becomes a request to quit in the usual order, delivered on the
// GUI thread: the handler only writes the signal's number to a socket, which
// a notifier reads.
//
// After a SIGINT or SIGTERM, the next SIGINT or SIGTERM ends the program at
// once (their default), for a user who will not wait. A SIGHUP never does:
// after any of them it is ignored, as a session's end sends it right after
// SIGTERM, and a SIGINT or SIGTERM after a SIGHUP (the terminal closed, then
// the session ends) is taken as the first and lets the quit finish. A signal
// ignored when the program starts (nohup, a background job of a
// non-interactive shell) stays ignored.

#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the signals; called first thing, so that one arriving while the
    // program starts waits for the window. Once per process; false when no
    // socket could be made (the signals then keep their default).
    static bool install();

    // Delivers the signals caught since install() and later ones as
    // `received`, from the event loop. Inert (logged) without install().
    explicit QuitSignals(QObject *parent = nullptr);

signals:
    void received(int signal);

private:
    void readCaught();

    QSocketNotifier *notifier = nullptr;
};
