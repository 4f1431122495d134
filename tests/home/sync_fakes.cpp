/*
 * Stands in for the paired device and for the preference store in sync tests. FakeSyncDevice
 * answers version and verification calls from its `files` map and writes each upload into that
 * same map under the same key, so a file uploaded once verifies as current on the next run. Each
 * call is recorded first; then the unreachable flag and the failure counters decide whether it
 * throws. An upload can be parked on a completer until release(). CountingPreferences passes every
 * call to the memory store, and for checkpoint keys it counts the write and may jump the fake
 * clock by the write's cost.
 */
#include "sync_fakes.h"

#include "platform/clock.h"
#include "platform/errors.h"

#include <QFileInfo>

namespace hometest {

using namespace quaylet;

namespace {

// The relative path when set, else the bare name. Verification lookups, recorded uploads and
// `files` all use this key.
QString keyOf(const UploadFile &file) { return file.relativePath.value_or(file.fileName); }

} // namespace

void FakeSyncDevice::failIfUnreachable(const char *what) {
    if (unreachable) throw platform::NetworkError(QStringLiteral("%1: connection refused").arg(QLatin1String(what)));
}

QCoro::Task<qint64> FakeSyncDevice::syncMetadataVersion(QrPeer) {
    ++versionCalls;
    failIfUnreachable("version");
    // Each failing call uses up one. With versionFailures = 5 the first five calls throw and the
    // sixth returns `version`; versionCalls has already counted every attempt.
    if (versionFailures > 0) {
        --versionFailures;
        if (answersBusy) throw platform::PeerBusyError(QStringLiteral("Office is busy with other transfers; try again shortly."));
        throw platform::NetworkError(QStringLiteral("version: timed out"), true);
    }
    co_return version;
}

QCoro::Task<QStringList> FakeSyncDevice::verifyReceivedSyncFiles(QList<UploadFile> asked, QString, QrPeer) {
    QStringList keys;
    for (const UploadFile &file : asked) keys << keyOf(file);
    // The keys are logged before any throw, so a failed attempt still shows in `verifies`.
    verifies << keys;
    failIfUnreachable("verify");
    if (verifyFailures > 0) {
        --verifyFailures;
        if (answersBusy) throw platform::PeerBusyError(QStringLiteral("Office is busy with other transfers; try again shortly."));
        throw platform::NetworkError(QStringLiteral("verify: timed out"), true);
    }
    QStringList current;
    for (const UploadFile &file : asked) {
        const auto held = files.constFind(keyOf(file));
        // Current only when size and modification time both match what is held; a missing time
        // matches only a missing time. The answer lists fileIds, not keys.
        if (held != files.cend() && held->size == file.sizeBytes && held->modified == file.modifiedMilliseconds) {
            current << file.fileId;
        }
    }
    // Runs after the answer is computed, so a change made here does not affect it.
    if (afterVerify) afterVerify(asked);
    co_return current;
}

QCoro::Task<QStringList> FakeSyncDevice::sha256(QList<UploadFile> files) {
    QStringList digests;
    // Not a content hash: each digest is "sha-" followed by the fileId.
    for (const UploadFile &file : files) digests << QStringLiteral("sha-") + file.fileId;
    co_return digests;
}

QCoro::Task<QStringList> FakeSyncDevice::uploadFiles(QList<UploadFile> sent, QString, UploadProgressCallback onProgress,
                                                     QrPeer peer, bool, UploadDeliveredCallback onDelivered) {
    // Logged before the hold and before any failure, so an upload that throws is still counted.
    for (const UploadFile &file : sent) uploads.append({keyOf(file), file.sizeBytes, file.modifiedMilliseconds, peer.host()});
    if (holdUploads) {
        // A fresh completer each time. release() completes it, and the copy awaited here resumes.
        held_ = platform::VoidCompleter();
        const platform::VoidCompleter gate = *held_;
        co_await gate;
    }
    failIfUnreachable("upload");
    if (uploadTakes.count() > 0) {
        // One jump per call, whatever the number of files. A clock at 5,000,000 µs with
        // uploadTakes 400 ms moves to 5,400 ms.
        clock_.setNow(QDateTime::fromMSecsSinceEpoch(clock_.microsecondsSinceEpoch() / 1000 + uploadTakes.count(), Qt::UTC));
    }
    QStringList confirmed;
    for (const UploadFile &file : sent) {
        // The hook runs before the file is checked, so a removal or shrink made here fails this
        // upload, while a longer file passes.
        if (duringUpload) duringUpload(file);
        if (file.path) {
            const QFileInfo now(*file.path);
            if (!now.isFile()) {
                throw platform::FileSystemError(QStringLiteral("Cannot read %1: No such file or directory").arg(*file.path),
                                                *file.path);
            }
            if (now.size() < file.sizeBytes) {
                throw platform::QuayletError(QStringLiteral("The request body ended after %1 of %2 bytes.")
                                                 .arg(now.size())
                                                 .arg(file.sizeBytes));
            }
        }
        if (onProgress) onProgress({0, file.sizeBytes, 0, 1, file.fileName, 0, file.sizeBytes});
        // Stores the listed size and time, not the file's current ones, replacing any earlier
        // entry for the key.
        files.insert(keyOf(file), Held{file.sizeBytes, file.modifiedMilliseconds});
        if (onProgress) onProgress({file.sizeBytes, file.sizeBytes, 1, 1, file.fileName, file.sizeBytes, file.sizeBytes});
        confirmed << file.fileId;
        // Files before a throwing one stay stored and delivered.
        if (onDelivered) onDelivered(file);
    }
    co_return confirmed;
}

void FakeSyncDevice::release() {
    if (held_) held_->complete({});
    // Events are drained so the parked upload runs on before release() returns.
    platform::drainEvents();
}

void CountingPreferences::setString(const QString &key, const QString &value) {
    if (key.startsWith(QLatin1String("sync_checkpoint_"))) {
        ++checkpointWrites;
        // Both must be set. Example: a start of 5,000,000 µs and a cost of 123,456 µs set the
        // clock to 5,123 ms, so the recorded end is 5,123,000 µs, truncated to whole milliseconds.
        if (clock && checkpointTakes) {
            const qint64 start = clock->microsecondsSinceEpoch();
            const qint64 end = start + checkpointTakes(value).count();
            clock->setNow(QDateTime::fromMSecsSinceEpoch(end / 1000, Qt::UTC));
            checkpointTimes.push_back({start, clock->microsecondsSinceEpoch()});
        }
    }
    inner_.setString(key, value);
}

} // namespace hometest
