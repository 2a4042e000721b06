#include "core/diskworker.h"
#include "core/global.h"
#include "core/product.h"
#include "platform/quitsignals.h"
#include "platform/archive/unpacker.h"
#include "thread/datathread.h"
#include "window/mainwindow.h"
#include "window/singleapplication.h"
#include "window/startup.h"
#include "widget/widgetstyle.h"

#include <QDebug>
#include <QDir>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QStandardPaths>

#include <csignal>
#include <cstdlib>
#include <utility>

int main(int argc, char *argv[])
{
    // Before anything else: a session that ends while the program starts gets
    // the same orderly end once the window is there. Held until the handler
    // is set, and unheld before any thread or child inherits the mask.
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before);
    QuitSignals::install();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    setApplicationIdentity();
    disableToolkitScaling();
    disableBearerPolling();
    SingleApplication app(argc, argv);
    WidgetStyle::installFontSubstitutes();

    dataPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The log files live in "xml"; without the folder nothing could be logged.
    QDir().mkpath(dataPath + QStringLiteral("/xml"));
    qInstallMessageHandler(messageHandler);
    removeOldLogs();

    if (!isFirstInstance() || app.otherInstanceRunning())
        return 0;
    app.startServer();
    // Before the catalogue and the pictures are read; what nothing reads
    // (the sync, the commit, the staged files) is finished after the window.
    const QStringList toFinish = finishInterruptedUnpackings();

    int result = 0;
    {
        MainWindow window;
        app.mainWindow = &window;
        // SIGTERM, SIGINT and SIGHUP end the program as its Quit does; those
        // caught while the window was built come as the event loop starts.
        QuitSignals quitSignals;
        QObject::connect(&quitSignals, &QuitSignals::received, &window, &MainWindow::quitForSession);

        const bool autorun = app.arguments().join(QLatin1Char(' ')).contains(QLatin1String("-autorun"));
        window.showAtStart(autorun);
        qDebug() << "started,"
                 << (!autorun ? "window shown" : window.isVisible() ? "minimised, no system tray" : "hidden in the tray");
        // On the unpacker's worker, ahead of any new unpacking of those folders.
        if (!toFinish.isEmpty())
            Unpacker::instance()->finishRecoveries(toFinish);

        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window.move((area.width() - window.width()) / 2, (area.height() - window.height()) / 2);
        }
        result = app.exec();
        app.mainWindow = nullptr;
    }
    // The window let the devices go as it went; their workers send the leave
    // reports now, and end before anything they use is destroyed.
    DataThread::awaitReleased();
    // The network manager's own thread ends while the application object
    // still stands: a request left there would otherwise go on after it,
    // its name look-ups reaching for the application that is gone.
    networkManagerOnFirstUse = false;
    delete std::exchange(networkManager, nullptr);
    // What the downloads left is removed; a write held in the disk past the
    // wait is left to the process's end, as a kill would leave it.
    if (!DiskWorker::endInstance())
        std::_Exit(result);
    // An unpacking still running was asked to stop as the quit began; one
    // held in the disk past the wait, or in a sync the next start finishes,
    // must not meet the static objects' destruction: the process ends as a
    // kill would end it, and the next start finishes it. A worker in the
    // kernel (a frozen disk) still holds the process until it comes back.
    if (!Unpacker::endInstance())
        std::_Exit(result);
    return result;
}
