/*
 * Runs the send flow on the shared home state: the file and folder dialogs fill the picked list,
 * and each send becomes a history row plus an upload. An upload passes one shared Run through
 * withSendRetries, attempt and attemptOnce. Each attempt rebuilds a Payload with payloadOf, reuses
 * or computes hashes, hands the files to the uploader and records which ids the receiver
 * confirmed. When the attempts end, upload() marks the row complete, lets failed() show a popup
 * (or try a replacement identity), or passes on a failure that lies with the files. Every
 * coroutine holds shared_from_this() across its awaits and checks mounted() before touching the
 * state again.
 */
#include "app/home/sending_controller.h"

#include "app/home/layout_controller.h"

#include "app/home/home_state.h"
#include "app/home/pairing_controller.h"
#include "app/home/receiving_controller.h"
#include "app/home/send_payload.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/peer_label.h"
#include "app/screens/send_retries.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include <qcoro/qcorofuture.h>

namespace quaylet::detail {

namespace {

// Preference key under which rememberLastDevice persists the device id.
constexpr auto lastSendDeviceKey = "last_send_device";

// Advice attached to the failure popup for every failure except a refusal, which gets none.
const QString sendFailureAdvice = QStringLiteral(
    "Make sure the other device is online and on the same network. If it still fails, remove it from Devices and "
    "reconnect it.");

// True only for a platform::PeerRefusedError or a type derived from it; every other exception
// gives false.
bool refusedForGood(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::PeerRefusedError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A hash made during this upload, and what the file was when it was made.
struct MadeHash {
    // Empty for in-memory entries; for library items it is their local path, so a hash is reused
    // only while the content comes from the same place.
    std::optional<QString> path;
    qint64 size = 0;
    std::optional<qint64> modifiedMilliseconds;
    QString sha256;
};

// The path is taken by value so it outlives the caller's frame while listFolderToSend runs on a
// pool thread.
QCoro::Task<FolderListing> listFolderOnWorker(QString path) {
    co_return co_await QtConcurrent::run(listFolderToSend, path);
}

// The statuses come back in the order of `paths`; payloadOf relies on that to pair them with its
// entries.
QCoro::Task<QList<std::optional<FileNow>>> statOnWorker(QStringList paths) {
    co_return co_await QtConcurrent::run(statFiles, paths);
}

} // namespace

// The state of one upload, shared by all of its attempts, the retry callbacks and the progress
// callback through a shared_ptr.
struct SendingController::Run {
    QrPeer peer;
    std::shared_ptr<TransferItem> row;
    QList<PickedFile> files;
    UploadOptions options;
    QSet<QString> delivered;  // ids the receiver confirmed, over all attempts
    QStringList offered;      // ids of the last attempt's payload
    QHash<QString, MadeHash> hashes; // by file id
    QHash<QString, FileNow> offeredNow; // by file id: the last attempt's files as it read them
    std::exception_ptr sourceFailure;   // the files' own failure, under sourceFailureEndsUpload
};

// One attempt's files as announced to the uploader, plus the stat times used to detect change;
// entries sent from memory have no time here.
struct SendingController::Payload {
    QList<UploadFile> files;
    QHash<QString, std::optional<qint64>> modified; // by file id: the file's time when it was read
};

SendingController::SendingController(std::shared_ptr<QuayletHomeState> state,
                                     std::shared_ptr<PairingController> pairing,
                                     std::shared_ptr<ReceivingController> receiving)
    : state_(std::move(state)), pairing_(std::move(pairing)), receiving_(std::move(receiving)) {}

// Filters on the queued flag only and keeps list order; the picked list itself is not changed.
QList<PickedFile> SendingController::sendQueue() const {
    QList<PickedFile> queue;
    for (const PickedFile &entry : state_->fields().picked) {
        if (entry.queued) queue.append(entry);
    }
    return queue;
}

// False when no window-width service is provided, so the wide behaviour is the default.
bool SendingController::narrow() const {
    const auto &width = state_->services().windowWidth;
    return width && isNarrowLayout(width());
}

// A cancelled dialog or missing dialog service does nothing; any exception is caught and reported,
// so the task itself completes normally.
QCoro::Task<void> SendingController::pickFiles() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        auto dialogs = state_->services().sendDialogs;
        if (!dialogs) co_return;
        const std::optional<QList<ChosenFile>> chosen = co_await dialogs->pickFiles();
        // The home may have closed while the dialog was open, so nothing is written after it
        // unmounted.
        if (!chosen || !state_->mounted()) co_return;
        QList<PickedFile> entries;
        for (const ChosenFile &file : *chosen) {
            PickedFile entry;
            // Fresh ids matter: delivery and queue removal match entries by id only.
            entry.id = state_->services().newUuid();
            entry.file = file;
            entry.queued = true;
            entries.append(std::move(entry));
        }
        state_->update([&entries](HomeFields &f) { f.picked.append(entries); });
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only through the catch, since each success path returns inside the try.
    if (!state_->mounted()) co_return;
    const QString message = state_->l10n().pickFailed(isolated(platform::describeError(failure)));
    co_await state_->reportFailure(message, failure);
}

QCoro::Task<void> SendingController::pickFolder() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        auto dialogs = state_->services().sendDialogs;
        if (!dialogs) co_return;
        const QString title = state_->l10n().folderPickTitle();
        const std::optional<QString> path = co_await dialogs->pickFolder(title);
        if (!path || !state_->mounted()) co_return;
        // The listing reports errors in its fields rather than throwing; turning one into a
        // FileSystemError sends it through the same report as any other failure.
        FolderListing listing = co_await listFolderOnWorker(*path);
        if (!listing.error.isEmpty()) throw platform::FileSystemError(listing.error, listing.errorPath);
        if (!state_->mounted()) co_return;
        // An empty folder leaves the existing picked list untouched and only shows a note.
        if (listing.entries.isEmpty()) {
            state_->snack(state_->l10n().folderEmpty());
            co_return;
        }
        // listFolderToSend returns entries without ids, so each gets one here before the list is
        // stored.
        for (PickedFile &entry : listing.entries) entry.id = state_->services().newUuid();
        // Counted before the update moves the entries out of the listing.
        const auto count = quint64(listing.entries.size());
        // A folder is sent on its own: earlier queue entries and selected
        // received files both go.
        state_->update([&listing](HomeFields &f) { f.picked = std::move(listing.entries); });
        state_->snack(state_->l10n().folderReady(count, isolated(listing.folderName)));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state_->mounted()) co_return;
    const QString message = state_->l10n().folderFailed(isolated(platform::describeError(failure)));
    co_await state_->reportFailure(message, failure);
}

