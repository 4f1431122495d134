#include "app/home/receiving_controller.h"

#include "app/home/home_state.h"
#include "app/home/identity_loader.h"
#include "app/home/pairing_controller.h"
#include "app/l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QSet>

namespace quaylet::detail {

namespace {

using namespace std::chrono_literals;

const QString nearbyDevice = QStringLiteral("Nearby device");
// How often a folder change looks again whether the peers it waits for have
// gone.
constexpr auto connectionsPoll = 1s;

// The server was stopped here, so nothing still arriving will end those rows.
void failIncomingRows(HomeFields &fields) {
    for (const auto &row : fields.transfers) {
        if (row->incoming && row->status == TransferStatus::transferring) row->status = TransferStatus::failed;
    }
}

double incomingProgress(const ReceivedTransfer &event, qint64 totalBytes) {
    if (event.completed) return 1;
    if (totalBytes == 0) return 0;
    return std::clamp(double(event.bytesReceived) / double(totalBytes), 0.0, 0.99);
}

QSet<QString> namesOf(const QList<LocalFile> &files) {
    QSet<QString> names;
    names.reserve(files.size());
    for (const LocalFile &file : files) names.insert(file.name);
    return names;
}

QString leftBehindNote(int left, const QString &oldFolder) {
    if (left <= 0) return {};
    const QString items = left == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(left);
    return QStringLiteral(" %1 could not be moved and stayed in %2.").arg(items, oldFolder);
}

} // namespace

ReceivingController::ReceivingController(std::shared_ptr<QuayletHomeState> state,
                                         std::shared_ptr<IdentityLoader> identity,
                                         std::shared_ptr<PairingController> pairing)
    : state_(std::move(state)), identity_(std::move(identity)), pairing_(std::move(pairing)) {}

ReceivingController::~ReceivingController() = default;

void ReceivingController::subscribe() {
    receivedSub_ = state_->services().transfer->subscribeReceived(
        [weak = weak_from_this()](const ReceivedTransfer &event) {
            if (auto self = weak.lock()) self->onReceived(event);
        });
}

void ReceivingController::unsubscribe() { receivedSub_.reset(); }

void ReceivingController::onReceived(const ReceivedTransfer &event) {
    if (!state_->mounted()) return;
    bool newlyCompleted = false;
    state_->update([&event, &newlyCompleted](HomeFields &f) {
        std::shared_ptr<TransferItem> row;
        for (const auto &candidate : f.transfers) {
            if (candidate->id == event.id) {
                row = candidate;
                break;
            }
        }
        if (!row) {
            TransferItemOptions options;
            options.incoming = true;
            row = std::make_shared<TransferItem>(event.id, event.fileName, nearbyDevice, event.totalBytes, options);
            addToHistory(f.transfers, row);
        }
        row->progress = incomingProgress(event, row->totalBytes);
        row->transferredBytes = event.bytesReceived;
        newlyCompleted = event.completed && row->status != TransferStatus::complete;
        row->status = event.completed     ? TransferStatus::complete
                      : event.interrupted ? TransferStatus::failed
                                          : TransferStatus::transferring;
    });
    if (newlyCompleted) refreshLibrary();
    state_->syncTransferService();
}

QCoro::Task<void> ReceivingController::loadDesktopReceivedFolder() {
    auto keep = shared_from_this();
    std::exception_ptr failure;
    try {
        const QString path = co_await state_->services().transfer->receivedFolderPath();
        if (!state_->mounted()) co_return;
        state_->update([&path](HomeFields &f) {
            f.receivedFolder = path;
            f.receivedSubfolder.clear();
        });
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await state_->reportFailure(QStringLiteral("Could not open the received-files folder."), failure);
}

// Listings never overlap: an older, slower one finishing last would bring back
// files deleted meanwhile.
QCoro::Task<void> ReceivingController::refreshLibrary() {
    auto keep = shared_from_this();
    if (listing_) {
        listAgain_ = true;
        platform::VoidCompleter waiter;
        listWaiters_.push_back(waiter);
        co_await waiter;
        co_return;
    }
    listing_ = true;
    std::exception_ptr failure;
    do {
        listAgain_ = false;
        failure = (co_await listOnce()).failure;
    } while (listAgain_ && state_->mounted());
    listing_ = false;
    for (auto &waiter : std::exchange(listWaiters_, {})) waiter.complete({});
    if (!failure || !state_->mounted()) co_return;
    state_->update([](HomeFields &f) { f.libraryLoading = false; });
    co_await state_->reportFailure(
        QStringLiteral("Could not read the receiving folder."), failure,
        QStringLiteral("Check that the selected folder is mounted and accessible, or choose another folder."));
}

QCoro::Task<ReceivingController::Listing> ReceivingController::listOnce() {
    try {
        QList<LocalFile> files = co_await state_->services().transfer->listLocalFiles();
        if (!state_->mounted()) co_return Listing{};
        const bool namesChanged = state_->fields().mediaLoaded && namesOf(files) != state_->fields().receivedNamesAtMediaLoad;
        state_->update([&files](HomeFields &f) {
            f.receivedFiles = std::move(files);
            f.libraryLoading = false;
        });
        if (namesChanged && libraryChanged_) libraryChanged_();
    } catch (...) {
        co_return Listing{std::current_exception()};
    }
    co_return Listing{};
}

QCoro::Task<void> ReceivingController::toggleReceiving() {
    auto keep = shared_from_this();
    const HomeFields &fields = state_->fields();
    std::exception_ptr failure;
    try {
        if (!fields.receiving || fields.identityFailed) co_await switchOn();
        else co_await switchOff();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await state_->reportFailure(state_->l10n().receiveFailed(platform::describeError(failure)), failure);
}

// The switch is on before the identity loads, so the load opens the listener
// and advertises (once); the note only follows a load that worked, whose own
// popup told otherwise.
QCoro::Task<void> ReceivingController::switchOn() {
    state_->update([](HomeFields &f) { f.receiving = true; });
    const bool loaded = co_await identity_->loadIdentity();
    // Switched off again meanwhile: that note tells the rest.
    if (loaded && state_->mounted() && state_->fields().receiving) state_->snack(state_->l10n().receivingOnNote());
}

QCoro::Task<void> ReceivingController::switchOff() {
    state_->update([](HomeFields &f) { f.receiving = false; });
    co_await stopAdvertising();
    co_await stopServer();
    // A load that began while receiving was on may open the listener (or
    // advertise) after that stop: once it has ended, both are stopped again.
    if (identity_->loading()) {
        co_await identity_->whenIdle();
        co_await stopAdvertising();
        co_await stopServer();
    }
    if (state_->mounted()) state_->snack(state_->l10n().receivingOffNote());
}

QCoro::Task<void> ReceivingController::stopAdvertising() {
    try {
        co_await state_->services().advertiser->stopAdvertising();
    } catch (...) {
        // The listener must close all the same.
        qDebug("Quaylet could not stop advertising: %s", qPrintable(platform::describeError(std::current_exception())));
    }
}

QCoro::Task<void> ReceivingController::stopServer() {
    co_await state_->services().transfer->restartServer();
    if (state_->mounted()) state_->update(failIncomingRows);
}

QCoro::Task<void> ReceivingController::showReceive() {
    auto keep = shared_from_this();
    const HomeFields &fields = state_->fields();
    if (!fields.receiving) {
        state_->snack(state_->l10n().receivingOffQr());
        co_return;
    }
    if (!fields.localPeer) co_return;
    const std::shared_ptr<ReceiveCodeDialog> dialog = state_->services().receiveCode;
    if (!dialog) co_return;
    const bool resetAsked = co_await dialog->show(*fields.localPeer);
    if (resetAsked && state_->mounted()) co_await resetConnection();
}

QCoro::Task<void> ReceivingController::resetConnection() {
    auto keep = shared_from_this();
    const HomeServices &services = state_->services();
    const bool reset = co_await services.receivingDialogs->confirmReset();
    if (!state_->mounted()) co_return;
    if (reset) {
        std::exception_ptr failure;
        bool loaded = false;
        try {
            co_await services.transfer->resetIdentity();
            if (!state_->mounted()) co_return;
            state_->update([](HomeFields &f) {
                failIncomingRows(f);
                f.peers.clear();
                f.selectedPeerId.reset();
            });
            co_await pairing_->savePeers();
            loaded = co_await identity_->loadIdentity();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_await state_->reportFailure(state_->l10n().resetFailed(), failure);
            co_return;
        }
        // A new identity that did not load has shown why; the code is never
        // shown again with the identity that was just given up.
        if (!loaded || !state_->mounted()) co_return;
        state_->snack(state_->l10n().resetDone());
    }
    if (state_->mounted()) co_await showReceive();
}

QCoro::Task<void> ReceivingController::editDeviceName() {
    auto keep = shared_from_this();
    const HomeServices &services = state_->services();
    const HomeFields &fields = state_->fields();
    const QString initial = fields.deviceName ? *fields.deviceName
                            : fields.localPeer ? fields.localPeer->deviceName()
                                               : QString();
    const std::optional<QString> typed = co_await services.receivingDialogs->askDeviceName(initial);
    if (!typed) co_return;
    const QString name = typed->trimmed();
    if (name.isEmpty()) co_return;
    try {
        co_await services.transfer->saveDeviceName(name);
    } catch (...) {
        qDebug("Quaylet could not save the device name: %s", qPrintable(platform::describeError(std::current_exception())));
        co_return;
    }
    if (state_->mounted()) state_->update([&name](HomeFields &f) { f.deviceName = name; });
    co_await identity_->loadIdentity();
    if (state_->mounted()) state_->snack(state_->l10n().deviceNameUpdated());
}

// Uploads that began while the folder dialog was open finish first, as a
// return to the foreground never restarts while a peer is connected: a stop
// would cut them (a peer may be between two files of its batch).
QCoro::Task<void> ReceivingController::waitForConnections() {
    const HomeServices &services = state_->services();
    while (services.transfer->openConnections() > 0 && state_->mounted()) co_await services.clock->delay(connectionsPoll);
}

QCoro::Task<void> ReceivingController::chooseDesktopReceivedFolder() {
    auto keep = shared_from_this();
    if (transfersInFlight(state_->fields().transfers)) {
        state_->snack(QStringLiteral("Wait for the current transfer to finish first."));
        co_return;
    }
    const HomeServices &services = state_->services();
    std::exception_ptr failure;
    try {
        const QString old = co_await services.transfer->receivedFolderPath();
        const std::optional<QString> chosen = co_await services.transfer->chooseReceivedFolder();
        if (!chosen || !state_->mounted()) co_return;
        co_await waitForConnections();
        if (!state_->mounted()) co_return;
        co_await stopServer();
        co_await services.transfer->setDesktopReceivedFolderSetting(*chosen);
        CarryResult carried;
        if (*chosen != old) carried = co_await services.transfer->carryReceipts(old, *chosen);
        if (state_->fields().receiving) co_await identity_->loadIdentity();
        if (!state_->mounted()) co_return;
        state_->update([&chosen](HomeFields &f) {
            f.receivedFolder = *chosen;
            f.receivedSubfolder.clear();
            f.receivedCategory = FileCategory::all;
            f.deskSource = DeskSource::received;
            f.picked.removeIf([](const PickedFile &entry) { return !entry.queued; });
        });
        co_await refreshLibrary();
        state_->snack(QStringLiteral("Received files will be stored in ") + *chosen + QStringLiteral(".") +
                      leftBehindNote(carried.left, old));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await state_->reportFailure(QStringLiteral("Could not change the received folder."), failure);
}

} // namespace quaylet::detail
