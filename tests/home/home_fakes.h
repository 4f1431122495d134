#pragma once

// Fakes of everything the home controllers depend on, and a harness that wires
// them up on a fake clock.
#include "app/home/home_controllers.h"
#include "app/home/home_state.h"
#include "app/home/identity_loader.h"
#include "app/home/startup_controller.h"
#include "app/l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "tests/support/fake_url_opener.h"

#include <QStringList>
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
    bool serverListening() const override { return listening; }
    int openConnections() const override { return connections; }

    std::chrono::milliseconds identityDelay{0};
    int identityFailures = 0;
    bool folderFails = false;
    bool listingFails = false;
    bool listening = false; // opened by a load with receiving on, closed by a restart
    int connections = 0;
    QString peerId = QStringLiteral("local-device");

    QList<bool> identityLoads; // the receiving flag of each load
    int identityLoadsRunning = 0;
    int mostIdentityLoadsAtOnce = 0;
    int restarts = 0;
    int listings = 0;

private:
    platform::Clock &clock_;
};

class FakeAdvertiser final : public quaylet::IdentityAdvertiser {
public:
    QCoro::Task<void> startAdvertising(quaylet::QrPeer peer) override;
    QCoro::Task<void> stopAdvertising() override;
    QCoro::Task<void> dispose() override;
    QStringList calls;
};

// Every popup stays open until the test closes it.
class FakeDialogs final : public quaylet::HomeDialogs {
public:
    FakeDialogs();
    QCoro::Task<void> showActionableError(std::exception_ptr error, QString message,
                                          std::optional<QString> suggestedAction) override;
    void showNote(const QString &text) override { notes << text; }
    const quaylet::AppLocalizations &localizations() const override { return *english_; }
    QCoro::Task<void> openLegalPage() override;

    void closePopup();
    bool popupOpen() const { return open_ && !open_->isCompleted(); }

    QStringList popups;       // messages, in order
    QStringList popupErrors;  // the failures' texts
    QStringList suggestions;
    QStringList notes;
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
    testsupport::FakeUrlOpener urlOpener;
    int windowWidth = 1280; // the width the layout rule sees
    quaylet::detail::HomeControllers home;
    // Sending and the photo library; tests that need them set them before make().
    std::shared_ptr<quaylet::HomeUploader> uploader;
    std::shared_ptr<quaylet::SendDialogs> sendDialogs;
    std::shared_ptr<quaylet::MediaLibrary> media;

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
