#include "platform/urlopener.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace UrlOpener {

void open(const QUrl &url, std::function<void(bool)> done)
{
    const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (handler.isEmpty()) {
        done(QDesktopServices::openUrl(url));
        return;
    }
    // Parented to the application, so that a handler still running at quit is
    // ended with it rather than leaking a process object.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(handler);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // errorOccurred and finished may both come for one crash: answer once.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto finish = [process, answer](bool opened) {
        if (*answer) {
            (*answer)(opened);
            *answer = nullptr;
        }
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, finish](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart || error == QProcess::Crashed) {
                             qWarning() << "The desktop's URL handler did not run:" << process->errorString();
                             finish(false);
                         }
                     });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                     [finish](int code, QProcess::ExitStatus status) {
                         if (status == QProcess::NormalExit && code != 0)
                             qWarning() << "The desktop's URL handler found nothing to open the address with"
                                        << "(exit status" << code << ")";
                         finish(status == QProcess::NormalExit && code == 0);
                     });
    process->start();
}

} // namespace UrlOpener
