#pragma once

#include "app/devices/incoming_share_io.h"
#include "app/devices/media_library.h"
#include "app/devices/video_frames.h"
#include "app/home/send_payload.h"
#include "app/home/transfer_item.h"
#include "app/screens/sync_draft.h"
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/receipt_export.h"
#include "app/transfer/received_files.h"
#include "app/transfer/received_transfer.h"
#include "app/transfer/upload_client.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {
class Clock;
class MethodChannels;
class Preferences;
class UrlOpener;
} // namespace platform

namespace quaylet {

class AppLocalizations;
class BleDiscovery;

// A subscription to a stream of events; dropping it ends it.
class Subscription {
public:
    virtual ~Subscription() = default;
};

// The transfer service as the home screen drives it.
class HomeTransferService {
public:
    virtual ~HomeTransferService() = default;
    virtual QCoro::Task<QString> loadDeviceName() = 0;
    // This device's identity; the receiving server is started only when
    // `receiving` is on, else the listener stays closed.
    virtual QCoro::Task<QrPeer> loadLocalPeer(QString deviceName, bool receiving) = 0;
    // Stops the receiving server, cutting every connection.
    virtual QCoro::Task<void> restartServer() = 0;
    virtual QCoro::Task<QString> receivedFolderPath() = 0;
    virtual QCoro::Task<QList<LocalFile>> listLocalFiles() = 0;
    // Every ReceivedTransfer of the receiving server, from whichever instance
    // runs, until the subscription is dropped.
    virtual std::unique_ptr<Subscription> subscribeReceived(std::function<void(const ReceivedTransfer &)> onEvent) = 0;
    // Stops the receiving server and forgets the stored key and certificate,
    // so the next identity load makes a new one.
    virtual QCoro::Task<void> resetIdentity() = 0;
    // Stores the device name, trimmed.
    virtual QCoro::Task<void> saveDeviceName(QString name) = 0;
    // The host's folder panel ("choose"): the picked path, or none when the
    // user cancelled. Nothing is recorded yet.
    virtual QCoro::Task<std::optional<QString>> chooseReceivedFolder() = 0;
    // Records the folder choice with the host and in the preferences,
    // together.
    virtual QCoro::Task<void> setDesktopReceivedFolderSetting(QString path) = 0;
    virtual QCoro::Task<CarryResult> carryReceipts(QString oldFolder, QString newFolder) = 0;
    // The received folder, made first when it is missing.
    virtual QCoro::Task<QString> makeReceivedFolder() = 0;
    virtual QCoro::Task<void> deleteReceivedFile(LocalFile file) = 0;
    // Asks for a folder and moves the files there, each failure a line of the
    // result; only a failure of the folder dialog itself is thrown.
    virtual QCoro::Task<ReceiptExportResult> moveReceiptsToFolder(QList<LocalFile> files) = 0;
    // Whether the receiving server's listener is open.
    virtual bool serverListening() const = 0;
    // HTTPS connections to the receiving server open right now; a peer idle
    // between two requests of one batch still counts.
    virtual int openConnections() const = 0;
    // Uploads whose bytes the receiving server is writing right now.
    virtual int runningUploads() const = 0;
};

// Publishes this device's identity to nearby devices.
class IdentityAdvertiser {
public:
    virtual ~IdentityAdvertiser() = default;
    virtual QCoro::Task<void> startAdvertising(QrPeer peer) = 0;
    virtual QCoro::Task<void> stopAdvertising() = 0;
    virtual QCoro::Task<void> dispose() = 0;
};

// How the home screen speaks to the user.
class HomeDialogs {
public:
    virtual ~HomeDialogs() = default;
    // Completes when the dialog has closed.
    virtual QCoro::Task<void> showActionableError(std::exception_ptr error, QString message,
                                                  std::optional<QString> suggestedAction) = 0;
    virtual void showNote(const QString &text) = 0;
    virtual const AppLocalizations &localizations() const = 0;
    // Shows the privacy and disclaimer page; completes once it was closed.
    virtual QCoro::Task<void> openLegalPage() = 0;
};

// The questions and results of the receiving operations.
class ReceivingDialogs {
public:
    virtual ~ReceivingDialogs() = default;
    // The device-name dialog: the text as typed, or none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askDeviceName(QString initial) = 0;
    // True only when the user chose Reset.
    virtual QCoro::Task<bool> confirmReset() = 0;
    virtual QCoro::Task<bool> confirmDeleteReceipts(QList<LocalFile> files) = 0;
    virtual QCoro::Task<void> showReceiptMoveResult(ReceiptExportResult result) = 0;
};

// Shows a folder in the desktop's file manager; false when it could not.
class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    virtual QCoro::Task<bool> openFolder(QString path) = 0;
};

