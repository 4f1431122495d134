#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace quaylet {

// One progress event of an incoming file: one per body chunk written, and a
// last one with `completed` set once the file is complete at its target, or
// with `interrupted` set when an upload request ended with the file still
// incomplete (connection lost, size or hash mismatch). A later upload of the
// same file sends events under the same id again.
struct ReceivedTransfer {
    QString id;         // session id + ":" + file id
    QString fileName;   // the sanitised file name
    QString senderName; // always "Nearby device"
    qint64 bytesReceived = 0;
    qint64 totalBytes = 0;
    bool completed = false;
    bool interrupted = false;
    // Where a completed file now lies, so that it can be listed at once: its
    // absolute path, its path inside the received folder, and the sender's
    // modification time when one was given. Empty on the other events.
    QString path;
    QString relativePath;
    std::optional<qint64> modifiedMilliseconds;

    bool operator==(const ReceivedTransfer &) const = default;
};

} // namespace quaylet

Q_DECLARE_METATYPE(quaylet::ReceivedTransfer)
