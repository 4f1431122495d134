#pragma once

#include "app/transfer/qr_identity_io.h"
#include "platform/async.h"
#include "platform/ble.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quaylet {

namespace detail {

inline const QString shortServiceUuid = QStringLiteral("0000fd9e-0000-1000-8000-00805f9b34fb");
inline const QString serviceUuid = QStringLiteral("de82a5aa-9d67-4c95-ae8a-3b9ea7e12710");
inline const QString identityCharacteristicUuid = QStringLiteral("de82a5ab-9d67-4c95-ae8a-3b9ea7e12710");
// In this order.
inline const QStringList advertisedServiceUuids{shortServiceUuid, serviceUuid};

// The local name to advertise for `deviceName`: "QL " and at most 18 code
// points of the tidied name, or "Quaylet" when nothing is left.
QString advertisedName(const QString &deviceName);

} // namespace detail

// The adapter settled in a state in which Bluetooth cannot be used. `reason()`
// is the readable text alone ("Bluetooth is turned off."); `message()` carries
// the state-error prefix like every StateError.
class BluetoothUnavailableError : public platform::StateError {
public:
    explicit BluetoothUnavailableError(QString reason) : StateError(reason), reason_(std::move(reason)) {}
    const QString &reason() const { return reason_; }

private:
    QString reason_;
};

// The identity to advertise: the device name for the local name, and the
// identity JSON text that the characteristic holds (the record's `encoded`
// text, compared as a whole to tell a changed identity from an unchanged one).
struct BleIdentity {
    QString deviceName;
    QString encoded;
    bool operator==(const BleIdentity &other) const = default;
};

// Validates an identity text read from a nearby device (an invalid or expired
// one throws) and returns its canonical text.
using BleIdentityValidator = std::function<QString(const QString &text, const platform::Clock &clock)>;

BleIdentity bleIdentityOf(const QrPeer &peer);
// The identity record's own validation (QrPeer::parse); its `encoded` text.
QString validateQrIdentity(const QString &text, const platform::Clock &clock);

class BleDiscovery;

// One listening of BleDiscovery::scan(): identities as they are read, at most
// one per device per scan, and at most one failure, after which nothing more
// comes. Both are delivered from the event loop, so the listener can connect
// after scan() returned. Destroying it (or cancel()) stops discovery.
class BleScan : public QObject {
    Q_OBJECT
public:
    ~BleScan() override;
    void cancel();

signals:
    void found(const QString &identityJson);
    void failed(std::exception_ptr error);

private:
    friend class BleDiscovery;
    BleScan(platform::BleCentral &central, platform::Clock &clock, BleIdentityValidator validate);
    QCoro::Task<void> run();
    void onAdvertised(const platform::BleAdvertisement &advertisement);
    QCoro::Task<void> readDevice(QString peripheralId);
    void fail(std::exception_ptr error);
    void deliver(const QString &identityJson);
    void stop();

    QPointer<platform::BleCentral> central_;
    platform::Clock &clock_;
    BleIdentityValidator validate_;
    QMetaObject::Connection discoverySubscription_;
    QSet<QString> resolved_;
    QSet<QString> reading_;
    int loggedAdvertisements_ = 0;
    bool discoveryStarted_ = false;
    bool closed_ = false;    // nothing more is reported (failed or cancelled)
    bool cancelled_ = false; // the listener cancelled
};

// Publishes this device's identity over Bluetooth LE while receiving is on,
// and finds the identities that nearby devices publish.
class BleDiscovery : public QObject {
    Q_OBJECT
public:
    BleDiscovery(platform::BleRoles &roles, platform::Clock &clock,
                 BleIdentityValidator validate = validateQrIdentity, QObject *parent = nullptr);
    ~BleDiscovery() override;

    // Completes after one reconciliation; Bluetooth failures are logged, never
    // passed on.
    QCoro::Task<void> startAdvertising(BleIdentity identity);
    QCoro::Task<void> startAdvertising(const QrPeer &peer) { return startAdvertising(bleIdentityOf(peer)); }
    QCoro::Task<void> stopAdvertising();
    QCoro::Task<void> dispose();
    // Listening starts at once (the first log line, the wait for the central
    // role); events arrive from the event loop.
    std::unique_ptr<BleScan> scan();

private:
    platform::BlePeripheral &peripheral();
    platform::BleCentral &central();
    void onPeripheralState(platform::BleState state);
    void reconcileInBackground();
    QCoro::Task<void> reconcileAdvertising();
    QCoro::Task<void> publish(BleIdentity peer);
    QCoro::Task<void> startAdvertisingWithin(QString localName);
    QCoro::Task<void> watchAdvertisingStart(QCoro::Task<void> start, platform::VoidCompleter done,
                                            std::shared_ptr<bool> abandoned, quint64 attempt);

    platform::BleRoles &roles_;
    platform::Clock &clock_;
    BleIdentityValidator validate_;
    std::optional<BleIdentity> target_;
    std::optional<QString> publishedJson_;
    std::optional<qint64> publishedAt_; // microseconds since the epoch
    std::shared_ptr<platform::TimerHandle> refreshTimer_;
    std::optional<platform::VoidCompleter> publishing_;
    bool disposed_ = false;
    bool advertising_ = false;
    bool serviceAdded_ = false;
    quint64 advertisingAttempts_ = 0;
    std::unique_ptr<platform::BleCentral> central_;
    std::unique_ptr<platform::BlePeripheral> peripheral_;
    QMetaObject::Connection centralStateSubscription_;
    QMetaObject::Connection peripheralStateSubscription_;
};

namespace detail {

// Waits until `role` is powered on: at once when it is, failing at once with
// the state's own text when it settled otherwise, and waiting for its first
// settled state, at most 20 seconds, only while it has none yet.
QCoro::Task<void> bleReady(QPointer<platform::BleRole> role, platform::Clock &clock);

} // namespace detail

} // namespace quaylet