// Sends files to paired devices.
class HomeUploader {
public:
    virtual ~HomeUploader() = default;
    // Lower-case hexadecimal SHA-256 of each file's content, in their order,
    // off the event loop.
    virtual QCoro::Task<QStringList> sha256(QList<UploadFile> files) = 0;
    // Delivers `files` in one resumable session (uploadFiles) and answers the
    // ids of the files the receiver confirmed; `onDelivered` hears of each as
    // it is confirmed.
    virtual QCoro::Task<QStringList> uploadFiles(QList<UploadFile> files, QString senderName,
                                                 UploadProgressCallback onProgress, QrPeer peer, bool verifyChecksum,
                                                 UploadDeliveredCallback onDelivered) = 0;
};

// What the send-to-device dialog is given.
struct ChooseDeviceInputs {
    std::function<QList<QrPeer>()> peers;
    std::function<QList<PickedFile>()> queue;
    // The device last sent to, as it was when the dialog opened.
    std::optional<QString> lastDeviceId;
    // Starts sending the whole queue to the device; not waited for.
    std::function<void(const QrPeer &)> onSend;
    // Pairing through the Bluetooth scanner page, and through a network sweep.
    std::function<QCoro::Task<void>()> onFindNearby;
    std::function<QCoro::Task<void>()> onScanNetwork;
    // Told of the device the user picked in the dialog.
    std::function<void(const QrPeer &)> onSelected;
};

// The dialogs that gather what to send and where to.
class SendDialogs {
public:
    virtual ~SendDialogs() = default;
    // Several files of any type from the desktop's file dialog, each with its
    // path, name and size (never its content); none when cancelled.
    virtual QCoro::Task<std::optional<QList<ChosenFile>>> pickFiles() = 0;
    // One folder from the desktop's folder dialog titled `title`; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString title) = 0;
    // The send-to-device dialog; completes once it has closed.
    virtual QCoro::Task<void> chooseDevice(ChooseDeviceInputs inputs) = 0;
};

// What a sync run asks of its device. A run that lost its device looks for it
// again through PeerNetwork.
class SyncPeerCalls {
public:
    virtual ~SyncPeerCalls() = default;
    // The sync protocol level the device announces (syncMetadataVersionForPeer).
    virtual QCoro::Task<qint64> syncMetadataVersion(QrPeer peer) = 0;
    // The ids of those `files` the device holds in current form (verifyReceivedSyncFiles).
    virtual QCoro::Task<QStringList> verifyReceivedSyncFiles(QList<UploadFile> files, QString folderName,
                                                             QrPeer peer) = 0;
};

// What a sync run reads of a folder on disk, off the event loop.
class SyncFolderReader {
public:
    virtual ~SyncFolderReader() = default;
    // Every regular file below `path` (links neither followed nor kept, files
    // whose own name begins with "." left out), with its size and modification
    // time, its relativePath starting with the folder's name, sorted by
    // relativePath; entries have no ids yet. A folder that is missing or cannot
    // be read fails with a FileSystemError.
    virtual QCoro::Task<QList<PickedFile>> listFolder(QString path) = 0;
    // The file at `path` as it is now; none when it is gone or no longer a regular file.
    virtual QCoro::Task<std::optional<FileNow>> fileNow(QString path) = 0;
};

