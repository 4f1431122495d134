/*
 * Runs one scan for nearby identities. run waits for the central role to be powered on, subscribes
 * to advertisements and starts discovery. Each advertisement naming an identity service starts a
 * background readDevice, at most one per device at a time. readDevice connects, finds the identity
 * characteristic, reads and validates it, then disconnects. Found identities and the single
 * failure are emitted through queued calls. stop, reached by cancel, by fail or from the
 * destructor, acts only once because of closed_.
 */
#include "app/devices/ble_discovery.h"

#include "app/devices/ble_time_limit.h"

#include <QDebug>
#include <QStringDecoder>

using namespace std::chrono_literals;

namespace quaylet {

namespace {

// Only the first 12 advertisements of each scan are logged, so a busy place does not flood the
// log.
constexpr int kLoggedAdvertisements = 12;
// Connecting, discovering and reading each get their own 10 s, so one device may take up to 30 s.
constexpr auto kDeviceStepLimit = 10s;

QString strictUtf8(const QByteArray &bytes) {
    // Stateless decoding reports an invalid sequence as an error instead of carrying it over. Any
    // error throws instead of returning replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw platform::FormatError(QStringLiteral("the identity is not valid UTF-8"));
    return text;
}

bool advertisesIdentity(const platform::BleAdvertisement &advertisement) {
    // Either identity UUID counts, compared without regard to case.
    for (const QString &uuid : advertisement.serviceUuids) {
        if (uuid.compare(detail::shortServiceUuid, Qt::CaseInsensitive) == 0 ||
            uuid.compare(detail::serviceUuid, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

BleScan::BleScan(platform::BleCentral &central, platform::Clock &clock, BleIdentityValidator validate)
    : central_(&central), clock_(clock), validate_(std::move(validate)) {}

BleScan::~BleScan() { stop(); }

void BleScan::cancel() {
    // cancelled_ also suppresses found signals that are already queued; closed_ alone would not.
    cancelled_ = true;
    stop();
}

void BleScan::stop() {
    if (closed_) return;
    closed_ = true;
    QObject::disconnect(discoverySubscription_);
    // Discovery is stopped only if it was started and the role still exists. The stop runs in the
    // background, and its outcome goes into a completer nobody awaits.
    if (discoveryStarted_ && central_) {
        discoveryStarted_ = false;
        detail::forwardResult(central_->stopDiscovery(), platform::VoidCompleter()); // a failed stop changes nothing
    }
}

void BleScan::fail(std::exception_ptr error) {
    stop();
    // Queued, so a listener that connects right after scan() returned still receives it.
    QMetaObject::invokeMethod(this, [this, error] { emit failed(error); }, Qt::QueuedConnection);
}

void BleScan::deliver(const QString &identityJson) {
    // A queued delivery is dropped if the listener cancelled before it ran.
    QMetaObject::invokeMethod(this, [this, identityJson] {
        if (!cancelled_) emit found(identityJson);
    }, Qt::QueuedConnection);
}

QCoro::Task<void> BleScan::run() {
    QPointer<BleScan> self(this);
    // A scan cancelled before run, or whose role is already gone, does nothing and reports
    // nothing.
    if (closed_ || !central_) co_return;
    qDebug().noquote() << QStringLiteral("Quaylet BLE scan asked for (state=%1).")
                              .arg(platform::bleStateName(central_->state()));
    std::exception_ptr failure;
    try {
        co_await detail::bleReady(central_.data(), clock_);
    } catch (...) {
        failure = std::current_exception();
    }
    // A scan cancelled or destroyed during the wait ends silently.
    if (!self || closed_) co_return;
    if (failure || !central_) {
        fail(failure ? failure : std::make_exception_ptr(platform::StateError(QStringLiteral("the Bluetooth role is gone"))));
        co_return;
    }

    // Per-run bookkeeping is reset before advertisements can arrive.
    resolved_.clear();
    reading_.clear();
    loggedAdvertisements_ = 0;
    // Subscribing before discovery starts means no early advertisement is missed.
    discoverySubscription_ = connect(central_.data(), &platform::BleCentral::advertised, this, &BleScan::onAdvertised);
    qDebug().noquote() << QStringLiteral("Quaylet BLE scan starting discovery.");
    discoveryStarted_ = true; // so that a cancel while it starts stops it again
    try {
        co_await central_->startDiscovery();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || closed_) co_return;
    if (failure) {
        fail(failure);
        co_return;
    }
    qDebug().noquote() << QStringLiteral("Quaylet BLE scan running.");
}

void BleScan::onAdvertised(const platform::BleAdvertisement &advertisement) {
    if (closed_) return;
    if (loggedAdvertisements_ < kLoggedAdvertisements) {
        ++loggedAdvertisements_;
        qDebug().noquote() << QStringLiteral("Quaylet BLE saw %1 services=[%2]")
                                  .arg(advertisement.localName.value_or(QStringLiteral("(unnamed)")),
                                       advertisement.serviceUuids.join(QStringLiteral(", ")));
    }
    if (!advertisesIdentity(advertisement)) return;
    const QString &key = advertisement.peripheralId;
    // A device being read, or already resolved, is skipped. A failed read leaves the device in
    // neither set, so its next advertisement retries it.
    if (resolved_.contains(key) || reading_.contains(key)) return;
    reading_.insert(key);
    readDevice(key);
}

QCoro::Task<void> BleScan::readDevice(QString peripheralId) {
    QPointer<BleScan> self(this);
    // Locals are kept for the coroutine's whole run. central is rechecked after each await because
    // the role can be destroyed meanwhile.
    QPointer<platform::BleCentral> central = central_;
    platform::Clock &clock = clock_;
    const BleIdentityValidator validate = validate_;
    std::optional<QString> peer;
    try {
        if (!central) throw platform::StateError(QStringLiteral("the Bluetooth role is gone"));
        co_await detail::withTimeLimit(clock, central->connectTo(peripheralId), kDeviceStepLimit,
                                       QStringLiteral("connecting to the device timed out"));
        if (!central) throw platform::StateError(QStringLiteral("the Bluetooth role is gone"));
        const QList<platform::BleServiceInfo> services =
            co_await detail::withTimeLimit(clock, central->discoverServices(peripheralId), kDeviceStepLimit,
                                           QStringLiteral("discovering the device's services timed out"));
        std::optional<platform::BleCharacteristicInfo> characteristic;
        // Only the first service with the identity UUID is searched, even if it lacks the
        // characteristic.
        for (const platform::BleServiceInfo &service : services) {
            if (service.uuid.compare(detail::serviceUuid, Qt::CaseInsensitive) != 0) continue;
            for (const platform::BleCharacteristicInfo &c : service.characteristics) {
                if (c.uuid.compare(detail::identityCharacteristicUuid, Qt::CaseInsensitive) == 0) {
                    characteristic = c;
                    break;
                }
            }
            break; // only the first identity service counts
        }
        // A device without a readable identity characteristic yields nothing and is not logged.
        if (characteristic && characteristic->readable) {
            if (!central) throw platform::StateError(QStringLiteral("the Bluetooth role is gone"));
            const QByteArray value = co_await detail::withTimeLimit(clock, central->read(peripheralId, *characteristic),
                                                                    kDeviceStepLimit,
                                                                    QStringLiteral("reading the identity timed out"));
            // The validator throws on an invalid identity; the catch below logs it like any other
            // step failure.
            peer = validate(strictUtf8(value), clock);
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Quaylet skipped a nearby Bluetooth device: ") +
                                  platform::describeError(std::current_exception());
    }
    if (self) {
        reading_.remove(peripheralId);
        // A device counts as resolved only after a successful read, and nothing is delivered once
        // the scan closed.
        if (peer && !closed_) {
            resolved_.insert(peripheralId);
            deliver(*peer);
        }
    }
    // The disconnect is attempted whether or not the read succeeded, and even after the scan is
    // gone. Its failure is ignored.
    if (central) {
        try {
            co_await central->disconnectFrom(peripheralId);
        } catch (...) {
        }
    }
}

} // namespace quaylet

