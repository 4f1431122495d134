#include "app/transfer/received_files.h"

#include "app/transfer/received_files_walk.h"
#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/file_hash.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace quaylet {
namespace {

const QString kReceivingFolderChannel = QStringLiteral("quaylet/receiving-folder");
const QString kFolderPreference = QStringLiteral("desktop_received_folder");
const QString kDefaultFolderName = QStringLiteral("Quaylet Receipts");

// Separators, what removable drives' file systems refuse, control characters
// and the bidirectional controls that disguise a name's real extension.
bool isUnsafeInName(char16_t u) {
    switch (u) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: break;
    }
    return u <= 0x1F || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool isDotSegment(const QString &segment) {
    return segment == QLatin1String(".") || segment == QLatin1String("..");
}

const QRegularExpression &separatorRuns() {
    static const QRegularExpression runs(QStringLiteral("[/\\\\]+"));
    return runs;
}

QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

QString safeFileName(const QString &name) {
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i; // a pair: one character outside the Basic Multilingual Plane
            continue;
        }
        if (c.isSurrogate() || isUnsafeInName(c.unicode())) out[i] = QLatin1Char('_');
    }
    return out.trimmed();
}

QString safeRelativePath(const std::optional<QString> &path, const std::optional<QString> &folder,
                         const std::optional<QString> &fallbackName) {
    QStringList segments;
    for (const QString &raw : path.value_or(QString()).split(separatorRuns())) {
        const QString segment = safeFileName(raw);
        if (!segment.isEmpty() && !isDotSegment(segment)) segments << segment;
    }
    if (segments.isEmpty()) {
        // A fallback of "." or ".." would point at the folder itself or above it.
        const QString fallback = safeFileName(fallbackName.value_or(QString()));
        segments << (fallback.isEmpty() || isDotSegment(fallback) ? QStringLiteral("file") : fallback);
    }
    if (folder) {
        const QString safeFolder = safeFileName(*folder);
        if (!safeFolder.isEmpty() && !isDotSegment(safeFolder)) segments.prepend(safeFolder);
    }
    return segments.join(QLatin1Char('/'));
}

QCoro::Task<std::optional<QString>> desktopReceivedFolderSetting(TransferContext ctx) {
    if (ctx.channels) {
        try {
            const QVariant reply = co_await ctx.channels->invokeMethod(kReceivingFolderChannel, QStringLiteral("restore"));
            if (reply.isValid() && !reply.isNull()) {
                if (reply.typeId() != QMetaType::QString) {
                    throw platform::FormatError(QStringLiteral("The host answered \"restore\" with something other than a folder path."));
                }
                co_return reply.toString();
            }
        } catch (const platform::MissingHandlerError &) {
            // No host handler: the same as no folder picked there.
        }
    }
    const QString stored = ctx.preferences ? ctx.preferences->getString(kFolderPreference).value_or(QString()).trimmed()
                                           : QString();
    if (stored.isEmpty()) co_return std::nullopt;
    co_return stored;
}

void setDesktopReceivedFolderSetting(TransferContext ctx, const QString &path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) {
        ctx.preferences->remove(kFolderPreference);
    } else {
        ctx.preferences->setString(kFolderPreference, trimmed);
    }
}

QCoro::Task<QString> receiptsRoot(TransferContext ctx) {
    const QString documents = ctx.documentsPath.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                  : ctx.documentsPath;
    if (documents.isEmpty()) {
        throw platform::FileSystemError(QStringLiteral("The documents folder cannot be found."), QString());
    }
    const std::optional<QString> chosen = co_await desktopReceivedFolderSetting(ctx);
    // A picked folder that cannot be made (a drive that is gone) falls back to
    // the default rather than failing.
    if (chosen && !chosen->isEmpty() && QDir().mkpath(*chosen)) co_return *chosen;
    co_return documents + QLatin1Char('/') + kDefaultFolderName;
}

QCoro::Task<QString> receivedFolderPath(TransferContext ctx) { co_return co_await receiptsRoot(ctx); }

QString targetFilePath(const QString &root, const QString &relativePath, const QString &fileName) {
    return root + QLatin1Char('/') + (relativePath.isEmpty() ? fileName : relativePath);
}

QString partFilePath(const QString &targetPath, std::optional<qint64> modifiedMilliseconds) {
    if (!modifiedMilliseconds) return targetPath + QStringLiteral(".part");
    return targetPath + QLatin1Char('.') + QString::number(*modifiedMilliseconds) + QStringLiteral(".part");
}

