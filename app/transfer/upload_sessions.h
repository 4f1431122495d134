#pragma once

#include "app/transfer/file_records.h"
#include "app/transfer/received_files.h"
#include "app/transfer/received_files_tree.h"
#include "platform/file_hash.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace platform {
class FileSync;
class HeldBody;
}

namespace quaylet {


// Whether one local file is already current for a sender's copy with that
// modification time and size: same size, and either the same modification
// second or a status change after the sender's second. A file that cannot be
// examined (missing, no access, a link) is not current.
bool matchesSyncFileMetadata(const QString &path, qint64 modifiedMilliseconds, qint64 sizeBytes);
bool matchesSyncFileMetadata(const EntryStatus &file, qint64 modifiedMilliseconds, qint64 sizeBytes);

// One file that a sync check asks about.
struct SyncFileQuery {
    QString fileId;
    QString fileName;
    qint64 sizeBytes = 0;
    std::optional<QString> relativePath;
    std::optional<qint64> modifiedMilliseconds;
};

// The ids of the files already current under `root` (where a session with
// that folder name would have put them), in the order of `files`, each once.
// The file system is examined on a worker.
QCoro::Task<QStringList> verifySyncFilesInDirectory(std::vector<SyncFileQuery> files,
                                                    std::optional<QString> folderName, QString root);

namespace detail {

// An entry that this receiver will not store as offered: it would lie deeper
// than received files are listed, or every name for it is taken. Its text is
// written for the sender and names nothing local.
class EntryRefusedError : public platform::QuayletError {
public:
    using QuayletError::QuayletError;
};

// The files of an upload session and where each stands. Records are kept
// compactly; one being worked on (an upload, a status read while an upload
// runs) is read out as a ReceivedFile that every request of that file shares
// while it lives, so that an upload running while its session is opened again
// keeps working on the file it started with, and what it changes is kept
// when the last of them lets go.
class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(FileRecords files);
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    qsizetype size() const { return files_.size(); }
    // The file at `index`, or the first of id `fileId` (a later file of an id
    // the session already has is never uploaded to), to work on; null when
    // there is none.
    std::shared_ptr<ReceivedFile> at(qsizetype index);
    std::shared_ptr<ReceivedFile> find(const QString &fileId);
    // What the answers tell of a file, without reading it out.
    QByteArrayView fileIdUtf8(qsizetype index) const { return files_.fileIdUtf8(index); }
    bool completedAt(qsizetype index) const;
    qint64 bytesReceivedAt(qsizetype index) const;
    qint64 sizeBytesAt(qsizetype index) const { return files_.sizeBytes(index); }
    // Every relative path of the session but that of `file`.
    PathSet pathsBeside(const ReceivedFile &file) const;

    // Sets a file's flag, keeping count of the files completed.
    void setCompleted(ReceivedFile &file, bool completed);
    // Nothing is left to send into it: its sender is done with it.
    bool allCompleted() const { return completedFiles_ == size(); }
    // The memory it takes: its records and their index.
    qint64 heldBytes() const;

private:
    std::optional<qsizetype> indexOf(const QString &fileId) const;
    void keep(qsizetype index, const ReceivedFile &file);

