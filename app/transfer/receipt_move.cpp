// Moving received files out to a folder of the user's choice (declared in
// receipt_export.h).
#include "app/l10n/app_localizations.h"
#include "app/transfer/receipt_carry.h"
#include "app/transfer/receipt_export.h"
#include "app/transfer/received_files_tree.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quaylet {

namespace {

// Runs on a worker: copies the received file at `relativePath` under `root`
// (reached without following links) to `destination`, which must not exist,
// keeping its modification time and permissions. Answers the failure's text, or none; a
// half-made copy is removed.
std::optional<QString> copyReceipt(QString root, QString relativePath, QString destination) {
    try {
        ReceivedTree tree(root);
        const ReceivedEntry at = tree.locate(relativePath);
        const FileDescriptor from = openRegularFile(at, at.name, O_RDONLY);
        if (!from.isOpen()) return QStringLiteral("Could not copy %1: it is no longer there").arg(at.path());
        struct stat status {};
        if (::fstat(from.get(), &status) != 0) return QStringLiteral("Could not read %1: %2").arg(at.path(), platform::systemErrorText(errno));
        const QByteArray target = QFile::encodeName(destination);
        FileDescriptor to(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                status.st_mode & 0777));
        if (!to.isOpen()) return QStringLiteral("Could not create %1: %2").arg(destination, platform::systemErrorText(errno));
        if (!detail::copyAllBytes(from.get(), to.get())) {
            const QString error = platform::systemErrorText(errno);
            to.reset();
            ::unlink(target.constData());
            return QStringLiteral("Could not copy %1 to %2: %3").arg(at.path(), destination, error);
        }
        const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
        ::futimens(to.get(), times);
        if (!to.close()) {
            const QString error = platform::systemErrorText(errno);
            ::unlink(target.constData());
            return QStringLiteral("Could not copy %1 to %2: %3").arg(at.path(), destination, error);
        }
        return std::nullopt;
    } catch (const platform::QuayletError &error) {
        return error.message();
    }
}

// The received folder a listed file was listed from: its path less its
// relative path.
QString listedRoot(const LocalFile &file) {
    const QString suffix = QLatin1Char('/') + file.relativePath;
    if (file.relativePath.isEmpty() || !file.path.endsWith(suffix)) {
        throw platform::FileSystemError(QStringLiteral("%1 is not a listed received file.").arg(file.path), file.path);
    }
    return file.path.left(file.path.size() - suffix.size());
}

bool somethingExistsAt(const QString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString ReceiptExportResult::summary(const AppLocalizations &l10n) const {
    return l10n.moveSummaryMoved(static_cast<quint64>(moved.size()));
}

QCoro::Task<ReceiptExportResult> moveReceiptsToFolder(TransferContext ctx, QList<LocalFile> files,
                                                      platform::FolderPicker &picker) {
    ReceiptExportResult result;
    if (files.isEmpty()) co_return result;
    const std::optional<QString> folder = co_await picker.chooseFolder();
    // An empty answer would put the files at the file-system root.
    if (!folder || folder->isEmpty()) {
        result.cancelled = true;
        co_return result;
    }
    for (const LocalFile &file : files) {
        std::exception_ptr failure;
        try {
            const QString destination = *folder + QLatin1Char('/') + file.name;
            if (somethingExistsAt(destination)) {
                throw platform::StateError(QStringLiteral("A file with this name already exists."));
            }
            const std::optional<QString> copyError =
                co_await QtConcurrent::run(copyReceipt, listedRoot(file), file.relativePath, destination);
            if (copyError) throw platform::FileSystemError(*copyError, destination);
            co_await deleteReceivedFile(ctx, file);
            result.moved.append(file.path);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) result.failures.append(file.name + QStringLiteral(": ") + platform::describeError(failure));
    }
    co_return result;
}

} // namespace quaylet
