// The application with simulated devices in place of real ones, for driving
// and screenshotting the whole window (for example under Xvfb). Never
// installed. Set up through the environment:
//
//   QUOR_SIM_DEVICES    devices plugged at start, comma-separated kind:pid with
//                       kind keyboard, mouse, headset or dongle; a keyboard
//                       may name its edition (its information reply's byte
//                       18, in hex): keyboard:0140/3 is the KESTRO Q140
//                       Halvet; a dongle may name the device it has paired
//                       and connected: dongle:0D01/0202; a bootloader names
//                       the product it belongs to and its firmware kind, and
//                       is known by the bootloader's product id (F0B0) in
//                       QUOR_SIM_EVENTS: bootloader:0140/1 (it takes the
//                       firmware file bin/<name>_<kind>.bin of the data
//                       folder)
//   QUOR_SIM_CATALOGUE  folder whose dongle.tml, keyboard.tml and mouse.tml
//                       replace the data folder's catalogue, "fixture" for the
//                       test fixture catalogue; its devices then also get
//                       made-up layout files and pictures where the data
//                       folder has none
//   QUOR_SIM_EVENTS     plug-ins and removals later on, comma-separated
//                       ms:plug:pid or ms:unplug:pid (ms after start)
//   QUOR_SIM_SCREENSHOT pictures of the window with the dialogs open over it,
//                       comma-separated ms:file.png
//   QUOR_SIM_CLICKS     buttons of the window clicked later on, comma-separated
//                       ms:objectName (btnLumera opens the lighting editor;
//                       of several so named, the one on the screen);
//                       ms:owner/objectName for a name several pages use
//                       (pageKeyboard/btnRibEdit); another widget of that name
//                       gets a left click (btnQuick, the editor's quick
//                       selections); ms:device:pid clicks the home page's row
//                       of that product (device:0140 opens the keyboard page
//                       on that keyboard); ms:owner/listName#row chooses that
//                       row of a list as a click on it does
//                       (pageMouse/listView1#10); +ms:... comes ms after the
//                       click before it, however late that one came. Each
//                       click is logged as it is made
//   QUOR_SIM_EFFECT     ms:kind[:nomode]: at ms after start, every device of
//                       the lighting editor's device row switched on, a light
//                       mode created when there is none, all keys selected
//                       and given the effect of that kind (1 Wave), as a user
//                       picks it from the effect list (once the device row
//                       has settled); the selection is then cleared. With
//                       "nomode" no light mode is created and the keys stay
//                       selected, as for a user who has not created one
//   QUOR_SIM_LUMERA     ms:kind[:selected]: the lighting editor drives every
//                       device it lists with one effect of that kind over all
//                       of their keys, built directly rather than clicked;
//                       "selected" leaves those keys selected on the canvases
//   QUOR_SIM_FRAMES     a file: at each SIGUSR1 what every device has received
//                       so far is appended to it, one line per device, "<pid>
//                       <complete colour frames> <reports>", then a line "."
//   QUOR_SIM_TRANSCRIPT a file: every report a device receives is appended as
//                       it comes, "<ms> <pid> <first 16 bytes in hex>" (ms on
//                       the simulated bus's clock, from the program's start),
//                       and "<ms> start-up over" when the start-up has handed
//                       the devices to the pages
//   QUOR_SIM_SLOW       devices slow to take some reports, comma-separated
//                       pid:hex:ms: every report to that device whose bytes
//                       begin with hex takes ms to send (0140:00031988:500,
//                       a keyboard slow to take its leave reports)
//   QUOR_SIM_ANSWER_MS  how long the desktop's URL handler's exit status is
//                       waited for (the links, the store button)
//   QUOR_SIM_QUIT_CEILING_MS  how long the quit waits in all for the leave
//                       reports of devices that keep taking them slowly
//   QUOR_SIM_BOOT_ID    the boot the program takes itself to run in (a start
//                       after a reboot finds another than its unpackings'
//                       marks name)
//   QUOR_SIM_SYNCS      "skip": the unpackings' syncs of the disk are taken as
//                       made without one (the whole-program tests)
//
// The web service is out of reach (a root the program refuses), unless the
// data folder's config.ini names one under "/service/root".
//
// Without XDG_DATA_HOME the data folder is one of the simulated build's own
// in the user's cache folder, kept from run to run, so the user's real
// settings and catalogue are never touched.

