#pragma once
// The application object. At construction it checks whether another copy of
// the program already runs for this user, by connecting to that copy's local
// socket. The copy that goes on (it also holds the instance lock) listens
// there and brings its window to the front whenever a later copy connects.

#include <QApplication>

class QLocalServer;

class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv);

    // True when another copy answered the connection test.
    bool otherInstanceRunning() const { return isRunning; }

    // The window raised when another copy starts; null until it is built.
    QWidget *mainWindow = nullptr;

    void connectToRunning();
    // Listens for later copies; a stale socket of a crashed copy is replaced.
    void startServer();

private slots:
    void newLocalConnection();

private:
    bool isRunning = false;
    QLocalServer *localServer = nullptr;
    QString serverName;   // file name of the executable
};

// Makes `window` visible, not minimised, raised and active.
void bringToFront(QWidget *window);
