/*
 * Opens web addresses through QDesktopServices and runs the desktop open command as a child
 * process, turning its end into a coroutine result. Two signal handlers share one completer: the
 * finished handler completes it and the start-failure handler fails it, and each then schedules
 * the process for deletion.
 */
#include "platform/url_opener.h"

#include "platform/async.h"
#include "platform/errors.h"

#include <QDesktopServices>
#include <QProcess>

namespace platform {

bool DesktopUrlOpener::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

QCoro::Task<int> DesktopUrlOpener::runOpenCommand(QString target) {
    auto *process = new QProcess;
    process->setProgram(QString::fromLatin1(openCommand));
    process->setArguments({target});
    // Nothing reads the command's output: unread pipes could stall it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    Completer<int> ended;
    QObject::connect(process, &QProcess::finished, process, [ended, process](int code, QProcess::ExitStatus status) mutable {
        // A crash or kill ends with CrashExit, whose code carries no meaning, so -1 is reported
        // then.
        ended.complete(status == QProcess::NormalExit ? code : -1);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [ended, process, target](QProcess::ProcessError error) mutable {
        if (error != QProcess::FailedToStart) return; // a crash still ends in finished()
        ended.fail(FileSystemError(QStringLiteral("Could not start %1 for %2: %3")
                                       .arg(QString::fromLatin1(openCommand), target, process->errorString()),
                                   target));
        process->deleteLater();
    });
    // Started only after both handlers are connected, so signals emitted during start() already
    // reach them.
    process->start();
    co_return co_await ended;
}

} // namespace platform
