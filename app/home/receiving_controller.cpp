#include "app/home/receiving_controller.h"

#include "app/home/arrived_files.h"
#include "app/home/home_state.h"
#include "app/home/identity_loader.h"
#include "app/home/pairing_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/preferences.h"

#include <QSet>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

namespace quaylet::detail {

namespace {

using namespace std::chrono_literals;

const QString nearbyDevice = QStringLiteral("Nearby device");
const QString changeRefused = QStringLiteral("Wait for the current transfer to finish first.");
// A folder change that the end of the application may cut once the files are
// on their way: {"from": old folder, "to": new folder}.
const QString folderCarryKey = QStringLiteral("received_folder_carry");
// How long a folder change waits for the uploads under way, and how often it
// looks whether they have ended.
constexpr auto uploadsWait = 10s;
constexpr auto uploadsPoll = 250ms;
// The received folder is listed again once arrivals have been quiet this
// long, and while they go on at most once in 10 s and once per 20 times the
// last listing took, so that a large folder's listings take no more than a
// twentieth of a long burst.
constexpr auto arrivalsQuiet = 2s;
constexpr auto arrivalsListEvery = 10s;
constexpr qint64 arrivalsListPace = 20;
// A file that arrives joins the list at once; those that follow within this
// time join together at its end, so that the views take in a burst of
// arrivals a few times a second rather than at every file.
constexpr auto arrivalsJoinEvery = 500ms;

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
    return QStringLiteral(" %1 could not be moved and stayed in %2.").arg(items, isolated(oldFolder));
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

void ReceivingController::unsubscribe() {
    receivedSub_.reset();
    for (const auto &timer : {quietTimer_, burstTimer_, joinTimer_}) {
        if (timer) timer->cancel();
    }
}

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
    if (newlyCompleted) {
        addArrived(event);
        listAfterArrivals();
    }
    state_->syncTransferService();
}

// Name, size and time of a completed file are known, so it needs no walk of
// the folder; the listing that follows the arrivals confirms it.
void ReceivingController::addArrived(const ReceivedTransfer &event) {
    const std::optional<LocalFile> file =
        arrivedFile(event, state_->fields().receivedFolder, state_->services().clock->now());
    if (!file) return;
    if (listing_) arrivedDuringListing_.append(*file);
    waitingToJoin_.append(*file);
    if (!joinTimer_ || !joinTimer_->isActive()) joinArrivals();
}

void ReceivingController::joinArrivals() {
    if (waitingToJoin_.isEmpty() || !state_->mounted()) return;
    state_->update([this](HomeFields &f) {
        mergeArrivals(f.receivedFiles, listedPaths_, std::exchange(waitingToJoin_, {}));
    });
    joinTimer_ = state_->services().clock->schedule(arrivalsJoinEvery, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->joinArrivals();
    });
}

void ReceivingController::listAfterArrivals() {
    platform::Clock &clock = *state_->services().clock;
    const auto list = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->listArrivals();
    };
    if (quietTimer_) quietTimer_->cancel();
    quietTimer_ = clock.schedule(arrivalsQuiet, list);
    if (!burstTimer_ || !burstTimer_->isActive()) {
        const auto paced = std::chrono::duration_cast<std::chrono::milliseconds>(arrivalsListPace * lastListing_);
        burstTimer_ = clock.schedule(std::max<std::chrono::milliseconds>(arrivalsListEvery, paced), list);
    }
}

void ReceivingController::listArrivals() {
    for (auto *timer : {&quietTimer_, &burstTimer_}) {
        if (*timer) (*timer)->cancel();
        timer->reset();
    }
    if (state_->mounted()) refreshLibrary();
}