void setFileModifiedMilliseconds(const QString &path, qint64 modifiedMilliseconds) {
    // Floor division, so that -1 ms is 1969-12-31T23:59:59.999.
    qint64 seconds = modifiedMilliseconds / 1000;
    qint64 remainder = modifiedMilliseconds % 1000;
    if (remainder < 0) {
        remainder += 1000;
        seconds -= 1;
    }
    const QString when = QString::number(modifiedMilliseconds);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = long(remainder * 1'000'000);
    const QByteArray native = QFile::encodeName(path);
    if (::utimensat(AT_FDCWD, native.constData(), times, 0) != 0) {
        const int error = errno;
        throw platform::FileSystemError(
            QStringLiteral("Cannot set the modification time %1 ms of %2: %3").arg(when, path, systemMessage(error)), path);
    }
    // File systems clamp times they cannot hold instead of refusing them; a
    // clamped time would make the file look changed on every later sync.
    struct stat status {};
    if (::stat(native.constData(), &status) != 0) {
        const int error = errno;
        throw platform::FileSystemError(QStringLiteral("Cannot read the status of %1: %2").arg(path, systemMessage(error)), path);
    }
    const qint64 storedSeconds = qint64(status.st_mtim.tv_sec);
    if (storedSeconds < seconds - 2 || storedSeconds > seconds + 2) {
        throw platform::FileSystemError(
            QStringLiteral("The file system of %1 cannot hold the modification time %2 ms.").arg(path, when), path);
    }
}

QCoro::Task<QString> transferFileSha256(QString path) { co_return co_await platform::sha256OfFile(path); }

QCoro::Task<void> createFolderDurably(QString folder, platform::FileSync &sync) {
    QStringList missing; // outermost first
    for (QString at = QDir::cleanPath(folder); !QFileInfo(at).isDir();) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at) break;
        at = parent;
    }
    if (missing.isEmpty()) co_return;
    if (!QDir().mkpath(folder)) {
        throw platform::FileSystemError(QStringLiteral("Cannot create the folder %1").arg(folder), folder);
    }
    for (const QString &made : missing) co_await sync.syncFolder(QFileInfo(made).path());
}

QCoro::Task<bool> saveCompletedReceipt(std::optional<QString> sha256, std::optional<qint64> modifiedMilliseconds,
                                       QString partPath, qint64 sizeBytes, QString targetPath,
                                       platform::FileSync &sync) {
    const QFileInfo part(partPath);
    if (!part.isFile() || part.size() != sizeBytes) co_return false;
    if (sha256) {
        const QString actual = co_await transferFileSha256(partPath);
        if (actual != *sha256) {
            if (!QFile::remove(partPath) && QFileInfo::exists(partPath)) {
                throw platform::FileSystemError(QStringLiteral("Cannot delete %1").arg(partPath), partPath);
            }
            co_return false;
        }
    }
    if (modifiedMilliseconds) setFileModifiedMilliseconds(partPath, *modifiedMilliseconds);
    // The bytes were written by an earlier request that may have died before
    // flushing them; they must be on the disk before the name says "complete".
    co_await sync.syncFile(partPath);
    const QString folder = QFileInfo(targetPath).absolutePath();
    co_await createFolderDurably(folder, sync);
    // rename(2) replaces an existing target in one step, so the target is never
    // missing in between.
    if (::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        const int error = errno;
        throw platform::FileSystemError(
            QStringLiteral("Cannot move %1 to %2: %3").arg(partPath, targetPath, systemMessage(error)), targetPath);
    }
    co_await sync.syncFolder(folder);
    co_return true;
}

QCoro::Task<QList<LocalFile>> listLocalFiles(TransferContext ctx) {
    const QString root = co_await receiptsRoot(ctx);
    if (!QFileInfo(root).isDir()) co_return QList<LocalFile>();
    const detail::WalkResult walked = co_await QtConcurrent::run(detail::walkReceivedFiles, root);
    if (!walked.error.isEmpty()) throw platform::FileSystemError(walked.error, walked.errorPath);
    co_return walked.files;
}

QString numberedName(const QString &name, int number) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 1 ? name.left(dot) : name;
    const QString extension = dot >= 1 ? name.mid(dot) : QString();
    return stem + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + extension;
}

QStringList distinctRelativePaths(const QStringList &paths) {
    const QSet<QString> asSent(paths.cbegin(), paths.cend());
    QSet<QString> given;
    given.reserve(paths.size());
    // Where the numbering of each shared path goes on, so that many entries of
    // one name cost one step each.
    QHash<QString, int> nextNumber;
    QStringList distinct;
    distinct.reserve(paths.size());
    for (const QString &path : paths) {
        QString chosen = path;
        if (given.contains(path)) {
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            const QString folder = path.left(slash + 1);
            const QString name = path.mid(slash + 1);
            int &number = nextNumber[path];
            if (number == 0) number = 2;
            do {
                chosen = folder + numberedName(name, number++);
            } while (given.contains(chosen) || asSent.contains(chosen));
        }
        given.insert(chosen);
        distinct.append(chosen);
    }
    return distinct;
}

QString freeNameIn(const QString &folder, const QString &name) {
    for (int i = 1; i <= 20; ++i) {
        const QString candidate = i == 1 ? name : numberedName(name, i);
        struct stat status {};
        // lstat: a dangling link still takes its name.
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + candidate).constData(), &status) != 0 &&
            errno == ENOENT) {
            return candidate;
        }
    }
    throw platform::FileSystemError(QStringLiteral("Every name for ") + name + QStringLiteral(" is taken."), folder);
}

} // namespace quaylet
