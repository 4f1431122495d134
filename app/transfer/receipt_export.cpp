#include "app/transfer/receipt_export.h"

#include "platform/errors.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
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

QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isEmptyFolder(const QString &path) {
    QDir dir(path);
    return dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

QCoro::Task<void> deleteReceiptFile(TransferContext ctx, QString relativePath) {
    const QString root = co_await receiptsRoot(ctx);
    const QString inside = relativePathInsideRoot(relativePath);
    if (inside.isEmpty()) co_return; // names the root itself, which is never deleted here
    const QString path = root + QLatin1Char('/') + inside;
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        if (::unlink(native.constData()) != 0 && errno != ENOENT) {
            const int error = errno;
            throw platform::FileSystemError(QStringLiteral("Cannot delete %1: %2").arg(path, systemMessage(error)), path);
        }
    }
    const QString parent = QFileInfo(path).absolutePath();
    if (QDir::cleanPath(parent) != QDir::cleanPath(QFileInfo(root).absoluteFilePath()) && isEmptyFolder(parent)) {
        if (::rmdir(QFile::encodeName(parent).constData()) != 0 && errno != ENOENT) {
            const int error = errno;
            throw platform::FileSystemError(QStringLiteral("Cannot delete the folder %1: %2").arg(parent, systemMessage(error)),
                                            parent);
        }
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
