/*
 * Turns names and paths sent by a peer into relative paths that stay under the received folder. It
 * fits each name to the byte limit per name and gives duplicates numbered names: safeRelativePath
 * cleans, fittedRelativePath fits (leaving room for the part suffix on the last segment), and
 * distinctRelativePaths or nextNumberedPath separate duplicates. It also finds the received folder
 * (host channel, then stored preference, then a default under the documents folder), sets
 * modification times and reads them back, creates folders with their entries flushed, and lists
 * the received files on a worker. nextNumberedPath keeps its counters in a hash the caller owns,
 * so successive calls continue numbering where they stopped.
 */
#include "app/transfer/received_files.h"

#include "app/transfer/received_files_tree.h"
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
#include <QTextBoundaryFinder>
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
    // Besides the listed separators and reserved marks, this rejects C0 controls, DEL with the C1
    // controls, the embedding and override controls, and the isolate controls.
    return u <= 0x1F || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool isDotSegment(const QString &segment) {
    return segment == QLatin1String(".") || segment == QLatin1String("..");
}

const QRegularExpression &separatorRuns() {
    static const QRegularExpression runs(QStringLiteral("[/\\\\]+"));
    return runs;
}

} // namespace

// Replaces each unsafe UTF-16 unit with '_', keeps well-formed surrogate pairs, then trims
// whitespace. For example, " a:b " becomes "a_b". The result can be empty or a dot segment, so
// callers check for both.
QString safeFileName(const QString &name) {
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i; // a pair: one character outside the Basic Multilingual Plane
            continue;
        }
        // A lone surrogate has no UTF-8 form, so it is replaced like any unsafe character.
        if (c.isSurrogate() || isUnsafeInName(c.unicode())) out[i] = QLatin1Char('_');
    }
    return out.trimmed();
}

// Splits on runs of either slash, cleans each segment, and drops empty and dot segments, so
// "../x/./y" becomes "x/y". Because the check follows cleaning, " .. " trims to ".." and is
// dropped too. The folder is added as a single segment: any separator inside it becomes '_'. For
// example, path "a\..\b" with folder "Ann" gives "Ann/a/b".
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

// The host's answer wins when it is a non-null string. A null or invalid reply falls through to
// the stored preference, and a reply of any other type throws FormatError. Only a missing handler
// is swallowed; other errors from the channel reach the caller.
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
    // A stored value of only whitespace counts as no folder.
    const QString stored = ctx.preferences ? ctx.preferences->getString(kFolderPreference).value_or(QString()).trimmed()
                                           : QString();
    if (stored.isEmpty()) co_return std::nullopt;
    co_return stored;
}

// An empty or blank path removes the preference instead of storing an empty string.
QFuture<qint64> setDesktopReceivedFolderSetting(TransferContext ctx, const QString &path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) return ctx.preferences->removeQueued(kFolderPreference);
    return ctx.preferences->setStringQueued(kFolderPreference, trimmed);
}

QCoro::Task<QString> receiptsRoot(TransferContext ctx) {
    const QString documents = ctx.documentsPath.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                  : ctx.documentsPath;
    if (documents.isEmpty()) {
        throw platform::FileSystemError(QStringLiteral("The documents folder cannot be found."), QString());
    }
    // The documents folder is checked before the choice is read, so a missing documents folder
    // throws even when a folder was picked.
    const std::optional<QString> chosen = co_await desktopReceivedFolderSetting(ctx);
    // A picked folder that cannot be made (a drive that is gone) falls back to
    // the default rather than failing.
    if (chosen && !chosen->isEmpty() && QDir().mkpath(*chosen)) co_return *chosen;
    co_return documents + QLatin1Char('/') + kDefaultFolderName;
}

QCoro::Task<QString> receivedFolderPath(TransferContext ctx) { co_return co_await receiptsRoot(ctx); }

// An empty relative path means the file sits directly in the root under its own name.
QString targetFilePath(const QString &root, const QString &relativePath, const QString &fileName) {
    return root + QLatin1Char('/') + (relativePath.isEmpty() ? fileName : relativePath);
}

