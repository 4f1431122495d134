#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace platform {
class FileSync;
}

namespace quaylet {

// Whether one local file is already current for a sender's copy with that
// modification time and size: same size, and either the same modification
// second or a status change after the sender's second. A file that cannot be
// examined (missing, no access) is not current.
bool matchesSyncFileMetadata(const QString &path, qint64 modifiedMilliseconds, qint64 sizeBytes);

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

// One file of an upload session; changed only by uploads of it.
struct ReceivedFile {
    QString fileId;
    QString fileName;
    QString relativePath;
    std::optional<QString> sha256;
    std::optional<qint64> modifiedMilliseconds;
    bool verifyByMetadata = false;
    qint64 sizeBytes = 0;
    qint64 bytesReceived = 0;
    bool completed = false;
};

// Records are shared so that an upload that is running while its session is
// opened again keeps working on the record it started with.
struct Session {
    std::vector<std::shared_ptr<ReceivedFile>> files;
};

struct SessionRequest {
    std::optional<QString> sessionId; // as sent, not yet sanitised
    std::vector<ReceivedFile> files;
};

struct SyncVerifyRequest {
    std::optional<QString> folderName;
    std::vector<SyncFileQuery> files;
};

// Decoding of request bodies. Every failure throws FormatError with a text
// that says which key is wrong.
nlohmann::ordered_json parseJsonObject(const QByteArray &body);
SessionRequest parseSessionRequest(const nlohmann::ordered_json &body);
SyncVerifyRequest parseSyncVerifyRequest(const nlohmann::ordered_json &body);

// A session id made from the time: microseconds since the epoch in base 36.
QString timeSessionId(qint64 microsecondsSinceEpoch);

// Finds what a file already has on disk when its session is opened: a target
// accepted by its metadata, a part file to continue or complete, or a target
// that is already the whole file. A file of size 0 is never uploaded by a
// sender that skips what it sees as already held, so it is completed here.
// Answers true when it completed the file just now (a whole part file moved
// into place, or an empty file made).
QCoro::Task<bool> restoreProgress(std::shared_ptr<ReceivedFile> file, QString targetPath, QString partPath,
                                  platform::FileSync &sync);

} // namespace detail
} // namespace quaylet
