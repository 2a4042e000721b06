/*
 * Walks a device through a firmware update: it offers a version, asks for the bootloader and, once
 * bootSuccess() brings a handle, runs erase, write and check in turn, each on its own thread. A
 * step's success slot ends its thread and starts the next; a failure ends it and turns the button
 * into a retry. After the check the device is told to leave the bootloader and the dialog closes
 * itself. The dialog owns the handle and the threads, and ends the threads before it closes the
 * handle. setDevice() or setDongle() comes before setFirmware(), which uses their name and kind.
 */
#include "widget/popup/firmwaredialog.h"
#include "ui_firmwaredialog.h"

#include "core/firmwareimage.h"
#include "core/global.h"
#include "core/handlemap.h"
#include "core/hidlink.h"
#include "core/quorbroadcast.h"
#include "thread/checkdatathread.h"
#include "thread/deletedatathread.h"
#include "thread/writedatathread.h"
#include "widget/overlay.h"
#include "widget/widgetstyle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

FirmwareDialog::Timing FirmwareDialog::defaultTiming;

namespace {

QString text(const char *key)
{
    return languageText(QLatin1String(key));
}

} // namespace

FirmwareDialog::FirmwareDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FirmwareDialog)
    , m_timer(new QTimer(this))
{
    makeOverlayWindow(this);
    ui->setupUi(this);
    applyStyle();
    ui->labTitle->setText(text("FirmwareTitle"));
    ui->labTip->setText(text("updateTip"));
    ui->btnUpdate->setText(text("upgrade"));
    ui->labState->hide();
    ui->progressBar->hide();
    ui->labValue->hide();
    connect(m_timer, &QTimer::timeout, this, &FirmwareDialog::onTimerOut);
}

FirmwareDialog::~FirmwareDialog()
{
    m_timer->stop();
    releaseBoot();
    delete ui;
}

void FirmwareDialog::applyStyle()
{
    ui->layout->setFixedSize(scaledSize(576, 272));
    ui->topLayout->setContentsMargins(scaledMargins(15, 11, 15, 10));
    ui->bottomLayout->setContentsMargins(scaledMargins(15, 0, 15, 15));
    ui->verticalLayout_3->setContentsMargins(scaledMargins(20, 14, 20, 14));
    ui->labTitle->setFixedHeight(scaled(28));
    ui->layout3->setFixedHeight(scaled(38));
    ui->layout4->setFixedHeight(scaled(18));
    ui->horizontalLayout_4->setSpacing(scaled(7));
    ui->progressBar->setFixedHeight(scaled(7));
    // Wide enough for "100%", so the bar keeps its length.
    ui->labValue->setFixedWidth(scaled(32));
    ui->labValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->layout5->setContentsMargins(scaledMargins(0, 6, 0, 0));
    ui->btnUpdate->setFixedSize(scaledSize(110, 20));
    ui->btnUpdate->setStyleSheet(
        QStringLiteral("QPushButton{border:%1px solid rgb(255,90,50);color:rgb(255,90,50);}"
                       "QPushButton:hover{background-color:rgb(255,90,50);color:rgb(0,0,0);}"
                       "QPushButton:!enabled{border:%1px solid rgb(102,102,102);background:transparent;"
                       "color:rgb(102,102,102);}")
            .arg(WidgetStyle::scaledNumber(1.5f)));

    ui->labTitle->setFont(uiFont(13));
    const QFont small = uiFont(11);
    for (QWidget *w : {static_cast<QWidget *>(ui->labVersion), static_cast<QWidget *>(ui->labTip),
                       static_cast<QWidget *>(ui->labValue), static_cast<QWidget *>(ui->btnUpdate)})
        w->setFont(small);
    ui->labState->setFont(uiFont(9));
}

void FirmwareDialog::paintEvent(QPaintEvent *)
{
    paintOverlay(this);
}

// --- target and offer ------------------------------------------------------

