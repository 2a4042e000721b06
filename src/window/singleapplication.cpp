#include "window/singleapplication.h"

#include "platform/instancelock.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <memory>

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    serverName = QFileInfo(applicationFilePath()).fileName();
    connectToRunning();
}

void SingleApplication::connectToRunning()
{
    isRunning = false;
    QLocalSocket socket;
    socket.connectToServer(InstanceLock::socketPath(serverName), QIODevice::ReadWrite);
    if (socket.waitForConnected(500)) {
        // Connecting is the whole message; nothing is sent.
        isRunning = true;
    }
}

void SingleApplication::startServer()
{
    // Called only by the copy that holds the instance lock, so a copy that
    // lost a start race never removes the winner's socket.
    localServer = new QLocalServer(this);
    // Only this user may connect.
    localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(localServer, &QLocalServer::newConnection, this, &SingleApplication::newLocalConnection);
    const QString path = InstanceLock::socketPath(serverName);
    if (!localServer->listen(path) && localServer->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by a copy that did not end cleanly: nobody answered the
        // connection test, so the name is stale.
        QLocalServer::removeServer(path);
        localServer->listen(path);
    }
}

void SingleApplication::newLocalConnection()
{
    std::unique_ptr<QLocalSocket> socket(localServer->nextPendingConnection());
    if (!socket)
        return;
    // Ends early when the other copy closes its end.
    socket->waitForReadyRead(1000);
    socket.reset();
    if (mainWindow) {
        qDebug() << "another copy was started: bringing the window to the front";
        bringToFront(mainWindow);
    }
}

void bringToFront(QWidget *window)
{
    window->raise();
    window->activateWindow();
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
}
