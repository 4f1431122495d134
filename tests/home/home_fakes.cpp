/*
 * Fakes for every service the home controllers use. Each fake records its calls in public lists
 * and counters, and takes its outcome from public fields: failure flags, countdowns, and delays on
 * the harness clock. Calls that wait for the user, such as dialogs, the scanner page, connection
 * questions and held network calls, park on completers; the matching answer, release or close
 * method completes them and drains events so the awaiting coroutines resume before it returns.
 * Harness gathers the fakes into HomeServices. make() builds the controllers, start() also runs
 * initState and settles, and destruction disposes startup before the fakes go.
 */
#include "home_fakes.h"

#include "app/l10n/app_localizations_registry.h"
#include "app/transfer/qr_identity_io.h"
#include "platform/errors.h"

namespace hometest {

using namespace quaylet;

// Peers made here differ only in id and name "Device <id>"; fingerprint, address and port are
// shared.
QrPeer peerNamed(const QString &id, const QDateTime &expiresAt) {
    return QrPeer(id, QStringLiteral("Device ") + id, QStringLiteral("linux"), QStringLiteral("192.168.1.20"),
                  QString(64, QLatin1Char('a')), {QStringLiteral("192.168.1.20")}, 42443, expiresAt);
}

QCoro::Task<QString> FakeTransferService::loadDeviceName() { co_return QStringLiteral("Desk"); }

// The receiving flag and the load/loaded steps are recorded. identityLoadsRunning counts loads
// inside their delay, and mostIdentityLoadsAtOnce keeps the peak: two loads started within one
// identityDelay bring it to 2.
QCoro::Task<QrPeer> FakeTransferService::loadLocalPeer(QString, bool receiving) {
    identityLoads << receiving;
    steps << QStringLiteral("load");
    ++identityLoadsRunning;
    mostIdentityLoadsAtOnce = std::max(mostIdentityLoadsAtOnce, identityLoadsRunning);
    if (identityDelay.count() > 0) co_await clock_.delay(identityDelay);
    --identityLoadsRunning;
    steps << QStringLiteral("loaded");
    // identityFailures counts down. With 2, the first two loads throw after their delay and the
    // "loaded" step, and the third succeeds.
    if (identityFailures > 0) {
        --identityFailures;
        throw platform::NetworkError(QStringLiteral("port 42443 is taken"));
    }
    if (receiving) listening = true;
    // The name is the last saved name if there is one, otherwise "Device " followed by peerId.
    const QString name = savedNames.isEmpty() ? QStringLiteral("Device ") + peerId : savedNames.last();
    // The fingerprint character moves with identityResets: after one reset it is 64 'b's, so a
    // reset shows as a new fingerprint.
    co_return QrPeer(peerId, name, QStringLiteral("linux"), QStringLiteral("192.168.1.20"),
                     QString(64, QLatin1Char(char('a' + identityResets))), {QStringLiteral("192.168.1.20")}, 42443,
                     QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
}

// A restart drops listening and zeroes the connection and upload counts. listening becomes true
// again only when a receiving load succeeds.
QCoro::Task<void> FakeTransferService::restartServer() {
    ++restarts;
    steps << QStringLiteral("restart");
    listening = false;
    connections = 0;
    uploads = 0;
    co_return;
}

QCoro::Task<QString> FakeTransferService::receivedFolderPath() {
    if (folderFails) throw platform::FileSystemError(QStringLiteral("no such folder"), QStringLiteral("/gone"));
    co_return QString(folder); // a copy: co_return would move the member out
}

// The snapshot is taken before any delay, so files changed during the delay are not seen by this
// listing. Delays are used one per listing, in order. Failure is checked after the delay.
QCoro::Task<QList<LocalFile>> FakeTransferService::listLocalFiles() {
    ++listings;
    const QList<LocalFile> snapshot = files;
    if (!listingDelays.empty()) {
        const auto delay = listingDelays.front();
        listingDelays.pop_front();
        co_await clock_.delay(delay);
    }
    if (listingFails) throw platform::FileSystemError(QStringLiteral("not mounted"), QStringLiteral("/media/disk"));
    co_return snapshot;
}

namespace {

// Destroying the subscription runs end_, which removes its callback.
class FakeSubscription final : public Subscription {
public:
    explicit FakeSubscription(std::function<void()> end) : end_(std::move(end)) {}
    ~FakeSubscription() override { end_(); }

private:
    std::function<void()> end_;
};

} // namespace

std::unique_ptr<Subscription>
FakeTransferService::subscribeReceived(std::function<void(const ReceivedTransfer &)> onEvent) {
    // Ids only grow, so ending one subscription never removes a later one.
    const int id = nextSubscriber_++;
    subscribers_[id] = std::move(onEvent);
    return std::make_unique<FakeSubscription>([this, id] { subscribers_.erase(id); });
}

void FakeTransferService::emitReceived(const ReceivedTransfer &event) {
    // Iterating over a copy keeps the loop valid when a callback ends a subscription. A callback
    // ended during this loop still receives the current event.
    const auto subscribers = subscribers_;
    for (const auto &[id, onEvent] : subscribers) onEvent(event);
}

// The reset step is recorded even when it fails; identityResets, and with it the fingerprint,
// changes only on success.
QCoro::Task<void> FakeTransferService::resetIdentity() {
    steps << QStringLiteral("reset");
    if (resetFails) throw platform::FileSystemError(QStringLiteral("keychain locked"), QString());
    ++identityResets;
    co_return;
}

QCoro::Task<void> FakeTransferService::saveDeviceName(QString name) {
    if (nameSaveFails) throw platform::FileSystemError(QStringLiteral("disk full"), QString());
    savedNames << name;
    co_return;
}

// Counted even when it fails; the delay runs before the failure is thrown.
QCoro::Task<std::optional<QString>> FakeTransferService::chooseReceivedFolder() {
    ++chooses;
    if (chooseDelay.count() > 0) co_await clock_.delay(chooseDelay);
    if (chooseFails) throw platform::MissingHandlerError(QStringLiteral("quaylet/receiving-folder"), QStringLiteral("choose"));
    co_return std::optional<QString>(chosenFolder);
}

// Later calls to receivedFolderPath return the path set here.
QCoro::Task<void> FakeTransferService::setDesktopReceivedFolderSetting(QString path) {
    steps << QStringLiteral("setting");
    folder = path;
    co_return;
}

// The move is recorded before the delay and before any failure, so failed carries appear in
// carries too.
QCoro::Task<CarryResult> FakeTransferService::carryReceipts(QString oldFolder, QString newFolder) {
    steps << QStringLiteral("carry");
    carries << oldFolder + QStringLiteral(" -> ") + newFolder;
    if (carryDelay.count() > 0) co_await clock_.delay(carryDelay);
    if (carryFails) throw platform::FileSystemError(QStringLiteral("Cannot create the folder ") + newFolder, newFolder);
    co_return CarryResult{carryLeft};
}

// Built on receivedFolderPath, so folderFails makes this throw as well, and then nothing is
// recorded.
QCoro::Task<QString> FakeTransferService::makeReceivedFolder() {
    const QString path = co_await receivedFolderPath();
    madeFolders << path;
    co_return path;
}

// An undeletable path throws and leaves files untouched; otherwise every entry with that path is
// removed.
QCoro::Task<void> FakeTransferService::deleteReceivedFile(LocalFile file) {
    if (undeletable.contains(file.path)) {
        throw platform::FileSystemError(QStringLiteral("Cannot delete ") + file.path, file.path);
    }
    deleted << file.path;
    files.removeIf([&file](const LocalFile &f) { return f.path == file.path; });
    co_return;
}

// The paths asked for are recorded first. Without a moveResult the call throws. Otherwise only the
// paths listed as moved leave files, and a copy of the result is returned.
QCoro::Task<ReceiptExportResult> FakeTransferService::moveReceiptsToFolder(QList<LocalFile> toMove) {
    QStringList paths;
    for (const LocalFile &file : toMove) paths << file.path;
    moves << paths;
    if (!moveResult) throw platform::StateError(QStringLiteral("the folder dialog could not open"));
    for (const QString &path : moveResult->moved) {
        files.removeIf([&path](const LocalFile &f) { return f.path == path; });
    }
    co_return ReceiptExportResult(*moveResult);
}

QCoro::Task<std::optional<QString>> FakeReceivingDialogs::askDeviceName(QString initial) {
    askedNames << initial;
    co_return std::optional<QString>(nameAnswer);
}

QCoro::Task<bool> FakeReceivingDialogs::confirmReset() {
    ++resetQuestions;
    co_return resetAnswer;
}

QCoro::Task<bool> FakeReceivingDialogs::confirmDeleteReceipts(QList<LocalFile> files) {
    deleteQuestions << files.size();
    co_return deleteAnswer;
}

QCoro::Task<void> FakeReceivingDialogs::showReceiptMoveResult(ReceiptExportResult result) {
    moveResults << result;
    co_return;
}

// Every shown fingerprint is recorded. Each pending resetRequests answers true once, and after
// that show answers false.
QCoro::Task<bool> FakeReceiveCodeDialog::show(QrPeer peer) {
    shownFingerprints << peer.fingerprint();
    if (resetRequests > 0) {
        --resetRequests;
        co_return true;
    }
    co_return false;
}

QCoro::Task<bool> FakeFolderOpener::openFolder(QString path) {
    opened << path;
    co_return answer;
}

QCoro::Task<void> FakeAdvertiser::startAdvertising(QrPeer peer) {
    calls << QStringLiteral("start ") + peer.deviceId();
    co_return;
}

QCoro::Task<void> FakeAdvertiser::stopAdvertising() {
    calls << QStringLiteral("stop");
    if (stopFails) throw platform::ChannelError(QStringLiteral("bluez"), QStringLiteral("adapter gone"));
    co_return;
}

QCoro::Task<void> FakeAdvertiser::dispose() {
    calls << QStringLiteral("dispose");
    co_return;
}

// When hold is set, the call parks until release. Callers record themselves before waiting and
// check unreachable after, so a held call already shows in tests or announcements.
QCoro::Task<void> FakePeerNetwork::waitIfHeld() {
    if (!hold) co_return;
    platform::VoidCompleter released;
    held_.push_back(released);
    co_await released;
}

// The parked list is moved out before completing, so a resumed caller that parks again lands in a
// fresh list rather than the one being walked.
void FakePeerNetwork::release() {
    auto held = std::move(held_);
    held_.clear();
    for (auto &call : held) call.complete({});
    platform::drainEvents();
}

QCoro::Task<void> FakePeerNetwork::announcePeer(nlohmann::ordered_json payload, QrPeer peer) {
    // value(0) gives the first candidate host, or an empty string when there is none.
    announcements.push_back({peer.deviceId(), peer.candidateHosts().value(0), payload});
    co_await waitIfHeld();
    if (unreachable.contains(peer.deviceId())) {
        throw platform::NetworkError(QStringLiteral("Could not establish reciprocal discovery: refused by ") + peer.deviceId());
    }
}

QCoro::Task<void> FakePeerNetwork::testPeerConnection(QrPeer peer) {
    tests << peer.deviceId();
    co_await waitIfHeld();
    if (unreachable.contains(peer.deviceId())) {
        throw platform::NetworkError(QStringLiteral("Could not reach the device: timed out"), true);
    }
}

QCoro::Task<QStringList> FakePeerNetwork::scanLanReceivers() {
    ++sweeps;
    co_await waitIfHeld();
    if (sweepFails) throw platform::NetworkError(QStringLiteral("no interfaces"));
    QStringList answers = sweepAnswers;
    co_return answers;
}

QCoro::Task<std::optional<bool>> FakePairingDialogs::askConnectionRequest(QrPeer peer) {
    asked << peer.deviceId();
    // Each question gets a new completer, so answerQuestion completes only the latest one asked.
    question_ = platform::Completer<std::optional<bool>>();
    const auto answer = co_await *question_;
    co_return answer;
}

void FakePairingDialogs::answerQuestion(std::optional<bool> answer) {
    question_->complete(answer);
    platform::drainEvents();
}

// Titles and device lists are recorded; the chosen index, or nullopt, comes from answerPick.
QCoro::Task<std::optional<int>> FakePairingDialogs::pickDevice(QString title, QList<QrPeer> devices) {
    pickTitles << title;
    picks << devices;
    pick_ = platform::Completer<std::optional<int>>();
    const auto answer = co_await *pick_;
    co_return answer;
}

void FakePairingDialogs::answerPick(std::optional<int> index) {
    pick_->complete(index);
    platform::drainEvents();
}

QCoro::Task<std::optional<QString>> FakePairingDialogs::scanNearby(std::shared_ptr<BleDiscovery>) {
    ++scans;
    scan_ = platform::Completer<std::optional<QString>>();
    const auto answer = co_await *scan_;
    co_return answer;
}

void FakePairingDialogs::answerScan(std::optional<QString> text) {
    scan_->complete(text);
    platform::drainEvents();
}

// Every harness uses the English localizations, so tests can compare against its texts.
FakeDialogs::FakeDialogs() : english_(registeredAppLocalizations(u"en")(QStringLiteral("en"))) {}

// The message, the error's description and the suggestion (empty if none) are recorded. The popup
// then stays open until closePopup.
QCoro::Task<void> FakeDialogs::showActionableError(std::exception_ptr error, QString message,
                                                   std::optional<QString> suggestedAction) {
    popups << quaylet::withoutIsolates(message);
    popupErrors << platform::describeError(error);
    suggestions << suggestedAction.value_or(QString());
    open_ = platform::VoidCompleter();
    co_await *open_;
}

QCoro::Task<void> FakeDialogs::openLegalPage() {
    ++legalPagesOpened;
    co_return;
}

// Does nothing but drain events when no popup has been opened.
void FakeDialogs::closePopup() {
    if (open_) open_->complete({});
    platform::drainEvents();
}

// The clock's reading at construction is the zero of elapsedMs.
Harness::Harness() : startMicros_(clock.microsecondsSinceEpoch()) {}

// Startup is disposed before the fakes it uses are destroyed, and events are drained so its
// pending tasks can finish.
Harness::~Harness() {
    if (home.startup) home.startup->dispose();
    platform::drainEvents();
}

HomeServices Harness::services() {
    HomeServices services;
    services.transfer = transfer;
    services.advertiser = advertiser;
    services.dialogs = dialogs;
    services.receivingDialogs = receivingDialogs;
    services.receiveCode = receiveCode;
    services.folderOpener = folderOpener;
    services.peerNetwork = network;
    services.pairingDialogs = pairingDialogs;
    services.preferences = &preferences;
    services.clock = &clock;
    // The counter is captured by value in a mutable lambda, so each HomeServices numbers its ids
    // from its own copy: uuid-1, uuid-2, and so on.
    int next = 0;
    services.newUuid = [next]() mutable { return QStringLiteral("uuid-%1").arg(++next); };
    services.urlOpener = &urlOpener;
    services.uploader = uploader;
    services.sendDialogs = sendDialogs;
    services.media = media;
    services.syncPeers = syncPeers;
    services.syncFolders = syncFolders;
    services.syncDialogs = syncDialogs;
    // When preferencesInUse is set, it replaces the harness preferences.
    if (preferencesInUse) services.preferences = preferencesInUse;
    // The width is read when called, so a test can change windowWidth after the controllers are
    // built.
    services.windowWidth = [this] { return windowWidth; };
    // Each ask is counted before the shared files are handed over.
    services.takeSharedFiles = [this] {
        ++sharedFileAsks;
        return takeInitialSharedFiles();
    };
    return services;
}

void Harness::make() { home = detail::HomeControllers::make(services()); }

void Harness::start() {
    make();
    home.startup->initState();
    settle();
}

const HomeFields &Harness::fields() const { return home.state->fields(); }

// Integer division truncates: 1,999 µs elapsed gives 1 ms.
qint64 Harness::elapsedMs() const { return (clock.microsecondsSinceEpoch() - startMicros_) / 1000; }

} // namespace hometest
