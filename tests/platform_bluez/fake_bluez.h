#pragma once

#include "platform/bluez/bluez_dbus.h"
#include "tests/support/private_bus.h"

#include <QDBusVirtualObject>
#include <QObject>
#include <optional>

namespace testsupport {

struct FakeCharacteristic {
    QString uuid;
    QStringList flags;
    QByteArray value;
};

struct FakeGattService {
    QString uuid;
    QList<FakeCharacteristic> characteristics;
};

struct FakeDevice {
    QString address; // "AA:BB:CC:DD:EE:01"
    std::optional<QString> name;
    QStringList uuids;
    QList<FakeGattService> services; // appear once connected, as BlueZ resolves them
};

// What a registered advertisement held, with the legacy data sizes BlueZ
// would build from it.
struct SeenAdvertisement {
    QString path;
    QVariantMap properties;
    int advertisingBytes = 0;
    int scanResponseBytes = 0;
};

struct SeenApplication {
    QString owner;
    QString path;
    QString serviceUuid;
    QString characteristicPath;
    QString characteristicUuid;
    QStringList characteristicFlags;
};

// Plays BlueZ on a private bus: an object manager with one adapter, devices,
// and the GATT and advertising managers, checking what a peripheral registers
// the way BlueZ does (it calls back into the registering process).
class FakeBluez : public QDBusVirtualObject {
public:
    explicit FakeBluez(PrivateBus &bus);
    ~FakeBluez() override;

    // Taking and leaving the bus name; leaving drops every registration, as a
    // BlueZ restart does. The object tree survives for the next start.
    void start();
    void stop();

    void addAdapter(bool powered, bool leManagers = true);
    void setPowered(bool powered);
    QString addDevice(const FakeDevice &device);
    // One more advertisement of a known device (BlueZ reports it as an RSSI change).
    void advertiseAgain(const QString &devicePath);

    // Reads the published characteristic at `offset`, as BlueZ does for a
    // remote reader: the value or the peripheral's error name.
    QCoro::Task<QDBusMessage> readPublished(quint16 offset);

    QStringList calls; // "Interface.Member" of every call received
    QVariantMap discoveryFilter;
    bool discovering = false;
    std::optional<SeenApplication> application;
    std::optional<SeenAdvertisement> advertisement;
    QString lastRejection; // why the last registration was refused
    QStringList connectedDevices;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    static constexpr const char *kAdapterPath = "/org/bluez/hci0";

    void emitInterfacesAdded(const QString &path);
    void emitInterfacesRemoved(const QString &path, const QStringList &interfaces);
    void emitPropertiesChanged(const QString &path, const QString &interface, const QVariantMap &changed);
    void reply(const QDBusMessage &message, const QVariantList &arguments = {});
    void fail(const QDBusMessage &message, const QString &name, const QString &text = QStringLiteral("failed"));
    bool handleAdapter(const QDBusMessage &message);
    bool handleDevice(const QDBusMessage &message);
    QCoro::Task<void> registerApplication(QDBusMessage message);
    QCoro::Task<void> registerAdvertisement(QDBusMessage message);
    void connectDevice(const QString &path);
    void disconnectDevice(const QString &path);

    PrivateBus &bus_;
    std::optional<QDBusConnection> connection_;
    platform::bluez::ManagedObjects objects_;
    std::map<QString, FakeDevice> devices_;
    int rssi_ = -60;
};

} // namespace testsupport
