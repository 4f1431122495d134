#pragma once

#include "app/devices/media_library.h"
#include "app/home/transfer_item.h"
#include "app/screens/file_types.h"
#include "app/screens/media_filter.h"
#include "app/screens/view_enums.h"
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/received_files.h"
#include "app/transfer/sync_checkpoint.h"
#include "platform/async.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <optional>

namespace quaylet {

// A connection request waiting for Accept or Deny.
struct PendingRequest {
    QrPeer peer;
    bool reciprocal = false;
};

// Everything the user works with on the home screen. The views read it; only
// the home controllers change it, through QuayletHomeState::update.
struct HomeFields {
    // Identity and receiving
    std::optional<QrPeer> localPeer;
    std::optional<QString> deviceName;
    bool receiving = true;
    bool receivingReady = false; // the received folder has been looked up
    bool identityFailed = false; // the last identity load failed

    // Paired devices, newest first, at most one per device id
    QList<QrPeer> peers;
    QList<PendingRequest> pendingRequests; // oldest first
    bool askingRequests = false;
    std::optional<QString> selectedPeerId;
    std::optional<QString> testingPeerId;
    std::optional<QString> lastDeviceId;
    // Devices whose last call met another certificate than the recorded one:
    // device id -> the fingerprint it did not match. A later call that
    // succeeds, or pairing anew with another fingerprint, ends it.
    QHash<QString, QString> certificateMismatches;

    // Send queue, selection and transfers
    QList<PickedFile> picked;  // queued entries are the send queue, the others the selected received files
    TransferHistory transfers; // newest first, at most 100
    bool wasInFlight = false;  // transfers were in flight at the last syncTransferService

    // Sync runs
    QList<SyncConfig> syncConfigs; // stored order
    std::optional<QString> runningSyncId;
    std::optional<platform::VoidCompleter> syncPause; // completing it lets the run go on
    bool syncFileInFlight = false;
    bool syncStopRequested = false;
    std::shared_ptr<TransferItem> syncItem; // the running sync's history row
    std::shared_ptr<SyncCheckpoint> syncCheckpoint; // the running sync's, shared with the run

    // Received files
    std::optional<QString> receivedFolder;
    QList<LocalFile> receivedFiles; // newest first
    bool libraryLoading = true;
    bool receivedListMode = false;
    FileCategory receivedCategory = FileCategory::all;
    QString receivedSubfolder; // relative to the received folder; "" is the top
    QSet<QString> receivedNamesAtMediaLoad;
    bool receiptsBusy = false;

    // Photo library
    QList<MediaAsset> assets; // newest first
    std::map<std::optional<MediaKind>, qint64> assetCounts; // none counts everything
    bool hasAlbum = false;
    qint64 albumCount = 0;
    MediaAccess mediaAccess = MediaAccess::unknown;
    MediaFilter mediaFilter = MediaFilter::all;
    bool mediaLoaded = false;
    bool moreMedia = false;
    bool mediaPageLoading = false;
    int mediaPage = 0;

    // Screen
    int mobileTab = 0; // 0 My Files, 1 Received, 2 Devices, 3 Transfers
    DeskSource deskSource = DeskSource::files;
    AsideTab asideTab = AsideTab::devices;
    bool sendListMode = false;
    bool splashDone = false;
    bool errorShowing = false;
};

} // namespace quaylet
