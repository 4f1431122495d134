/*
 * Implements the home service interfaces over the application context, the transfer server and
 * widget dialogs. Most methods forward to a free function of the same concern. The widget-backed
 * dialogs answer none, false or nothing when they have no context. File-system reads run on a
 * QtConcurrent worker and are awaited as coroutines. Receiving-server figures come from
 * TransferServer::instance() and count zero when no server runs.
 */
#include "app/home/home_services_io.h"

#include "app/devices/ble_discovery.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/ble_scanner_page.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/error_dialog.h"
#include "app/screens/legal.h"
#include "app/screens/sync_config_dialog.h"
#include "app/transfer/device_name.h"
#include "app/transfer/receipt_export.h"
#include "app/transfer/peer_calls.h"
#include "app/transfer/transfer_server.h"
#include "app/transfer/upload_client.h"
#include "platform/channels.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/network_interfaces.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include <qcoro/qcorofuture.h>

namespace quaylet {

QCoro::Task<QString> ContextTransferService::loadDeviceName() { return quaylet::loadDeviceName(context_); }

QCoro::Task<QrPeer> ContextTransferService::loadLocalPeer(QString deviceName, bool receiving) {
    // With receiving on, the plain loader is used, which brings up the receiving server. Otherwise
    // the identity is loaded with the listener left closed.
    if (receiving) return quaylet::loadLocalPeer(context_, std::move(deviceName));
    return loadLocalPeerWithoutReceiving(context_, std::move(deviceName));
}

QCoro::Task<void> ContextTransferService::restartServer() { return TransferServer::restart(); }

QCoro::Task<QString> ContextTransferService::receivedFolderPath() { return quaylet::receivedFolderPath(context_); }

QCoro::Task<QList<LocalFile>> ContextTransferService::listLocalFiles() { return quaylet::listLocalFiles(context_); }

// Listening is equated with a server instance existing at all.
bool ContextTransferService::serverListening() const { return TransferServer::instance() != nullptr; }

int ContextTransferService::openConnections() const {
    const auto server = TransferServer::instance();
    return server ? server->openConnections() : 0;
}

int ContextTransferService::runningUploads() const {
    const auto server = TransferServer::instance();
    return server ? server->runningUploads() : 0;
}

namespace {

// Name and size of each chosen file, read on a worker: a folder on a network
// disk may take its time to answer.
QList<ChosenFile> describeChosen(const QStringList &paths) {
    QList<ChosenFile> files;
    files.reserve(paths.size());
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // The size comes from QFileInfo, which reads 0 for a file that cannot be found. The last
        // field is left empty.
        files.append(ChosenFile{path, info.fileName(), info.size(), std::nullopt});
    }
    return files;
}

QCoro::Task<QList<ChosenFile>> describeOnWorker(QStringList paths) {
    // The paths are copied into the worker call. The resulting QFuture is awaited through QCoro,
    // so the event loop keeps running meanwhile.
    co_return co_await QtConcurrent::run(describeChosen, paths);
}

} // namespace

QCoro::Task<std::optional<QList<ChosenFile>>> WidgetSendDialogs::pickFiles() {
    if (!context_) co_return std::nullopt;
    const std::optional<QStringList> paths = co_await platform::chooseFiles(context_);
    if (!paths) co_return std::nullopt;
    // A cancelled dialog returns none before any worker is started.
    co_return co_await describeOnWorker(*paths);
}

QCoro::Task<std::optional<QString>> WidgetSendDialogs::pickFolder(QString title) {
    if (!context_) co_return std::nullopt;
    co_return co_await platform::chooseFolder(context_, title);
}

QCoro::Task<void> WidgetSendDialogs::chooseDevice(ChooseDeviceInputs inputs) {
    if (!context_) co_return;
    QCoro::Task<void> showing = showChooseDeviceDialog(context_, inputs, urlOpener_);
    co_await std::move(showing);
}

QCoro::Task<QStringList> ContextUploader::sha256(QList<UploadFile> files) {
    return detail::sha256UploadFiles(std::move(files));
}

