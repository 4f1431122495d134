/*
 * Plays the BlueZ daemon on a private D-Bus. A virtual object registered at "/" with SubPath
 * answers method calls from an in-memory tree of objects, interfaces and properties (objects_) and
 * announces changes with InterfacesAdded, InterfacesRemoved and PropertiesChanged. Tests shape the
 * tree with addAdapter and addDevice, then start() exports it and owns the service name. stop()
 * drops the connection and forgets registrations and discovery but keeps the tree, so a later
 * start() looks like a restarted daemon. Registration requests are read back from the client over
 * the bus before they are answered; accepted ones land in application or advertisement, and a
 * refusal leaves its reason in lastRejection.
 */
#include "tests/platform_bluez/fake_bluez.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QTimer>

#include <qcoro/qcorodbus.h>

using namespace platform::bluez;

namespace testsupport {

namespace {

// Payload limit of a legacy advertising packet and of a legacy scan response.
constexpr int kLegacyDataBytes = 31;
// Tail of the Bluetooth base UUID. UUIDs ending with it are counted as short forms.
const QString kBaseSuffix = QStringLiteral("-0000-1000-8000-00805f9b34fb");

// Matching is done in lowercase. For example, "0000fd9e-0000-1000-8000-00805f9b34fb" counts 2
// bytes, "1234abcd" followed by the base tail counts 4, and anything else counts 16.
int uuidBytes(const QString &uuid) {
    const QString lower = uuid.toLower();
    if (!lower.endsWith(kBaseSuffix)) return 16;
    return lower.startsWith(QStringLiteral("0000")) ? 2 : 4;
}

// The legacy advertising data BlueZ builds: the flags, then one list per UUID
// size. The local name goes to the scan response.
std::pair<int, int> legacySizes(const QVariantMap &properties) {
    // The flags element takes 3 bytes: length, type and one byte of flags.
    int advertising = 3;
    std::map<int, int> groups;
    for (const QString &uuid : properties.value(QStringLiteral("ServiceUUIDs")).toStringList()) {
        // UUIDs are grouped by size, and each group costs a 2-byte header plus its UUID bytes. One
        // 16-bit and one 128-bit UUID give 3 + (2 + 2) + (2 + 16) = 25.
        groups[uuidBytes(uuid)] += uuidBytes(uuid);
    }
    for (const auto &[size, bytes] : groups) advertising += 2 + bytes;
    int scan = 0;
    if (properties.contains(QStringLiteral("LocalName"))) {
        // The name is counted in UTF-8 bytes plus a 2-byte header. A name without LocalName leaves
        // the scan response at 0.
        scan += 2 + static_cast<int>(properties.value(QStringLiteral("LocalName")).toString().toUtf8().size());
    }
    return {advertising, scan};
}

// Pads to four lowercase hex digits, so 1 becomes "0001" and 26 becomes "001a".
QString hexHandle(int handle) { return QStringLiteral("%1").arg(handle, 4, 16, QLatin1Char('0')); }

} // namespace

FakeBluez::FakeBluez(PrivateBus &bus) : bus_(bus) { registerTypes(); }

// Stopping releases the bus connection and the exported tree.
FakeBluez::~FakeBluez() { stop(); }

void FakeBluez::start() {
    connection_ = bus_.connect();
    // SubPath sends calls for every path below "/" to handleMessage, so no objects need exporting
    // one by one.
    if (!connection_->registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath)) {
        throw std::runtime_error("cannot export the fake BlueZ tree");
    }
    // The tree is exported before the name is owned, so a client that sees the name appear can
    // already query it.
    if (!connection_->registerService(kService)) throw std::runtime_error("cannot own org.bluez");
}

void FakeBluez::stop() {
    // Does nothing when not started, so an explicit stop followed by the destructor is harmless.
    if (!connection_) return;
    connection_->unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    bus_.disconnect(*connection_);
    connection_.reset();
    // objects_ and devices_ survive, so a later start serves the same adapter and devices.
    // Registrations and discovery are lost, as with a daemon restart.
    application.reset();
    advertisement.reset();
    discovering = false;
}

void FakeBluez::addAdapter(bool powered, bool leManagers) {
    InterfaceMap interfaces{{kAdapter,
                             {{QStringLiteral("Address"), QStringLiteral("00:11:22:33:44:55")},
                              {QStringLiteral("Powered"), powered},
                              {QStringLiteral("Discovering"), false}}}};
    // Without the LE managers the adapter offers neither GATT nor advertising registration.
    if (leManagers) {
        interfaces.insert(kGattManager, {});
        interfaces.insert(kAdvertisingManager, {{QStringLiteral("ActiveInstances"), quint8(0)}});
    }
    objects_.insert(QDBusObjectPath(QString::fromLatin1(kAdapterPath)), interfaces);
    // Before start() this sends nothing, and clients then see the adapter through
    // GetManagedObjects.
    emitInterfacesAdded(QString::fromLatin1(kAdapterPath));
}

