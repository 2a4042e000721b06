// How long the main window takes to be built and shown with a catalogue of
// 1,000 devices, none of whose pictures are on disk, when the web service
// never answers, beside the same with no service at all (a closed port on
// 127.0.0.1, every request refused at once). The two are run interleaved, in
// one process on the offscreen platform; prints the median and the spread.
//   QUOR_BENCH_RUNS   runs of each (5)
//   QUOR_BENCH_ROWS   catalogue rows (1000)

#include "cataloguetest.h"
#include "fakewebservice.h"
#include "memorypasswordstore.h"
#include "quortest.h"

#include "core/catalogue.h"
#include "manager/resourcequeue.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

void writeCatalogue(int rows)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<list>\n");
    for (int i = 0; i < rows; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString pid = QString::number(0x4000 + i, 16).toUpper();
        xml += QStringLiteral("<device name=\"bench-k%1\" title=\"BENCH K%1\" type=\"1\" model=\"1\" vid=\"3A7E\" "
                              "pid=\"%2\" width=\"1188\" height=\"420\" driver=\"\" oldname=\"\" hasFn=\"yes\" "
                              "hasBT=\"no\"/>\n")
                   .arg(number, pid);
    }
    xml += QStringLiteral("</list>\n");
    QuorTest::removeCatalogue();
    QuorTest::writeBase64File(Catalogue::folder() + QStringLiteral("/keyboard.tml"), xml);
}

// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Milliseconds from the constructor's start to the window on screen.
double showWindow()
{
    QElapsedTimer clock;
    clock.start();
    auto *window = new MainWindow;
    window->show();
    const bool exposed = QTest::qWaitForWindowExposed(window);
    const double ms = clock.nsecsElapsed() / 1e6;
    delete window;
    if (!exposed)
        std::printf("the window was not exposed\n");
    // The jobs of the window's parts went with it.
    if (!QTest::qWaitFor([] { return ResourceQueue::instance()->pending() == 0; }, 20000))
        std::printf("jobs were left on the queue\n");
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QuorTest::PrivateHome home(argv[0]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuorTest::setIdentity();
    QuorTest::MemoryPasswordStore neverTheKeyRing;
    const int runs = std::max(1, envInt("QUOR_BENCH_RUNS", 5));
    const int rows = std::max(1, envInt("QUOR_BENCH_ROWS", 1000));
    writeCatalogue(rows);

    QuorTest::FakeWebService hanging;
    hanging.fallback.delayMs = -1;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());

    std::vector<double> none, hung;
    QuorTest::setServiceRoot(refused);
    showWindow();   // warm-up
    for (int run = 0; run < runs; ++run) {
        QuorTest::setServiceRoot(refused);
        none.push_back(showWindow());
        QuorTest::setServiceRoot(hanging.root());
        hung.push_back(showWindow());
    }
    const auto line = [](const char *what, const std::vector<double> &v) {
        std::printf("%-34s median %8.1f ms  (min %.1f, max %.1f)\n", what, median(v),
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    std::printf("main window shown, %d catalogue rows, %d runs each\n", rows, runs);
    line("no service (refused)", none);
    line("hanging service", hung);
    std::printf("%-34s %.2f (limit 1.20)\n", "hanging / no service", median(hung) / median(none));
    std::fflush(stdout);
    return 0;
}
