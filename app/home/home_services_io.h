#pragma once

#include "app/home/home_services.h"
#include "app/transfer/lan_sweep.h"
#include "app/transfer/transfer_context.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class BleRoles;
class FolderPicker;
class UrlOpener;
} // namespace platform

namespace quaylet {

class BleDiscovery;

// The transfer service of this process, over its context.
class ContextTransferService final : public HomeTransferService {
public:
    // `picker` asks where received files are moved to (none: every move is cancelled).
    explicit ContextTransferService(TransferContext context, std::shared_ptr<platform::FolderPicker> picker = {})
        : context_(std::move(context)), picker_(std::move(picker)) {}
    QCoro::Task<QString> loadDeviceName() override;
    QCoro::Task<QrPeer> loadLocalPeer(QString deviceName, bool receiving) override;
    QCoro::Task<void> restartServer() override;
    QCoro::Task<QString> receivedFolderPath() override;
    QCoro::Task<QList<LocalFile>> listLocalFiles() override;
    std::unique_ptr<Subscription> subscribeReceived(std::function<void(const ReceivedTransfer &)> onEvent) override;
    QCoro::Task<void> resetIdentity() override;
    QCoro::Task<void> saveDeviceName(QString name) override;
    QCoro::Task<std::optional<QString>> chooseReceivedFolder() override;
    QCoro::Task<void> setDesktopReceivedFolderSetting(QString path) override;
    QCoro::Task<CarryResult> carryReceipts(QString oldFolder, QString newFolder) override;
    QCoro::Task<QString> makeReceivedFolder() override;
    QCoro::Task<void> deleteReceivedFile(LocalFile file) override;
    QCoro::Task<ReceiptExportResult> moveReceiptsToFolder(QList<LocalFile> files) override;
    bool serverListening() const override;
    int openConnections() const override;
    int runningUploads() const override;

private:
    TransferContext context_;
    std::shared_ptr<platform::FolderPicker> picker_;
};

// The desktop's file and folder dialogs and the send-to-device dialog, over
// the window `context` lies in. With the window gone, each counts as closed.
class WidgetSendDialogs final : public SendDialogs {
public:
    WidgetSendDialogs(QWidget *context, platform::UrlOpener *urlOpener)
        : context_(context), urlOpener_(urlOpener) {}
    QCoro::Task<std::optional<QList<ChosenFile>>> pickFiles() override;
    QCoro::Task<std::optional<QString>> pickFolder(QString title) override;
    QCoro::Task<void> chooseDevice(ChooseDeviceInputs inputs) override;

private:
    QPointer<QWidget> context_;
    platform::UrlOpener *urlOpener_;
};

// The sending client of this process, over its context.
class ContextUploader final : public HomeUploader {
public:
    explicit ContextUploader(TransferContext context) : context_(std::move(context)) {}
    QCoro::Task<QStringList> sha256(QList<UploadFile> files) override;
    QCoro::Task<QStringList> uploadFiles(QList<UploadFile> files, QString senderName, UploadProgressCallback onProgress,
                                         QrPeer peer, bool verifyChecksum, UploadDeliveredCallback onDelivered) override;

private:
    TransferContext context_;
};

// A sync run's calls to its device through the transfer service of this process.
class ContextSyncPeerCalls final : public SyncPeerCalls {
public:
    explicit ContextSyncPeerCalls(TransferContext context) : context_(std::move(context)) {}
    QCoro::Task<qint64> syncMetadataVersion(QrPeer peer) override;
    QCoro::Task<QStringList> verifyReceivedSyncFiles(QList<UploadFile> files, QString folderName, QrPeer peer) override;

private:
    TransferContext context_;
};

// Sync folders as they are on disk, read on a worker.
class WorkerSyncFolderReader final : public SyncFolderReader {
public:
    QCoro::Task<QList<PickedFile>> listFolder(QString path) override;
    QCoro::Task<std::optional<FileNow>> fileNow(QString path) override;
};

// The add-Sync dialog over the window `context` lies in; with the window gone
// it counts as cancelled.
class WidgetSyncDialogs final : public SyncDialogs {
public:
    explicit WidgetSyncDialogs(QWidget *context) : context_(context) {}
    QCoro::Task<std::optional<SyncDraft>> addSync(QList<QrPeer> peers, QString profileId) override;

private:
    QPointer<QWidget> context_;
};

// Bluetooth LE advertising; a host without a Bluetooth layer advertises nothing.
// Made shared: a step under way keeps it alive after the home screen went.
class BleIdentityAdvertiser final : public IdentityAdvertiser,
                                    public std::enable_shared_from_this<BleIdentityAdvertiser> {
public:
    // `ble` null: no Bluetooth layer.
    explicit BleIdentityAdvertiser(std::shared_ptr<BleDiscovery> ble);
    ~BleIdentityAdvertiser() override;
    QCoro::Task<void> startAdvertising(QrPeer peer) override;
    QCoro::Task<void> stopAdvertising() override;
    QCoro::Task<void> dispose() override;

private:
    std::shared_ptr<BleDiscovery> ble_;
};

// The one BleDiscovery of the home screen over the host's roles; null when the
// host has no Bluetooth layer.
std::shared_ptr<BleDiscovery> makeBleDiscovery(platform::BleRoles *roles, platform::Clock &clock);

// Pairing calls through the transfer service of this process. The sweep asks
// the local /24 networks of the context's interfaces (the machine's own when
// it gives none), unless `sweep` names the addresses to probe.
class ContextPeerNetwork final : public PeerNetwork {
public:
    explicit ContextPeerNetwork(TransferContext context, LanSweepOptions sweep = {})
        : context_(std::move(context)), sweep_(std::move(sweep)) {}
    QCoro::Task<void> announcePeer(nlohmann::ordered_json payload, QrPeer peer) override;
    QCoro::Task<void> testPeerConnection(QrPeer peer) override;
    QCoro::Task<QStringList> scanLanReceivers() override;

private:
    TransferContext context_;
    LanSweepOptions sweep_;
};

// The connection-request and device-list dialogs and the Bluetooth scanner
// page, over the window `context` lies in. With the window gone, a question
// counts as dismissed.
class WidgetPairingDialogs final : public PairingDialogs {
public:
    explicit WidgetPairingDialogs(QWidget *context) : context_(context) {}
    QCoro::Task<std::optional<bool>> askConnectionRequest(QrPeer peer) override;
    QCoro::Task<std::optional<int>> pickDevice(QString title, QList<QrPeer> devices) override;
    QCoro::Task<std::optional<QString>> scanNearby(std::shared_ptr<BleDiscovery> discovery) override;

private:
    QPointer<QWidget> context_;
};

// The receive-code dialog over the window `context` lies in.
class WidgetReceiveCodeDialog final : public ReceiveCodeDialog {
public:
    explicit WidgetReceiveCodeDialog(QWidget *context) : context_(context) {}
    QCoro::Task<bool> show(QrPeer peer) override;

private:
    QPointer<QWidget> context_;
};

// The error dialog, the notes and the pages of the window `context` lies in.
class WidgetDialogs final : public HomeDialogs {
public:
    explicit WidgetDialogs(QWidget *context, platform::UrlOpener *urlOpener = nullptr)
        : context_(context), urlOpener_(urlOpener) {}
    QCoro::Task<void> showActionableError(std::exception_ptr error, QString message,
                                          std::optional<QString> suggestedAction) override;
    void showNote(const QString &text) override;
    const AppLocalizations &localizations() const override;
    QCoro::Task<void> openLegalPage() override;

private:
    QPointer<QWidget> context_;
    platform::UrlOpener *urlOpener_;
};

} // namespace quaylet
