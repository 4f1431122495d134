#include "app/home/home_services_io.h"

#include "app/devices/ble_discovery.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/ble_scanner_page.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/error_dialog.h"
#include "app/screens/legal.h"
#include "app/transfer/device_name.h"
#include "app/transfer/peer_calls.h"
#include "app/transfer/transfer_server.h"
#include "app/transfer/upload_client.h"
#include "platform/network_interfaces.h"

namespace quaylet {

QCoro::Task<QString> ContextTransferService::loadDeviceName() { return quaylet::loadDeviceName(context_); }

QCoro::Task<QrPeer> ContextTransferService::loadLocalPeer(QString deviceName, bool receiving) {
    if (receiving) return quaylet::loadLocalPeer(context_, std::move(deviceName));
    return loadLocalPeerWithoutReceiving(context_, std::move(deviceName));
}

QCoro::Task<void> ContextTransferService::restartServer() { return TransferServer::restart(); }

QCoro::Task<QString> ContextTransferService::receivedFolderPath() { return quaylet::receivedFolderPath(context_); }

QCoro::Task<QList<LocalFile>> ContextTransferService::listLocalFiles() { return quaylet::listLocalFiles(context_); }

bool ContextTransferService::serverListening() const { return TransferServer::instance() != nullptr; }

int ContextTransferService::openConnections() const {
    const auto server = TransferServer::instance();
    return server ? server->openConnections() : 0;
}

QCoro::Task<QString> ContextUploader::sha256(UploadFile file) { return detail::sha256UploadFile(std::move(file)); }

QCoro::Task<QStringList> ContextUploader::uploadFiles(QList<UploadFile> files, QString senderName,
                                                      UploadProgressCallback onProgress, QrPeer peer,
                                                      bool verifyChecksum, UploadDeliveredCallback onDelivered) {
    QCoro::Task<QStringList> sending = quaylet::uploadFiles(context_, std::move(files), std::move(senderName),
                                                            std::move(onProgress), std::move(peer), verifyChecksum,
                                                            std::move(onDelivered));
    co_return co_await std::move(sending);
}

BleIdentityAdvertiser::BleIdentityAdvertiser(std::shared_ptr<BleDiscovery> ble) : ble_(std::move(ble)) {}

BleIdentityAdvertiser::~BleIdentityAdvertiser() = default;

QCoro::Task<void> BleIdentityAdvertiser::startAdvertising(QrPeer peer) {
    auto keep = shared_from_this();
    if (ble_) co_await ble_->startAdvertising(peer);
}

QCoro::Task<void> BleIdentityAdvertiser::stopAdvertising() {
    auto keep = shared_from_this();
    if (ble_) co_await ble_->stopAdvertising();
}

QCoro::Task<void> BleIdentityAdvertiser::dispose() {
    auto keep = shared_from_this();
    if (ble_) co_await ble_->dispose();
}

std::shared_ptr<BleDiscovery> makeBleDiscovery(platform::BleRoles *roles, platform::Clock &clock) {
    return roles ? std::make_shared<BleDiscovery>(*roles, clock) : nullptr;
}

QCoro::Task<void> ContextPeerNetwork::announcePeer(nlohmann::ordered_json payload, QrPeer peer) {
    return quaylet::announcePeer(context_, std::move(payload), std::move(peer));
}

QCoro::Task<void> ContextPeerNetwork::testPeerConnection(QrPeer peer) {
    return quaylet::testPeerConnection(context_, std::move(peer));
}

QCoro::Task<QStringList> ContextPeerNetwork::scanLanReceivers() {
    const platform::NetworkInterfaces &interfaces =
        context_.interfaces ? *context_.interfaces : platform::systemNetworkInterfaces();
    return quaylet::scanLanReceivers(context_, interfaces, sweep_);
}

QCoro::Task<std::optional<bool>> WidgetPairingDialogs::askConnectionRequest(QrPeer peer) {
    if (!context_) co_return std::nullopt;
    co_return co_await quaylet::askConnectionRequest(context_, peer);
}

QCoro::Task<std::optional<int>> WidgetPairingDialogs::pickDevice(QString title, QList<QrPeer> devices) {
    if (!context_) co_return std::nullopt;
    co_return co_await pickDeviceFromList(context_, title, devices);
}

QCoro::Task<std::optional<QString>> WidgetPairingDialogs::scanNearby(std::shared_ptr<BleDiscovery> discovery) {
    if (!context_) co_return std::nullopt;
    co_return co_await openBleScannerPage(context_, discovery);
}

QCoro::Task<bool> WidgetReceiveCodeDialog::show(QrPeer peer) {
    if (!context_) co_return false;
    co_return co_await showReceiveQrDialog(context_, peer);
}

QCoro::Task<void> WidgetDialogs::showActionableError(std::exception_ptr error, QString message,
                                                     std::optional<QString> suggestedAction) {
    if (!context_) co_return;
    co_await quaylet::showActionableError(context_, std::move(error), std::move(message), std::move(suggestedAction));
}

void WidgetDialogs::showNote(const QString &text) {
    if (context_) quaylet::showNote(context_, text);
}

const AppLocalizations &WidgetDialogs::localizations() const { return AppLocalizations::of(context_); }

QCoro::Task<void> WidgetDialogs::openLegalPage() {
    if (!context_) co_return;
    co_await quaylet::openLegalPage(context_, urlOpener_);
}

} // namespace quaylet