#include "core/global.h"
#include "core/product.h"
#include "platform/archive/archive.h"
#include "thread/datathread.h"
#include "window/mainwindow.h"
#include "page/home/pagehome.h"
#include "platform/devicemonitor.h"
#include "platform/quitsignals.h"
#include "platform/urlopener.h"
#include "widget/devicebutton.h"

#include "cataloguetest.h"
#include "fixturewrite.h"
#include "simlayouts.h"
#include "simwindow.h"
#include "simhid.h"
#include "simmodels.h"
#include "simtranscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QDebug>
#include <QComboBox>
#include <QDialog>
#include <QListView>
#include <QPainter>
#include <QDir>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

int quorApplicationMain(int argc, char *argv[]);

namespace {

QMap<QString, SimHid::DevicePtr> &devices()
{
    static QMap<QString, SimHid::DevicePtr> map;
    return map;
}

void plugDevices(const QString &list)
{
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kindPid = entry.trimmed().split(QLatin1Char(':'));
        const QStringList pids = kindPid.value(1).split(QLatin1Char('/'));
        bool ok = false;
        const unsigned short pid = pids.value(0).toUShort(&ok, 16);
        const SimHid::DevicePtr device =
            ok ? SimHid::productOfKind(kindPid.value(0), pid, pids.value(1).toUShort(nullptr, 16)) : nullptr;
        if (!device) {
            qWarning() << "simulated devices: not understood:" << entry;
            continue;
        }
        const QString key = kindPid.value(0) == QLatin1String("bootloader") ? Product::BootloaderPid
                                                                             : pids.value(0).toUpper();
        devices().insert(key, device);
        SimHid::plug(device);
    }
}

void slowDevices(const QString &list)
{
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.trimmed().split(QLatin1Char(':'));
        const QByteArray prefix = QByteArray::fromHex(fields.value(1).toLatin1());
        bool ok = false;
        const int ms = fields.value(2).toInt(&ok);
        if (prefix.isEmpty() || !ok || ms <= 0) {
            qWarning() << "simulated devices: not understood:" << entry;
            continue;
        }
        // One not plugged in at the start is left as it is.
        const SimHid::DevicePtr device = devices().value(fields.value(0).toUpper());
        if (!device)
            continue;
        // Tried before the model's own rules; none of them answers these.
        for (const SimHid::Kind kind : {SimHid::Kind::Output, SimHid::Kind::Feature}) {
            device->model().on(kind, prefix, [ms](SimHid::SimDevice &, const SimHid::Record &) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            });
        }
    }
}

MainWindow *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

// What the udev monitor would report for the device's interface nodes.
void notify(const QString &pid, const QByteArray &action)
{
    if (MainWindow *window = mainWindow()) {
        const QByteArray path = QStringLiteral("/devices/sim/usb1/1-1:1.0/0003:%1:%2.0001/hidraw/hidraw0")
                                    .arg(Product::VendorId, pid)
                                    .toLatin1();
        window->findChild<DeviceMonitor *>()->handleEvent(action, path);
    }
}

void scheduleScreenshots()
{
    const QString shots = qEnvironmentVariable("QUOR_SIM_SCREENSHOT");
    for (const QString &entry : shots.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int colon = entry.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int at = entry.left(colon).toInt(&ok);
        const QString file = entry.mid(colon + 1);
        if (!ok || file.isEmpty()) {
            qWarning() << "simulated devices: screenshot not understood:" << entry;
            continue;
        }
        QTimer::singleShot(at, qApp, [file] {
            MainWindow *window = mainWindow();
            if (!window) {
                qWarning() << "simulated devices: no window for" << file;
                return;
            }
            QPixmap shot = window->grab();
            // Dialogs and pop-ups are windows of their own: laid over the window where they are.
            QPainter painter(&shot);
            for (QWidget *dialog : window->findChildren<QWidget *>()) {
                if (dialog->isVisible() && dialog->isWindow())
                    painter.drawPixmap(dialog->pos() - window->pos(), dialog->grab());
            }
            painter.end();
            if (!shot.save(file))
                qWarning() << "simulated devices: no screenshot saved to" << file;
        });
    }
}