    FileRecords files_;
    // Where the first file of each id lies, by a hash of the id: one slot
    // per file at most, open addressing, index + 1 (0: empty).
    std::vector<quint32> slots_;
    QHash<qsizetype, std::weak_ptr<ReceivedFile>> working_;
    // Read by the memory account's lock on any thread.
    std::atomic<qsizetype> completedFiles_{0};
};

struct SessionRequest {
    std::optional<QString> sessionId; // as sent, not yet sanitised
    // Made once, on the worker that decodes them, and stored as they are.
    FileRecords files;
};

struct SyncVerifyRequest {
    std::optional<QString> folderName;
    std::vector<SyncFileQuery> files;
};

// The most files one session request may name; a request that names more is
// refused as soon as its count passes it, before its records take any room.
inline constexpr qsizetype maxSessionFiles = 200'000;

// What decoding a body may hold, asked with the bytes held in all (what is
// left of the body and what is built from it so far), fewer as the body's
// pieces are read: false when there is no room for them.
using DecodingRoom = std::function<bool(qint64 bytes)>;

// Decoding of request bodies, value by value: only what the records keep is
// built, keys that are not read are skipped however large, and nesting is
// bounded as for every JSON from outside. The keys of an object may come in
// any order. Every entry is read before anything is restored or stored, so
// one bad entry fails the request as a whole. A body that is not a JSON
// object or has a key of the wrong type throws FormatError with a text that
// says which key; a session request of more than `maxFiles` files throws
// BodyTooLargeError as soon as the count passes it; one with a file that
// would lie deeper than received files are listed throws EntryRefusedError
// naming it; no room for what is built throws ServerBusyError. A session
// request's files come back with the relative paths under which they are
// received (receivedRelativePaths). The body comes in pieces, each let go
// once it is read; or whole.
SessionRequest readSessionRequest(QList<QByteArray> body, const DecodingRoom &room = {},
                                  qsizetype maxFiles = maxSessionFiles);
SessionRequest readSessionRequest(const QByteArray &body, const DecodingRoom &room = {},
                                  qsizetype maxFiles = maxSessionFiles);
SyncVerifyRequest readSyncVerifyRequest(QList<QByteArray> body, const DecodingRoom &room = {});
SyncVerifyRequest readSyncVerifyRequest(const QByteArray &body, const DecodingRoom &room = {});

// The same on the receiver's own workers, so that a request of many thousands
// of files does not hold the event loop, with what is built charged to the
// body's share of the server's budget. The decoding takes the body's pieces
// and frees each once it is read, so the share follows what is held: what is
// left of the body and the records. `body` keeps the share, as large as the
// records, until its last copy goes: keep one until the records are stored.
QCoro::Task<SessionRequest> decodeSessionRequest(platform::HeldBody &body);
QCoro::Task<SyncVerifyRequest> decodeSyncVerifyRequest(platform::HeldBody &body);

// Where a file of an ordinary send (keepsOtherFiles) is received, so that
// it never replaces a different file: its own path when nothing is there or
// the file there is this one (same size and hash); else the first numbered
// form of its name, " (2)" to " (20)", that is free or holds this file,
// skipping the paths in `taken` (those of the session's other files). The
// disk alone decides, so opening the same session again picks the same name
// and finds its part file or its completed copy there. Sets relativePath, or
// refusal when all twenty are taken, adds the choice to `taken`, and answers
// whether the target is this file already.
QCoro::Task<bool> chooseTarget(std::shared_ptr<ReceivedFile> file, PathSet *taken, ReceivedTree *tree,
                               platform::FileHasher *hasher);

using quaylet::lastNumberedName;

// The n-th numbered form of the path the session offered a file, fitted like
// every received name.
QString numberedRelativePath(const ReceivedFile &file, int number);

// Why a file cannot be received when every one of its names is taken.
QString everyNameTaken(const ReceivedFile &file);

// Finds what a file already has on disk when its session is opened: a target
// accepted by its metadata, a part file to continue or complete, or a target
// that is already the whole file (known already when `targetIsThisFile`). A
// file of size 0 is never uploaded by a sender that skips what it sees as
// already held, so it is completed here. Answers true when it completed the
// file just now (a whole part file moved into place, or an empty file made).
// Throws NotRegularFileError, touching nothing, when a link or another kind of
// file stands where the file or one of its folders should be. The folder of a
// target found whole is flushed, as the upload that put it there may have
// ended before its own flush; with `unflushedFolders` it is added there
// instead, for the caller to flush once before it reports the file complete.
QCoro::Task<bool> restoreProgress(std::shared_ptr<ReceivedFile> file, ReceivedTree *tree, platform::FileSync *sync,
                                  platform::FileHasher *hasher, bool targetIsThisFile = false,
                                  QSet<QString> *unflushedFolders = nullptr);

// Completes a part file that holds the whole file: answers false and changes
// nothing when there is none or its length is not the file's size; answers
// false and deletes it when its hash differs; answers false, keeping it, when
// a file that keeps other files finds its target taken meanwhile; else moves
// it into place (placeCompletedFile) and answers true.
QCoro::Task<bool> saveCompletedReceipt(std::shared_ptr<ReceivedFile> file, ReceivedTree *tree, platform::FileSync *sync,
                                       platform::FileHasher *hasher);

// Moves a part file that holds the whole file and passed its checks to its
// target: its modification time set, its bytes flushed, renamed, the folder
// flushed. `part` is the part file as this receiver opened it (kept open by
// the caller until the move ends): the time goes to it, and it is moved only
// while its name still holds it, else ReplacedFileError is thrown. A file
// that keeps other files only takes a free name (answers false, moving
// nothing, when its target appeared meanwhile); a sync session's replaces
// what is there. `beforeRename`, when given, runs after the flush and may
// throw to stop the move.
QCoro::Task<bool> placeCompletedFile(const ReceivedFile &file, ReceivedEntry at, const FileDescriptor *part,
                                     platform::FileSync *sync, std::function<void()> beforeRename = {});

// Whether the regular file `name` in the entry's folder holds exactly this
// file (size, then hash on a worker).
QCoro::Task<bool> holdsFile(const ReceivedFile &file, ReceivedEntry at, QString name, platform::FileHasher *hasher);

} // namespace detail
} // namespace quaylet
