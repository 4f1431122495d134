// Scenes of pairing: the Devices pane with none, one and three devices, the
// device dialogs, the pairing questions and the Bluetooth scanner page.
#include "scenes.h"

#include "app/devices/ble_discovery.h"
#include "app/home/home_fields.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/ble_scanner_page.h"
#include "app/screens/device_dialogs.h"
#include "app/screens/device_panes.h"
#include "app/screens/navigation_stack.h"
#include "app/screens/screen_scope.h"
#include "platform/ble.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace quaylet;
using gallery::SceneRegistrar;

namespace {

// One fixed UTC time passed to every QrPeer here, so none of them depends on the clock.
QDateTime farFuture() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

QrPeer peer(const QString &id, const QString &name, const QString &platform, const QString &host, char fingerprint) {
    // The fingerprint is 64 copies of one character, the host is also the only address, and port
    // and last argument are shared by every peer built here.
    return QrPeer(id, name, platform, host, QString(64, QLatin1Char(fingerprint)), {host}, 42443, farFuture(), 2);
}

const QrPeer phone = peer("p1", "Maya’s phone", "ios", "192.168.1.23", 'c');
const QrPeer laptop = peer("p2", gallery::tooLongLaptopName.toString(), "macos", "192.168.1.40", '7');
const QrPeer tablet = peer("p3", "Kitchen tablet", "android", "192.168.1.57", 'e');
// This device has three addresses, unlike the peers built above, which have one.
const QrPeer thisDevice(QStringLiteral("3f1c2a9e-8b4d-4e6f-9a7b-1c2d3e4f5a6b"), QStringLiteral("Ana’s Workstation"),
                        QStringLiteral("linux"), QStringLiteral("192.168.178.34"), QString(64, QLatin1Char('b')),
                        {QStringLiteral("192.168.178.34"), QStringLiteral("10.8.0.12"),
                         QStringLiteral("ana-workstation.local")},
                        42443, farFuture(), 2);

// The Devices pane in its place: the desk's side column, or the narrow
// Devices tab.
void devicesPane(QWidget *home, const std::function<void(HomeFields &)> &fields) {
    // The pane's tabs are set before the scene's own fields, so a scene can still override them.
    gallery::homeFrame(home, [&fields](HomeFields &f) {
        f.asideTab = AsideTab::devices;
        f.mobileTab = 2;
        fields(f);
    });
}

void noDevices(QWidget *home) {
    devicesPane(home, [](HomeFields &f) { f.localPeer = thisDevice; });
}

void oneDevice(QWidget *home) {
    devicesPane(home, [](HomeFields &f) {
        f.localPeer = thisDevice;
        f.peers = {phone};
    });
}

// The laptop is both selected and being tested, and the tablet has a certificate mismatch recorded
// against its own fingerprint.
void threeDevicesTesting(QWidget *home) {
    devicesPane(home, [](HomeFields &f) {
        f.localPeer = thisDevice;
        f.peers = {phone, laptop, tablet};
        f.selectedPeerId = laptop.deviceId();
        f.testingPeerId = laptop.deviceId();
        f.certificateMismatches.insert(tablet.deviceId(), tablet.fingerprint());
    });
}

void receivingUnavailable(QWidget *home) {
    // Only identityFailed is set, with no local peer, so the pane shows receiving as unavailable.
    devicesPane(home, [](HomeFields &f) {
        f.identityFailed = true;
        f.peers = {tablet};
        f.selectedPeerId = tablet.deviceId();
    });
}

PickedFile queued(const QString &name, qint64 size) {
    // The name also serves as the id, so each name must be unique within one queue.
    PickedFile file;
    file.id = name;
    file.file.name = name;
    file.file.size = size;
    file.queued = true;
    return file;
}

// A coroutine that finishes at once, for dialog callbacks that must return a task.
QCoro::Task<void> nothing() { co_return; }

void sendDialog(QWidget *home, QList<QrPeer> peers) {
    // The peer list is captured by value, and lastDeviceId points at the laptop even when the list
    // is empty, as in sendNothingPaired.
    ChooseDeviceDialog::Inputs inputs{
        .peers = [peers] { return peers; },
        .queue = [] { return QList<PickedFile>{queued("holiday.mp4", 48'000'000), queued("notes.txt", 1536)}; },
        .lastDeviceId = laptop.deviceId(),
        .onSend = [](const QrPeer &) {},
        .onFindNearby = [] { return nothing(); },
        .onScanNetwork = [] { return nothing(); },
        .onSelected = [](const QrPeer &) {}};
    (new ChooseDeviceDialog(home, ScreenScope::of(home).clock(), std::move(inputs)))->show();
}

void sendToDevice(QWidget *home) { sendDialog(home, {phone, laptop, tablet}); }
void sendNothingPaired(QWidget *home) { sendDialog(home, {}); }

void receiveCode(QWidget *home) {
    (new ReceiveQrDialog(home, thisDevice, receiveQrSide(ScreenScope::of(home).windowSize())))->show();
}

void connectTwo(QWidget *home) {
    // Two of the three peers are toggled before showing, so the dialog opens with a selection.
    auto *dialog = new ConnectPairDialog(home, {phone, laptop, tablet});
    dialog->toggle(phone.deviceId());
    dialog->toggle(tablet.deviceId());
    dialog->show();
}

void connectionRequest(QWidget *home) { buildConnectionRequestDialog(home, tablet)->show(); }

void networkDevices(QWidget *home) {
    // The third entry reuses the phone's id "p1" with another host and fingerprint, so the list
    // shows one device id twice.
    buildDeviceListDialog(home, AppLocalizations::of(home).networkDevicesTitle(),
                          {phone, laptop, peer("p1", "Maya’s phone", "ios", "192.168.1.24", '9')})
        ->show();
}

// Bluetooth roles whose adapter reports one fixed state and whose nearby
// devices publish the given identities.
class StillRoles : public platform::BleRoles {
public:
    // No peripheral role is offered, and each makeCentral builds a new Central from copies of the
    // fixed state and nearby list.
    StillRoles(platform::BleState state, QList<QrPeer> nearby) : state_(state), nearby_(std::move(nearby)) {}
    std::unique_ptr<platform::BlePeripheral> makePeripheral() override { return nullptr; }
    std::unique_ptr<platform::BleCentral> makeCentral() override { return std::make_unique<Central>(state_, nearby_); }

private:
    class Central : public platform::BleCentral {
    public:
        Central(platform::BleState first, QList<QrPeer> nearby) : nearby_(std::move(nearby)) {
            // The first state is set and announced through a queued call, so it arrives after
            // construction and after listeners connect; until then state() is unknown.
            QMetaObject::invokeMethod(this, [this, first] {
                state_ = first;
                emit stateChanged(first);
            }, Qt::QueuedConnection);
        }
        platform::BleState state() const override { return state_; }
        QCoro::Task<void> startDiscovery() override {
            // Advertisements are queued as well and arrive after startDiscovery has returned, one
            // per nearby device, each offering the identity service.
            QMetaObject::invokeMethod(this, [this] {
                for (const QrPeer &device : nearby_) emit advertised({device.deviceId(), {}, {detail::serviceUuid}});
            }, Qt::QueuedConnection);
            co_return;
        }
        QCoro::Task<void> stopDiscovery() override { co_return; }
        QCoro::Task<void> connectTo(QString) override { co_return; }
        QCoro::Task<QList<platform::BleServiceInfo>> discoverServices(QString) override {
            QList<platform::BleServiceInfo> services{
                {detail::serviceUuid, {{detail::identityCharacteristicUuid, QStringLiteral("identity"), true}}}};
            co_return services;
        }
        QCoro::Task<QByteArray> read(QString id, platform::BleCharacteristicInfo) override {
            QByteArray value;
            // The identity read gives the encoded peer whose id matches, or an empty value when
            // none does.
            for (const QrPeer &device : nearby_) {
                if (device.deviceId() == id) value = device.encoded().toUtf8();
            }
            co_return value;
        }
        QCoro::Task<void> disconnectFrom(QString) override { co_return; }