// For "x.jpg" with time 1234 this gives "x.jpg.1234.part"; with no time it gives "x.jpg.part".
QString partFilePath(const QString &targetPath, std::optional<qint64> modifiedMilliseconds) {
    if (!modifiedMilliseconds) return targetPath + QStringLiteral(".part");
    return targetPath + QLatin1Char('.') + QString::number(*modifiedMilliseconds) + QStringLiteral(".part");
}

namespace {

// A modification time as the system takes it, the access time left alone.
struct ModifiedTime {
    // Element 0 is the access time, always UTIME_OMIT here; element 1 is the modification time.
    struct timespec times[2];
    QString when; // the milliseconds, for messages
};

// For 1500 ms this gives 1 s and 500000000 ns. For -1 ms, C++ division gives 0 s remainder -1,
// which is adjusted to -1 s and 999000000 ns.
ModifiedTime modifiedTimeOf(qint64 modifiedMilliseconds) {
    // Floor division, so that -1 ms is 1969-12-31T23:59:59.999.
    qint64 seconds = modifiedMilliseconds / 1000;
    qint64 remainder = modifiedMilliseconds % 1000;
    if (remainder < 0) {
        remainder += 1000;
        seconds -= 1;
    }
    ModifiedTime time;
    time.times[0].tv_sec = 0;
    time.times[0].tv_nsec = UTIME_OMIT;
    time.times[1].tv_sec = time_t(seconds);
    time.times[1].tv_nsec = long(remainder * 1'000'000);
    time.when = QString::number(modifiedMilliseconds);
    return time;
}

[[noreturn]] void failToSet(const ModifiedTime &time, const QString &path, int error) {
    throw platform::FileSystemError(
        QStringLiteral("Cannot set the modification time %1 ms of %2: %3").arg(time.when, path, platform::systemErrorText(error)), path);
}

[[noreturn]] void failToReadStatus(const QString &path, int error) {
    throw platform::FileSystemError(QStringLiteral("Cannot read the status of %1: %2").arg(path, platform::systemErrorText(error)), path);
}

// File systems clamp times they cannot hold instead of refusing them, and a
// clamped time would make the file look changed on every later sync, so the
// time set is read back.
void checkTimeHeld(const struct stat &status, const ModifiedTime &time, const QString &path) {
    // Only whole seconds are compared, with two seconds' slack either way: setting 100 s passes if
    // 98 to 102 is stored, and fails at 103.
    const qint64 seconds = qint64(time.times[1].tv_sec);
    const qint64 storedSeconds = qint64(status.st_mtim.tv_sec);
    if (storedSeconds < seconds - 2 || storedSeconds > seconds + 2) {
        throw platform::FileSystemError(
            QStringLiteral("The file system of %1 cannot hold the modification time %2 ms.").arg(path, time.when), path);
    }
}

// Sets the time of `name` relative to the folder `folderFd` (AT_FDCWD for a
// whole path).
void setModifiedMilliseconds(int folderFd, const QString &name, int flags, const QString &path,
                             qint64 modifiedMilliseconds) {
    const ModifiedTime time = modifiedTimeOf(modifiedMilliseconds);
    const QByteArray native = QFile::encodeName(name);
    // The same flags go to both the set and the read-back, so they treat a link the same way.
    // setFileModifiedMilliseconds passes 0, which follows links.
    if (::utimensat(folderFd, native.constData(), time.times, flags) != 0) failToSet(time, path, errno);
    struct stat status {};
    if (::fstatat(folderFd, native.constData(), &status, flags) != 0) failToReadStatus(path, errno);
    checkTimeHeld(status, time, path);
}

} // namespace

void setFileModifiedMilliseconds(const QString &path, qint64 modifiedMilliseconds) {
    setModifiedMilliseconds(AT_FDCWD, path, 0, path, modifiedMilliseconds);
}

// Same as setModifiedMilliseconds but through an open descriptor, so the file is not looked up
// again by name.
void setModifiedMillisecondsOf(const FileDescriptor &file, const QString &path, qint64 modifiedMilliseconds) {
    const ModifiedTime time = modifiedTimeOf(modifiedMilliseconds);
    if (::futimens(file.get(), time.times) != 0) failToSet(time, path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) failToReadStatus(path, errno);
    checkTimeHeld(status, time, path);
}

