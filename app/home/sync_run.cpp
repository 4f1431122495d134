/*
 * Runs one Sync of a profile's folder or photo library to a paired device, and keeps a checkpoint
 * so the next run can resume. run awaits work and hands any failure to failed. It then always runs
 * endSteps and frees the large tables on a worker. work loads the checkpoint, checks the device's
 * metadata version, makes the row, reads the source and plans every file's device name, then
 * batches reads positions in slices: handleBatch asks the device which files of a slice it holds,
 * and handleFile confirms or uploads each one. Positions after the saved offset go first, and the
 * saved prefix is verified afterwards. Saves are paced by saveIfDue, and a device that stops
 * answering is looked for again by rescanSyncPeer.
 */
#include "app/home/sync_run.h"

#include "app/home/home_state.h"
#include "app/home/layout_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/formatters.h"
#include "app/screens/peer_label.h"
#include "app/screens/send_retries.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <utility>

namespace quaylet::detail {

namespace {

// A device that answered it is busy, or refused the request for good, was
// reached: looking for it elsewhere on the networks would not help, and the
// note would say it was lost.
bool wasReached(const std::exception_ptr &failure) {
    // Rethrowing is how the failure's type is tested. Any other type, an unknown one included,
    // counts as not reached and so leads to a rescan.
    try {
        std::rethrow_exception(failure);
    } catch (const platform::PeerBusyError &) {
        return true;
    } catch (const platform::PeerRefusedError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Items per library page request. Position p is item p % 100 of page p / 100, so position 250 is
// item 50 of page 2.
constexpr qint64 libraryPageSize = 100;

// A refused checkpoint fails the run saying what it could not do; the store's
// own reason goes to the log.
void throwIfNotSaved(QFuture<qint64> write) {
    // Callers pass only finished writes, so the wait returns at once and serves to rethrow the
    // write's stored failure.
    try {
        write.waitForFinished();
    } catch (...) {
        qDebug("Could not save Sync checkpoint: %s", qPrintable(platform::describeError(std::current_exception())));
        throw platform::QuayletError(QStringLiteral("Could not save Sync progress."));
    }
}

// The key of a source file in confirmedFiles: the library item id, else the
// relative path, else the path, else the name.
QString keyOf(const PickedFile &entry) {
    // The first field present wins, so an item with a library id is keyed by it whatever its
    // paths.
    if (entry.mediaAssetId) return *entry.mediaAssetId;
    if (entry.relativePath) return *entry.relativePath;
    if (entry.file.path) return *entry.file.path;
    return entry.name();
}

std::optional<qint64> modifiedMilliseconds(const PickedFile &entry) {
    if (!entry.modified) return std::nullopt;
    return entry.modified->toMSecsSinceEpoch();
}

bool sameFile(const std::optional<FileNow> &a, const std::optional<FileNow> &b) {
    // Two missing states count as the same file, and one missing against one present does not.
    // Otherwise size and modification time must both match.
    if (!a || !b) return !a && !b;
    return a->size == b->size && a->modifiedMilliseconds == b->modifiedMilliseconds;
}

SyncNameSource nameSourceOf(const PickedFile &entry) {
    return {keyOf(entry), entry.relativePath, entry.name(), modifiedMilliseconds(entry)};
}

// The entry as the device is told of it: under its numbered name when it has one.
PickedFile declaredEntry(const PickedFile &entry, const SyncSentName &sent) {
    // The relative path is replaced only when the entry had one, but the display name always
    // becomes the last segment of the numbered path: "x/y.txt" gives "y.txt".
    if (!sent.numberedPath) return entry;
    PickedFile declared = entry;
    if (entry.relativePath) declared.relativePath = *sent.numberedPath;
    declared.displayName = sent.numberedPath->section(QLatin1Char('/'), -1);
    return declared;
}

// A plain queue entry for a library item, for homes without a photo selection.
PickedFile plainLibraryEntry(const MediaAsset &item, const QString &id) {
    // Its file name holds the item id. The display name and time are filled in later by
    // libraryEntry.
    PickedFile entry;
    entry.id = id;
    entry.file.name = item.id;
    entry.queued = true;
    entry.mediaAssetId = item.id;
    return entry;
}

} // namespace

SyncRun::SyncRun(std::shared_ptr<QuayletHomeState> state, SyncLinks links, SyncConfig profile, QrPeer peer)
    : state_(std::move(state)), links_(std::move(links)), profile_(std::move(profile)), peer_(std::move(peer)) {}

bool SyncRun::stopRequested() const { return state_->fields().syncStopRequested; }

bool SyncRun::pauseRequested() const { return state_->fields().syncPause.has_value(); }

// The name used for the sender's folder on the device: the configured device name, else the local
// peer's, else the app name.
QString SyncRun::senderName() const {
    const HomeFields &f = state_->fields();
    if (f.deviceName) return *f.deviceName;
    if (f.localPeer) return f.localPeer->deviceName();
    return QStringLiteral("Quaylet");
}

QCoro::Task<void> SyncRun::run() {
    // Holding a shared pointer to itself keeps the run alive across every suspension; each
    // coroutine below does the same.
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        // The failure is only recorded in the handler, because co_await is not allowed inside a
        // catch block; failed and endSteps then run outside it.
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_await failed(failure);
    co_await endSteps();
    releaseOnWorker();
    // ended_ completes only after endSteps and the hand-off of the large tables.
    ended_.complete({});
}

// What a run of 100,000 files holds is some hundreds of thousands of strings
// and table entries: freed here, they would hold the event loop for longer
// than a turn may take.
void SyncRun::releaseOnWorker() {
    // Each capture takes a member out with std::exchange and the empty task owns it, so the
    // destructors run on a pool thread. names_ is left holding a fresh empty plan rather than
    // null.
    QThreadPool::globalInstance()->start([list = std::exchange(folderList_, {}),
                                          names = std::exchange(names_, std::make_shared<SyncNamePlan>()),
                                          libraryNames = std::exchange(libraryNames_, {}),
                                          index = std::exchange(confirmedIndex_, {}),
                                          checkpoint = std::exchange(checkpoint_, nullptr),
                                          text = std::exchange(checkpointText_, {})] {});
}

QCoro::Task<void> SyncRun::work() {
    auto keep = shared_from_this();
    const HomeServices &services = state_->services();
    QFuture<std::shared_ptr<ResumedCheckpoint>> resuming = resumeCheckpoint(*services.preferences, profile_.id);
    const std::shared_ptr<ResumedCheckpoint> resumed = co_await resuming;
    // The checkpoint, its saved text and the key-to-position index of confirmedFiles come from one
    // resume. The index must match confirmedFiles for confirm to update entries in place.
    checkpoint_ = std::make_shared<SyncCheckpoint>(std::move(resumed->checkpoint));
    checkpointText_ = std::move(resumed->text);
    confirmedIndex_ = std::move(resumed->confirmedIndex);
    checkpoint_->restoreLegacyCursor();
    state_->update([this](HomeFields &f) { f.syncCheckpoint = checkpoint_; });

    std::shared_ptr<SyncPeerCalls> calls = services.syncPeers;
    std::function<QCoro::Task<qint64>(QrPeer)> askVersion = [calls](QrPeer peer) {
        return calls->syncMetadataVersion(std::move(peer));
    };
    // The version call goes through the retry series and at most one rescan. A device below
    // version 2 ends the run with only a note, before any row exists.
    const qint64 version = co_await withSyncRetries<qint64>(askVersion);
    if (version < 2) {
        state_->snack(isolatedLeftToRight(QStringLiteral("Update Quaylet on ") + shortPeerName(peer_.deviceName()) +
                                          QStringLiteral(" before starting Sync.")));
        co_return;
    }
    // A home gone while asking ends the run quietly.
    if (!state_->mounted()) co_return;

    // The row shows from here, so a long folder walk has its feedback and a
    // source that cannot be read has a row to fail.
    makeRow();
    co_await readSource();
    if (!state_->mounted()) co_return;

    const SyncCheckpoint &c = *checkpoint_;
    // Worked example: a run stopped at nextOffset 500 with no prefix check resumes at 500 with
    // boundary 500, and once the end is reached it verifies 0 to 499. Had it stopped while
    // verifying at verificationOffset 120 with resumeBoundary 500, it resumes verifying at 120. A
    // complete checkpoint or offset 0 starts plainly at 0.
    resuming_ = c.state != QLatin1String("complete") && c.nextOffset > 0;
    boundary_ = resuming_ ? (c.resumeBoundary > 0 ? c.resumeBoundary : c.nextOffset) : 0;
    verifying_ = resuming_ && c.verifyingPrefix;
    offset_ = verifying_ ? c.verificationOffset : resuming_ ? c.nextOffset : 0;
    if (c.currentFile) {
        state_->snack(isolatedLeftToRight(QStringLiteral("Resuming Sync from ") + isolated(*c.currentFile) +
                                          QStringLiteral(". Other saved files will be verified in the background.")));
    }
    // The running state is saved at once, which also sets lastWrite_ and lastSaveEnd_, from which
    // saveIfDue paces.
    checkpoint_->startedAt = services.clock->microsecondsSinceEpoch();
    checkpoint_->stoppedAt.reset();
    checkpoint_->state = QStringLiteral("running");
    saveNow();
    state_->update([this](HomeFields &) {
        row_->resuming = resuming_ && !verifying_;
        row_->syncTotal = int(total_);
        // While verifying, the row shows every file processed, since the positions past the
        // boundary were done before.
        row_->syncProcessed = verifying_ ? int(total_) : int(std::clamp<qint64>(offset_, 0, total_));
    });
    co_await batches();
}

void SyncRun::makeRow() {
    const HomeServices &services = state_->services();
    TransferItemOptions options;
    options.target = peer_;
    options.hideFileTotal = true;
    // Files confirmed in earlier runs are shown alongside, and confirmedBytes is the sum of their
    // recorded sizes.
    options.filesPreviouslySynced = int(checkpoint_->confirmedFiles.size());
    row_ = std::make_shared<TransferItem>(services.newUuid(), QStringLiteral("Sync"), peer_.deviceName(), 0,
                                          std::move(options));
    qint64 confirmedBytes = 0;
    for (const auto &[key, size] : checkpoint_->confirmedFiles) confirmedBytes += size;
    row_->confirmedBytes = confirmedBytes;
    // Transferring from the start: a queued row would show no progress, and
    // Clear would drop it while the run goes on.
    row_->status = TransferStatus::transferring;
    row_->syncProfileId = profile_.id;
    const bool narrow = services.windowWidth && isNarrowLayout(services.windowWidth());
    state_->update([this, narrow](HomeFields &f) {
        f.syncItem = row_;
        addToHistory(f.transfers, row_);
        if (narrow) f.mobileTab = 3;
    });
    state_->syncTransferService();
}

QCoro::Task<void> SyncRun::readSource() {
    auto keep = shared_from_this();
    const HomeServices &services = state_->services();
    // The library count taken here becomes total_, which caps the planning pass and every later
    // gallery batch.
    if (profile_.source == SyncSource::gallery) {
        co_await ensureLibraryAccess();
        if (!state_->mounted()) co_return;
        total_ = co_await services.media->count(false, std::nullopt);
        co_await planLibraryNames();
        co_return;
    }
    QList<PickedFile> listed;
    if (profile_.folderPath) {
        QCoro::Task<QList<PickedFile>> listing = services.syncFolders->listFolder(*profile_.folderPath);
        listed = co_await std::move(listing);
    }
    // Building the list and the name plan runs on a pool thread, and only the results are moved
    // back into the run.
    PreparedFolder prepared =
        co_await QtConcurrent::run(prepareFolder, std::move(listed), confirmedIndex_, checkpoint_->numberedNames);
    folderList_ = std::move(prepared.files);
    names_ = std::move(prepared.names);
    total_ = folderList_.size();
}

// Runs on a worker: a folder of 100,000 files is made the run's list, and its
// names mapped, there. Its files get their ids batch by batch.
SyncRun::PreparedFolder SyncRun::prepareFolder(QList<PickedFile> listed, const QHash<QString, qsizetype> &confirmed,
                                               const QHash<QString, QString> &numbered) {
    // Each file's position is its index in the listing. seen is the size and time the listing
    // reported, which handleFile compares with the file's state at its turn.
    PreparedFolder prepared;
    prepared.files.reserve(listed.size());
    for (PickedFile &entry : listed) {
        const FileNow seen{entry.file.size, modifiedMilliseconds(entry)};
        prepared.files.append(SourceFile{std::move(entry), qint64(prepared.files.size()), seen, {}});
    }
    prepared.names = planNames(prepared.files, confirmed, numbered);
    return prepared;
}

// Runs on a worker.
std::shared_ptr<SyncNamePlan> SyncRun::planNames(const QList<SourceFile> &claimOrder,
                                                 const QHash<QString, qsizetype> &confirmed,
                                                 const QHash<QString, QString> &numbered) {
    // The order of the list is the claim order of the plan.
    QList<SyncNameSource> sources;
    sources.reserve(claimOrder.size());
    for (const SourceFile &file : claimOrder) sources.append(nameSourceOf(file.entry));
    return std::make_shared<SyncNamePlan>(sources, confirmed, numbered);
}

// Every item of the library claims its name on the device before the first
// batch, the oldest first: a photo added later never takes the name of one
// synced before it, and is the one numbered when their names meet.
QCoro::Task<void> SyncRun::planLibraryNames() {
    // Items are read page by page and capped at total_, then the list is reversed before planning
    // so the last item read claims first. Each entry's position stays its index in reading order.
    auto keep = shared_from_this();
    auto media = state_->services().media;
    QList<SourceFile> newestFirst;
    newestFirst.reserve(qsizetype(total_));
    for (qint64 page = 0; page * libraryPageSize < total_; ++page) {
        const QList<MediaAsset> assets = co_await media->page(false, std::nullopt, page, libraryPageSize);
        if (!state_->mounted()) co_return;
        for (const MediaAsset &item : assets) {
            if (newestFirst.size() >= total_) break;
            PickedFile entry = co_await libraryEntry(item);
            newestFirst.append(SourceFile{std::move(entry), qint64(newestFirst.size()), std::nullopt, {}});
        }
        if (assets.size() < libraryPageSize) break; // the library has no more
    }
    std::reverse(newestFirst.begin(), newestFirst.end());
    names_ = co_await QtConcurrent::run(planNames, std::move(newestFirst), confirmedIndex_, checkpoint_->numberedNames);
}

// Display names are cached per item id, an absent one included, so the planning pass and the
// batches ask the library once per item. An absent or empty name leaves the entry's own.
QCoro::Task<PickedFile> SyncRun::libraryEntry(MediaAsset item) {
    auto keep = shared_from_this();
    PickedFile entry = links_.pickedFileForMediaAsset ? links_.pickedFileForMediaAsset(item)
                                                      : plainLibraryEntry(item, state_->services().newUuid());
    auto known = libraryNames_.constFind(item.id);
    if (known == libraryNames_.cend()) {
        const std::optional<QString> name = co_await state_->services().media->displayName(item.id);
        known = libraryNames_.insert(item.id, name);
    }
    if (*known && !(*known)->isEmpty()) entry.displayName = *known;
    entry.modified = item.modified;
    co_return entry;
}

// A run that cannot read the library has not synced: it fails rather than
// finding "no files".
QCoro::Task<void> SyncRun::ensureLibraryAccess() {
    auto keep = shared_from_this();
    // Limited access counts as readable.
    const auto readable = [](MediaAccess access) {
        return access == MediaAccess::granted || access == MediaAccess::limited;
    };
    auto media = state_->services().media;
    if (!media) throw platform::StateError(QStringLiteral("This computer has no photo library."));
    // Access is asked for once when not readable, through the linked loader when there is one, and
    // the result is read back from the fields either way.
    if (!readable(state_->fields().mediaAccess)) {
        if (links_.loadMediaAskingAccess) {
            co_await links_.loadMediaAskingAccess();
        } else {
            const MediaAccess access = co_await media->request();
            if (state_->mounted()) state_->update([access](HomeFields &f) { f.mediaAccess = access; });
        }
        if (!state_->mounted()) co_return;
    }
    const MediaAccess access = state_->fields().mediaAccess;
    if (readable(access)) co_return;
    // Any access still not readable fails the run, with unsupported told apart from every other
    // state.
    if (access == MediaAccess::unsupported) {
        throw platform::ChannelError(QStringLiteral("photo_library_unavailable"),
                                     QStringLiteral("The photo library did not answer."));
    }
    throw platform::ChannelError(QStringLiteral("photo_library_permission"),
                                 QStringLiteral("Quaylet may not read the photo library."));
}

QCoro::Task<void> SyncRun::batches() {
    auto keep = shared_from_this();
    for (;;) {
        if (!state_->mounted()) co_return;
        co_await waitForSyncResume();
        if (!state_->mounted() || stopRequested()) co_return;
        // Verification ends at the boundary, since positions from there on were handled before the
        // prefix check began.
        if (verifying_ && offset_ >= boundary_) break;
        // A verifying batch never reads past the boundary: with boundary 500 and offset 480 it
        // asks for 20 positions when batchSize is at least 20.
        const qint64 count = verifying_ ? std::clamp<qint64>(boundary_ - offset_, 1, batchSize) : batchSize;
        Batch batch = co_await filesForSync(offset_, count);
        if (!state_->mounted()) co_return;
        // No positions read means the source ends at offset_. A resumed run then turns to the
        // prefix, and a plain or verifying one finishes.
        if (batch.positionsRead == 0) {
            if (resuming_ && !verifying_) {
                // Everything after the saved position is done; what came
                // before it is verified next.
                state_->update([this](HomeFields &) { row_->resuming = false; });
                // The switch is saved at once, so a run stopped during verification resumes
                // verifying from verificationOffset.
                checkpoint_->verifyingPrefix = true;
                checkpoint_->verificationOffset = 0;
                checkpoint_->resumeBoundary = boundary_;
                checkpoint_->state = QStringLiteral("running");
                saveNow();
                offset_ = 0;
                verifying_ = true;
                continue;
            }
            // The empty-source note shows only when no batch at all was handled in this run.
            if (!anyBatch_) {
                state_->snack(profile_.source == SyncSource::gallery
                                  ? QStringLiteral("No Photos/Gallery files are available to Sync.")
                                  : QStringLiteral("The configured folder is empty or unavailable."));
            }
            break;
        }
        skipped_ += batch.unreadable;
        const qint64 read = batch.positionsRead;
        const bool goOn = co_await handleBatch(std::move(batch));
        if (!goOn) co_return;
        anyBatch_ = true;
        // The offset moves by positions read, not by files handed over, so library items with no
        // local file are passed too.
        offset_ += read;
        advanceTo(offset_); // past trailing items that had no local file
        saveIfDue();
    }
    co_await finish();
}

QCoro::Task<bool> SyncRun::handleBatch(Batch batch) {
    auto keep = shared_from_this();
    QSet<QString> present;
    QList<UploadFile> descriptors;
    descriptors.reserve(batch.files.size());
    for (SourceFile &file : batch.files) {
        // Names are taken in batch order; nameFor returns the planned name, or claims one for a
        // file not planned. A refused file gets no descriptor and is not asked about.
        file.sent = names_->nameFor(nameSourceOf(file.entry));
        if (!file.sent.refusal.isEmpty()) continue;
        const PickedFile declared = declaredEntry(file.entry, file.sent);
        UploadFile d;
        d.fileId = declared.id;
        d.fileName = declared.name();
        d.sizeBytes = declared.size();
        d.mimeType = QStringLiteral("application/octet-stream");
        d.relativePath = declared.relativePath;
        d.modifiedMilliseconds = modifiedMilliseconds(declared);
        descriptors.append(std::move(d));
    }
    // One verify call per batch: the device answers with the ids of the files it already holds,
    // and present is matched by entry id.
    if (!descriptors.isEmpty()) {
        std::shared_ptr<SyncPeerCalls> calls = state_->services().syncPeers;
        const QString folderName = senderName();
        // The descriptors are captured by value, so every retry, and the series after a rescan,
        // send the same list.
        std::function<QCoro::Task<QStringList>(QrPeer)> verify = [calls, descriptors, folderName](QrPeer peer) {
            return calls->verifyReceivedSyncFiles(descriptors, folderName, std::move(peer));
        };
        const QStringList held = co_await withSyncRetries<QStringList>(verify);
        present = QSet<QString>(held.cbegin(), held.cend());
    }

    for (SourceFile &file : batch.files) {
        // Pause and stop are checked before each file, and the checkpoint records the file in hand
        // before it is handled.
        co_await waitForSyncResume();
        if (!state_->mounted() || stopRequested()) co_return false;
        const QString key = keyOf(file.entry);
        // known means the key is already in the confirmed index, from an earlier run or earlier in
        // this one. It only decides whether the row's reconfirmed count grows.
        const bool known = confirmedIndex_.contains(key);
        checkpoint_->currentFile = file.entry.name();
        checkpoint_->verifyingPrefix = verifying_;
        checkpoint_->state = QStringLiteral("running");
        saveIfDue();

        const qint64 position = file.position;
        if (file.sent.refusal.isEmpty()) {
            const bool held = present.contains(file.entry.id);
            const FileOutcome outcome = co_await handleFile(std::move(file), held, known);
            // runEnds or a stop makes batches return without finish, so the checkpoint keeps its
            // position for the next run.
            if (outcome == FileOutcome::runEnds || stopRequested()) co_return false;
            if (outcome == FileOutcome::skipped) ++skipped_;
        } else {
            leaveOutUnnamed(file);
        }
        // The state is set before advancing, so the checkpoint holding the new position also says
        // paused. A pause is saved at once; other boundaries are saved as paced.
        if (pauseRequested()) {
            checkpoint_->state = QStringLiteral("paused");
            checkpoint_->stoppedAt = state_->services().clock->microsecondsSinceEpoch();
        } else {
            checkpoint_->state = QStringLiteral("running");
        }
        // The position passes each file whatever its outcome. A skipped or refused file is not
        // confirmed, and the finish note counts it.
        advanceTo(position + 1);
        if (pauseRequested()) {
            saveNow();
        } else {
            saveIfDue();
        }
    }
    co_return true;
}

// One file at its turn. Its status is read again: a file that has gone is
// skipped, one that changed is sent as it is now (the device's answer was
// about what it was), and one that changes while it is sent is not confirmed.
QCoro::Task<SyncRun::FileOutcome> SyncRun::handleFile(SourceFile file, bool present, bool known) {
    auto keep = shared_from_this();
    const HomeServices &services = state_->services();
    PickedFile &entry = file.entry;
    const QString key = keyOf(entry);
    std::optional<FileNow> now;
    // Only a file with a local path is read again; a library item got its path in
    // filesFromGallery.
    if (entry.file.path) {
        QCoro::Task<std::optional<FileNow>> reading = services.syncFolders->fileNow(*entry.file.path);
        now = co_await std::move(reading);
        // A file gone since it was listed is skipped without being sent.
        if (!now) co_return FileOutcome::skipped;
        // A changed file is sent even if the device held it, since the device answered about the
        // old size and time. Its size is updated in whichever field holds it, and its time only
        // for folder files.
        if (!sameFile(now, file.seen)) {
            present = false;
            if (entry.sizeOverride) entry.sizeOverride = now->size;
            else entry.file.size = now->size;
            if (!entry.mediaAssetId && now->modifiedMilliseconds) {
                entry.modified = QDateTime::fromMSecsSinceEpoch(*now->modifiedMilliseconds, Qt::UTC);
            }
        }
    }
    // Held and unchanged, the file is confirmed without sending.
    if (present) {
        if (known) state_->update([this](HomeFields &) { row_->reconfirmedCount += 1; });
        confirm(key, entry.size(), file.sent);
        co_return FileOutcome::confirmed;
    }

    state_->update([this, &entry](HomeFields &f) {
        row_->fileActive = true;
        row_->currentFileName = entry.name();
        row_->currentFileSent = 0;
        row_->currentFileSize = entry.size();
        f.syncFileInFlight = true;
    });
    UploadOptions options;
    // The upload is for one file and does not complete the row. syncBaseBytes and syncBaseFiles
    // let its progress add to what the run has done. When its retries run out, it asks
    // replacementAfterUpload for another address of the device.
    options.complete = false;
    options.verifyChecksum = false;
    options.syncBaseBytes = row_->transferredBytes;
    options.syncBaseFiles = transferred_;
    options.sourceFailureEndsUpload = true;
    options.onRetriesExhausted = [self = shared_from_this()](std::exception_ptr error) {
        return self->replacementAfterUpload(std::move(error));
    };
    std::exception_ptr sourceFailure;
    try {
        QCoro::Task<void> uploading =
            links_.upload(peer_, row_, QList<PickedFile>{declaredEntry(entry, file.sent)}, std::move(options));
        co_await std::move(uploading);
    } catch (const platform::FileSystemError &) {
        sourceFailure = std::current_exception();
    } catch (const FileReadFailure &) {
        sourceFailure = std::current_exception();
    }
    // Every file the device took counts, a changed one sent again too; the row
    // then shows the run's count, whatever the upload's progress said last.
    if (!sourceFailure && row_->status != TransferStatus::failed) {
        sum_ += entry.size();
        transferred_ += 1;
    }
    // When the home is gone, the row's fields are set directly, without a state update.
    if (state_->mounted()) {
        state_->update([this](HomeFields &f) {
            f.syncFileInFlight = false;
            row_->fileActive = false;
            row_->filesDone = transferred_;
        });
    } else {
        row_->fileActive = false;
        row_->filesDone = transferred_;
    }
    if (sourceFailure) {
        qDebug("Sync left out %s: %s", qPrintable(key), qPrintable(platform::describeError(sourceFailure)));
        co_return FileOutcome::skipped;
    }
    // A failed row ends the run here.
    if (row_->status == TransferStatus::failed) co_return FileOutcome::runEnds;

    if (entry.file.path) {
        QCoro::Task<std::optional<FileNow>> reading = services.syncFolders->fileNow(*entry.file.path);
        const std::optional<FileNow> after = co_await std::move(reading);
        if (!sameFile(after, now)) co_return FileOutcome::skipped; // the device may hold a torn copy
    }
    // known only feeds the reconfirmed count; the confirmation is the same for new and known keys.
    if (known) state_->update([this](HomeFields &) { row_->reconfirmedCount += 1; });
    confirm(key, entry.size(), file.sent);
    co_return FileOutcome::confirmed;
}

// No name of its own could be made for the file on the device: sent, it
// would take the place of another file's copy. It stays out of every run
// until the source's names change, and the run does not end complete.
void SyncRun::leaveOutUnnamed(const SourceFile &file) {
    // The count feeds finish's status and note.
    ++unnamed_;
    qDebug("%s", qPrintable(file.sent.refusal));
    state_->snack(file.sent.refusal);
}

QCoro::Task<std::optional<QrPeer>> SyncRun::replacementAfterUpload(std::exception_ptr error) {
    auto keep = shared_from_this();
    // A device that answered is not looked for elsewhere, and without a replacement the upload's
    // failure stands.
    if (wasReached(error)) co_return std::nullopt;
    const std::optional<QrPeer> found = co_await rescanSyncPeer(peer_);
    // peer_ takes the found identity, so later calls and retries go to it.
    if (found) peer_ = *found;
    co_return found;
}

void SyncRun::confirm(const QString &key, qint64 size, const SyncSentName &sent) {
    // numberedNames keeps the numbered path each confirmed key went to, so the next plan reclaims
    // it. A key sent under its own name drops out.
    if (sent.numberedPath) {
        checkpoint_->numberedNames.insert(key, *sent.numberedPath);
    } else {
        checkpoint_->numberedNames.remove(key);
    }
    auto &confirmed = checkpoint_->confirmedFiles;
    const auto at = confirmedIndex_.constFind(key);
    // confirmedIndex_ maps a key to its entry in confirmedFiles. A known key has its size updated
    // in place, and checkpointText_ is told which entry changed. A new key is appended with the
    // old size as its index, for example 3 when three entries exist.
    if (at != confirmedIndex_.cend()) {
        qint64 &known = confirmed[std::size_t(*at)].second;
        if (known != size) {
            known = size;
            checkpointText_.changed(std::size_t(*at));
        }
        return;
    }
    confirmedIndex_.insert(key, qsizetype(confirmed.size()));
    confirmed.emplace_back(key, size);
}

void SyncRun::advanceTo(qint64 position) {
    // While verifying, only verificationOffset moves; nextOffset stays at the boundary and the row
    // already shows every file processed.
    if (verifying_) {
        checkpoint_->verificationOffset = position;
        return;
    }
    checkpoint_->nextOffset = position;
    const int processed = int(std::clamp<qint64>(position, 0, total_));
    // The home state is updated only when the shown count changes.
    if (row_->syncProcessed != processed) state_->update([this, processed](HomeFields &) { row_->syncProcessed = processed; });
}

QCoro::Task<void> SyncRun::finish() {
    auto keep = shared_from_this();
    const HomeServices &services = state_->services();
    // The cursor is reset before the mounted check, so endSteps saves a complete checkpoint and
    // the next run starts at 0.
    checkpoint_->state = QStringLiteral("complete");
    checkpoint_->currentFile.reset();
    checkpoint_->nextOffset = 0;
    checkpoint_->verificationOffset = 0;
    checkpoint_->resumeBoundary = 0;
    checkpoint_->verifyingPrefix = false;
    if (!state_->mounted()) co_return;
    // A run that left files out has not synced them: it does not end complete.
    const TransferStatus status = skipped_ + unnamed_ > 0 ? TransferStatus::failed : TransferStatus::complete;
    state_->update([this, status](HomeFields &f) {
        f.runningSyncId.reset();
        row_->status = status;
    });
    // A run that handled no batch has already shown the empty-source note.
    if (!anyBatch_) co_return;
    qint64 total = total_;
    if (profile_.source == SyncSource::gallery && services.media) {
        // The library is counted again for the note, rather than using the count taken at the
        // start.
        total = co_await services.media->count(false, std::nullopt);
    }
    if (skipped_ + unnamed_ > 0) {
        // Worked example: a total of 100 with 3 skipped and 1 unnamed fails the row and says 96 of
        // 100 in sync.
        const qint64 inSync = std::max<qint64>(0, total - skipped_ - unnamed_);
        QString note = QStringLiteral("Sync finished: %1 of %2 files in sync").arg(inSync).arg(total);
        if (skipped_ > 0) {
            note += QStringLiteral(" \u00b7 %1 could not be read and will be tried next time").arg(skipped_);
        }
        if (unnamed_ > 0) {
            note += QStringLiteral(" \u00b7 %1 would take another file's name on %2").arg(unnamed_).arg(peer_.deviceName());
        }
        state_->snack(note + QLatin1Char('.'));
        co_return;
    }
    state_->snack(QStringLiteral("Sync complete: %1 files transferred \u00b7 %2 transferred \u00b7 %3 files in sync.")
                      .arg(transferred_)
                      .arg(formatBytes(sum_))
                      .arg(total));
}

QCoro::Task<void> SyncRun::failed(std::exception_ptr failure) {
    auto keep = shared_from_this();
    qDebug("Sync of %s failed: %s", qPrintable(profile_.title()), qPrintable(platform::describeError(failure)));
    if (!state_->mounted()) co_return;
    // A run that failed before makeRow has no row to mark.
    if (row_) state_->update([this](HomeFields &) { row_->status = TransferStatus::failed; });
    co_await state_->reportFailure(
        isolatedLeftToRight(QStringLiteral("Sync could not read ") + isolated(profile_.title()) + QStringLiteral(".")),
        failure);
}

QCoro::Task<void> SyncRun::endSteps() {
    auto keep = shared_from_this();
    // When a stop was requested, nothing is saved here.
    if (checkpoint_ && !stopRequested()) {
        std::exception_ptr failure;
        try {
            checkpoint_->stoppedAt = state_->services().clock->microsecondsSinceEpoch();
            // A complete checkpoint stays complete; any other becomes stopped.
            if (checkpoint_->state != QLatin1String("complete")) checkpoint_->state = QStringLiteral("stopped");
            saveNow();
            // The run has ended once its last checkpoint is in the store.
            QFuture<qint64> writing = lastWrite_;
            co_await writing;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            qDebug("Could not save Sync checkpoint: %s", qPrintable(platform::describeError(failure)));
            co_await state_->reportFailure(QStringLiteral("Could not save Sync progress."), failure);
        }
    }
    const bool mounted = state_->mounted();
    // This clean-up runs on every way out, mounted or not, and a pending pause is completed so
    // nothing is left waiting on it.
    state_->update([this, mounted](HomeFields &f) {
        if (f.syncPause) f.syncPause->complete({});
        f.syncPause.reset();
        f.syncFileInFlight = false;
        f.syncItem.reset();
        f.syncCheckpoint.reset();
        if (mounted) f.runningSyncId.reset();
        // No way out leaves the row running.
        if (row_ && row_->status == TransferStatus::transferring) row_->status = TransferStatus::failed;
    });
    state_->syncTransferService();
}

void SyncRun::saveStopped() {
    // The same save as endSteps, without waiting for the write; failures are only logged.
    if (!checkpoint_ || stopRequested()) return;
    try {
        checkpoint_->stoppedAt = state_->services().clock->microsecondsSinceEpoch();
        if (checkpoint_->state != QLatin1String("complete")) checkpoint_->state = QStringLiteral("stopped");
        saveNow();
    } catch (...) {
        qDebug("Could not save Sync checkpoint: %s", qPrintable(platform::describeError(std::current_exception())));
    }
}

void SyncRun::saveNow() {
    // The previous write is taken before the new one is handed over, so its failure can still be
    // raised below.
    QFuture<qint64> previous = lastWrite_;
    const HomeServices &services = state_->services();
    const qint64 started = services.clock->microsecondsSinceEpoch();
    lastWrite_ = checkpoint_->save(*services.preferences, profile_.id, checkpointText_);
    lastSaveEnd_ = services.clock->microsecondsSinceEpoch();
    lastSaveDuration_ = lastSaveEnd_ - started;
    if (links_.checkpointSaved) links_.checkpointSaved(lastSaveDuration_);
    // A write that failed fails the save after it, which is handed to the
    // store all the same: the run learns of it while it goes, and the newest
    // state still gets its chance. A failed write that a later one had taken
    // the place of, or came after, is past.
    if (previous.isFinished()) throwIfNotSaved(previous);
}

// A checkpoint grows with the files confirmed and a save with it: written at
// every file boundary it would take more time than the files. What a kill
// loses since the last save the device still answers for on the next run.
void SyncRun::saveIfDue() {
    // Handed over now, it would only wait for the write before it.
    if (!lastWrite_.isFinished()) return;
    qint64 stored = 0;
    try {
        stored = lastWrite_.result();
    } catch (...) {
        // saveNow finds the previous write finished and failed, and throws.
        saveNow(); // which reports the failure
        return;
    }
    // The next boundary save waits for the larger of boundarySaveMicros and boundarySavePace times
    // the last save's duration plus the value the last write returned, counted from the end of the
    // last hand-over.
    const qint64 wait = std::max(boundarySaveMicros, boundarySavePace * (lastSaveDuration_ + stored));
    if (state_->services().clock->microsecondsSinceEpoch() - lastSaveEnd_ >= wait) saveNow();
}

QCoro::Task<SyncRun::Batch> SyncRun::filesForSync(qint64 offset, qint64 count) {
    auto keep = shared_from_this();
    if (profile_.source == SyncSource::gallery) co_return co_await filesFromGallery(offset, count);
    Batch batch;
    // A position out of range gives an empty batch, which ends the loop.
    if (offset < 0 || offset >= folderList_.size()) co_return batch;
    const qsizetype end = qsizetype(std::min<qint64>(offset + count, folderList_.size()));
    batch.files = folderList_.mid(qsizetype(offset), end - qsizetype(offset));
    // Fresh ids each batch, since the device's held answer is matched by these ids.
    for (SourceFile &file : batch.files) file.entry.id = state_->services().newUuid();
    batch.positionsRead = batch.files.size();
    co_return batch;
}

// The items at positions offset to offset + count - 1 (never past the count
// taken at the start), read page by page. A batch advances by the positions
// read, so items without a local file cost only themselves.
QCoro::Task<SyncRun::Batch> SyncRun::filesFromGallery(qint64 offset, qint64 count) {
    auto keep = shared_from_this();
    Batch batch;
    // end never passes total_, the count taken before the first batch.
    const qint64 end = std::min(offset + count, total_);
    if (offset < 0 || offset >= end) co_return batch;
    co_await ensureLibraryAccess();
    if (!state_->mounted()) co_return batch;
    const HomeServices &services = state_->services();
    auto media = services.media;

    QList<std::pair<qint64, MediaAsset>> items;
    // Worked example: offset 250 and count 100, with total_ at least 350, read pages 2 and 3 and
    // keep positions 250 to 349.
    for (qint64 page = offset / libraryPageSize; page * libraryPageSize < end; ++page) {
        const QList<MediaAsset> assets = co_await media->page(false, std::nullopt, page, libraryPageSize);
        for (qsizetype i = 0; i < assets.size(); ++i) {
            const qint64 position = page * libraryPageSize + i;
            if (position >= offset && position < end) items.append({position, assets[i]});
        }
        if (assets.size() < libraryPageSize) break; // the library has no more
    }
    // Positions read run to the last item found: 100 in the example above, fewer if the library
    // shrank, and 0 when none is left, which ends the loop.
    batch.positionsRead = items.isEmpty() ? 0 : items.last().first + 1 - offset;

    for (const auto &[position, item] : items) {
        const std::optional<QString> path = co_await media->localPath(item.id);
        // An item without a local file, or one that cannot be read, counts as unreadable, but its
        // position is still passed.
        if (!path) {
            ++batch.unreadable;
            continue;
        }
        PickedFile entry = co_await libraryEntry(item);
        QCoro::Task<std::optional<FileNow>> reading = services.syncFolders->fileNow(*path);
        const std::optional<FileNow> now = co_await std::move(reading);
        if (!now) {
            ++batch.unreadable;
            continue;
        }
        // The size comes from the file itself, and seen is the same reading, so handleFile's
        // re-read compares with it.
        entry.sizeOverride = now->size;
        entry.file.path = path; // what the run reads the item's status from
        batch.files.append(SourceFile{std::move(entry), position, now, {}});
    }
    co_return batch;
}

QCoro::Task<void> SyncRun::waitForSyncResume() {
    auto keep = shared_from_this();
    // This is a loop because another pause may be set once one ends. Each wait first saves a
    // paused checkpoint while a running sync id is set and no stop was asked.
    while (state_->fields().syncPause && state_->mounted()) {
        if (checkpoint_ && state_->fields().runningSyncId && !stopRequested()) {
            checkpoint_->state = QStringLiteral("paused");
            checkpoint_->stoppedAt = state_->services().clock->microsecondsSinceEpoch();
            saveNow();
        }
        // The completer is copied, so the wait holds its own while the field may change.
        const platform::VoidCompleter pause = *state_->fields().syncPause;
        co_await pause;
    }
}

template <typename T>
QCoro::Task<T> SyncRun::retrySeries(std::function<QCoro::Task<T>(QrPeer)> action) {
    auto keep = shared_from_this();
    // Each attempt reads peer_ anew, so a rescan's replacement is used, and every retry marks the
    // row retrying.
    std::function<QCoro::Task<T>()> attempt = [self = shared_from_this(), action] { return action(self->peer_); };
    std::function<void(int)> onRetry = [self = shared_from_this()](int) { self->setRetrying(true); };
    QCoro::Task<T> series = withSendRetries<T>(attempt, onRetry, *state_->services().clock);
    co_return co_await std::move(series);
}

template <typename T>
QCoro::Task<T> SyncRun::withSyncRetries(std::function<QCoro::Task<T>(QrPeer)> action) {
    auto keep = shared_from_this();
    std::optional<T> result;
    std::exception_ptr failure;
    try {
        result = co_await retrySeries<T>(action);
    } catch (...) {
        failure = std::current_exception();
    }
    // After a failed series, a device that was not reached is looked for once. If it is found, one
    // more full series runs against it.
    if (failure && !wasReached(failure)) {
        const std::optional<QrPeer> found = co_await rescanSyncPeer(peer_);
        if (found) {
            peer_ = *found;
            failure = nullptr;
            try {
                result = co_await retrySeries<T>(action);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // The retrying mark is cleared whatever the outcome, before the result or failure goes to the
    // caller.
    setRetrying(false);
    if (failure) std::rethrow_exception(failure);
    T value = std::move(*result);
    co_return value;
}

void SyncRun::setRetrying(bool retrying) {
    // There is nothing to show before the row exists or once the home is gone.
    if (!state_->mounted() || !row_) return;
    state_->update([this, retrying](HomeFields &) { row_->retrying = retrying; });
}

// Looks for the same device (same id, same pin, same name) on the local
// networks; its refreshed identity takes the old one's place. Never another
// device, and never one the user removed meanwhile.
QCoro::Task<std::optional<QrPeer>> SyncRun::rescanSyncPeer(QrPeer peer) {
    auto keep = shared_from_this();
    // Without a local identity there is nothing to announce, so no scan is made.
    if (!state_->fields().localPeer) co_return std::nullopt;
    state_->snack(state_->l10n().syncRetryScan(shortPeerName(peer.deviceName())));
    const HomeServices &services = state_->services();
    std::shared_ptr<PeerNetwork> network = services.peerNetwork;
    if (!network) co_return std::nullopt;
    std::optional<QrPeer> found;
    try {
        QCoro::Task<QStringList> sweeping = network->scanLanReceivers();
        const QStringList answers = co_await std::move(sweeping);
        // Names are compared trimmed and in lower case.
        const QString name = peer.deviceName().trimmed().toLower();
        for (const QString &answer : answers) {
            std::optional<QrPeer> candidate;
            try {
                // An answer that does not parse is passed over.
                candidate = QrPeer::parse(answer, *services.clock);
            } catch (const platform::FormatError &) {
                continue;
            }
            if (candidate->syncMetadataVersion() >= 2 && candidate->deviceId() == peer.deviceId() &&
                candidate->fingerprint() == peer.fingerprint() &&
                candidate->deviceName().trimmed().toLower() == name) {
                found = candidate;
                break;
            }
        }
        // A stop, or a home gone during the scan, gives no replacement.
        if (!found || !state_->mounted() || stopRequested()) co_return std::nullopt;
        const QList<QrPeer> &peers = state_->fields().peers;
        const QString deviceId = peer.deviceId();
        // A device the user removed while scanning is not restored.
        if (std::none_of(peers.cbegin(), peers.cend(), [&deviceId](const QrPeer &p) { return p.deviceId() == deviceId; })) {
            co_return std::nullopt;
        }
        // The refreshed identity replaces the old one and moves to the front of the list.
        state_->update([&found, &deviceId](HomeFields &f) {
            f.peers.removeIf([&deviceId](const QrPeer &p) { return p.deviceId() == deviceId; });
            f.peers.prepend(*found);
        });
        if (links_.savePeers) {
            QCoro::Task<void> saving = links_.savePeers();
            co_await std::move(saving);
        }
        // A failed announce is only logged; the found device is still used.
        std::exception_ptr announceFailure;
        try {
            const std::optional<QrPeer> local = state_->fields().localPeer;
            if (local) {
                QCoro::Task<void> announcing = network->announcePeer(local->toJson(), *found);
                co_await std::move(announcing);
            }
        } catch (...) {
            announceFailure = std::current_exception();
        }
        if (announceFailure) {
            qDebug("Quaylet could not refresh reciprocal pairing: %s", qPrintable(platform::describeError(announceFailure)));
        }
        state_->snack(state_->l10n().syncDeviceUpdated(shortPeerName(found->deviceName())));
        co_return found;
    } catch (...) {
        qDebug("Quaylet could not rescan for %s: %s", qPrintable(peer.deviceName()),
               qPrintable(platform::describeError(std::current_exception())));
    }
    co_return std::nullopt;
}

} // namespace quaylet::detail
