// Moving received files out to a folder of the user's choice (declared in
// receipt_export.h).
#include "app/l10n/app_localizations.h"
#include "app/transfer/receipt_carry.h"
#include "app/transfer/receipt_export.h"
#include "app/transfer/received_files_tree.h"
#include "app/transfer/received_files_walk.h"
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

// Where a copy is made before it takes its name in the chosen folder: hidden,
// and of a length that fits beside any name.
constexpr char moveCopyTemplate[] = "/.quaylet-move-XXXXXX";

// Runs on a worker: copies the received file at `relativePath` under `root`
// (reached without following links) to `destination`, which must not exist,
// keeping its modification time and permissions. The bytes go to a hidden
// copy beside it that takes the name only once it is whole and on the disk,
// so a move cut by a kill or a power cut never leaves a partial file under
// the name, nor deletes the received file before its copy is safe. Answers
// the failure's text, or none; a half-made copy is removed.
std::optional<QString> copyReceipt(QString root, QString relativePath, QString destination, detail::CopyBytes copyBytes) {
    try {
        ReceivedTree tree(root);
        const ReceivedEntry at = tree.locate(relativePath);
        const FileDescriptor from = openRegularFile(at, at.name, O_RDONLY);
        if (!from.isOpen()) return QStringLiteral("Could not copy %1: it is no longer there").arg(at.path());
        struct stat status {};
        if (::fstat(from.get(), &status) != 0) return QStringLiteral("Could not read %1: %2").arg(at.path(), platform::systemErrorText(errno));
        const QByteArray target = QFile::encodeName(destination);
        const QByteArray folder = target.left(target.lastIndexOf('/'));
        QByteArray copy = folder + moveCopyTemplate;
        FileDescriptor to(::mkostemp(copy.data(), O_CLOEXEC));
        if (!to.isOpen()) return QStringLiteral("Could not create %1: %2").arg(destination, platform::systemErrorText(errno));
        auto fail = [&](const QString &what) {
            const QString error = platform::systemErrorText(errno);
            to.reset();
            ::unlink(copy.constData());
            return what.arg(at.path(), destination, error);
        };
        if (::fchmod(to.get(), status.st_mode & 0777) != 0 || !copyBytes(from.get(), to.get())) {
            return fail(QStringLiteral("Could not copy %1 to %2: %3"));
        }
        const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
        ::futimens(to.get(), times);
        if (::fsync(to.get()) != 0 || !to.close()) return fail(QStringLiteral("Could not copy %1 to %2: %3"));
        // Unless something took the name meanwhile.
        if (const int error = detail::renameWithoutReplacing(QFile::decodeName(copy), destination); error != 0) {
            if (error == EEXIST) {
                ::unlink(copy.constData());
                return QStringLiteral("A file with this name already exists.");
            }
            errno = error;
            return fail(QStringLiteral("Could not copy %1 to %2: %3"));
        }
        if (!detail::syncFolder(folder.isEmpty() ? std::string("/") : folder.toStdString())) {
            return QStringLiteral("Could not copy %1 to %2: %3").arg(at.path(), destination, platform::systemErrorText(errno));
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
    return detail::moveReceiptsToFolder(std::move(ctx), std::move(files), picker, detail::copyAllBytes);
}

QCoro::Task<ReceiptExportResult> detail::moveReceiptsToFolder(TransferContext ctx, QList<LocalFile> files,
                                                              platform::FolderPicker &picker, CopyBytes copyBytes) {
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
                co_await QtConcurrent::run(copyReceipt, listedRoot(file), file.relativePath, destination, copyBytes);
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