QCoro::Task<QString> transferFileSha256(QString path) { co_return co_await platform::sha256OfFile(path); }

QCoro::Task<void> createFolderDurably(QString folder, platform::FileSync &sync) {
    QStringList missing; // outermost first
    // Walks up from the cleaned path, collecting each ancestor that is not a directory until one
    // is, or the top is reached, where the parent equals the path itself. If /a exists, asking for
    // /a/b/c collects [/a/b, /a/b/c].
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
    // Flushes the parent of each new folder, outermost first: /a, then /a/b in that example. This
    // makes each new entry durable, not just the deepest one.
    for (const QString &made : missing) co_await sync.syncFolder(QFileInfo(made).path());
}

QCoro::Task<QList<LocalFile>> listLocalFiles(TransferContext ctx) {
    const QString root = co_await receiptsRoot(ctx);
    // A received folder that does not exist yet simply has no files, rather than being an error.
    if (!QFileInfo(root).isDir()) co_return QList<LocalFile>();
    // The walk runs on a worker thread and reports failure as text, which is turned into an
    // exception here.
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

namespace {

qsizetype utf8Length(const QString &text) { return text.toUtf8().size(); }

// The number of bytes UTF-8 needs for the code point.
qsizetype utf8Width(char32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// The longest start of `text` that takes at most `maxBytes` bytes and ends at
// a boundary between characters as a reader sees them (a letter and its
// accents, an emoji sequence, are kept whole); when even the first of those
// is too long, at a boundary between code points.
QString cutAtCharacter(const QString &text, qsizetype maxBytes) {
    // Nothing past the room can be kept; a little more shows where the last
    // character that fits ends.
    const QString head = text.left(maxBytes + 16);
    // Each UTF-16 unit takes at least one UTF-8 byte, so no more than maxBytes units can fit. The
    // head taken just above bounds the work on very long names.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, head);
    qsizetype end = 0;
    qsizetype bytes = 0;
    // Adds whole grapheme clusters while their UTF-8 total fits. toNextBoundary returns -1 at the
    // end, which stops the loop.
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        const qsizetype more = utf8Length(head.mid(end, next - end));
        if (bytes + more > maxBytes) break;
        bytes += more;
        end = next;
    }
    if (end > 0) return head.left(end);
    // No whole cluster fits, so the text is cut between code points. For example, with room for 4
    // bytes, a flag made of two 4-byte regional indicators keeps only the first one.
    bytes = 0;
    for (qsizetype i = 0; i < head.size();) {
        const bool pair = head.at(i).isHighSurrogate() && i + 1 < head.size() && head.at(i + 1).isLowSurrogate();
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(head.at(i), head.at(i + 1)) : head.at(i).unicode();
        bytes += utf8Width(codePoint);
        if (bytes > maxBytes) break;
        i += pair ? 2 : 1;
        end = i;
    }
    return head.left(end);
}

// Matches a trailing " (N)" such as the one numberedName adds.
const QRegularExpression &trailingNumber() {
    static const QRegularExpression number(QStringLiteral(" \\(\\d+\\)$"));
    return number;
}

} // namespace

// Keeps the extension and any trailing " (N)" whole and shortens only the stem, so "very long name
// (2).jpg" keeps " (2).jpg". If that kept part exceeds half the room, the whole name is cut
// instead.
QString fitName(const QString &name, qsizetype maxBytes) {
    if (utf8Length(name) <= maxBytes) return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString stem = dot >= 1 ? name.left(dot) : name;
    QString kept = dot >= 1 ? name.mid(dot) : QString();
    const QRegularExpressionMatch number = trailingNumber().match(stem);
    if (number.hasMatch()) {
        kept.prepend(number.captured());
        stem.chop(number.capturedLength());
    }
    // An extension longer than half the room is no extension worth keeping.
    if (utf8Length(kept) > maxBytes / 2) return cutAtCharacter(name, maxBytes);
    return cutAtCharacter(stem, maxBytes - utf8Length(kept)) + kept;
}

// The suffix is "." + digits + ".part", which is digits + 6 bytes (a minus sign counts as a
// digit), or just ".part", which is 5. All of these are ASCII, so the character count equals the
// byte count. For time 1234 this gives 10.
qsizetype partSuffixBytes(std::optional<qint64> modifiedMilliseconds) {
    return modifiedMilliseconds ? QString::number(*modifiedMilliseconds).size() + 6 : 5;
}

QString fittedRelativePath(const QString &safePath, qsizetype reserve) {
    QStringList segments = safePath.split(QLatin1Char('/'));
    for (qsizetype s = 0; s < segments.size(); ++s) {
        const bool last = s + 1 == segments.size();
        // Only the last segment leaves room for the part suffix, because the part file sits beside
        // the final name; folder segments get the full limit.
        segments[s] = fitName(segments[s], maxNameBytes - (last ? reserve : 0));
    }
    return segments.join(QLatin1Char('/'));
}

QString receivedRelativePath(const std::optional<QString> &relativePath, const std::optional<QString> &folder,
                             const QString &fileName, std::optional<qint64> modifiedMilliseconds) {
    return fittedRelativePath(safeRelativePath(relativePath, folder, fileName), partSuffixBytes(modifiedMilliseconds));
}

// With no slash, lastIndexOf gives -1, so the whole path is the name and the folder prefix is
// empty.
QString numberedRelativePath(const QString &path, int number, std::optional<qint64> modifiedMilliseconds) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString numbered = numberedName(path.mid(slash + 1), number);
    return path.left(slash + 1) + fitName(numbered, maxNameBytes - partSuffixBytes(modifiedMilliseconds));
}