void FakeBluez::setPowered(bool powered) {
    const QDBusObjectPath path(QString::fromLatin1(kAdapterPath));
    // The tree is updated before the signal, so a client that re-reads on the signal gets the new
    // value.
    objects_[path][kAdapter].insert(QStringLiteral("Powered"), powered);
    emitPropertiesChanged(path.path(), kAdapter, {{QStringLiteral("Powered"), powered}});
}

QString FakeBluez::addDevice(const FakeDevice &device) {
    // The device path comes from the address with colons turned into underscores, for example
    // "AA:00:00:00:00:07" becomes dev_AA_00_00_00_00_07 under the adapter.
    QString path = QString::fromLatin1(kAdapterPath) + QStringLiteral("/dev_") +
                   QString(device.address).replace(QLatin1Char(':'), QLatin1Char('_'));
    QVariantMap properties{{QStringLiteral("Address"), device.address},
                           {QStringLiteral("Alias"), device.name.value_or(device.address)},
                           {QStringLiteral("UUIDs"), device.uuids},
                           {QStringLiteral("Connected"), false},
                           {QStringLiteral("ServicesResolved"), false},
                           {QStringLiteral("RSSI"), qint16(rssi_)},
                           {QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kAdapterPath)))}};
    if (device.name) properties.insert(QStringLiteral("Name"), *device.name);
    objects_.insert(QDBusObjectPath(path), InterfaceMap{{kDevice, properties}});
    // The description is kept so that connectDevice can build its GATT objects later.
    devices_[path] = device;
    emitInterfacesAdded(path);
    return path;
}

void FakeBluez::advertiseAgain(const QString &devicePath) {
    // rssi_ is shared by all devices and drops by one on every call, so each call yields a value
    // different from any before it and always produces a PropertiesChanged.
    const qint16 rssi = qint16(--rssi_);
    objects_[QDBusObjectPath(devicePath)][kDevice].insert(QStringLiteral("RSSI"), rssi);
    emitPropertiesChanged(devicePath, kDevice, {{QStringLiteral("RSSI"), rssi}});
}

