#pragma once

#include "app/transfer/transfer_context.h"
#include "platform/file_sync.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quaylet {

class FileDescriptor;

// One listed received file.
struct LocalFile {
    QString name;         // last non-empty segment of the path
    QString path;         // absolute path
    QString relativePath; // inside the received folder, segments joined by "/"
    qint64 size = 0;
    QDateTime modified;
};

// The one sanitising rule for every file name and session id from a peer. Only
// what is unsafe in a name on Linux or on a removable drive becomes "_": "/",
// "\\", ':', '*', '?', '"', '<', '>', '|', control characters (U+0000-U+001F,
// U+007F-U+009F), unpaired surrogates and the bidirectional controls
// U+202A-U+202E and U+2066-U+2069 (which make "gpj.exe" read as "exe.jpg").
// Every other character stays as sent, unnormalised, in any script. Then
// white space at both ends goes. The result may be empty.
QString safeFileName(const QString &name);

// The sanitising rule for every relative path from a peer: never empty, never
// absolute, never holding a "." or ".." segment.
QString safeRelativePath(const std::optional<QString> &path, const std::optional<QString> &folder,
                         const std::optional<QString> &fallbackName);

// The received folder as it resolves now: the folder the user picked when it can
// be created, else "<documents>/Quaylet Receipts" (not created here).
QCoro::Task<QString> receiptsRoot(TransferContext ctx);
QCoro::Task<QString> receivedFolderPath(TransferContext ctx);

// The user's folder choice: the host's "restore" answer, else the preference.
QCoro::Task<std::optional<QString>> desktopReceivedFolderSetting(TransferContext ctx);
// Ends once the preference is stored, or fails with the store's FileSystemError.
[[nodiscard]] QFuture<qint64> setDesktopReceivedFolderSetting(TransferContext ctx, const QString &path);

// Where a file of an upload lands, and the part file that holds it while it
// arrives.
QString targetFilePath(const QString &root, const QString &relativePath, const QString &fileName);
QString partFilePath(const QString &targetPath, std::optional<qint64> modifiedMilliseconds);

// Creates a folder with its parents, each new folder's entry flushed into its
// parent, so a file flushed into it later cannot vanish with the folder.
QCoro::Task<void> createFolderDurably(QString folder, platform::FileSync &sync);

// Lower-case hexadecimal SHA-256 of a file's bytes, computed on a worker.
QCoro::Task<QString> transferFileSha256(QString path);

// The received files, newest first. Hidden files, part files and anything in a
// top-level "Quaylet Shared Imports" folder are left out.
QCoro::Task<QList<LocalFile>> listLocalFiles(TransferContext ctx);

// What a carry of the received folder left behind.
struct CarryResult {
    int left = 0; // entries of the old folder that could not be moved and stay there
};

// Moves every entry of the old received folder into the new one under a free
// name, and removes the old folder when it is empty then. Entries move by
// rename; across file systems each is copied (times and modes kept, flushed to
// disk) and only then deleted. An entry that cannot move stays where it was,
// and so does a partial copy never. A carry cut by the end of the application
// leaves no part of a file under a name the listing shows, and the next carry
// between the same folders goes on into the entries it began. Nothing happens
// when both name the same folder (through a link too) or the old one does not
// exist. Throws when the new folder cannot be made or the old one cannot be
// read.
QCoro::Task<CarryResult> carryReceipts(QString oldFolder, QString newFolder);

// The first of name, "stem (2).ext" ... "stem (20).ext" that nothing in the
// folder uses. Throws FileSystemError when all are taken.
QString freeNameIn(const QString &folder, const QString &name);

// "stem (n).ext": the name split at its last "." when that stands at index 1
// or later (photo.tar.gz gives "photo.tar (2).gz", .profile gives ".profile (2)").
QString numberedName(const QString &name, int number);

// The relative paths of one session's files, in request order, made distinct:
// a path that an earlier entry already has becomes the first numbered form of
// its last segment ("a/IMG (2).JPG", then " (3)" ...) that no entry of the
// list has. Only the list decides, so the same list always maps the same way.
// A numbered name is fitted (fitName) to maxNameBytes less the entry's
// reserve, when reserves are given (one per path).
QStringList distinctRelativePaths(const QStringList &paths, const QList<qsizetype> &reserves = {});

// The first numbered form of `path` (its last segment " (2)", " (3)" ...)
// that `taken` does not hold, fitted to maxNameBytes less `reserve` when one
// is given. `nextNumber` keeps where the numbering of each path goes on, so
// that many entries of one path cost one step each.
QString nextNumberedPath(const QString &path, std::optional<qsizetype> reserve, QHash<QString, int> &nextNumber,
                         const std::function<bool(const QString &)> &taken);

// Numbered names of one file go up to " (20)", as everywhere names clash.
inline constexpr int lastNumberedName = 20;

// The most bytes a name may take on the disk.
constexpr qsizetype maxNameBytes = 255;

// A name cut to at most maxBytes bytes of UTF-8 at a character boundary,
// keeping its extension and a " (n)" number before it (unless those alone
// would take most of the room); unchanged when it fits.
QString fitName(const QString &name, qsizetype maxBytes);

// The bytes a file's part suffix adds to its name: "." + time + ".part", or
// ".part" without a time.
qsizetype partSuffixBytes(std::optional<qint64> modifiedMilliseconds);

// Every folder segment of a safe relative path fitted to maxNameBytes, the
// last one to what `reserve` (its part suffix) leaves.
QString fittedRelativePath(const QString &safePath, qsizetype reserve);

// The one mapping from the safe relative paths of a session's files (or of a
// sync check's) to where they lie under the received folder, in request order:
// each fitted as receivedRelativePath fits it, then made distinct. Session
// opening and sync checks both use it, so a resumed upload finds its part file
// and a sync check looks where the file was put.
QStringList receivedRelativePaths(const QStringList &paths, const QList<std::optional<qint64>> &modifiedMilliseconds);

// Where one declared file lies under the received folder when its session (or
// sync check) holds no other file of that path: safeRelativePath of what was
// declared, every folder segment fitted to maxNameBytes and the file name
// fitted so that its part file's name fits as well. A sync run, which sends
// every file in a session of its own, asks this to learn where each of its
// files will land.
QString receivedRelativePath(const std::optional<QString> &relativePath, const std::optional<QString> &folder,
                             const QString &fileName, std::optional<qint64> modifiedMilliseconds);

// The path with its last segment in the n-th numbered form, fitted beside the
// part suffix of that modification time.
QString numberedRelativePath(const QString &path, int number, std::optional<qint64> modifiedMilliseconds);

// Sets a file's modification time to the instant given in milliseconds since
// the epoch. Throws FileSystemError when the file system refuses it or cannot
// hold that time.
void setFileModifiedMilliseconds(const QString &path, qint64 modifiedMilliseconds);
// The same for a file this process holds open (`path` for messages), so
// that the time goes to that file whatever its name holds by now.
void setModifiedMillisecondsOf(const FileDescriptor &file, const QString &path, qint64 modifiedMilliseconds);

} // namespace quaylet
