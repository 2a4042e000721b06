#include "simapprun.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>

namespace QuorTest {

namespace {

// What a device is sent as its manager lets it go, in the transcript's form
// (the first 16 bytes in hex).
QStringList leaveReports(const QString &pid)
{
    QStringList heads;
    const int count = pid == QLatin1String("0201") ? 1 : pid == QLatin1String("0301") ? 0 : 4;
    for (int i = 0; i < count; ++i)
        heads << QStringLiteral("00031988%1").arg(i, 2, 10, QLatin1Char('0')).leftJustified(32, QLatin1Char('0'));
    return heads;
}

// The query every device is sent as it is opened, before any manager serves it.
const QString InfoQuery = QStringLiteral("0003038f000000000000000000000000");

} // namespace

void SimAppRun::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // Each run its own single-instance lock.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (fixtureCatalogue)
        env.insert(QStringLiteral("QUOR_SIM_CATALOGUE"), QStringLiteral("fixture"));
    else
        env.remove(QStringLiteral("QUOR_SIM_CATALOGUE"));
    if (!pathFirst.isEmpty())
        env.insert(QStringLiteral("PATH"), pathFirst + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    if (answerLimitMs > 0)
        env.insert(QStringLiteral("QUOR_SIM_ANSWER_MS"), QString::number(answerLimitMs));
    QStringList devices;
    for (const QString &pid : qAsConst(pids)) {
        const QString kind = pid == QLatin1String("0201")   ? QStringLiteral("mouse")
                             : pid == QLatin1String("0301") ? QStringLiteral("headset")
                                                            : QStringLiteral("keyboard");
        devices << kind + QLatin1Char(':') + pid;
    }
    env.insert(QStringLiteral("QUOR_SIM_DEVICES"), devices.join(QLatin1Char(',')));
    env.insert(QStringLiteral("QUOR_SIM_CLICKS"), clicks.join(QLatin1Char(',')));
    env.insert(QStringLiteral("QUOR_SIM_TRANSCRIPT"), transcript());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestro-quor-engine-sim"), QStringList());
}

bool SimAppRun::settingUp() const
{
    return QFile::exists(transcript());
}

bool SimAppRun::handedOver() const
{
    QFile file(transcript());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(" start-up over\n");
}

QString SimAppRun::verdict(QStringList &moments) const
{
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("ended by a signal");
    if (process.exitCode() != 0)
        return QStringLiteral("exit status %1").arg(process.exitCode());
    QFile file(transcript());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("no transcript");
    QHash<QString, QStringList> sent;
    qint64 handedOverMs = -1;
    qint64 firstLeaveMs = -1;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
        if (fields.value(1) == QLatin1String("start-up")) {
            handedOverMs = fields.value(0).toLongLong();
            continue;
        }
        if (fields.value(2).startsWith(QLatin1String("0003198800")) && firstLeaveMs < 0)
            firstLeaveMs = fields.value(0).toLongLong();
        sent[fields.value(1)] << fields.value(2);
    }
    moments << (handedOverMs < 0 ? QStringLiteral("before the hand-over")
                                 : QStringLiteral("%1 ms after it").arg(firstLeaveMs - handedOverMs));
    for (const QString &pid : qAsConst(pids)) {
        QStringList reports = sent.value(pid);
        reports.removeAll(InfoQuery);
        if (reports.isEmpty())
            continue; // no manager served it yet
        const QStringList leave = leaveReports(pid);
        if (reports.mid(reports.size() - leave.size()) != leave)
            return QStringLiteral("%1 ended with %2").arg(pid, reports.mid(reports.size() - 4).join(QLatin1Char(' ')));
    }
    return QString();
}

QString SimAppRun::log() const
{
    QString text;
    QDirIterator logs(home.path(), {QStringLiteral("log(*).txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile file(logs.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace QuorTest