QCoro::Task<QDBusMessage> FakeBluez::readPublished(quint16 offset) {
    // Needs a registered application and a running connection.
    if (!application || !connection_) throw std::runtime_error("nothing published");
    // Calls the registering client at the characteristic path it registered, passing an MTU of 23
    // and a device path in the options as BlueZ would.
    auto message = QDBusMessage::createMethodCall(application->owner, application->characteristicPath,
                                                  kGattCharacteristic, QStringLiteral("ReadValue"))
                   << QVariantMap{{QStringLiteral("offset"), QVariant::fromValue(offset)},
                                  {QStringLiteral("mtu"), QVariant::fromValue(quint16(23))},
                                  {QStringLiteral("device"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_01")))}};
    co_return co_await call(*connection_, message);
}

// ---- signals and replies ----

void FakeBluez::emitInterfacesAdded(const QString &path) {
    // Each emitter sends nothing while stopped, and the tree still changes.
    if (!connection_) return;
    auto signal = QDBusMessage::createSignal(QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"));
    // Carries every interface and property the path holds.
    signal << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(objects_.value(QDBusObjectPath(path)));
    connection_->send(signal);
}

void FakeBluez::emitInterfacesRemoved(const QString &path, const QStringList &interfaces) {
    if (!connection_) return;
    auto signal = QDBusMessage::createSignal(QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"));
    signal << QVariant::fromValue(QDBusObjectPath(path)) << interfaces;
    connection_->send(signal);
}

void FakeBluez::emitPropertiesChanged(const QString &path, const QString &interface, const QVariantMap &changed) {
    if (!connection_) return;
    auto signal = QDBusMessage::createSignal(path, kProperties, QStringLiteral("PropertiesChanged"));
    // The list of invalidated properties is always empty, because every change is sent with its
    // value.
    signal << interface << changed << QStringList();
    connection_->send(signal);
}

void FakeBluez::reply(const QDBusMessage &message, const QVariantList &arguments) {
    auto answer = message.createReply(arguments);
    if (connection_) connection_->send(answer);
}

void FakeBluez::fail(const QDBusMessage &message, const QString &name, const QString &text) {
    if (connection_) connection_->send(message.createErrorReply(name, text));
}

QString FakeBluez::introspect(const QString &) const { return {}; }

bool FakeBluez::handleMessage(const QDBusMessage &message, const QDBusConnection &) {
    // Replies and signals are left unhandled.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // Logged before dispatch, so refused and unknown calls are recorded too.
    calls << message.interface() + QLatin1Char('.') + message.member();
    const QString path = message.path();
    const QString member = message.member();

    // Only the root answers GetManagedObjects, with the whole tree.
    if (message.interface() == kObjectManager && member == QLatin1String("GetManagedObjects") &&
        path == QLatin1String("/")) {
        reply(message, {QVariant::fromValue(objects_)});
        return true;
    }
    // Unknown paths fail with UnknownObject whatever the interface.
    const auto object = objects_.constFind(QDBusObjectPath(path));
    if (object == objects_.constEnd()) {
        fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), path);
        return true;
    }
    if (message.interface() == kProperties) {
        const QString interface = message.arguments().value(0).toString();
        // An interface the object lacks gives an empty map: GetAll returns it empty and Get fails
        // with InvalidArgs.
        const QVariantMap properties = object->value(interface);
        if (member == QLatin1String("GetAll")) {
            reply(message, {QVariant::fromValue(properties)});
        } else if (member == QLatin1String("Get")) {
            const QString name = message.arguments().value(1).toString();
            if (!properties.contains(name)) {
                fail(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), name);
            } else {
                reply(message, {QVariant::fromValue(QDBusVariant(properties.value(name)))});
            }
        } else if (member == QLatin1String("Set") && interface == kAdapter &&
                   message.arguments().value(1).toString() == QLatin1String("Powered")) {
            reply(message);
            setPowered(message.arguments().value(2).value<QDBusVariant>().variant().toBool());
        } else {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
        }
        return true;
    }
    if (path == QLatin1String(kAdapterPath)) return handleAdapter(message);
    return handleDevice(message);
}

bool FakeBluez::handleAdapter(const QDBusMessage &message) {
    const QString member = message.member();
    // Read from the tree, so it reflects setPowered and writes made through Set.
    const bool powered = objects_.value(QDBusObjectPath(QString::fromLatin1(kAdapterPath)))
                             .value(kAdapter).value(QStringLiteral("Powered")).toBool();
    if (message.interface() == kAdapter) {
        if (member == QLatin1String("SetDiscoveryFilter")) {
            // Kept whole so tests can inspect the filter.
            discoveryFilter = variantMapOf(message.arguments().value(0));
            reply(message);
        } else if (member == QLatin1String("StartDiscovery")) {
            // Starting needs a powered adapter; a second start while discovering also succeeds.
            if (!powered) {
                fail(message, QStringLiteral("org.bluez.Error.NotReady"), QStringLiteral("Resource Not Ready"));
                return true;
            }
            discovering = true;
            reply(message);
        } else if (member == QLatin1String("StopDiscovery")) {
            // Stopping when not discovering fails as BlueZ does.
            if (!discovering) {
                fail(message, QStringLiteral("org.bluez.Error.Failed"), QStringLiteral("No discovery started"));
                return true;
            }
            discovering = false;
            reply(message);
        } else {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
        }
        return true;
    }
    if (message.interface() == kGattManager && member == QLatin1String("RegisterApplication")) {
        // The coroutine sends its own reply after a round trip to the client, so the call is
        // counted as handled at once.
        registerApplication(message);
        return true;
    }
    if (message.interface() == kGattManager && member == QLatin1String("UnregisterApplication")) {
        const QString app = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
        // Both the path and the sender's bus name must match the held application.
        if (!application || application->path != app || application->owner != message.service()) {
            fail(message, QStringLiteral("org.bluez.Error.DoesNotExist"), QStringLiteral("Does Not Exist"));
            return true;
        }
        application.reset();
        reply(message);
        return true;
    }
    if (message.interface() == kAdvertisingManager && member == QLatin1String("RegisterAdvertisement")) {
        registerAdvertisement(message);
        return true;
    }
    if (message.interface() == kAdvertisingManager && member == QLatin1String("UnregisterAdvertisement")) {
        const QString path = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
        // Only the path is compared for advertisements.
        if (!advertisement || advertisement->path != path) {
            fail(message, QStringLiteral("org.bluez.Error.DoesNotExist"), QStringLiteral("Does Not Exist"));
            return true;
        }
        advertisement.reset();
        reply(message);
        return true;
    }
    fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    return true;
}

QCoro::Task<void> FakeBluez::registerApplication(QDBusMessage message) {
    // BlueZ answers only after it has read the application's objects back.
    lastRejection.clear();
    // The message is taken by value so it stays valid in the coroutine frame across the
    // suspension.
    const QString owner = message.service();
    const QString app = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
    auto list = QDBusMessage::createMethodCall(owner, app, kObjectManager, QStringLiteral("GetManagedObjects"));
    const QDBusMessage answer = co_await call(*connection_, list);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        lastRejection = QStringLiteral("GetManagedObjects failed: ") + answer.errorName();
        fail(message, QStringLiteral("org.bluez.Error.Failed"), lastRejection);
        co_return;
    }
    const ManagedObjects objects = managedObjectsOf(answer);
    SeenApplication seen{owner, app};
    QString servicePath;
    int services = 0, characteristics = 0;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        // Checks do not stop at the first problem: the loop goes on, and a later rejection
        // overwrites an earlier one, so only the last reason is kept.
        if (!it.key().path().startsWith(app + QLatin1Char('/'))) {
            lastRejection = QStringLiteral("object outside the application: ") + it.key().path();
        }
        if (it.value().contains(kGattService)) {
            const QVariantMap p = it.value().value(kGattService);
            if (!p.value(QStringLiteral("Primary")).toBool()) lastRejection = QStringLiteral("service not primary");
            // With several services the last one seen wins, and the count check below then rejects
            // the set.
            seen.serviceUuid = p.value(QStringLiteral("UUID")).toString();
            servicePath = it.key().path();
            ++services;
        }
    }
    // A second pass runs once servicePath is known, so characteristics are checked against it
    // whatever the order of the objects.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        if (!it.value().contains(kGattCharacteristic)) continue;
        const QVariantMap p = it.value().value(kGattCharacteristic);
        if (p.value(QStringLiteral("Service")).value<QDBusObjectPath>().path() != servicePath) {
            lastRejection = QStringLiteral("characteristic of an unknown service");
        }
        seen.characteristicPath = it.key().path();
        seen.characteristicUuid = p.value(QStringLiteral("UUID")).toString();
        seen.characteristicFlags = p.value(QStringLiteral("Flags")).toStringList();
        ++characteristics;
    }
    if (services != 1 || characteristics != 1) {
        lastRejection = QStringLiteral("expected one service with one characteristic, got %1 and %2")
                            .arg(services).arg(characteristics);
    }
    if (!lastRejection.isEmpty()) {
        fail(message, QStringLiteral("org.bluez.Error.Failed"), lastRejection);
        co_return;
    }
    // AlreadyExists is checked only after validation, so a valid second registration is refused
    // while one is held. stop() clears the held application.
    if (application) {
        fail(message, QStringLiteral("org.bluez.Error.AlreadyExists"), QStringLiteral("Already Exists"));
        co_return;
    }
    application = seen;
    reply(message);
}