// With an empty queue it switches to tab 2 on narrow layouts or shows a hint on wide ones, and
// opens no dialog.
QCoro::Task<void> SendingController::openChooseDevice() {
    auto keep = shared_from_this();
    if (!state_->mounted()) co_return;
    if (sendQueue().isEmpty()) {
        if (narrow()) {
            state_->update([](HomeFields &f) { f.mobileTab = 2; });
        } else {
            state_->snack(state_->l10n().chooseFileFirst());
        }
        co_return;
    }
    auto dialogs = state_->services().sendDialogs;
    if (!dialogs) co_return;
    // The dialog's callbacks hold only weak pointers, so an open dialog keeps neither the
    // controller nor the state alive; once they are gone, the lists read empty and sending does
    // nothing.
    std::weak_ptr<SendingController> weak = weak_from_this();
    std::weak_ptr<QuayletHomeState> weakState = state_;
    ChooseDeviceInputs inputs;
    inputs.peers = [weakState] {
        auto state = weakState.lock();
        return state ? state->fields().peers : QList<QrPeer>{};
    };
    inputs.queue = [weak] {
        auto self = weak.lock();
        return self ? self->sendQueue() : QList<PickedFile>{};
    };
    // Read once when the dialog opens, unlike peers and queue, which the dialog reads live through
    // the callbacks.
    inputs.lastDeviceId = state_->fields().lastDeviceId;
    inputs.onSend = [weak](const QrPeer &peer) {
        if (auto self = weak.lock()) self->send(peer);
    };
    // The discovery functions are copied as they are set at this moment.
    inputs.onFindNearby = findNearby;
    inputs.onScanNetwork = scanNetwork;
    inputs.onSelected = [weak](const QrPeer &peer) {
        if (auto self = weak.lock()) self->rememberLastDevice(peer.deviceId());
    };
    QCoro::Task<void> choosing = dialogs->chooseDevice(inputs);
    co_await std::move(choosing);
}

