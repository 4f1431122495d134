/*
 * Publishes this device's identity over Bluetooth LE and creates scans for nearby identities.
 * startAdvertising stores the target identity, arms a repeating 15-second refresh and runs one
 * reconciliation. A reconciliation publishes only when the identity changed or the last
 * publication is 120 seconds old. publishing_ lets only one publication run at a time, and
 * stopAdvertising waits for that run before tearing down. Publishing waits for the peripheral role
 * to be powered on, rebuilds the service when needed and starts advertising under a 10-second
 * limit. Any peripheral state other than powered on clears what was published, so the next pass
 * rebuilds it.
 */
#include "app/devices/ble_discovery.h"

#include "app/devices/ble_time_limit.h"

#include <QDebug>
#include <QRegularExpression>

using namespace std::chrono_literals;
using platform::BleState;

namespace quaylet {

namespace {

// The refresh timer reruns reconciliation this often. The reconciliation decides for itself
// whether anything is republished.
constexpr auto kRefreshPeriod = 15s;
// 30 s. startAdvertising forgets a publication older than this, so a restart after a pause
// republishes at once instead of waiting out kRepublishMicros.
constexpr qint64 kForgetPublicationMicros = 30'000'000;
// 120 s. An unchanged identity is republished once its publication is this old. For example, after
// publishing at 0 s, the refresh at 120 s still skips (120 is not below 120), while the one at 135
// s republishes.
constexpr qint64 kRepublishMicros = 120'000'000;
constexpr auto kAdvertisingStartLimit = 10s;
constexpr auto kReadyLimit = 20s;
// Counted in code points, not UTF-16 units, so the cut never splits a surrogate pair.
constexpr int kNameCodePoints = 18;

} // namespace

namespace detail {

QString advertisedName(const QString &deviceName) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // For example, "  My\t\tPhone " becomes "My Phone" and the result is "QL My Phone". A
    // 20-code-point name keeps only its first 18.
    const QString tidied = deviceName.trimmed().replace(whiteSpace, QStringLiteral(" "));
    const QList<uint> codePoints = tidied.toUcs4();
    const QList<uint> kept = codePoints.mid(0, kNameCodePoints);
    const QString cut = QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
    // An empty or all-blank name gives "Quaylet" without the prefix.
    return cut.isEmpty() ? QStringLiteral("Quaylet") : QStringLiteral("QL ") + cut;
}

namespace {

// The readable failure of a role that settled in a state other than powered on.
[[noreturn]] void failUnusable(BleState state) {
    // unsupported, unknown and poweredOn all fall through to the "does not support" text.
    switch (state) {
    case BleState::poweredOff: throw BluetoothUnavailableError(QStringLiteral("Bluetooth is turned off."));
    case BleState::unauthorized:
        throw BluetoothUnavailableError(QStringLiteral("Bluetooth access was refused. Check that the bluetooth "
                                                       "service is running and that your user may use it."));
    case BleState::unsupported:
    case BleState::unknown:
    case BleState::poweredOn: break;
    }
    throw BluetoothUnavailableError(QStringLiteral("This device does not support Bluetooth Low Energy."));
}

} // namespace

// The first check answers at once, so the wait, its subscription and its timer exist only for a
// role still in the unknown state.
QCoro::Task<void> bleReady(QPointer<platform::BleRole> role, platform::Clock &clock) {
    // A role destroyed before the call fails as a state error instead of being dereferenced.
    if (!role) throw platform::StateError(QStringLiteral("the Bluetooth role is gone"));
    const BleState now = role->state();
    if (now == BleState::poweredOn) co_return;
    // A settled state answers at once; only a role that has not heard from the
    // stack yet is worth waiting for.
    if (now != BleState::unknown) failUnusable(now);
    // The wait ends on whichever comes first: the first settled state or the 20-second timer.
    platform::Completer<BleState> settled;
    const auto subscription = QObject::connect(role, &platform::BleRole::stateChanged, role,
                                               [settled](BleState state) mutable {
                                                   // Further unknown reports are ignored and the wait
                                                   // goes on.
                                                   if (state != BleState::unknown) settled.complete(state);
                                               });
    auto timer = clock.schedule(kReadyLimit, [settled]() mutable {
        settled.fail(platform::NetworkError(QStringLiteral("Bluetooth did not become ready within 20 seconds"), true));
    });
    // The failure is caught so that the subscription and the timer are released on both paths
    // before it is rethrown.
    std::exception_ptr failure;
    BleState state = BleState::unknown;
    try {
        state = co_await settled;
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(subscription);
    timer->cancel();
    if (failure) std::rethrow_exception(failure);
    // A role that settles to off, unauthorized or unsupported fails with that state's own text.
    if (state != BleState::poweredOn) failUnusable(state);
}

} // namespace detail

// Pairs the device name, used for the local name, with the encoded identity text that the
// characteristic will hold.
BleIdentity bleIdentityOf(const QrPeer &peer) { return {peer.deviceName(), peer.encoded()}; }

QString validateQrIdentity(const QString &text, const platform::Clock &clock) {
    return QrPeer::parse(text, clock).encoded();
}

BleDiscovery::BleDiscovery(platform::BleRoles &roles, platform::Clock &clock, BleIdentityValidator validate,
                           QObject *parent)
    : QObject(parent), roles_(roles), clock_(clock), validate_(std::move(validate)) {}

// Cancels the repeating refresh and drops both state subscriptions. The refresh callback also
// checks its QPointer, so a late fire does nothing.
BleDiscovery::~BleDiscovery() {
    if (refreshTimer_) refreshTimer_->cancel();
    QObject::disconnect(peripheralStateSubscription_);
    QObject::disconnect(centralStateSubscription_);
}

// The peripheral role is made on first use, and its state changes are subscribed once with it.
platform::BlePeripheral &BleDiscovery::peripheral() {
    if (!peripheral_) {
        peripheral_ = roles_.makePeripheral();
        peripheralStateSubscription_ = connect(peripheral_.get(), &platform::BleRole::stateChanged, this,
                                               &BleDiscovery::onPeripheralState);
    }
    return *peripheral_;
}

// The central role is made lazily, like the peripheral, and is shared by every scan.
platform::BleCentral &BleDiscovery::central() {
    if (!central_) {
        central_ = roles_.makeCentral();
        // Only the scans care about the central's state, and they ask it themselves.
        centralStateSubscription_ = connect(central_.get(), &platform::BleRole::stateChanged, this, [](BleState) {});
    }
    return *central_;
}

// Powered on starts a reconciliation, so advertising resumes by itself when Bluetooth comes back.
void BleDiscovery::onPeripheralState(BleState state) {
    if (state == BleState::poweredOn) {
        reconcileInBackground();
        return;
    }
    // Whatever was published is gone or in doubt: the next reconciliation
    // rebuilds the service and restarts advertising.
    advertising_ = false;
    publishedJson_.reset();
}

// The reconciliation task is started and not awaited. Publication failures are caught and logged
// inside it.
void BleDiscovery::reconcileInBackground() { reconcileAdvertising(); }

QCoro::Task<void> BleDiscovery::startAdvertising(BleIdentity peer) {
    if (disposed_) co_return;
    const qint64 now = clock_.microsecondsSinceEpoch();
    // For example, a publication 45 s old is forgotten here, so the reconciliation below
    // republishes even an unchanged identity.
    if (publishedAt_ && now - *publishedAt_ > kForgetPublicationMicros) publishedAt_.reset();
    target_ = std::move(peer);
    // The refresh is armed once per advertising session; later calls only replace target_.
    // stopAdvertising cancels and clears it.
    if (!refreshTimer_) {
        refreshTimer_ = clock_.schedule(kRefreshPeriod, [self = QPointer<BleDiscovery>(this)] {
            if (self) self->reconcileInBackground();
        }, true);
    }
    co_await reconcileAdvertising();
}

QCoro::Task<void> BleDiscovery::reconcileAdvertising() {
    // While a publication runs, this pass ends at once. A target changed meanwhile is picked up by
    // a later pass, at most one refresh period later.
    if (disposed_ || publishing_ || !target_) co_return;
    const QString json = target_->encoded;
    if (publishedJson_ == json && publishedAt_ &&
        clock_.microsecondsSinceEpoch() - *publishedAt_ < kRepublishMicros) {
        co_return;
    }
    QPointer<BleDiscovery> self(this);
    // publishing_ holds this completer so that stopAdvertising can wait for the running
    // publication.
    platform::VoidCompleter done;
    publishing_ = done;
    std::exception_ptr failure;
    try {
        co_await publish(*target_);
    } catch (...) {
        failure = std::current_exception();
    }
    // Completed before the self check, so a waiting stopAdvertising resumes even when a failure
    // was caught.
    done.complete({});
    if (!self) co_return;
    if (failure) {
        qDebug().noquote() << QStringLiteral("Quaylet could not advertise over Bluetooth: ") +
                                  platform::describeError(failure);
        // After a failure both records are forgotten, so the next pass removes the services and
        // publishes from scratch.
        publishedJson_.reset();
        serviceAdded_ = false;
    }
    publishing_.reset();
}

QCoro::Task<void> BleDiscovery::publish(BleIdentity peer) {
    QPointer<BleDiscovery> self(this);
    // Throws when the peripheral does not become powered on. reconcileAdvertising catches and logs
    // it.
    co_await detail::bleReady(&peripheral(), clock_);
    // The target may have been changed or cleared during the wait. Then this pass ends without
    // publishing, and each later QPointer check guards against destruction during an await.
    if (!self || disposed_ || !target_ || !(*target_ == peer)) co_return;
    const QString json = peer.encoded;
    // A changed identity, or a service not known to be in place, rebuilds the service: stop
    // advertising, remove every service, then add one holding the JSON as UTF-8.
    if (json != publishedJson_ || !serviceAdded_) {
        if (advertising_) {
            advertising_ = false;
            co_await peripheral_->stopAdvertising();
            if (!self) co_return;
        }
        co_await peripheral_->removeAllServices();
        if (!self) co_return;
        co_await peripheral_->addService(detail::serviceUuid, detail::identityCharacteristicUuid, json.toUtf8());
        if (!self) co_return;
        serviceAdded_ = true;
    } else if (advertising_) {
        advertising_ = false;
        co_await peripheral_->stopAdvertising();
        if (!self) co_return;
    }
    co_await startAdvertisingWithin(detail::advertisedName(peer.deviceName));
    if (!self) co_return;
    qDebug().noquote() << QStringLiteral("Quaylet Bluetooth advertising started.");
    // Recorded only after advertising started. publishedAt_ starts the 120-second republish clock.
    advertising_ = true;
    publishedJson_ = json;
    publishedAt_ = clock_.microsecondsSinceEpoch();
}

QCoro::Task<void> BleDiscovery::startAdvertisingWithin(QString localName) {
    // One completer is raced by the platform start and a 10-second timer. The attempt number tells
    // this start apart from any later one.
    platform::VoidCompleter done;
    auto abandoned = std::make_shared<bool>(false);
    const quint64 attempt = ++advertisingAttempts_;
    auto timer = clock_.schedule(kAdvertisingStartLimit, [done, abandoned]() mutable {
        // A timer that fires after the start already finished does nothing.
        if (done.isCompleted()) return;
        *abandoned = true;
        done.fail(platform::NetworkError(QStringLiteral("the Bluetooth stack did not start advertising"), true));
    });
    // The watcher is started without being awaited; it settles done from the start's own outcome.
    watchAdvertisingStart(peripheral_->startAdvertising(localName, detail::advertisedServiceUuids), done, abandoned,
                          attempt);
    std::exception_ptr failure;
    try {
        co_await done;
    } catch (...) {
        failure = std::current_exception();
    }
    timer->cancel();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> BleDiscovery::watchAdvertisingStart(QCoro::Task<void> start, platform::VoidCompleter done,
                                                      std::shared_ptr<bool> abandoned, quint64 attempt) {
    QPointer<BleDiscovery> self(this);
    try {
        co_await start;
    } catch (...) {
        // A start that fails fails done. If the timer already failed done, nobody waits for this
        // outcome.
        done.fail(std::current_exception());
        co_return;
    }
    if (!*abandoned) {
        done.complete({});
        co_return;
    }
    // The start was given up for lost, so nothing will ever stop it: stop it
    // now, unless a newer start owns the advertisement by now.
    if (!self || !peripheral_ || attempt != advertisingAttempts_) co_return;
    // Failures of this clean-up stop are swallowed, since nothing waits on them.
    try {
        co_await peripheral_->stopAdvertising();
    } catch (...) {
    }
}

QCoro::Task<void> BleDiscovery::stopAdvertising() {
    QPointer<BleDiscovery> self(this);
    // Clearing the target first makes a running publish end at its next check, and keeps the
    // refresh from publishing again.
    target_.reset();
    if (refreshTimer_) {
        refreshTimer_->cancel();
        refreshTimer_.reset();
    }
    // Waits for the running publication so that its results are not recorded after this teardown.
    if (publishing_) {
        const platform::VoidCompleter running = *publishing_;
        co_await running; // never fails: the reconciliation catches everything
        if (!self) co_return;
    }
    // Forgetting these makes the next publish remove and re-add the service.
    publishedJson_.reset();
    publishedAt_.reset();
    serviceAdded_ = false;
    if (advertising_) {
        advertising_ = false;
        // A failed stop is logged only; advertising_ is already false either way.
        try {
            co_await peripheral_->stopAdvertising();
        } catch (...) {
            qDebug().noquote() << QStringLiteral("Quaylet could not stop Bluetooth advertising: ") +
                                      platform::describeError(std::current_exception());
        }
    }
}

QCoro::Task<void> BleDiscovery::dispose() {
    QPointer<BleDiscovery> self(this);
    // Set first, so any reconciliation or publish that starts during teardown returns at once.
    disposed_ = true;
    co_await stopAdvertising();
    if (!self) co_return;
    QObject::disconnect(centralStateSubscription_);
    QObject::disconnect(peripheralStateSubscription_);
}

std::unique_ptr<BleScan> BleDiscovery::scan() {
    // Each call makes a new BleScan over the same central role. run() is not awaited, so the scan
    // returned is already waiting for the role.
    std::unique_ptr<BleScan> scan(new BleScan(central(), clock_, validate_));
    scan->run();
    return scan;
}

} // namespace quaylet

#include "moc_ble_discovery.cpp"