void FirmwareDialog::setDevice(Device device)
{
    m_name = device.name;
    m_pid = device.pid;
    m_kind = device.firmwareKind;
}

void FirmwareDialog::setDongle(Dongle *dongle)
{
    if (!dongle)
        return;
    m_name = dongle->name;
    m_pid = dongle->pid;
    m_kind = dongle->firmwareKind;
}

void FirmwareDialog::setFirmware(const QByteArray &image, int length)
{
    // A negative length leaves an empty image, and one beyond the data keeps all of it. m_length
    // stays as given, so a length of 20 with 10 bytes still reaches imageUsable() as 20.
    m_image = image.left(qMax(length, 0));
    m_length = length;
    showOffer();
    if (!imageUsable()) {
        qWarning() << "firmware: image refused, length" << length << "of" << image.size();
        ui->btnUpdate->setEnabled(false);
        setState("writeFail");
    }
}

void FirmwareDialog::showOffer()
{
    const int at = FirmwareImage::versionOffset(m_kind);
    // Bytes past the end count as 0, so a short image still gets a version text; the unsigned cast
    // keeps 0xFF at 255 instead of -1.
    auto byteAt = [this](int i) { return i < m_image.size() ? int((unsigned char)m_image.at(i)) : 0; };
    const QString version = HidLink::versionText(byteAt(at + 1), byteAt(at));
    QString name = m_name;
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    ui->labVersion->setText(text("newFirmware").arg(name, version));
}

bool FirmwareDialog::imageUsable() const
{
    return FirmwareImage::isUsable(m_image, m_length, m_kind);
}

// --- states ------------------------------------------------------------------

void FirmwareDialog::showProgress(int value)
{
    ui->progressBar->setValue(value);
    ui->labValue->setText(QStringLiteral("%1%").arg(value));
    qDebug().noquote() << "FirmwareDialog" << ui->labValue->text();
}

void FirmwareDialog::setState(const QString &key)
{
    ui->labState->setText(key.isEmpty() ? QString() : languageText(key));
    ui->labState->show();
    if (!key.isEmpty())
        qDebug().noquote() << "FirmwareDialog" << key;
}

// The caption is also the dialog's memory: on_btnUpdate_clicked() and onTimerOut() compare it with
// the "retry" text to tell a further attempt from the first.
void FirmwareDialog::offerRetry(bool enabled)
{
    ui->btnUpdate->setText(text("retry"));
    ui->btnUpdate->setEnabled(enabled);
}

void FirmwareDialog::on_btnUpdate_clicked()
{
    ui->btnUpdate->setEnabled(false);
    ui->progressBar->show();
    ui->labValue->show();
    showProgress(0);
    setState(QString());
    if (ui->btnUpdate->text() == text("retry")) {
        // Offered again if no bootloader comes of it (bootSuccess stops it).
        m_timer->start(timing.retryWaitMs);
        // Emitted after the timer starts, so that a receiver calling bootSuccess() straight away
        // finds it running and stops it.
        emit retry();
    } else {
        requestBoot();
    }
}

void FirmwareDialog::requestBoot()
{
    m_bootRequested = true;
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->broadcast(CUSTOM_EVENT_OPEN_BOOT, QVariant(devicePid()));
    setState("waitBoot");
}

// Takes over the handle, which is closed in releaseBoot() or when a different one replaces it.
// Steps on the former handle are ended first, since they may still be using it. The same handle
// coming again is not closed but serves the new attempt.
void FirmwareDialog::bootSuccess(hid_device *handle)
{
    if (!handle)
        return;
    m_timer->stop();
    endStepThreads();
    if (m_bootHandle && m_bootHandle != handle)
        handleMap.closeHandle(m_bootHandle);
    m_bootHandle = handle;
    // The handle is kept without starting an update: leaveBoot() writes to the one held when it
    // runs, and the destructor closes one that came after the end.
    if (m_leaving || m_ended)
        return;

    ui->btnUpdate->setEnabled(false);
    ui->progressBar->show();
    ui->labValue->show();
    showProgress(0);
    setState("bootSuccess");
    if (!imageUsable()) {
        // Nothing is erased for an image the bootloader cannot take whole.
        qWarning() << "firmware: image refused, length" << m_length;
        setState("writeFail");
        offerRetry(true);
        return;
    }
    startErase();
}

