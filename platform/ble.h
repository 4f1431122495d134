#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {

// The adapter state as one role sees it. `unknown` is anything not settled yet
// (the role was just made and has not heard from the stack).
enum class BleState { unknown, poweredOn, poweredOff, unauthorized, unsupported };

// "unknown", "poweredOn", "poweredOff", "unauthorized", "unsupported".
QString bleStateName(BleState state);

// One advertisement seen while discovering.
struct BleAdvertisement {
    QString peripheralId; // stable for the device while the stack knows it
    std::optional<QString> localName;
    QStringList serviceUuids; // lower-case 128-bit text form
};

struct BleCharacteristicInfo {
    QString uuid;
    QString handle; // what read() needs to find the characteristic again
    bool readable = false;
};

struct BleServiceInfo {
    QString uuid;
    QList<BleCharacteristicInfo> characteristics;
};

// What both roles share: the adapter state. A role reports its first settled
// state as a change after it was made (from the event loop, so the maker can
// subscribe first), and every later change.
class BleRole : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual BleState state() const = 0;

signals:
    void stateChanged(platform::BleState state);
};

// Publishes one GATT service and advertises.
class BlePeripheral : public BleRole {
    Q_OBJECT
public:
    using BleRole::BleRole;
    virtual QCoro::Task<void> removeAllServices() = 0;
    // One primary service holding one read-only characteristic of fixed value.
    virtual QCoro::Task<void> addService(QString serviceUuid, QString characteristicUuid, QByteArray value) = 0;
    virtual QCoro::Task<void> startAdvertising(QString localName, QStringList serviceUuids) = 0;
    virtual QCoro::Task<void> stopAdvertising() = 0;
};

// Finds advertising devices and reads a characteristic from them.
class BleCentral : public BleRole {
    Q_OBJECT
public:
    using BleRole::BleRole;
    // Without a service filter; repeated advertisements of a device are reported
    // again, and devices the stack already knows are reported when it starts.
    virtual QCoro::Task<void> startDiscovery() = 0;
    virtual QCoro::Task<void> stopDiscovery() = 0;
    virtual QCoro::Task<void> connectTo(QString peripheralId) = 0;
    virtual QCoro::Task<QList<BleServiceInfo>> discoverServices(QString peripheralId) = 0;
    virtual QCoro::Task<QByteArray> read(QString peripheralId, BleCharacteristicInfo characteristic) = 0;
    virtual QCoro::Task<void> disconnectFrom(QString peripheralId) = 0;

signals:
    void advertised(const platform::BleAdvertisement &advertisement);
};

// Makes the roles on first use.
class BleRoles {
public:
    virtual ~BleRoles() = default;
    virtual std::unique_ptr<BlePeripheral> makePeripheral() = 0;
    virtual std::unique_ptr<BleCentral> makeCentral() = 0;
};

} // namespace platform