QCoro::Task<void> FakeBluez::registerAdvertisement(QDBusMessage message) {
    lastRejection.clear();
    const QString owner = message.service();
    const QString path = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
    // Reads the client's advertisement properties back before deciding.
    auto getAll = QDBusMessage::createMethodCall(owner, path, kProperties, QStringLiteral("GetAll")) << kAdvertisement;
    const QDBusMessage answer = co_await call(*connection_, getAll);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        lastRejection = QStringLiteral("GetAll failed: ") + answer.errorName();
        fail(message, QStringLiteral("org.bluez.Error.Failed"), lastRejection);
        co_return;
    }
    SeenAdvertisement seen{path, variantMapOf(answer.arguments().value(0))};
    std::tie(seen.advertisingBytes, seen.scanResponseBytes) = legacySizes(seen.properties);
    const QString type = seen.properties.value(QStringLiteral("Type")).toString();
    // The checks run in order: type, then size, then a second advertisement. Only a size failure
    // answers InvalidLength; the others answer InvalidArguments.
    if (type != QLatin1String("peripheral") && type != QLatin1String("broadcast")) {
        lastRejection = QStringLiteral("bad type ") + type;
    } else if (seen.advertisingBytes > kLegacyDataBytes || seen.scanResponseBytes > kLegacyDataBytes) {
        lastRejection = QStringLiteral("too long: %1 + %2").arg(seen.advertisingBytes).arg(seen.scanResponseBytes);
        fail(message, QStringLiteral("org.bluez.Error.InvalidLength"), lastRejection);
        co_return;
    } else if (advertisement) {
        lastRejection = QStringLiteral("second advertisement");
    }
    if (!lastRejection.isEmpty()) {
        fail(message, QStringLiteral("org.bluez.Error.InvalidArguments"), lastRejection);
        co_return;
    }
    advertisement = seen;
    reply(message);
}