// --- steps -------------------------------------------------------------------

void FirmwareDialog::startErase()
{
    // The pointer marks the step as running for isBusy() until endThread() clears it. Signals
    // emitted on the new thread are queued to the dialog's own, so a slot there can wait for the
    // thread to end.
    m_deleteThread = new DeleteDataThread(m_bootHandle, m_kind);
    m_deleteThread->setWaits(timing.stepSleepMs, timing.replyTimeoutMs);
    connect(m_deleteThread, &DeleteDataThread::deviceAbnormal, this, &FirmwareDialog::device_abnormal);
    connect(m_deleteThread, &DeleteDataThread::deleteError, this, &FirmwareDialog::delete_error);
    connect(m_deleteThread, &DeleteDataThread::deleteSuccess, this, &FirmwareDialog::delete_success);
    m_deleteThread->start(QThread::InheritPriority);
}

void FirmwareDialog::startWrite()
{
    m_writeThread = new WriteDataThread(m_bootHandle, m_image, m_length);
    m_writeThread->setWaits(timing.stepSleepMs, timing.replyTimeoutMs);
    connect(m_writeThread, &WriteDataThread::deviceAbnormal, this, &FirmwareDialog::device_abnormal);
    connect(m_writeThread, &WriteDataThread::writeError, this, &FirmwareDialog::write_error);
    connect(m_writeThread, &WriteDataThread::writeStart, this, &FirmwareDialog::write_start);
    connect(m_writeThread, &WriteDataThread::writeFinish, this, &FirmwareDialog::write_finish);
    connect(m_writeThread, &WriteDataThread::progressValue1, this, &FirmwareDialog::progress_change1);
    m_writeThread->start(QThread::InheritPriority);
}

void FirmwareDialog::startCheck()
{
    m_checkThread = new CheckDataThread(m_bootHandle, m_image, m_length, m_kind);
    m_checkThread->setWaits(timing.stepSleepMs, timing.replyTimeoutMs);
    connect(m_checkThread, &CheckDataThread::deviceAbnormal, this, &FirmwareDialog::device_abnormal);
    connect(m_checkThread, &CheckDataThread::checkError, this, &FirmwareDialog::check_error);
    connect(m_checkThread, &CheckDataThread::checkSuccess, this, &FirmwareDialog::check_success);
    connect(m_checkThread, &CheckDataThread::progressValue2, this, &FirmwareDialog::progress_change2);
    m_checkThread->start(QThread::InheritPriority);
}

void FirmwareDialog::delete_success()
{
    setState("ereaseSuccess");
    showProgress(10);
    // Ended before the next step starts: two steps must not share the handle, and endThread()
    // drops the calls queued for the dialog, which could include the next step's first signals.
    endThread(m_deleteThread);
    startWrite();
}

void FirmwareDialog::write_start()
{
    setState("writing");
}

void FirmwareDialog::progress_change1(int value)
{
    // The erase has filled 10, so a write value of 45 shows 55, the base that progress_change2()
    // adds to.
    showProgress(value + 10);
}

void FirmwareDialog::write_finish()
{
    setState("writeSuccess");
    endThread(m_writeThread);
    startCheck();
}

void FirmwareDialog::progress_change2(int value)
{
    showProgress(value + 55);
}

void FirmwareDialog::check_success()
{
    setState("verifySuccess");
    showProgress(100);
    endThread(m_checkThread);
    // Takes over from the thread pointer just cleared: isBusy() stays true, so reject() does not
    // end the dialog while waitFor() handles events.
    m_leaving = true;
    QPointer<FirmwareDialog> self(this);
    waitFor(timing.verifyDelayMs);
    // The dialog may have been deleted or ended during the wait; `self` is tested first because
    // m_ended can be read only while the dialog lives.
    if (self && !m_ended)
        leaveBoot();
}