// The add-Sync dialog.
class SyncDialogs {
public:
    virtual ~SyncDialogs() = default;
    // The new profile, made with `profileId`, or none when cancelled.
    virtual QCoro::Task<std::optional<SyncDraft>> addSync(QList<QrPeer> peers, QString profileId) = 0;
};

// Calls to other devices around pairing.
class PeerNetwork {
public:
    virtual ~PeerNetwork() = default;
    // POST /api/pair of `payload` to the peer; completes on a 200 answer.
    virtual QCoro::Task<void> announcePeer(nlohmann::ordered_json payload, QrPeer peer) = 0;
    // Completes when the peer answers GET /api/info.
    virtual QCoro::Task<void> testPeerConnection(QrPeer peer) = 0;
    // Sweeps the local networks: the JSON texts of the receivers that
    // answered, in the order they answered.
    virtual QCoro::Task<QStringList> scanLanReceivers() = 0;
};

// The questions pairing asks the user, and the page it opens.
class PairingDialogs {
public:
    virtual ~PairingDialogs() = default;
    // A device asks to connect: true for Accept, false for Deny, none when the
    // dialog was dismissed.
    virtual QCoro::Task<std::optional<bool>> askConnectionRequest(QrPeer peer) = 0;
    // The index of the device picked from `devices`; none when dismissed.
    virtual QCoro::Task<std::optional<int>> pickDevice(QString title, QList<QrPeer> devices) = 0;
    // The Bluetooth scanner page over `discovery` (null when this computer has
    // no Bluetooth layer): the identity text of the device picked, none when
    // the user left the page.
    virtual QCoro::Task<std::optional<QString>> scanNearby(std::shared_ptr<BleDiscovery> discovery) = 0;
};

// Shows this device's receive code; answers true when the user asked to reset the
// connection identity from it.
class ReceiveCodeDialog {
public:
    virtual ~ReceiveCodeDialog() = default;
    virtual QCoro::Task<bool> show(QrPeer peer) = 0;
};

// Everything the home controllers depend on, given at construction. Shared, so
// a step that resumes after the screen went still finds what it calls.
struct HomeServices {
    std::shared_ptr<HomeTransferService> transfer;
    std::shared_ptr<IdentityAdvertiser> advertiser;
    std::shared_ptr<HomeDialogs> dialogs;
    std::shared_ptr<ReceivingDialogs> receivingDialogs;
    std::shared_ptr<FolderOpener> folderOpener;
    std::shared_ptr<PeerNetwork> peerNetwork;
    std::shared_ptr<PairingDialogs> pairingDialogs;
    std::shared_ptr<ReceiveCodeDialog> receiveCode;
    // The one Bluetooth LE advertiser and scanner; null without a Bluetooth layer.
    std::shared_ptr<BleDiscovery> ble;
    platform::Preferences *preferences = nullptr;
    platform::MethodChannels *channels = nullptr;
    platform::Clock *clock = nullptr;
    std::function<QString()> newUuid;
    // Outside links and folders; none opens nothing.
    platform::UrlOpener *urlOpener = nullptr;
    std::shared_ptr<HomeUploader> uploader;
    std::shared_ptr<SendDialogs> sendDialogs;
    // The photo and video library.
    std::shared_ptr<MediaLibrary> media;
    // The files other applications shared into this one since the last ask
    // (takeInitialSharedFiles); asked at start-up and on every return to the
    // foreground.
    std::function<QCoro::Task<QList<IncomingSharedFile>>()> takeSharedFiles = takeInitialSharedFiles;
    // A preview still of the video at a path (readVideoFrameFromPlatform).
    std::function<QCoro::Task<std::optional<VideoFrame>>(QString path)> readVideoFrame;
    // The width of the window the home screen lies in, in logical pixels; it
    // chooses the arrangement (see isNarrowLayout). None counts as wide.
    std::function<int()> windowWidth;
    // Sync runs: the device's answers, the folders and the add-Sync dialog.
    std::shared_ptr<SyncPeerCalls> syncPeers;
    std::shared_ptr<SyncFolderReader> syncFolders;
    std::shared_ptr<SyncDialogs> syncDialogs;
};

} // namespace quaylet