void scheduleClicks()
{
    const QString clicks = qEnvironmentVariable("QUOR_SIM_CLICKS");
    // Those chained after the click before them, carried by it.
    std::shared_ptr<std::function<void()>> chain;
    for (const QString &entry : clicks.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int colon = entry.indexOf(QLatin1Char(':'));
        bool ok = false;
        const bool afterLast = entry.startsWith(QLatin1Char('+'));
        const int at = entry.mid(afterLast ? 1 : 0, colon - (afterLast ? 1 : 0)).toInt(&ok);
        const QString name = entry.mid(colon + 1).trimmed();
        if (!ok || name.isEmpty() || (afterLast && !chain)) {
            qWarning() << "simulated devices: click not understood:" << entry;
            continue;
        }
        const auto next = std::make_shared<std::function<void()>>();
        const std::function<void()> click = [name, next] {
            qInfo().noquote() << "simulated devices: click" << name;
            if (*next)
                (*next)();
            MainWindow *window = mainWindow();
            if (window && name.startsWith(QLatin1String("device:"))) {
                if (PageHome *home = window->findChild<PageHome *>())
                    emit home->itemClicked(name.mid(7).toUpper());
                return;
            }
            const QObject *owner = window;
            const int hash = name.indexOf(QLatin1Char('#'));
            if (window && hash > 0) {
                const QString path = name.left(hash);
                const QObject *listOwner = path.contains(QLatin1Char('/'))
                                               ? window->findChild<QObject *>(path.section(QLatin1Char('/'), 0, 0))
                                               : window;
                auto *list = listOwner ? listOwner->findChild<QListView *>(path.section(QLatin1Char('/'), -1)) : nullptr;
                const QModelIndex index = list && list->model() ? list->model()->index(name.mid(hash + 1).toInt(), 0)
                                                                : QModelIndex();
                if (!index.isValid()) {
                    qWarning() << "simulated devices: no list row" << name;
                    return;
                }
                list->setCurrentIndex(index);
                emit list->clicked(index);
                return;
            }
            if (owner && name.contains(QLatin1Char('/')))
                owner = window->findChild<QObject *>(name.section(QLatin1Char('/'), 0, 0));
            // Several widgets may carry the name (every message box has its
            // btnOk): the one on the screen is the one a user clicks.
            QWidget *target = nullptr;
            if (owner) {
                const QList<QWidget *> named = owner->findChildren<QWidget *>(name.section(QLatin1Char('/'), -1));
                for (QWidget *w : named) {
                    if (!target || (w->isVisible() && !target->isVisible()))
                        target = w;
                }
            }
            if (auto *button = qobject_cast<QAbstractButton *>(target))
                button->click();
            else if (target)
                QTest::mouseClick(target, Qt::LeftButton);
            else
                qWarning() << "simulated devices: no button" << name;
        };
        if (afterLast)
            *chain = [at, click] { QTimer::singleShot(at, qApp, click); };
        else
            QTimer::singleShot(at, qApp, click);
        chain = next;
    }
}

// The device's product id as QUOR_SIM_DEVICES names it.
QString pidOf(int deviceId)
{
    for (auto it = devices().cbegin(); it != devices().cend(); ++it) {
        if (it.value()->id() == deviceId)
            return it.key();
    }
    return QStringLiteral("?");
}

// Never destroyed: the bus shows it reports until the program's very end.
SimTranscript &transcript()
{
    static auto *t = new SimTranscript(pidOf);
    return *t;
}

void tallyReports()
{
    const QString file = qEnvironmentVariable("QUOR_SIM_TRANSCRIPT");
    if (!file.isEmpty() && !transcript().writeTo(file))
        qWarning() << "simulated devices: no transcript written to" << file;
    SimHid::watchReports([](const SimHid::Record &r) { transcript().record(r); }, false);
}

// Notes in the transcript when the start-up has handed the devices over.
void watchStartUp()
{
    if (!transcript().writing())
        return;
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer] {
        MainWindow *window = mainWindow();
        if (!window || window->startingUp())
            return;
        timer->stop();
        transcript().noteStartUpOver();
    });
    timer->start(5);
}

