#include "app/transfer/receipt_export.h"

#include "app/transfer/received_files_tree.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quaylet {
namespace {

const QString kGalleryReceipts = QStringLiteral("gallery_saved_receipts");

// The listing's relative path, cleaned so that it cannot leave the root; the
// segments themselves stay as they are on disk.
QString relativePathInsideRoot(const QString &relativePath) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]+"));
    QStringList kept;
    for (const QString &segment : relativePath.split(separators)) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) continue;
        kept << segment;
    }
    return kept.join(QLatin1Char('/'));
}

} // namespace

QCoro::Task<void> deleteReceiptFile(TransferContext ctx, QString relativePath) {
    const QString root = co_await receiptsRoot(ctx);
    const QString inside = relativePathInsideRoot(relativePath);
    if (inside.isEmpty()) co_return; // names the root itself, which is never deleted here
    ReceivedTree tree(root);
    const ReceivedEntry at = tree.locate(inside);
    if (!at.folderExists()) co_return;
    // A folder of that name is left alone; a link is refused, never followed.
    if (entryStatus(at).kind != EntryStatus::Kind::folder) removeFile(at, at.name);

    // Only the file's own folder goes when it is empty now, never the root.
    const qsizetype slash = inside.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) co_return;
    const QString folder = inside.left(slash);
    const ReceivedEntry parent = tree.locate(folder);
    if (!parent.folderExists()) co_return;
    if (::unlinkat(parent.folderFd(), QFile::encodeName(parent.name).constData(), AT_REMOVEDIR) != 0 &&
        errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT) {
        const int error = errno;
        throw platform::FileSystemError(
            QStringLiteral("Cannot delete the folder %1: %2").arg(parent.path(), platform::systemErrorText(error)), parent.path());
    }
}

void forgetGalleryReceipts(TransferContext ctx, const QStringList &relativePaths) {
    if (relativePaths.isEmpty() || !ctx.preferences) return;
    try {
        QStringList kept = ctx.preferences->getStringList(kGalleryReceipts).value_or(QStringList());
        for (const QString &path : relativePaths) kept.removeAll(path);
        std::sort(kept.begin(), kept.end());
        ctx.preferences->setStringList(kGalleryReceipts, kept);
    } catch (...) {
        // A stale entry only marks a file that no longer exists.
    }
}

QCoro::Task<void> deleteReceivedFile(TransferContext ctx, LocalFile file) {
    co_await deleteReceiptFile(ctx, file.relativePath);
    forgetGalleryReceipts(ctx, QStringList{file.relativePath});
}

} // namespace quaylet
