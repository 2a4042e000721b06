// The test programs' own main: worker threads that log while the test goes
// from one data row and function to the next must not bring the test down.
// QtTest's logger, left to itself, names the current row from the worker's
// thread while the main thread replaces it, and crashes now and then; here
// the workers log right after each row, so that a main without the guard
// fails this test in about two runs of five.

#include "quortest.h"

#include "thread/threadname.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr int Workers = 4;
constexpr int RowsPerFunction = 10;

} // namespace

// Forty functions of ten rows: 400 rows, 1,600 worker messages, under
// QtTest's cap of 2,000 messages past which it logs nothing more.
#define ROWS(n)                                                                                                    \
    void rows##n##_data() { addRows(); }                                                                           \
    void rows##n()                                                                                                 \
    {                                                                                                              \
        QFETCH(int, row);                                                                                          \
        QVERIFY(row >= 0);                                                                                         \
    }
#define TEN_FUNCTIONS(n) ROWS(n##0) ROWS(n##1) ROWS(n##2) ROWS(n##3) ROWS(n##4) ROWS(n##5) ROWS(n##6) ROWS(n##7) \
    ROWS(n##8) ROWS(n##9)

class TestWorkerLogging : public QObject
{
    Q_OBJECT

    QSemaphore m_permits;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_logged{0};
    int m_rows = 0;
    std::vector<std::unique_ptr<QThread>> m_workers;

    static void addRows()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < RowsPerFunction; ++i)
            QTest::newRow(qPrintable(QStringLiteral("row %1").arg(i))) << i;
    }

private slots:
    void initTestCase()
    {
        for (int n = 0; n < Workers; ++n) {
            m_workers.emplace_back(QThread::create([this, n] {
                nameCurrentThread(QStringLiteral("logger %1").arg(n));
                for (;;) {
                    m_permits.acquire();
                    if (m_stop)
                        return;
                    qDebug("a worker's line");
                    ++m_logged;
                }
            }));
            m_workers.back()->start();
        }
    }

    // Each worker logs once as QtTest moves on to the next row.
    void cleanup()
    {
        ++m_rows;
        m_permits.release(Workers);
    }

    TEN_FUNCTIONS(1)
    TEN_FUNCTIONS(2)
    TEN_FUNCTIONS(3)
    TEN_FUNCTIONS(4)

    void cleanupTestCase()
    {
        QTRY_COMPARE(m_permits.available(), 0);
        m_stop = true;
        m_permits.release(Workers);
        for (const auto &worker : m_workers)
            QVERIFY(worker->wait(10000));
        QCOMPARE(m_logged.load(), m_rows * Workers);
    }
};

QUOR_TEST_MAIN(TestWorkerLogging)
#include "tst_workerlogging.moc"