bool FakeBluez::handleDevice(const QDBusMessage &message) {
    const QString path = message.path();
    const QString member = message.member();
    // Connect and Disconnect are answered only for devices added with addDevice.
    if (message.interface() == kDevice && devices_.count(path)) {
        if (member == QLatin1String("Connect")) {
            reply(message);
            // The reply goes first, so the Connected and InterfacesAdded signals follow it.
            connectDevice(path);
        } else if (member == QLatin1String("Disconnect")) {
            reply(message);
            disconnectDevice(path);
        } else {
            fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
        }
        return true;
    }
    // Reads on any path holding a characteristic return the stored value from the offset on. For
    // example, "second" at offset 3 gives "ond", and an offset past the end gives an empty value.
    if (message.interface() == kGattCharacteristic && member == QLatin1String("ReadValue")) {
        const QByteArray value = objects_.value(QDBusObjectPath(path)).value(kGattCharacteristic)
                                     .value(QStringLiteral("Value")).toByteArray();
        // A missing offset option means 0.
        const qint64 offset = variantMapOf(message.arguments().value(0)).value(QStringLiteral("offset"), 0).toLongLong();
        reply(message, {value.mid(offset)});
        return true;
    }
    fail(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    return true;
}

void FakeBluez::connectDevice(const QString &path) {
    const FakeDevice &device = devices_.at(path);
    connectedDevices << path;
    objects_[QDBusObjectPath(path)][kDevice].insert(QStringLiteral("Connected"), true);
    emitPropertiesChanged(path, kDevice, {{QStringLiteral("Connected"), true}});
    // One counter numbers services and characteristics together, and each characteristic path
    // nests under its service. Two services where only the second has two characteristics give
    // service0001, service0002, char0003 and char0004.
    int handle = 1;
    for (const FakeGattService &service : device.services) {
        const QString servicePath = path + QStringLiteral("/service") + hexHandle(handle++);
        objects_.insert(QDBusObjectPath(servicePath),
                        InterfaceMap{{kGattService, {{QStringLiteral("UUID"), service.uuid},
                                                     {QStringLiteral("Primary"), true}}}});
        emitInterfacesAdded(servicePath);
        for (const FakeCharacteristic &c : service.characteristics) {
            const QString charPath = servicePath + QStringLiteral("/char") + hexHandle(handle++);
            objects_.insert(QDBusObjectPath(charPath),
                            InterfaceMap{{kGattCharacteristic,
                                          {{QStringLiteral("UUID"), c.uuid},
                                           {QStringLiteral("Service"), QVariant::fromValue(QDBusObjectPath(servicePath))},
                                           {QStringLiteral("Flags"), c.flags},
                                           {QStringLiteral("Value"), c.value}}}});
            emitInterfacesAdded(charPath);
        }
    }
    // Resolution ends a moment after the connection, as over the air.
    QTimer::singleShot(0, this, [this, path] {
        if (!connectedDevices.contains(path)) return;
        objects_[QDBusObjectPath(path)][kDevice].insert(QStringLiteral("ServicesResolved"), true);
        emitPropertiesChanged(path, kDevice, {{QStringLiteral("ServicesResolved"), true}});
    });
}

void FakeBluez::disconnectDevice(const QString &path) {
    connectedDevices.removeAll(path);
    // Every object below the device path is erased and announced as removed with its interfaces.
    // erase returns the next iterator, which keeps the loop valid.
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (it.key().path().startsWith(path + QLatin1Char('/'))) {
            const QStringList interfaces = it.value().keys();
            const QString gone = it.key().path();
            it = objects_.erase(it);
            emitInterfacesRemoved(gone, interfaces);
        } else {
            ++it;
        }
    }
    // The device object stays, with both flags reset. A later connect rebuilds the GATT objects
    // with handles starting again at 1.
    auto &properties = objects_[QDBusObjectPath(path)][kDevice];
    properties.insert(QStringLiteral("Connected"), false);
    properties.insert(QStringLiteral("ServicesResolved"), false);
    emitPropertiesChanged(path, kDevice, {{QStringLiteral("Connected"), false}, {QStringLiteral("ServicesResolved"), false}});
}

} // namespace testsupport