void writeFrameCounts(const QString &file)
{
    QFile out(file);
    if (!out.open(QIODevice::Append | QIODevice::Text))
        return;
    for (auto it = devices().cbegin(); it != devices().cend(); ++it) {
        const SimTranscript::Tally tally = transcript().tally(it.value()->id());
        out.write(QStringLiteral("%1 %2 %3\n").arg(it.key()).arg(tally.frames).arg(tally.reports).toUtf8());
    }
    out.write(".\n");
}

int frameSignalFds[2] = {-1, -1};

void onFrameSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(frameSignalFds[0], &c, 1);
}

// A signal handler may only write to a descriptor; the GUI thread reads the
// other end and does the rest.
void watchFrameSignal()
{
    const QString file = qEnvironmentVariable("QUOR_SIM_FRAMES");
    if (file.isEmpty() || socketpair(AF_UNIX, SOCK_STREAM, 0, frameSignalFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(frameSignalFds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [file] {
        char c = 0;
        [[maybe_unused]] const ssize_t n = read(frameSignalFds[1], &c, 1);
        writeFrameCounts(file);
    });
    std::signal(SIGUSR1, onFrameSignal);
}

// Devices join the editor's row as their managers come up, which takes
// longer on a loaded machine: the effect starts once the row has held the
// same devices for a second.
void startEffect(int kind, int lastCount, int tries)
{
    MainWindow *window = mainWindow();
    QWidget *page = window ? window->findChild<QWidget *>(QStringLiteral("pageLumera")) : nullptr;
    auto *effects = page ? page->findChild<QListView *>(QStringLiteral("listView1")) : nullptr;
    if (!effects || !effects->model()) {
        qWarning() << "simulated devices: no lighting editor for the effect";
        return;
    }
    const QList<DeviceButton *> buttons = window->findChildren<DeviceButton *>();
    if ((buttons.isEmpty() || buttons.size() != lastCount) && tries < 30) {
        QTimer::singleShot(1000, qApp, [kind, count = buttons.size(), tries] { startEffect(kind, count, tries + 1); });
        return;
    }
    QStringList names;
    for (const DeviceButton *button : buttons) {
        if (!button->device.lumera)
            names << button->device.name;
    }
    for (const QString &name : qAsConst(names))
        QMetaObject::invokeMethod(window, "onDeviceButtonClicked", Q_ARG(QString, name), Q_ARG(bool, true));
    const bool noMode =
        qEnvironmentVariable("QUOR_SIM_EFFECT").section(QLatin1Char(':'), 2, 2) == QLatin1String("nomode");
    auto *modes = page->findChild<QComboBox *>(QStringLiteral("cboxMode"));
    if (modes && modes->count() == 0 && !noMode)
        QMetaObject::invokeMethod(page, "onMenuPopUpItemClicked", Q_ARG(QString, QStringLiteral("create")));
    QMetaObject::invokeMethod(page, "onQuickAllChecked", Q_ARG(bool, true));
    QMetaObject::invokeMethod(page, "on_listView1_clicked", Q_ARG(QModelIndex, effects->model()->index(kind, 0)));
    if (!noMode)
        QMetaObject::invokeMethod(page, "onQuickAllChecked", Q_ARG(bool, false));
    qInfo() << "simulated devices: effect" << kind << "on" << buttons.size() << "editor devices";
}

// Runs `start(kind)` at the time an "ms:kind" variable gives.
void scheduleTimedKind(const char *variable, void (*start)(int kind))
{
    const QString entry = qEnvironmentVariable(variable);
    if (entry.isEmpty())
        return;
    bool timeOk = false;
    bool kindOk = false;
    const int at = entry.section(QLatin1Char(':'), 0, 0).toInt(&timeOk);
    const int kind = entry.section(QLatin1Char(':'), 1, 1).toInt(&kindOk);
    if (!timeOk || !kindOk) {
        qWarning() << "simulated devices:" << variable << "not understood:" << entry;
        return;
    }
    QTimer::singleShot(at, qApp, [start, kind] { start(kind); });
}

void scheduleEffect()
{
    scheduleTimedKind("QUOR_SIM_EFFECT", [](int kind) { startEffect(kind, -1, 0); });
}

// Straight to every device the editor lists, whatever the canvases select.
void scheduleEditorDrive()
{
    scheduleTimedKind("QUOR_SIM_LUMERA", [](int kind) {
        MainWindow *window = mainWindow();
        const bool selectKeys =
            qEnvironmentVariable("QUOR_SIM_LUMERA").section(QLatin1Char(':'), 2, 2) == QLatin1String("selected");
        if (!window || !QuorTest::driveEditor(*window, kind, selectKeys))
            qWarning() << "simulated devices: no editor devices to drive";
    });
}

void scheduleEvents()
{
    const QString events = qEnvironmentVariable("QUOR_SIM_EVENTS");
    for (const QString &entry : events.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.trimmed().split(QLatin1Char(':'));
        const QString pid = parts.value(2).toUpper();
        const SimHid::DevicePtr device = devices().value(pid);
        bool ok = false;
        const int at = parts.value(0).toInt(&ok);
        if (!ok || !device || (parts.value(1) != QLatin1String("plug") && parts.value(1) != QLatin1String("unplug"))) {
            qWarning() << "simulated devices: event not understood:" << entry;
            continue;
        }
        const bool in = parts.value(1) == QLatin1String("plug");
        QTimer::singleShot(at, qApp, [device, pid, in] {
            if (in)
                SimHid::plug(device);
            else
                SimHid::unplug(device);
            notify(pid, in ? "add" : "remove");
        });
    }
}

// Under the user's cache folder (~/.cache, or XDG_CACHE_HOME): a folder the
// user alone owns, where a name under /tmp would be shared by every user.
void useOwnDataFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        return;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    qputenv("XDG_DATA_HOME", QFile::encodeName(cache + QStringLiteral("/kestro-quor-engine-sim/data")));
}

} // namespace

