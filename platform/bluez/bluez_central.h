/*
 * Declares the BlueZ central role. Peripheral ids are device object paths under the watched
 * adapter. Two maps keyed by those paths hold the cached Device1 properties and the pending
 * service-resolution waiters.
 */
#pragma once

#include "platform/async.h"
#include "platform/ble.h"
#include "platform/bluez/bluez_dbus.h"

#include <map>
#include <vector>

namespace platform::bluez {

class AdapterWatcher;

// The central role over BlueZ's Adapter1 discovery and Device1 objects. A
// peripheral id is the device's object path.
class Central : public BleCentral {
    Q_OBJECT
public:
    explicit Central(QDBusConnection bus);
    ~Central() override;

    BleState state() const override;
    QCoro::Task<void> startDiscovery() override;
    QCoro::Task<void> stopDiscovery() override;
    QCoro::Task<void> connectTo(QString peripheralId) override;
    QCoro::Task<QList<BleServiceInfo>> discoverServices(QString peripheralId) override;
    QCoro::Task<QByteArray> read(QString peripheralId, BleCharacteristicInfo characteristic) override;
    QCoro::Task<void> disconnectFrom(QString peripheralId) override;

private slots:
    void onInterfacesChanged(const QDBusMessage &message);
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated,
                             const QDBusMessage &message);

private:
    QString requireAdapter() const;
    QString requireDevice(const QString &peripheralId) const;
    bool isDeviceOfAdapter(const QString &path) const;
    void report(const QString &path);
    void settleResolution(const QString &path, bool resolved);

    QDBusConnection bus_;
    // A child QObject of this role, so it is destroyed with it.
    AdapterWatcher *adapter_;
    // Gates report(). It is set once startDiscovery has loaded the known devices, and cleared by
    // stopDiscovery and when BlueZ leaves the bus.
    bool discovering_ = false;
    std::map<QString, QVariantMap> devices_; // Device1 properties by path
    // Several discoverServices calls for one device share one entry, and all of them are settled
    // together.
    std::map<QString, std::vector<Completer<bool>>> resolutionWaiters_;
};

} // namespace platform::bluez
