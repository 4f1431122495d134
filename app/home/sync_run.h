#pragma once

#include "app/devices/media_library.h"
#include "app/home/send_payload.h"
#include "app/home/sending_controller.h"
#include "app/home/sync_names.h"
#include "app/home/transfer_item.h"
#include "app/transfer/sync_checkpoint.h"
#include "platform/async.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class QuayletHomeState;

// What a sync run needs of the other controllers; HomeControllers::make
// connects them.
struct SyncLinks {
    // SendingController::upload.
    std::function<QCoro::Task<void>(QrPeer, std::shared_ptr<TransferItem>, QList<PickedFile>, UploadOptions)> upload;
    // PairingController::savePeers.
    std::function<QCoro::Task<void>()> savePeers;
    // The photo library's load that asks for access; empty: the run asks the
    // library itself.
    std::function<QCoro::Task<void>()> loadMediaAskingAccess;
    // The queue entry of a library item; empty: a plain entry for the item.
    std::function<PickedFile(const MediaAsset &)> pickedFileForMediaAsset;
    // Told how long each checkpoint save held the run, encoding it and handing
    // it to the store, in microseconds of the run's clock; for a harness that
    // measures runs.
    std::function<void(qint64)> checkpointSaved;
};

// One run of one sync profile: it works through the source in batches of at
// most 100, asks the device which files it holds, uploads the others one at a
// time and keeps the profile's checkpoint, so that a run cut anywhere resumes
// where it stood. The caller has claimed the one running slot
// (runningSyncId) before it starts.
class SyncRun : public std::enable_shared_from_this<SyncRun> {
public:
    static constexpr qint64 batchSize = 100;
    // At a file boundary the checkpoint is written at most once a second, not
    // while the store still writes the last one, and at most once per this
    // many times the last save took (the run's part and the store's), so that
    // saving keeps under 2 % of a run, and of the disk, however large the
    // checkpoint grows. Every other save (the start, the switch to verifying
    // what came before the saved position, a pause, every way out) is handed
    // to the store at once.
    static constexpr qint64 boundarySaveMicros = 1'000'000;
    static constexpr qint64 boundarySavePace = 50;

    SyncRun(std::shared_ptr<QuayletHomeState> state, SyncLinks links, SyncConfig profile, QrPeer peer);

    // The whole run, from loading the checkpoint to the end steps. Completes
    // once the run has ended and any popup of it was closed. Never fails.
    QCoro::Task<void> run();

    const SyncConfig &profile() const { return profile_; }
    // Completed when the run has ended.
    const platform::VoidCompleter &ended() const { return ended_; }
    // The screen goes and nothing may run after it: the checkpoint is
    // written as stopped now, keeping its position.
    void saveStopped();

private:
    // One file of the source at its position, and what it was when read.
    struct SourceFile {
        PickedFile entry;
        qint64 position = 0;
        std::optional<FileNow> seen;
        SyncSentName sent; // how the device is told of it
    };
    // The files at the positions asked for; items without a local file are
    // counted, not kept.
    struct Batch {
        QList<SourceFile> files;
        qint64 positionsRead = 0;
        int unreadable = 0;
    };
    enum class FileOutcome { confirmed, skipped, runEnds };

    QCoro::Task<void> work();
    QCoro::Task<void> readSource();
    QCoro::Task<void> ensureLibraryAccess();
    QCoro::Task<void> planLibraryNames();
    struct PreparedFolder {
        QList<SourceFile> files;
        std::shared_ptr<SyncNamePlan> names;
    };
    static PreparedFolder prepareFolder(QList<PickedFile> listed, const QHash<QString, qsizetype> &confirmed,
                                        const QHash<QString, QString> &numbered);
    static std::shared_ptr<SyncNamePlan> planNames(const QList<SourceFile> &claimOrder,
                                                   const QHash<QString, qsizetype> &confirmed,
                                                   const QHash<QString, QString> &numbered);
    // A library item's entry, named as the library names it.
    QCoro::Task<PickedFile> libraryEntry(MediaAsset item);
    QCoro::Task<void> batches();
    // False when the run must end.
    QCoro::Task<bool> handleBatch(Batch batch);
    QCoro::Task<FileOutcome> handleFile(SourceFile file, bool present, bool known);
    void leaveOutUnnamed(const SourceFile &file);
    QCoro::Task<void> finish();
    QCoro::Task<void> failed(std::exception_ptr failure);
    QCoro::Task<void> endSteps();
    void releaseOnWorker();

    QCoro::Task<Batch> filesForSync(qint64 offset, qint64 count);
    QCoro::Task<Batch> filesFromGallery(qint64 offset, qint64 count);
    QCoro::Task<void> waitForSyncResume();
    QCoro::Task<std::optional<QrPeer>> rescanSyncPeer(QrPeer peer);
    template <typename T>
    QCoro::Task<T> withSyncRetries(std::function<QCoro::Task<T>(QrPeer)> action);
    template <typename T>
    QCoro::Task<T> retrySeries(std::function<QCoro::Task<T>(QrPeer)> action);
    QCoro::Task<std::optional<QrPeer>> replacementAfterUpload(std::exception_ptr error);

    void makeRow();
    void setRetrying(bool retrying);
    void advanceTo(qint64 position);
    void confirm(const QString &key, qint64 size, const SyncSentName &sent);
    void saveNow();
    void saveIfDue();
    bool stopRequested() const;
    bool pauseRequested() const;
    QString senderName() const;

    std::shared_ptr<QuayletHomeState> state_;
    SyncLinks links_;
    SyncConfig profile_;
    QrPeer peer_; // the device as last found
    platform::VoidCompleter ended_;

    std::shared_ptr<SyncCheckpoint> checkpoint_;
    SyncCheckpointText checkpointText_;
    QHash<QString, qsizetype> confirmedIndex_; // position of each key in confirmedFiles
    qint64 lastSaveEnd_ = 0;      // on the run's clock, microseconds
    qint64 lastSaveDuration_ = 0; // the run's part of it
    // The store writes the checkpoints on a thread of its own, in order.
    QFuture<qint64> lastWrite_ = QtFuture::makeReadyFuture<qint64>(0);
    std::shared_ptr<TransferItem> row_;

    QList<SourceFile> folderList_;
    std::shared_ptr<SyncNamePlan> names_ = std::make_shared<SyncNamePlan>();
    QHash<QString, std::optional<QString>> libraryNames_; // display names by item id, asked once
    qint64 total_ = 0;
    bool resuming_ = false;
    qint64 boundary_ = 0;
    bool verifying_ = false;
    qint64 offset_ = 0;
    int transferred_ = 0;
    qint64 sum_ = 0;
    bool anyBatch_ = false;
    int skipped_ = 0; // files that could not be read or changed while sent
    int unnamed_ = 0; // files that could get no name of their own on the device
};

} // namespace quaylet::detail
