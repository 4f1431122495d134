#pragma once

// Fakes of everything the home controllers depend on, and a harness that wires
// them up on a fake clock.
#include "app/home/home_controllers.h"
#include "app/home/home_state.h"
#include "app/home/identity_loader.h"
#include "app/home/startup_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "tests/support/fake_url_opener.h"

#include <QSet>
#include <QStringList>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>
#include <memory>

namespace hometest {

using namespace std::chrono_literals;

quaylet::QrPeer peerNamed(const QString &id, const QDateTime &expiresAt);

// Answers on the fake clock after `delay`; fails while `failures` is above 0.
class FakeTransferService final : public quaylet::HomeTransferService {
public:
    explicit FakeTransferService(platform::Clock &clock) : clock_(clock) {}
    QCoro::Task<QString> loadDeviceName() override;
    QCoro::Task<quaylet::QrPeer> loadLocalPeer(QString deviceName, bool receiving) override;
    QCoro::Task<void> restartServer() override;
    QCoro::Task<QString> receivedFolderPath() override;
    QCoro::Task<QList<quaylet::LocalFile>> listLocalFiles() override;
    std::unique_ptr<quaylet::Subscription>
    subscribeReceived(std::function<void(const quaylet::ReceivedTransfer &)> onEvent) override;
    QCoro::Task<void> resetIdentity() override;
    QCoro::Task<void> saveDeviceName(QString name) override;
    QCoro::Task<std::optional<QString>> chooseReceivedFolder() override;
    QCoro::Task<void> setDesktopReceivedFolderSetting(QString path) override;
    QCoro::Task<quaylet::CarryResult> carryReceipts(QString oldFolder, QString newFolder) override;
    QCoro::Task<QString> makeReceivedFolder() override;
    QCoro::Task<void> deleteReceivedFile(quaylet::LocalFile file) override;
    QCoro::Task<quaylet::ReceiptExportResult> moveReceiptsToFolder(QList<quaylet::LocalFile> files) override;

    // Hands an event to every subscriber, as the server's stream does.
    void emitReceived(const quaylet::ReceivedTransfer &event);
    int subscribers() const { return int(subscribers_.size()); }
    bool serverListening() const override { return listening; }
    int openConnections() const override { return connections; }
    int runningUploads() const override { return uploads; }

    std::chrono::milliseconds identityDelay{0};
    int identityFailures = 0;
    bool folderFails = false;
    bool listingFails = false;
    bool listening = false; // opened by a load with receiving on, closed by a restart
    int connections = 0;
    int uploads = 0; // uploads being written; a restart cuts them
    QString peerId = QStringLiteral("local-device");
    QString folder = QStringLiteral("/home/user/Documents/Quaylet");
    // What the listing reads, taken when it starts; each listing waits the
    // next of `listingDelays` (none: answers at once).
    QList<quaylet::LocalFile> files;
    std::deque<std::chrono::milliseconds> listingDelays;
    // The host's folder panel answers after `chooseDelay`.
    std::optional<QString> chosenFolder;
    std::chrono::milliseconds chooseDelay{0};
    bool chooseFails = false;
    int chooses = 0; // folder panels opened
    bool resetFails = false;
    bool nameSaveFails = false;
    int carryLeft = 0;
    bool carryFails = false;
    std::chrono::milliseconds carryDelay{0}; // before the files are in the new folder
    QSet<QString> undeletable; // paths whose delete fails
    std::optional<quaylet::ReceiptExportResult> moveResult; // none: the move fails

    QList<bool> identityLoads; // the receiving flag of each load
    int identityLoadsRunning = 0;
    int mostIdentityLoadsAtOnce = 0;
    int restarts = 0;
    int listings = 0;
    int identityResets = 0; // also gives the next identity another fingerprint
    QStringList savedNames;
    QStringList carries; // "old -> new"
    QStringList madeFolders;
    QStringList deleted;
    QList<QStringList> moves; // the paths of each move
    // Each step that stops or changes the receiving side, in order:
    // "restart", "reset", "load" (and "loaded" when it answered), "setting",
    // "carry".
    QStringList steps;

private:
    platform::Clock &clock_;
    std::map<int, std::function<void(const quaylet::ReceivedTransfer &)>> subscribers_;
    int nextSubscriber_ = 0;
};

// Answers the receiving operations' questions as told; records what it was asked.
class FakeReceivingDialogs final : public quaylet::ReceivingDialogs {
public:
    QCoro::Task<std::optional<QString>> askDeviceName(QString initial) override;
    QCoro::Task<bool> confirmReset() override;
    QCoro::Task<bool> confirmDeleteReceipts(QList<quaylet::LocalFile> files) override;
    QCoro::Task<void> showReceiptMoveResult(quaylet::ReceiptExportResult result) override;

    std::optional<QString> nameAnswer;
    bool resetAnswer = false;
    bool deleteAnswer = true;
    QStringList askedNames; // the initial text of each name dialog
    int resetQuestions = 0;
    QList<qsizetype> deleteQuestions; // files asked about
    QList<quaylet::ReceiptExportResult> moveResults;
};

class FakeReceiveCodeDialog final : public quaylet::ReceiveCodeDialog {
public:
    QCoro::Task<bool> show(quaylet::QrPeer peer) override;
    QStringList shownFingerprints;
    int resetRequests = 0; // shows that answer "reset", one each
};

class FakeFolderOpener final : public quaylet::FolderOpener {
public:
    QCoro::Task<bool> openFolder(QString path) override;
    QStringList opened;
    bool answer = true;
};

class FakeAdvertiser final : public quaylet::IdentityAdvertiser {
public:
    QCoro::Task<void> startAdvertising(quaylet::QrPeer peer) override;
    QCoro::Task<void> stopAdvertising() override;
    QCoro::Task<void> dispose() override;
    QStringList calls;
    bool stopFails = false;
};

// Peer calls that answer at once, or, with `hold` set, when the test says.
class FakePeerNetwork final : public quaylet::PeerNetwork {
public:
    QCoro::Task<void> announcePeer(nlohmann::ordered_json payload, quaylet::QrPeer peer) override;
    QCoro::Task<void> testPeerConnection(quaylet::QrPeer peer) override;
    QCoro::Task<QStringList> scanLanReceivers() override;