void scheduleAll()
{
    tallyReports();
    watchStartUp();
    scheduleEvents();
    scheduleClicks();
    scheduleEffect();
    scheduleEditorDrive();
    scheduleScreenshots();
    watchFrameSignal();
}

Q_COREAPP_STARTUP_FUNCTION(scheduleAll)

int main(int argc, char *argv[])
{
    // As early as the program itself does: a signal during the devices'
    // set-up waits for the window too.
    QuitSignals::install();
    useOwnDataFolder();
    QCoreApplication::setOrganizationName(Product::OrganizationName);
    QCoreApplication::setApplicationName(Product::ApplicationName);
    dataPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    qInfo().noquote() << "simulated devices, data folder" << dataPath;
    // The maker's service stays out of reach unless the data folder names a
    // root: a plain http root elsewhere is refused, nothing is sent.
    const QString config = dataPath + QStringLiteral("/data/config.ini");
    if (!QSettings(config, QSettings::IniFormat).contains(QStringLiteral("/service/root")))
        QuorTest::setSetting(config, QStringLiteral("/service/root"), QStringLiteral("http://offline.invalid/"));

    const QString catalogue = qEnvironmentVariable("QUOR_SIM_CATALOGUE");
    if (!catalogue.isEmpty()
        && !QuorTest::installCatalogue(catalogue == QLatin1String("fixture") ? QString() : catalogue))
        qWarning() << "simulated devices: catalogue not copied from" << catalogue;
    if (!catalogue.isEmpty() && !QuorTest::installSimLayouts())
        qWarning() << "simulated devices: not every layout file or picture was written";
    plugDevices(qEnvironmentVariable("QUOR_SIM_DEVICES"));
    slowDevices(qEnvironmentVariable("QUOR_SIM_SLOW"));
    bool answerSet = false;
    const int answerMs = qEnvironmentVariableIntValue("QUOR_SIM_ANSWER_MS", &answerSet);
    if (answerSet)
        UrlOpener::answerLimitMs = answerMs;
    bool ceilingSet = false;
    const int ceilingMs = qEnvironmentVariableIntValue("QUOR_SIM_QUIT_CEILING_MS", &ceilingSet);
    if (ceilingSet)
        DataThread::quitCeilingMs = ceilingMs;
    if (const QByteArray boot = qgetenv("QUOR_SIM_BOOT_ID"); !boot.isEmpty())
        Archive::setBootId([boot] { return boot; });
    if (qgetenv("QUOR_SIM_SYNCS") == "skip")
        Archive::setSyncHook([](Archive::Synced, const QString &) { return Archive::SyncSkipped; });
    return quorApplicationMain(argc, argv);
}