// An unchanged id returns before any write. The field is updated first, so the UI shows it even if
// persisting fails; a failure is logged and, while mounted, reported.
QCoro::Task<void> SendingController::rememberLastDevice(QString deviceId) {
    auto keep = shared_from_this();
    if (state_->fields().lastDeviceId == deviceId) co_return;
    state_->update([&deviceId](HomeFields &f) { f.lastDeviceId = deviceId; });
    std::exception_ptr failure;
    try {
        co_await state_->services().preferences->setStringQueued(QString::fromLatin1(lastSendDeviceKey), deviceId);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug("Quaylet could not remember the last device: %s", qPrintable(platform::describeError(failure)));
    if (!state_->mounted()) co_return;
    co_await state_->reportFailure(QStringLiteral("Could not save the last-used device."), failure);
}

// All checks run synchronously: an expired identity prunes expired peers, settles and shows a
// note; an empty selection settles and hints. Only after that does the send start.
void SendingController::send(QrPeer peer, std::optional<QList<PickedFile>> files, bool hideFileTotal,
                             std::function<void()> onSettled) {
    if (!state_->mounted()) return;
    if (peer.expiresAt() <= state_->services().clock->now()) {
        pairing_->pruneExpiredPeers();
        if (onSettled) onSettled();
        state_->snack(state_->l10n().identityExpired());
        return;
    }
    QList<PickedFile> list;
    // Passed-in entries are filtered on the queued flag too, so unqueued ones are never sent.
    for (const PickedFile &entry : files ? *files : sendQueue()) {
        if (entry.queued) list.append(entry);
    }
    if (list.isEmpty()) {
        if (onSettled) onSettled();
        state_->snack(state_->l10n().chooseFileFirst());
        return;
    }
    // Not awaited: storing the device goes on alongside the send.
    rememberLastDevice(peer.deviceId());

    // The picked sizes are only a first total; attemptOnce replaces it with the sizes read from
    // disk unless hideFileTotal.
    qint64 totalBytes = 0;
    for (const PickedFile &entry : list) totalBytes += entry.size();
    // One file named "a.txt" titles the row "a.txt"; three files title it "3 files".
    const QString title = list.size() == 1 ? list.first().name() : QStringLiteral("%1 files").arg(list.size());
    TransferItemOptions rowOptions;
    rowOptions.target = peer;
    rowOptions.hideFileTotal = hideFileTotal;
    auto row = std::make_shared<TransferItem>(state_->services().newUuid(), title, peer.deviceName(), totalBytes,
                                              std::move(rowOptions));
    const bool toTransfers = narrow();
    state_->update([&row, toTransfers](HomeFields &f) {
        addToHistory(f.transfers, row);
        if (toTransfers) f.mobileTab = 3;
    });
    // Not awaited either, which is what lets send() return at once.
    sendAndSettle(std::move(peer), std::move(row), std::move(list), std::move(onSettled));
}

// Whatever upload() throws (a file failure or a failing popup) is only logged, so onSettled runs
// on every outcome.
QCoro::Task<void> SendingController::sendAndSettle(QrPeer peer, std::shared_ptr<TransferItem> row,
                                                   QList<PickedFile> files, std::function<void()> onSettled) {
    auto keep = shared_from_this();
    try {
        co_await upload(peer, row, files);
    } catch (...) {
        qDebug("Quaylet could not report a failed send: %s",
               qPrintable(platform::describeError(std::current_exception())));
    }
    if (onSettled) onSettled();
}

QCoro::Task<void> SendingController::upload(QrPeer peer, std::shared_ptr<TransferItem> row, QList<PickedFile> files,
                                            UploadOptions options) {
    auto keep = shared_from_this();
    // A new Run per call, so a retry with a replacement identity from failed() starts with no
    // delivered ids or hashes.
    auto run = std::make_shared<Run>(Run{std::move(peer), std::move(row), std::move(files), std::move(options), {}, {}, {}});
    state_->update([&run](HomeFields &) { run->row->status = TransferStatus::transferring; });
    state_->syncTransferService();

    std::exception_ptr failure;
    try {
        std::weak_ptr<QuayletHomeState> weakState = state_;
        // Each attempt gets the same Run, so delivered ids and hashes made in one attempt carry
        // over to the next.
        std::function<QCoro::Task<void>()> action = [self = shared_from_this(), run] { return self->attempt(run); };
        // Only flags the row while it waits; attemptOnce clears the flag when the next attempt
        // starts.
        std::function<void(int)> onRetry = [weakState, run](int) {
            auto state = weakState.lock();
            if (state && state->mounted()) state->update([&run](HomeFields &) { run->row->retrying = true; });
        };
        QCoro::Task<void> attempts = withSendRetries<void>(action, onRetry, *state_->services().clock);
        co_await std::move(attempts);
    } catch (...) {
        failure = std::current_exception();
    }
    // A file failure makes attempt() return normally so the retries stop; it is rethrown here with
    // no popup and the row's status left as it is.
    if (!failure && run->sourceFailure) {
        state_->syncTransferService();
        std::rethrow_exception(run->sourceFailure);
    }

    if (!failure) {
        // With complete off (sync runs) success changes neither the row nor the queue; the caller
        // does that.
        if (state_->mounted() && run->options.complete) {
            // Copied so the update lambda does not read the Run while it is being changed.
            const QSet<QString> delivered = run->delivered;
            state_->update([&run, &delivered](HomeFields &f) {
                run->row->status = TransferStatus::complete;
                // Only what this send took and delivered leaves; entries queued
                // while it ran stay for the next one.
                f.picked.removeIf([&delivered](const PickedFile &entry) { return delivered.contains(entry.id); });
            });
            receiving_->refreshLibrary();
            state_->snack(state_->l10n().transferComplete(isolated(run->row->title), shortPeerName(run->row->deviceName)));
        }
        state_->syncTransferService();
        co_return;
    }
    // The transfer service is synced on both outcomes of failed(); its own failure still
    // propagates.
    try {
        co_await failed(run, failure);
    } catch (...) {
        state_->syncTransferService();
        throw;
    }
    state_->syncTransferService();
}

// Nothing is shown once the home has unmounted. The replacement hook is asked once; a replacement
// reruns upload() with the hook cleared, so that upload cannot ask again and shows its own popup
// if it fails.
QCoro::Task<void> SendingController::failed(std::shared_ptr<Run> run, std::exception_ptr error) {
    auto keep = shared_from_this();
    if (!state_->mounted()) co_return;
    qDebug("Send to %s failed: %s", qPrintable(run->peer.deviceName()), qPrintable(platform::describeError(error)));
    if (run->options.onRetriesExhausted) {
        auto ask = run->options.onRetriesExhausted;
        const std::optional<QrPeer> replacement = co_await ask(error);
        if (replacement) {
            if (state_->mounted()) {
                state_->update([&run](HomeFields &) { run->row->status = TransferStatus::transferring; });
            }
            UploadOptions again = run->options;
            again.onRetriesExhausted = {};
            co_await upload(*replacement, run->row, run->files, again);
            co_return;
        }
        if (!state_->mounted()) co_return;
    }
    // With complete set and some files delivered, those entries leave the queue and the row shows,
    // say, 3 of 5, counting only the ids the last attempt offered.
    const bool complete = run->options.complete;
    state_->update([&run, complete](HomeFields &f) {
        run->row->status = TransferStatus::failed;
        if (!complete || run->delivered.isEmpty()) return;
        // What did arrive leaves the queue, and the row says how much that was.
        const QSet<QString> &delivered = run->delivered;
        f.picked.removeIf([&delivered](const PickedFile &entry) { return delivered.contains(entry.id); });
        const auto arrived = std::count_if(run->offered.cbegin(), run->offered.cend(),
                                           [&delivered](const QString &id) { return delivered.contains(id); });
        run->row->filesDone = int(arrived);
        run->row->fileCount = int(run->offered.size());
    });
    // A device that refused the send for good was asked once, and its reason
    // says what to change; the network was not at fault.
    const bool refused = refusedForGood(error);
    const QString message = isolatedLeftToRight(QStringLiteral("Transfer to ") + shortPeerName(run->peer.deviceName()) +
                                                (refused ? QStringLiteral(" failed.") : QStringLiteral(" failed after 5 attempts.")));
    co_await state_->showErrorPopup(message, error, refused ? std::nullopt : std::optional<QString>(sendFailureAdvice));
}

// One retry step: without sourceFailureEndsUpload every failure is rethrown for the retries to
// handle.
QCoro::Task<void> SendingController::attempt(std::shared_ptr<Run> run) {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        co_await attemptOnce(run);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (run->options.sourceFailureEndsUpload) {
        // Returning ends the retries; upload() then passes the failure on.
        if (co_await failedAtSource(run, failure)) co_return;
    }
    std::rethrow_exception(failure);
}

// Read errors count at once. For any other failure the files are read again; a failure while
// reading them, or a file whose size or time differs from what the last attempt offered (for
// example 1000 bytes offered, 900 now), is kept as the run's source failure.
QCoro::Task<bool> SendingController::failedAtSource(std::shared_ptr<Run> run, std::exception_ptr failure) {
    auto keep = shared_from_this();
    bool readFailure = false; // only local files are read with these
    try {
        std::rethrow_exception(failure);
    } catch (const platform::FileSystemError &) {
        readFailure = true;
    } catch (const FileReadFailure &) {
        readFailure = true;
    } catch (...) {
    }
    if (readFailure) {
        run->sourceFailure = failure;
        co_return true;
    }
    // Anything else may still come from the files: one that shrank ends its
    // request body early.
    Payload now;
    try {
        now = co_await payloadOf(run->files);
    } catch (...) {
        run->sourceFailure = std::current_exception();
    }
    if (run->sourceFailure) co_return true;
    for (const UploadFile &file : now.files) {
        const auto offered = run->offeredNow.constFind(file.fileId);
        // A file the last attempt did not offer has nothing to compare against and is skipped.
        if (offered == run->offeredNow.cend()) continue;
        if (offered->size != file.sizeBytes || offered->modifiedMilliseconds != now.modified.value(file.fileId)) {
            const QString path = file.path.value_or(file.fileName);
            run->sourceFailure = std::make_exception_ptr(
                platform::FileSystemError(QStringLiteral("%1 changed while it was being sent.").arg(path), path));
            co_return true;
        }
    }
    // False leaves the failure to the retries.
    co_return false;
}

QCoro::Task<void> SendingController::attemptOnce(std::shared_ptr<Run> run) {
    auto keep = shared_from_this();
    if (state_->mounted()) state_->update([&run](HomeFields &) { run->row->retrying = false; });
    const HomeFields &fields = state_->fields();
    // Falls back from the configured name to the local identity's name, then to "Quaylet".
    const QString senderName = fields.deviceName ? *fields.deviceName
                               : fields.localPeer ? fields.localPeer->deviceName()
                                                  : QStringLiteral("Quaylet");

    // Read again on every attempt, so a file changed between attempts is announced as it is now.
    Payload payload = co_await payloadOf(run->files);
    if (!run->row->hideFileTotal && state_->mounted()) {
        qint64 total = 0;
        for (const UploadFile &file : payload.files) total += file.sizeBytes;
        // The files as they are now, not as they were picked.
        state_->update([&run, total](HomeFields &) { run->row->totalBytes = total; });
    }
    co_await hashUnchanged(run, payload);
    // Reset to this attempt's payload only; the arrival check below and failedAtSource compare
    // against these.
    run->offered.clear();
    run->offeredNow.clear();
    for (const UploadFile &file : payload.files) {
        run->offered.append(file.fileId);
        run->offeredNow.insert(file.fileId, FileNow{file.sizeBytes, payload.modified.value(file.fileId)});
    }

    std::weak_ptr<SendingController> weak = weak_from_this();
    // Weak on the controller, strong on the Run: a late progress report after the controller is
    // gone is ignored.
    UploadProgressCallback onProgress = [weak, run](const UploadProgress &p) {
        if (auto self = weak.lock()) self->applyProgress(*run, p);
    };
    // Confirmations are recorded as they come, so files confirmed before a failure mid-batch still
    // count in a later attempt.
    UploadDeliveredCallback onDelivered = [run](const UploadFile &file) { run->delivered.insert(file.fileId); };
    auto uploader = state_->services().uploader;
    QCoro::Task<QStringList> sending = uploader->uploadFiles(payload.files, senderName, onProgress, run->peer,
                                                             run->options.verifyChecksum, onDelivered);
    const QStringList confirmed = co_await std::move(sending);
    for (const QString &id : confirmed) run->delivered.insert(id);

    // Success needs every id offered in this attempt delivered by some attempt; 3 of 4 throws
    // "Only 3 of 4 files arrived.", which the retries treat like any other failure.
    const auto arrived = std::count_if(run->offered.cbegin(), run->offered.cend(),
                                       [&run](const QString &id) { return run->delivered.contains(id); });
    if (arrived < run->offered.size()) {
        throw platform::NetworkError(
            QStringLiteral("Only %1 of %2 files arrived.").arg(arrived).arg(run->offered.size()));
    }
}

// Sync rows (hideFileTotal) count progress per file: 1 file done of 4 plus 50 of 200 bytes of the
// current one gives (1 + 0.25) / 4 = 0.3125. Other rows use batch bytes over batch total. The base
// bytes and files let a sync row keep counting across several uploads.
void SendingController::applyProgress(const Run &run, const UploadProgress &p) {
    if (!state_->mounted()) return;
    const UploadOptions &options = run.options;
    TransferItem &row = *run.row;
    state_->update([&](HomeFields &) {
        if (row.hideFileTotal && p.fileCount > 0) {
            const double file = p.fileSize > 0 ? double(p.fileSent) / double(p.fileSize) : 0.0;
            row.progress = std::clamp((double(p.filesDone) + file) / double(p.fileCount), 0.0, 1.0);
        } else {
            row.progress = p.batchTotal > 0 ? double(p.batchBytes) / double(p.batchTotal) : 0.0;
        }
        row.recordTransferredBytes(p.batchBytes + options.syncBaseBytes);
        row.filesDone = int(options.countSyncProgress ? p.filesDone : 0) + options.syncBaseFiles;
        row.fileCount = int(p.fileCount);
        row.currentFileName = p.fileName;
        row.currentFileSent = p.fileSent;
        row.currentFileSize = p.fileSize;
    });
}

// The stat times are dropped; only the files to send are returned.
QCoro::Task<QList<UploadFile>> SendingController::uploadPayload(QList<PickedFile> files) {
    auto keep = shared_from_this();
    Payload payload = co_await payloadOf(files);
    co_return payload.files;
}

// Library items are made local first, then every path is statted in a single worker call; `read`
// walks the results in step with the entries that have a path. In-memory bytes win over a path for
// non-library entries, and entries with neither are left out. Names are made unique in list order
// before the stable sort by size, so ties keep list order.
QCoro::Task<SendingController::Payload> SendingController::payloadOf(QList<PickedFile> files) {
    auto keep = shared_from_this();
    auto media = state_->services().media;
    QList<PickedFile> queued;
    for (const PickedFile &entry : files) {
        if (entry.queued) queued.append(entry);
    }

    // Where each entry's content is: library items are made local first.
    QList<std::optional<QString>> paths;
    paths.reserve(queued.size());
    for (const PickedFile &entry : queued) {
        if (entry.mediaAssetId) {
            std::optional<QString> path;
            if (media) path = co_await media->localPath(*entry.mediaAssetId);
            // Missing media service and a failed conversion both end the payload with this error.
            if (!path) throw FileReadFailure(entry.name());
            paths.append(path);
        } else {
            paths.append(entry.file.bytes ? std::nullopt : entry.file.path);
        }
    }
    QStringList toRead;
    for (qsizetype i = 0; i < queued.size(); ++i) {
        if (paths[i]) toRead.append(*paths[i]);
    }
    // The files as they are now: one that changed since it was picked would
    // otherwise be announced with a size it no longer has.
    const QList<std::optional<FileNow>> now = co_await statOnWorker(toRead);

    Payload payload;
    qsizetype read = 0;
    for (qsizetype i = 0; i < queued.size(); ++i) {
        const PickedFile &entry = queued[i];
        UploadFile file;
        file.fileId = entry.id;
        file.fileName = entry.name();
        file.mimeType = uploadMimeType(file.fileName);
        file.relativePath = entry.relativePath;
        // The announced time is the picked one; the stat time goes into payload.modified only for
        // change checks.
        if (entry.modified) file.modifiedMilliseconds = entry.modified->toMSecsSinceEpoch();
        if (paths[i]) {
            const std::optional<FileNow> &status = now[read++];
            if (!status) {
                throw platform::FileSystemError(
                    QStringLiteral("Cannot read %1: the file is gone or is not a regular file.").arg(*paths[i]),
                    *paths[i]);
            }
            file.path = paths[i];
            file.sizeBytes = status->size;
            payload.modified.insert(file.fileId, status->modifiedMilliseconds);
        } else if (entry.file.bytes) {
            file.bytes = entry.file.bytes;
            file.sizeBytes = entry.file.bytes->size();
        } else {
            continue; // neither content nor a file: nothing to send
        }
        payload.files.append(std::move(file));
    }
    makeSendNamesUnique(payload.files);
    std::stable_sort(payload.files.begin(), payload.files.end(),
                     [](const UploadFile &a, const UploadFile &b) { return a.sizeBytes < b.sizeBytes; });
    co_return payload;
}

// Only with verifyChecksum. A hash is reused when its file's path, size and stat time all match
// the recorded MadeHash; the rest are hashed in one call and matched back by position, since
// digests come back in the order of toHash.
QCoro::Task<void> SendingController::hashUnchanged(std::shared_ptr<Run> run, Payload &payload) {
    auto keep = shared_from_this();
    if (!run->options.verifyChecksum) co_return;
    auto uploader = state_->services().uploader;
    QList<qsizetype> unhashed; // in payload.files
    QList<UploadFile> toHash;
    for (qsizetype i = 0; i < payload.files.size(); ++i) {
        UploadFile &file = payload.files[i];
        const auto made = run->hashes.constFind(file.fileId);
        if (made != run->hashes.cend() && made->path == file.path && made->size == file.sizeBytes &&
            made->modifiedMilliseconds == payload.modified.value(file.fileId)) {
            file.sha256 = made->sha256;
            continue;
        }
        unhashed.append(i);
        toHash.append(file);
    }
    if (toHash.isEmpty()) co_return;
    // All at once: the uploader hashes small files many to a worker job.
    QCoro::Task<QStringList> hashing = uploader->sha256(std::move(toHash));
    const QStringList digests = co_await std::move(hashing);
    for (qsizetype k = 0; k < unhashed.size(); ++k) {
        UploadFile &file = payload.files[unhashed[k]];
        run->hashes.insert(file.fileId,
                           MadeHash{file.path, file.sizeBytes, payload.modified.value(file.fileId), digests.value(k)});
        file.sha256 = digests.value(k);
    }
}

// Needs a target and, for normal rows, the target still paired by device id; the current queue,
// not the row's files, then goes to that peer as paired now under a new row, after the old row
// leaves the history. Sync rows go to resumeSyncRow, and nothing happens when it is unset.
void SendingController::resumeTransfer(std::shared_ptr<TransferItem> row) {
    if (!state_->mounted() || !row) return;
    if (!row->target) {
        state_->snack(state_->l10n().resumePair());
        return;
    }
    if (row->hideFileTotal) {
        if (resumeSyncRow) resumeSyncRow(row);
        return;
    }
    // The device as it is paired now: its addresses may have changed since,
    // and one no longer paired is not sent to.
    const QList<QrPeer> &peers = state_->fields().peers;
    const QString deviceId = row->target->deviceId();
    const auto current = std::find_if(peers.cbegin(), peers.cend(),
                                      [&deviceId](const QrPeer &peer) { return peer.deviceId() == deviceId; });
    if (current == peers.cend()) {
        state_->snack(state_->l10n().resumePair());
        return;
    }
    if (sendQueue().isEmpty()) {
        state_->snack(state_->l10n().resumeChooseFiles());
        return;
    }
    const QrPeer peer = *current;
    state_->removeFromHistory(*row);
    send(peer);
}

} // namespace quaylet::detail