    // Devices (by id) whose announcements and tests fail.
    QSet<QString> unreachable;
    QStringList sweepAnswers;
    bool sweepFails = false;
    bool hold = false; // calls wait for release()
    void release();

    struct Announcement {
        QString to;   // device id called
        QString host; // first candidate host called
        nlohmann::ordered_json payload;
    };
    std::vector<Announcement> announcements;
    QStringList tests; // device ids
    int sweeps = 0;

private:
    QCoro::Task<void> waitIfHeld();
    std::vector<platform::VoidCompleter> held_;
};

// Every question and page stays open until the test answers it.
class FakePairingDialogs final : public quaylet::PairingDialogs {
public:
    QCoro::Task<std::optional<bool>> askConnectionRequest(quaylet::QrPeer peer) override;
    QCoro::Task<std::optional<int>> pickDevice(QString title, QList<quaylet::QrPeer> devices) override;
    QCoro::Task<std::optional<QString>> scanNearby(std::shared_ptr<quaylet::BleDiscovery> discovery) override;

    bool questionOpen() const { return question_ && !question_->isCompleted(); }
    void answerQuestion(std::optional<bool> answer);
    bool pickOpen() const { return pick_ && !pick_->isCompleted(); }
    void answerPick(std::optional<int> index);
    void answerScan(std::optional<QString> text);

    QStringList asked;                 // device ids, one per question
    QList<QList<quaylet::QrPeer>> picks; // the devices offered, one list per pick
    QStringList pickTitles;
    int scans = 0;

private:
    std::optional<platform::Completer<std::optional<bool>>> question_;
    std::optional<platform::Completer<std::optional<int>>> pick_;
    std::optional<platform::Completer<std::optional<QString>>> scan_;
};

// Every popup stays open until the test closes it.
class FakeDialogs final : public quaylet::HomeDialogs {
public:
    FakeDialogs();
    QCoro::Task<void> showActionableError(std::exception_ptr error, QString message,
                                          std::optional<QString> suggestedAction) override;
    void showNote(const QString &text) override {
        shownNotes << text;
        notes << quaylet::withoutIsolates(text);
    }
    const quaylet::AppLocalizations &localizations() const override { return *english_; }
    QCoro::Task<void> openLegalPage() override;

    void closePopup();
    bool popupOpen() const { return open_ && !open_->isCompleted(); }

    // What popups and notes say, in order, without the isolate marks around
    // the names in them (shownNotes keeps the notes as shown, marks and all).
    QStringList popups;       // messages
    QStringList popupErrors;  // the failures' texts
    QStringList suggestions;
    QStringList notes;
    QStringList shownNotes;
    int legalPagesOpened = 0;

private:
    std::unique_ptr<quaylet::AppLocalizations> english_;
    std::optional<platform::VoidCompleter> open_;
};

struct Harness {
    Harness();
    ~Harness();

    platform::FakeClock clock;
    platform::MemoryPreferences preferences;
    std::shared_ptr<FakeTransferService> transfer = std::make_shared<FakeTransferService>(clock);
    std::shared_ptr<FakeAdvertiser> advertiser = std::make_shared<FakeAdvertiser>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::shared_ptr<FakeReceivingDialogs> receivingDialogs = std::make_shared<FakeReceivingDialogs>();
    std::shared_ptr<FakeReceiveCodeDialog> receiveCode = std::make_shared<FakeReceiveCodeDialog>();
    std::shared_ptr<FakeFolderOpener> folderOpener = std::make_shared<FakeFolderOpener>();
    std::shared_ptr<FakePeerNetwork> network = std::make_shared<FakePeerNetwork>();
    std::shared_ptr<FakePairingDialogs> pairingDialogs = std::make_shared<FakePairingDialogs>();
    testsupport::FakeUrlOpener urlOpener;
    int windowWidth = 1280; // the width the layout rule sees
    quaylet::detail::HomeControllers home;
    // Sending and the photo library; tests that need them set them before make().
    std::shared_ptr<quaylet::HomeUploader> uploader;
    std::shared_ptr<quaylet::SendDialogs> sendDialogs;
    std::shared_ptr<quaylet::MediaLibrary> media;
    // Sync runs; tests that need them set them before make().
    std::shared_ptr<quaylet::SyncPeerCalls> syncPeers;
    std::shared_ptr<quaylet::SyncFolderReader> syncFolders;
    std::shared_ptr<quaylet::SyncDialogs> syncDialogs;
    // How often the controllers asked for files shared into the application.
    int sharedFileAsks = 0;
    // Other preferences than `preferences` (a wrapper around it); none uses it.
    platform::Preferences *preferencesInUse = nullptr;

    const quaylet::HomeFields &fields() const;
    // The fakes as the controllers take them.
    quaylet::HomeServices services();
    // Builds the controllers over the fakes (after the test has set them up).
    void make();
    void start(); // make() and initState()
    void settle() { platform::drainEvents(); }
    qint64 elapsedMs() const;

private:
    qint64 startMicros_;
};

} // namespace hometest
