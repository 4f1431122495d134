#pragma once

#include "app/home/transfer_item.h"
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/upload_client.h"

#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class PairingController;
class QuayletHomeState;
class ReceivingController;

// How one upload runs; sends take the defaults, sync runs set the rest.
struct UploadOptions {
    // On success the row turns complete, the delivered entries leave the
    // queue and a note says where they went. Off: nothing happens on success.
    bool complete = true;
    // The row counts the files this upload finished (on top of syncBaseFiles).
    bool countSyncProgress = true;
    // Asked once, after the last attempt failed, for another identity of the
    // device to try the same upload with; none gives up.
    std::function<QCoro::Task<std::optional<QrPeer>>(std::exception_ptr)> onRetriesExhausted;
    // Bytes and files the row had counted before this upload.
    qint64 syncBaseBytes = 0;
    int syncBaseFiles = 0;
    // Send every file's SHA-256 for the receiver to check; off lets it accept
    // a copy it holds by size and modification time.
    bool verifyChecksum = true;
    // A failure that lies with the files rather than the device (one that is
    // gone or cannot be read, or that is no longer as the attempt offered it)
    // ends the upload at once: no further attempt, no popup, the row as it
    // is. upload() then fails with it.
    bool sourceFailureEndsUpload = false;
};

// The send flow: filling the queue from the file and folder dialogs, the
// send-to-device dialog, a send with its history row, the upload with its
// retries, and resuming a failed send.
class SendingController : public std::enable_shared_from_this<SendingController> {
public:
    SendingController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<PairingController> pairing,
                      std::shared_ptr<ReceivingController> receiving);

    // The picked entries flagged for sending, in list order.
    QList<PickedFile> sendQueue() const;

    // Appends the files chosen in the file dialog. Never fails.
    QCoro::Task<void> pickFiles();
    // Replaces the whole picked list by the files of the chosen folder. Never fails.
    QCoro::Task<void> pickFolder();
    // The send-to-device dialog when something is queued; otherwise a hint
    // (wide) or the Devices tab (narrow). Completes once the dialog closed.
    QCoro::Task<void> openChooseDevice();
    // Stores the device last sent to. Never fails.
    QCoro::Task<void> rememberLastDevice(QString deviceId);

    // Starts sending `files` (none: the send queue) to `peer` with a new row at
    // the top of the history, and returns at once; `onSettled` runs when the
    // send has ended, either way, or was refused.
    void send(QrPeer peer, std::optional<QList<PickedFile>> files = std::nullopt, bool hideFileTotal = false,
              std::function<void()> onSettled = {});
    // Uploads `files` to `peer` within at most five attempts, writing progress
    // into `row`. Completes when the upload has ended, after its failure popup
    // closed. Success needs every file confirmed by the receiver. Fails only
    // when the failure handling itself fails, or with the files' own failure
    // under sourceFailureEndsUpload.
    QCoro::Task<void> upload(QrPeer peer, std::shared_ptr<TransferItem> row, QList<PickedFile> files,
                             UploadOptions options = {});
    // The files to send for the queued entries: sizes as the files are now,
    // library items made local, names unique within the send, smallest first.
    // Fails with FileReadFailure for a library item without a local file, and
    // with a FileSystemError for a picked file that is gone.
    QCoro::Task<QList<UploadFile>> uploadPayload(QList<PickedFile> files);
    // The Resume control of a failed row: the current queue goes to the row's
    // device as it is paired now.
    void resumeTransfer(std::shared_ptr<TransferItem> row);

    // What Resume does for a sync row; a sync run resumes its own way.
    std::function<void(std::shared_ptr<TransferItem>)> resumeSyncRow;
    // The discovery actions the send-to-device dialog offers.
    std::function<QCoro::Task<void>()> findNearby;
    std::function<QCoro::Task<void>()> scanNetwork;

private:
    struct Run;
    struct Payload;

    QCoro::Task<void> sendAndSettle(QrPeer peer, std::shared_ptr<TransferItem> row, QList<PickedFile> files,
                                    std::function<void()> onSettled);
    QCoro::Task<void> attempt(std::shared_ptr<Run> run);
    QCoro::Task<void> attemptOnce(std::shared_ptr<Run> run);
    // Whether `failure` lies with the files; if so it is kept in the run.
    QCoro::Task<bool> failedAtSource(std::shared_ptr<Run> run, std::exception_ptr failure);
    QCoro::Task<Payload> payloadOf(QList<PickedFile> files);
    QCoro::Task<void> hashUnchanged(std::shared_ptr<Run> run, Payload &payload);
    void applyProgress(const Run &run, const UploadProgress &p);
    QCoro::Task<void> failed(std::shared_ptr<Run> run, std::exception_ptr error);
    bool narrow() const;

    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<PairingController> pairing_;
    std::shared_ptr<ReceivingController> receiving_;
};

} // namespace quaylet::detail
