#pragma once

#include "app/devices/media_library.h"
#include "app/devices/video_frames.h"
#include "app/home/transfer_item.h"
#include "app/transfer/qr_identity_io.h"
#include "app/transfer/received_files.h"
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
    // Whether the receiving server's listener is open.
    virtual bool serverListening() const = 0;
    // HTTPS connections to the receiving server open right now; a peer idle
    // between two requests of one batch still counts.
    virtual int openConnections() const = 0;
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

// Sends files to paired devices.
class HomeUploader {
public:
    virtual ~HomeUploader() = default;
    // Lower-case hexadecimal SHA-256 of a file's content, off the event loop.
    virtual QCoro::Task<QString> sha256(UploadFile file) = 0;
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
    // A preview still of the video at a path (readVideoFrameFromPlatform).
    std::function<QCoro::Task<std::optional<VideoFrame>>(QString path)> readVideoFrame;
    // The width of the window the home screen lies in, in logical pixels; it
    // chooses the arrangement (see isNarrowLayout). None counts as wide.
    std::function<int()> windowWidth;
};

} // namespace quaylet