void FirmwareDialog::delete_error()
{
    setState("ereaseFail");
    endThread(m_deleteThread);
    offerRetry(true);
}

void FirmwareDialog::write_error()
{
    setState("writeFail");
    endThread(m_writeThread);
    offerRetry(true);
}

void FirmwareDialog::check_error()
{
    setState("verifyFail");
    endThread(m_checkThread);
    offerRetry(true);
}

void FirmwareDialog::device_abnormal()
{
    setState("waitBoot");
    endStepThreads();
    // The retry stays disabled until onTimerOut() enables it, unless a new bootloader handle
    // arrives earlier and bootSuccess() stops the timer.
    offerRetry(false);
    releaseBoot();
    m_timer->start(timing.abnormalRetryMs);
}

void FirmwareDialog::onTimerOut()
{
    // The timer repeats, so an offer that cannot be made at this tick is tried again at the next;
    // it stops once the button is enabled.
    if (ui->btnUpdate->text() == text("retry") && !ui->btnUpdate->isEnabled() && !isBusy()) {
        ui->btnUpdate->setEnabled(true);
        m_timer->stop();
    }
}

void FirmwareDialog::leaveBoot()
{
    m_bootRequested = false;
    if (m_bootHandle) {
        const BootProtocol::Report leave = BootProtocol::leaveReport();
        hid_write(m_bootHandle, leave.data(), leave.size());
    }
    setState("updateSuccess");
    QPointer<FirmwareDialog> self(this);
    waitFor(timing.closeDelayMs);
    if (self && !m_ended)
        finish();
}

// --- ending ------------------------------------------------------------------

void FirmwareDialog::reject()
{
    if (m_ended) {
        QDialog::reject();
        return;
    }
    if (!isBusy())
        finish();
}

void FirmwareDialog::closeEvent(QCloseEvent *event)
{
    // A close() from the program ends the dialog even in the middle of a step. A close from the
    // window system goes to QDialog::closeEvent() instead, which calls reject() on a visible
    // dialog and so is refused while busy.
    if (!m_ended && !event->spontaneous())
        finish();
    QDialog::closeEvent(event);
}

void FirmwareDialog::finish()
{
    // Set before anything else: the guards in reject(), closeEvent() and the waiting slots then
    // keep finish() from running again, and closed() is emitted once.
    m_ended = true;
    m_leaving = false;
    m_timer->stop();
    releaseBoot();
    QDialog::reject();
    emit closed(m_name);
}

bool FirmwareDialog::isBusy() const
{
    return m_leaving || m_deleteThread || m_writeThread || m_checkThread;
}

void FirmwareDialog::releaseBoot()
{
    endStepThreads();
    if (m_bootHandle) {
        handleMap.closeHandle(m_bootHandle);
        m_bootHandle = nullptr;
    }
}

void FirmwareDialog::endStepThreads()
{
    endThread(m_deleteThread);
    endThread(m_writeThread);
    endThread(m_checkThread);
}

// Stops one step and clears the caller's pointer through the reference; a null pointer is left
// alone, so repeated calls do no harm. The interruption is a request that the thread's code has to
// notice, and wait() blocks the dialog's thread until it returns. Deleting a QThread that still
// runs would abort the program, hence the order.
template<class T>
void FirmwareDialog::endThread(T *&thread)
{
    if (!thread)
        return;
    thread->disconnect(this);
    thread->requestInterruption();
    thread->wait();
    delete thread;
    thread = nullptr;
    // Signals it queued before it was stopped must not reach the next step.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

// Events go on being handled during the wait, so the dialog can be closed, deleted or given a new
// handle; callers check its state afterwards.
void FirmwareDialog::waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
