#pragma once

#include "platform/ble.h"
#include "platform/bluez/bluez_dbus.h"

#include <QDBusVirtualObject>

namespace platform::bluez {

class AdapterWatcher;

// The objects this process exports for BlueZ to read: the GATT application
// (an object manager with one primary service and one read-only
// characteristic) and the advertisement.
class ExportedTree : public QDBusVirtualObject {
public:
    explicit ExportedTree(QString basePath);

    const QString &basePath() const { return basePath_; }

    // A new generation of paths each time, so a late call of BlueZ for an old
    // registration never reads the new one.
    QString setApplication(const QString &serviceUuid, const QString &characteristicUuid, QByteArray value);
    void clearApplication();
    QString setAdvertisement(const QString &localName, const QStringList &serviceUuids);
    void clearAdvertisement();
    bool advertisementReleased() const { return advertisementReleased_; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    ManagedObjects applicationObjects() const;
    std::optional<InterfaceMap> objectAt(const QString &path) const;
    QDBusMessage readValue(const QDBusMessage &message) const;

    QString basePath_;
    quint64 generation_ = 0;
    QString appPath_, servicePath_, characteristicPath_;
    QString serviceUuid_, characteristicUuid_;
    QByteArray value_;
    QString advertisementPath_;
    QVariantMap advertisement_;
    bool advertisementReleased_ = false;
};

// The peripheral role over BlueZ's GattManager1 and LEAdvertisingManager1.
class Peripheral : public BlePeripheral {
    Q_OBJECT
public:
    explicit Peripheral(QDBusConnection bus);
    ~Peripheral() override;

    BleState state() const override;
    QCoro::Task<void> removeAllServices() override;
    QCoro::Task<void> addService(QString serviceUuid, QString characteristicUuid, QByteArray value) override;
    QCoro::Task<void> startAdvertising(QString localName, QStringList serviceUuids) override;
    QCoro::Task<void> stopAdvertising() override;

private:
    QString requireAdapter() const;
    void forgetRegistrations();

    QDBusConnection bus_;
    AdapterWatcher *adapter_;
    std::unique_ptr<ExportedTree> tree_;
    QString registeredApp_;       // application path BlueZ holds, if any
    QString registeredAdapter_;   // adapter it was registered with
    QString registeredAdvertisement_;
};

// Legacy advertising leaves 29 bytes for the name in the scan response; the
// name is cut there at a code-point boundary so no character is split.
QString fitLocalName(const QString &name);

} // namespace platform::bluez