QCoro::Task<QStringList> ContextUploader::uploadFiles(QList<UploadFile> files, QString senderName,
                                                      UploadProgressCallback onProgress, QrPeer peer,
                                                      bool verifyChecksum, UploadDeliveredCallback onDelivered) {
    QCoro::Task<QStringList> sending = quaylet::uploadFiles(context_, std::move(files), std::move(senderName),
                                                            std::move(onProgress), std::move(peer), verifyChecksum,
                                                            std::move(onDelivered));
    co_return co_await std::move(sending);
}

QCoro::Task<qint64> ContextSyncPeerCalls::syncMetadataVersion(QrPeer peer) {
    return quaylet::syncMetadataVersionForPeer(context_, std::move(peer));
}

QCoro::Task<QStringList> ContextSyncPeerCalls::verifyReceivedSyncFiles(QList<UploadFile> files, QString folderName,
                                                                       QrPeer peer) {
    return quaylet::verifyReceivedSyncFiles(context_, std::move(files), std::move(folderName), std::move(peer));
}

namespace {

// The listing sorted by relative path, by UTF-16 code units as QString compares.
FolderListing sortedSyncListing(QString path) {
    FolderListing listing = listFolderToSync(path);
    // Dereferences relativePath, so every entry must carry one. The comparison is by code unit, so
    // "B/x" sorts before "a/x" because upper-case letters come first.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const PickedFile &a, const PickedFile &b) { return *a.relativePath < *b.relativePath; });
    return listing;
}

} // namespace

QCoro::Task<QList<PickedFile>> WorkerSyncFolderReader::listFolder(QString path) {
    // Listing and sorting both run on the worker. A failure comes back as text and is thrown here
    // as a FileSystemError carrying the failing path.
    FolderListing listing = co_await QtConcurrent::run(sortedSyncListing, path);
    if (!listing.error.isEmpty()) throw platform::FileSystemError(listing.error, listing.errorPath);
    co_return listing.entries;
}

namespace {

// If statFiles answers an empty list, value(0) gives a default-constructed entry rather than
// failing.
std::optional<FileNow> statOne(QString path) { return statFiles(QStringList(path)).value(0); }

} // namespace

QCoro::Task<std::optional<FileNow>> WorkerSyncFolderReader::fileNow(QString path) {
    co_return co_await QtConcurrent::run(statOne, path);
}

QCoro::Task<std::optional<SyncDraft>> WidgetSyncDialogs::addSync(QList<QrPeer> peers, QString profileId) {
    if (!context_) co_return std::nullopt;
    co_return co_await showSyncConfigDialog(context_, std::move(peers), std::move(profileId));
}

namespace {

class SignalSubscription final : public Subscription {
public:
    explicit SignalSubscription(QMetaObject::Connection connection) : connection_(connection) {}
    // Breaking the connection here is how dropping the subscription stops further callbacks.
    ~SignalSubscription() override { QObject::disconnect(connection_); }

private:
    QMetaObject::Connection connection_;
};

// Stands in for the folder dialog where none is given: the user cancelled.
class NoFolderPicker final : public platform::FolderPicker {
public:
    // Answers at once as a cancelled dialog would, so a move without a picker gets no folder.
    QCoro::Task<std::optional<QString>> chooseFolder() override { co_return std::nullopt; }
};

} // namespace

std::unique_ptr<Subscription>
ContextTransferService::subscribeReceived(std::function<void(const ReceivedTransfer &)> onEvent) {
    // The connection has no context object, so the callback runs on every received event until the
    // returned subscription is destroyed.
    return std::make_unique<SignalSubscription>(
        QObject::connect(&TransferEvents::instance(), &TransferEvents::received, std::move(onEvent)));
}

QCoro::Task<void> ContextTransferService::resetIdentity() { return TransferServer::resetIdentity(context_); }

QCoro::Task<void> ContextTransferService::saveDeviceName(QString name) {
    return quaylet::saveDeviceName(context_, std::move(name));
}

