// Scenes of the Transfers pane in its place (the desk's side column, or the
// narrow Transfers tab): no profiles yet, profiles with one running and one
// paused, and the add-Sync dialog.
#include "scenes.h"

#include "app/home/home_fields.h"
#include "app/screens/sync_config_dialog.h"
#include "platform/async.h"
#include "platform/dialogs.h"

#include <QRadioButton>

using namespace quaylet;
using gallery::SceneRegistrar;

namespace {

// A fixed UTC time keeps the peers independent of the current date.
QDateTime farFuture() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

QrPeer peer(const QString &id, const QString &name, const QString &platform, const QString &host) {
    // The host is passed twice, the second time as the only entry of a list, and every peer gets
    // the same 64-character string.
    return QrPeer(id, name, platform, host, QString(64, QLatin1Char('d')), {host}, 42443, farFuture(), 2);
}

const QrPeer office = peer(QStringLiteral("o1"), QStringLiteral("Office Mac"), QStringLiteral("macos"), QStringLiteral("192.168.1.20"));
// The phone takes the too-long name from scenes.h, so its tile shows how the name is cut.
const QrPeer phone = peer(QStringLiteral("p1"), gallery::tooLongPhoneName.toString(),
                          QStringLiteral("ios"), QStringLiteral("192.168.1.23"));

const SyncConfig library{QStringLiteral("s1"), SyncSource::gallery, office.deviceId(), std::nullopt};
const SyncConfig holiday{QStringLiteral("s2"), SyncSource::folder, phone.deviceId(),
                         QStringLiteral("/home/user/Pictures/Holiday in the mountains 2026")};
// "removed" matches neither peer in f.peers, so this profile points at a device the screen does
// not list.
const SyncConfig orphan{QStringLiteral("s3"), SyncSource::folder, QStringLiteral("removed"),
                        QStringLiteral("/home/user/Documents/Scans")};

std::shared_ptr<TransferItem> row(const QString &id, const QString &title, TransferStatus status) {
    // Every row uses the office peer's name and 4,000,000 bytes.
    auto item = std::make_shared<TransferItem>(id, title, office.deviceName(), 4'000'000);
    item->status = status;
    return item;
}

void transfersPane(QWidget *home, const std::function<void(HomeFields &)> &fields) {
    // The tab fields are set before `fields` runs, so a scene can override them as well.
    gallery::homeFrame(home, [&fields](HomeFields &f) {
        f.asideTab = AsideTab::transfers;
        f.mobileTab = 3;
        f.peers = {office, phone};
        fields(f);
    });
}

void noProfiles(QWidget *home) {
    transfersPane(home, [](HomeFields &f) { f.receivedFolder.reset(); });
}

// A run of the library profile with one finished send below it.
void running(QWidget *home, bool paused) {
    transfersPane(home, [paused](HomeFields &f) {
        f.syncConfigs = {library, holiday, orphan};
        f.runningSyncId = library.id;
        // Only the paused scene gives syncPause a fresh completer; the running scene leaves it as
        // the frame set it.
        if (paused) f.syncPause = platform::VoidCompleter();
        auto sync = row(QStringLiteral("r1"), QStringLiteral("Sync"), TransferStatus::transferring);
        // The same sync row is stored both as syncItem and as the first of the transfers, and it
        // is tied to the library profile by its id.
        sync->hideFileTotal = true;
        sync->syncProfileId = library.id;
        f.syncItem = sync;
        f.transfers = {sync, row(QStringLiteral("r2"), QStringLiteral("3 files"), TransferStatus::complete)};
    });
}

void runningScene(QWidget *home) { running(home, false); }
void pausedScene(QWidget *home) { running(home, true); }

// A folder dialog that chooses at once.
class ChosenFolder final : public platform::FolderPicker {
public:
    QCoro::Task<std::optional<QString>> chooseFolder() override {
        // Returns a fixed long path at once, with no dialog shown.
        co_return QStringLiteral("/home/user/Pictures/Family archive/1998 – 2026 scans and prints");
    }
};

void addSyncScene(QWidget *home) {
    transfersPane(home, [](HomeFields &f) { f.syncConfigs = {library}; });
    auto *dialog = new SyncConfigDialog({office, phone}, QStringLiteral("new"), std::make_shared<ChosenFolder>(), home);
    // The folder button is clicked and chooseFolder run before show, so the scene shows the dialog
    // after the long path has been picked.
    dialog->folderButton()->click();
    dialog->chooseFolder();
    dialog->show();
}

// The registrars in this array are built in order, adding the four scenes one after another.
const SceneRegistrar registered[] = {
    {"transfers-empty", noProfiles},
    {"transfers-running", runningScene},
    {"transfers-paused", pausedScene},
    {"sync-dialog", addSyncScene},
};

} // namespace