QStringList receivedRelativePaths(const QStringList &paths, const QList<std::optional<qint64>> &modifiedMilliseconds) {
    QStringList fitted;
    QList<qsizetype> reserves;
    fitted.reserve(paths.size());
    reserves.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // A path with no matching entry in the time list is fitted as though it had no time.
        const qsizetype reserve = partSuffixBytes(i < modifiedMilliseconds.size() ? modifiedMilliseconds[i] : std::nullopt);
        fitted.append(fittedRelativePath(paths[i], reserve));
        reserves.append(reserve);
    }
    return distinctRelativePaths(fitted, reserves);
}

// The first occurrence of a path keeps it, and later duplicates are numbered. A candidate also
// counts as taken if any incoming path equals it. So ["a.txt", "a.txt", "a (2).txt"] gives
// "a.txt", then "a (3).txt", then "a (2).txt".
QStringList distinctRelativePaths(const QStringList &paths, const QList<qsizetype> &reserves) {
    const QSet<QString> asSent(paths.cbegin(), paths.cend());
    QSet<QString> given;
    given.reserve(paths.size());
    QHash<QString, int> nextNumber;
    const auto taken = [&](const QString &path) { return given.contains(path) || asSent.contains(path); };
    QStringList distinct;
    distinct.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i];
        const QString chosen =
            given.contains(path)
                ? nextNumberedPath(path, i < reserves.size() ? std::optional(reserves[i]) : std::nullopt, nextNumber, taken)
                : path;
        given.insert(chosen);
        distinct.append(chosen);
    }
    return distinct;
}

QString nextNumberedPath(const QString &path, std::optional<qsizetype> reserve, QHash<QString, int> &nextNumber,
                         const std::function<bool(const QString &)> &taken) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    // The counter is keyed by the unnumbered path and starts at 2. It persists in the caller's
    // hash, so a third duplicate resumes after the second's number instead of retrying from 2.
    int &number = nextNumber[path];
    if (number == 0) number = 2;
    QString chosen;
    do {
        const QString numbered = numberedName(name, number++);
        // Fitting can shorten two numbered names to the same text; the taken check then moves on
        // to the next number.
        chosen = folder + (reserve ? fitName(numbered, maxNameBytes - *reserve) : numbered);
    } while (taken(chosen));
    return chosen;
}

// Tries the name itself, then "name (2)" upward, up to lastNumberedName. A candidate is free only
// when lstat fails with ENOENT; any other failure, such as a permission error, is treated as
// taken. Throws once every candidate is taken.
QString freeNameIn(const QString &folder, const QString &name) {
    for (int i = 1; i <= lastNumberedName; ++i) {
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