QCoro::Task<void> ReceivingController::loadDesktopReceivedFolder() {
    auto keep = shared_from_this();
    co_await finishCutCarry();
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
    platform::Clock &clock = *state_->services().clock;
    do {
        listAgain_ = false;
        const qint64 started = clock.microsecondsSinceEpoch();
        failure = (co_await listOnce()).failure;
        lastListing_ = std::chrono::microseconds(clock.microsecondsSinceEpoch() - started);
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
        arrivedDuringListing_.clear();
        QList<LocalFile> files = co_await state_->services().transfer->listLocalFiles();
        if (!state_->mounted()) co_return Listing{};
        QSet<QString> paths;
        paths.reserve(files.size());
        for (const LocalFile &file : std::as_const(files)) paths.insert(file.path);
        QList<LocalFile> unseen;
        for (const LocalFile &file : std::exchange(arrivedDuringListing_, {})) {
            if (!paths.contains(file.path)) unseen.append(file);
        }
        if (!unseen.isEmpty()) mergeArrivals(files, paths, std::move(unseen));
        listedPaths_ = std::move(paths);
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
    co_await state_->reportFailure(state_->l10n().receiveFailed(isolated(platform::describeError(failure))), failure);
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

QCoro::Task<void> ReceivingController::chooseDesktopReceivedFolder() {
    auto keep = shared_from_this();
    if (folderChanging_ || transfersInFlight(state_->fields().transfers)) {
        state_->snack(changeRefused);
        co_return;
    }
    folderChanging_ = true;
    co_await changeReceivedFolder();
    folderChanging_ = false;
    showFolderChange(FolderChangeState::none);
}

void ReceivingController::showFolderChange(FolderChangeState change) {
    if (!state_->mounted() || state_->fields().receivedFolderChange == change) return;
    state_->update([change](HomeFields &f) { f.receivedFolderChange = change; });
}

QCoro::Task<void> ReceivingController::changeReceivedFolder() {
    const HomeServices &services = state_->services();
    std::exception_ptr failure;
    bool stopped = false;
    try {
        const QString old = co_await services.transfer->receivedFolderPath();
        const std::optional<QString> chosen = co_await services.transfer->chooseReceivedFolder();
        if (!chosen || !state_->mounted()) co_return;
        if (!co_await uploadsEnded()) co_return;
        showFolderChange(FolderChangeState::carrying);
        co_await stopServer();
        stopped = true;
        const CarryResult carried = co_await carryInto(old, *chosen);
        if (state_->fields().receiving) co_await identity_->loadIdentity();
        if (!state_->mounted()) co_return;
        state_->update([&chosen](HomeFields &f) {
            f.receivedFolder = *chosen;
            f.receivedFolderChange = FolderChangeState::none;
            f.receivedSubfolder.clear();
            f.receivedCategory = FileCategory::all;
            f.deskSource = DeskSource::received;
            f.picked.removeIf([](const PickedFile &entry) { return !entry.queued; });
        });
        co_await refreshLibrary();
        state_->snack(isolatedLeftToRight(QStringLiteral("Received files will be stored in ") + isolated(*chosen) +
                                          QStringLiteral(".") + leftBehindNote(carried.left, old)));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing was carried or recorded: receiving goes on in the folder it had.
    if (stopped && state_->mounted() && state_->fields().receiving) co_await identity_->loadIdentity();
    co_await state_->reportFailure(QStringLiteral("Could not change the received folder."), failure);
}

// Uploads that began while the folder panel was open would be cut by the stop
// (an idle connection between two files is not: the sender takes the batch up
// again after it).
QCoro::Task<bool> ReceivingController::uploadsEnded() {
    const HomeServices &services = state_->services();
    if (services.transfer->runningUploads() == 0) co_return true;
    state_->snack(QStringLiteral("Waiting up to %1 seconds for incoming files to finish before changing the folder\u2026")
                      .arg(uploadsWait.count()));
    // The note goes after a few seconds; the folder card shows the wait until it ends.
    showFolderChange(FolderChangeState::waiting);
    const qint64 deadline =
        services.clock->microsecondsSinceEpoch() + std::chrono::duration_cast<std::chrono::microseconds>(uploadsWait).count();
    while (services.transfer->runningUploads() > 0) {
        if (services.clock->microsecondsSinceEpoch() >= deadline) {
            state_->snack(changeRefused);
            co_return false;
        }
        co_await services.clock->delay(uploadsPoll);
        if (!state_->mounted()) co_return false;
    }
    co_return true;
}

// The folder setting changes only once the files are in the new folder; the
// note in the preferences, in the store before the carry starts, lets the next
// start finish a carry that the end of the application cut.
QCoro::Task<CarryResult> ReceivingController::carryInto(QString old, QString chosen) {
    const HomeServices &services = state_->services();
    nlohmann::ordered_json note = {{"from", old.toStdString()}, {"to", chosen.toStdString()}};
    co_await services.preferences->setStringQueued(folderCarryKey, QString::fromStdString(note.dump()));
    CarryResult carried;
    std::exception_ptr failure;
    try {
        if (chosen != old) carried = co_await services.transfer->carryReceipts(old, chosen);
    } catch (...) {
        failure = std::current_exception();
    }
    // A carry that fails has moved nothing.
    if (failure) {
        co_await services.preferences->removeQueued(folderCarryKey);
        std::rethrow_exception(failure);
    }
    co_await services.transfer->setDesktopReceivedFolderSetting(chosen);
    co_await services.preferences->removeQueued(folderCarryKey);
    co_return carried;
}

QCoro::Task<void> ReceivingController::finishCutCarry() {
    const HomeServices &services = state_->services();
    std::exception_ptr failure;
    try {
        const std::optional<QString> stored = services.preferences->getString(folderCarryKey);
        if (!stored) co_return;
        const auto note = nlohmann::ordered_json::parse(stored->toStdString(), nullptr, false);
        if (!note.is_object() || !note.value("from", nlohmann::ordered_json()).is_string() ||
            !note.value("to", nlohmann::ordered_json()).is_string()) {
            co_await services.preferences->removeQueued(folderCarryKey);
            co_return;
        }
        const QString from = QString::fromStdString(note["from"].get<std::string>());
        const QString to = QString::fromStdString(note["to"].get<std::string>());
        if (from != to) co_await services.transfer->carryReceipts(from, to);
        co_await services.transfer->setDesktopReceivedFolderSetting(to);
        co_await services.preferences->removeQueued(folderCarryKey);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The note stays: the next start tries again.
    co_await state_->reportFailure(QStringLiteral("Could not change the received folder."), failure);
}

} // namespace quaylet::detail