    private:
        platform::BleState state_ = platform::BleState::unknown;
        QList<QrPeer> nearby_;
    };
    platform::BleState state_;
    QList<QrPeer> nearby_;
};

class RolesHolder : public QObject {
public:
    // The holder is parented to home so the roles and the discovery built on them live as long as
    // the scene; roles is declared before discovery so it exists when discovery is constructed.
    RolesHolder(platform::BleState state, QList<QrPeer> nearby, platform::Clock &clock, QObject *parent)
        : QObject(parent), roles(state, std::move(nearby)), discovery(std::make_shared<BleDiscovery>(roles, clock)) {}
    StillRoles roles;
    std::shared_ptr<BleDiscovery> discovery;
};

BleScannerPage *scannerPage(QWidget *home, platform::BleState state, QList<QrPeer> nearby = {}) {
    ScreenScope &scope = ScreenScope::of(home);
    auto *holder = new RolesHolder(state, std::move(nearby), scope.clock(), home);
    auto *page = new BleScannerPage(holder->discovery, scope.clock(), &scope.navigation());
    scope.navigation().push(page);
    // Draining events delivers the queued state and advertisements before the scene is captured.
    platform::drainEvents();
    return page;
}

void scannerSearching(QWidget *home) { scannerPage(home, platform::BleState::poweredOn); }

void scannerFound(QWidget *home) { scannerPage(home, platform::BleState::poweredOn, {phone, laptop, tablet}); }

void scannerWaiting(QWidget *home) {
    scannerPage(home, platform::BleState::poweredOn);
    // The cast holds only while the scope's clock is a FakeClock; eight seconds on shows the page
    // after searching with nothing found.
    static_cast<platform::FakeClock &>(ScreenScope::of(home).clock()).advance(std::chrono::seconds(8));
}

void scannerError(QWidget *home) {
    // A powered-off adapter makes the page raise its error dialog.
    scannerPage(home, platform::BleState::poweredOff);
    // The page and its note behind the error dialog are what the scene shows.
    for (QDialog *dialog : ScreenScope::of(home).findChildren<QDialog *>()) dialog->hide();
}

// Each entry pairs a scene name with the function that builds that scene.
const SceneRegistrar registered[] = {
    {"devices-none", noDevices},
    {"devices-one", oneDevice},
    {"devices-three-testing", threeDevicesTesting},
    {"devices-receiving-unavailable", receivingUnavailable},
    {"send-to-device", sendToDevice},
    {"send-nothing-paired", sendNothingPaired},
    {"receive-code", receiveCode},
    {"connect-two-devices", connectTwo},
    {"connection-request", connectionRequest},
    {"network-devices", networkDevices},
    {"ble-scanner-searching", scannerSearching},
    {"ble-scanner-waiting", scannerWaiting},
    {"ble-scanner-found", scannerFound},
    {"ble-scanner-error", scannerError},
};

} // namespace