QCoro::Task<std::optional<QString>> ContextTransferService::chooseReceivedFolder() {
    // Without channels there is no host to ask, and the missing handler is reported rather than
    // treated as a cancel.
    if (!context_.channels) {
        throw platform::MissingHandlerError(QStringLiteral("quaylet/receiving-folder"), QStringLiteral("choose"));
    }
    // The host remembers the folder only once its files are in it.
    QVariantMap arguments;
    arguments.insert(QStringLiteral("remember"), false);
    const QVariant reply =
        co_await context_.channels->invokeMethod(QStringLiteral("quaylet/receiving-folder"), QStringLiteral("choose"), arguments);
    // An invalid or null reply is the user cancelling. Any reply that is not a string is a
    // malformed answer and fails.
    if (!reply.isValid() || reply.isNull()) co_return std::nullopt;
    if (reply.typeId() != QMetaType::QString) {
        throw platform::FormatError(QStringLiteral("The host answered \"choose\" with something other than a folder path."));
    }
    co_return reply.toString();
}

QCoro::Task<void> ContextTransferService::setDesktopReceivedFolderSetting(QString path) {
    // Without channels, only the local preference is written.
    if (context_.channels) {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("path"), path);
        try {
            co_await context_.channels->invokeMethod(QStringLiteral("quaylet/receiving-folder"), QStringLiteral("remember"),
                                                     arguments);
        } catch (const platform::MissingHandlerError &) {
            // No host, or one that remembered the folder when it was chosen.
        }
    }
    // Still written when the host lacked the handler. Any other error from the host propagates and
    // skips this step.
    co_await quaylet::setDesktopReceivedFolderSetting(context_, path);
}

QCoro::Task<CarryResult> ContextTransferService::carryReceipts(QString oldFolder, QString newFolder) {
    return quaylet::carryReceipts(std::move(oldFolder), std::move(newFolder));
}

QCoro::Task<QString> ContextTransferService::makeReceivedFolder() {
    // mkpath also succeeds when the folder already exists. Only a failure to create it throws,
    // carrying the folder path.
    const QString root = co_await quaylet::receivedFolderPath(context_);
    if (!QDir().mkpath(root)) throw platform::FileSystemError(QStringLiteral("Could not create the folder %1").arg(root), root);
    co_return root;
}

QCoro::Task<void> ContextTransferService::deleteReceivedFile(LocalFile file) {
    return quaylet::deleteReceivedFile(context_, std::move(file));
}

QCoro::Task<ReceiptExportResult> ContextTransferService::moveReceiptsToFolder(QList<LocalFile> files) {
    // Held here, so the picker outlives the move whatever happens to the screen.
    std::shared_ptr<platform::FolderPicker> picker = picker_ ? picker_ : std::make_shared<NoFolderPicker>();
    co_return co_await quaylet::moveReceiptsToFolder(context_, std::move(files), *picker);
}

BleIdentityAdvertiser::BleIdentityAdvertiser(std::shared_ptr<BleDiscovery> ble) : ble_(std::move(ble)) {}

BleIdentityAdvertiser::~BleIdentityAdvertiser() = default;

QCoro::Task<void> BleIdentityAdvertiser::startAdvertising(QrPeer peer) {
    // Keeps the advertiser alive across the suspension. The object must be owned by a shared_ptr,
    // or shared_from_this throws std::bad_weak_ptr.
    auto keep = shared_from_this();
    // Without a Bluetooth layer, this completes at once and does nothing.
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
    // No roles gives a null discovery, which the advertiser and scanner page treat as "no
    // Bluetooth".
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
    // No context answers false, meaning no reset was asked.
    co_return co_await showReceiveQrDialog(context_, peer);
}

QCoro::Task<void> WidgetDialogs::showActionableError(std::exception_ptr error, QString message,
                                                     std::optional<QString> suggestedAction) {
    if (!context_) co_return;
    co_await quaylet::showActionableError(context_, std::move(error), std::move(message), std::move(suggestedAction));
}

void WidgetDialogs::showNote(const QString &text) {
    // Without a context, the note is dropped.
    if (context_) quaylet::showNote(context_, text);
}

const AppLocalizations &WidgetDialogs::localizations() const { return AppLocalizations::of(context_); }

QCoro::Task<void> WidgetDialogs::openLegalPage() {
    if (!context_) co_return;
    co_await quaylet::openLegalPage(context_, urlOpener_);
}

} // namespace quaylet
