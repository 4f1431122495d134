#pragma once

#include "app/transfer/qr_identity_io.h"
#include "app/transfer/session_ids.h"
#include "app/transfer/transfer_context.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {
class Clock;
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
// fingerprint, and answers the ids of the files the receiver confirmed, in the
// order it confirmed them.
//
// - `files`: what to send, in sending order (callers sort it); ids unique.
// - `senderName`: this device's display name; the receiver files the batch in
//   a folder of that name.
// - `onProgress`: called synchronously on the event loop with each report.
// - `verifyChecksum`: true sends a SHA-256 of every file for the receiver to
//   check (ordinary sends); false lets it accept a copy it already holds by
//   size and modification time (sync runs).
// - `onDelivered`: optional; called once per confirmed file, right after its
//   confirmation and before the next file starts.
//
// A file counts as confirmed when the receiver's status says it holds it
// whole, or its upload was answered 200. A file the session answer does not
// ask for, or whose upload ends with a 409 count at or past its size, ends
// without confirmation. The call completes when every file the session asked
// for has ended; it fails (with a readable NetworkError, FormatError or
// FileSystemError) otherwise; a PeerBusyError says the device was reached but
// stayed busy through a few waits, a PeerRefusedError that it refused the
// session or an upload for good (400, 413, 422), with its reason.
//
// A receiver that answers an upload or the status read 404 has dropped the
// session: the same session request goes to it again and the call goes on
// from what it holds, up to three times in a row without a file ending.
//
// The session id is kept in the preferences until a call has confirmed every
// offered file, so a repeated call (a retry, a resumed row) reopens the same
// session and each file resumes where the receiver stands.
QCoro::Task<QStringList> uploadFiles(TransferContext context, QList<UploadFile> files, QString senderName,
                                     UploadProgressCallback onProgress, QrPeer peer, bool verifyChecksum,
                                     UploadDeliveredCallback onDelivered = {});

// Identifies a set of files independently of its order.
QString fileSetSignature(const QList<UploadFile> &files);

namespace detail {
QString sessionKey(const QrPeer &peer, const QList<UploadFile> &files);
// Lower-case hexadecimal SHA-256 of a file's content, off the event loop.
QCoro::Task<QString> sha256UploadFile(UploadFile file);
// The same of each file, in their order, small files many to a worker job
// (platform::sha256OfEach).
QCoro::Task<QStringList> sha256UploadFiles(QList<UploadFile> files);
} // namespace detail

} // namespace quaylet
