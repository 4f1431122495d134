// Moving received files out to a folder of the user's choice (declared in
// receipt_export.h).
#include "app/l10n/app_localizations.h"
#include "app/transfer/receipt_export.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace quaylet {

namespace {

// Runs on a worker: copies `source` to `destination`, which must not exist,
// keeping the modification time. Answers the failure's text, or none.
std::optional<QString> copyReceipt(QString source, QString destination) {
    QFile from(source);
    if (!from.copy(destination)) {
        return QStringLiteral("Could not copy %1 to %2: %3").arg(source, destination, from.errorString());
    }
    QFile to(destination);
    const QDateTime modified = QFileInfo(source).lastModified();
    if (modified.isValid() && to.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        to.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return std::nullopt;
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
                co_await QtConcurrent::run(copyReceipt, file.path, destination);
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
