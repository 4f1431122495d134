#pragma once

#include "app/transfer/transfer_context.h"
#include "platform/file_sync.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quaylet {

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
void setDesktopReceivedFolderSetting(TransferContext ctx, const QString &path);

// Where a file of an upload lands, and the part file that holds it while it
// arrives.
QString targetFilePath(const QString &root, const QString &relativePath, const QString &fileName);
QString partFilePath(const QString &targetPath, std::optional<qint64> modifiedMilliseconds);

// Moves a complete part file over its target. Answers false (and changes
// nothing) when the part file's length is not sizeBytes; answers false and
// deletes the part file when its hash differs from sha256. When it answers
// true the file is on the disk for good: its bytes are flushed before the
// rename, its folder after it.
QCoro::Task<bool> saveCompletedReceipt(std::optional<QString> sha256, std::optional<qint64> modifiedMilliseconds,
                                       QString partPath, qint64 sizeBytes, QString targetPath,
                                       platform::FileSync &sync = platform::diskFileSync());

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
// and so does a partial copy never. Nothing happens when both name the same
// folder (through a link too) or the old one does not exist. Throws when the
// new folder cannot be made or the old one cannot be read.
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
QStringList distinctRelativePaths(const QStringList &paths);

// Sets a file's modification time to the instant given in milliseconds since
// the epoch. Throws FileSystemError when the file system refuses it or cannot
// hold that time.
void setFileModifiedMilliseconds(const QString &path, qint64 modifiedMilliseconds);

} // namespace quaylet
