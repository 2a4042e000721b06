#pragma once
// Base of the per-device HID worker: a thread that calls one work step again
// and again until it is stopped, can be paused between steps, and declares
// every signal through which a worker reports device replies. The owner lives
// on the GUI thread and receives the signals through queued connections.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class Thread : public QThread
{
    Q_OBJECT

public:
    explicit Thread(QObject *parent = nullptr);
    // Stops and joins the loop. A subclass must stop it in its own destructor,
    // before its part of the object is gone.
    ~Thread() override;

    // 0 not running, 1 running, 2 running with a pause requested.
    int state() const;

public slots:
    void start(QThread::Priority pri);
    void start();
    // Ends the loop after the step in progress and waits for the thread to finish.
    void stop();
    // The loop waits after the step in progress until resume() or stop().
    void pause();
    void resume();

signals:
    void deviceWinLock(bool isLock);
    void deviceRibbonState(bool isSuccess);
    void deviceDongleState(QString pid, int state);
    void deviceBatteryState(QString pid, int number, int state);
    void deviceWriteCheck(bool isSuccess, int type);
    void deviceWriteData(int page, int mr);
    void deviceWriteDataState(bool isSuccess);
    void deviceWriteMacro(int page);
    void deviceWriteMacroState(bool isSuccess);
    void onDataIn(int type, int hidCode, int isFn);
    void keyStateChanged(QString devName, int index, int state);

protected:
    void run() override;
    // One work step, on the worker thread.
    virtual void process() = 0;
    // Cuts a wait of the step in progress short: stop() and pause() call it
    // so the loop notices at once. Any thread.
    virtual void interruptStep() {}
    // On the starting thread, just before a thread that is not running starts.
    virtual void aboutToStart() {}
    // From the worker thread: the loop ends after this step, as after stop(),
    // without anyone waiting for it.
    void requestStop();
    bool stopRequested() const { return m_stop; }
    bool pauseRequested() const { return m_pause; }

private:
    std::atomic<bool> m_pause{false};
    std::atomic<bool> m_stop{false};
    QMutex m_mutex;          // only for the pause wait
    QWaitCondition m_wake;
};
