#pragma once

#include "app/transfer/qr_identity_io.h"
#include "app/transfer/transfer_context.h"

#include <QByteArray>
#include <chrono>
#include <memory>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {
class HttpsClient;
}

namespace quaylet {

// One file offered for sending. Content comes from `bytes` when present, else
// from the file at `path`.
struct UploadFile {
    QString fileId;
    QString fileName;
    QString mimeType;
    qint64 sizeBytes = 0;
    std::optional<QByteArray> bytes;
    std::optional<QString> path;
    std::optional<QString> relativePath; // "/"-separated, ends with the file name
    std::optional<qint64> modifiedMilliseconds;
    // The content's SHA-256, when the caller hashed it already (a retried send
    // of an unchanged file); sent instead of hashing the file again.
    std::optional<QString> sha256;
};

// One progress report of a send.
struct UploadProgress {
    qint64 batchBytes = 0;
    qint64 batchTotal = 0;
    qint64 filesDone = 0;
    qint64 fileCount = 0;
    QString fileName;
    qint64 fileSent = 0;
    qint64 fileSize = 0;
};

using UploadProgressCallback = std::function<void(const UploadProgress &)>;
// Told of each file as soon as the receiver has confirmed that it holds it whole.
using UploadDeliveredCallback = std::function<void(const UploadFile &)>;

inline constexpr qint64 uploadChunkBytes = 65536;

// Delivers `files` to `peer` in one resumable session, pinned to the peer's
// fingerprint. The session id is kept in the preferences until every file of
// the session has gone, so a repeated call resumes where the receiver stands.
QCoro::Task<void> uploadFiles(TransferContext context, QList<UploadFile> files, QString senderName,
                              UploadProgressCallback onProgress, QrPeer peer, bool verifyChecksum);

// Identifies a set of files independently of its order.
QString fileSetSignature(const QList<UploadFile> &files);

namespace detail {
// A client for one operation with `peer`, trusting only its recorded fingerprint.
std::unique_ptr<platform::HttpsClient> pinnedClient(const TransferContext &context, const QrPeer &peer,
                                                    std::chrono::milliseconds connectTimeout);
QString sessionKey(const QrPeer &peer, const QList<UploadFile> &files);
// Lower-case hexadecimal SHA-256 of a file's content, off the event loop.
QCoro::Task<QString> sha256UploadFile(UploadFile file);
} // namespace detail

} // namespace quaylet
