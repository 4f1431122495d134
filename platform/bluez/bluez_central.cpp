/*
 * Implements the central role over BlueZ's D-Bus objects. An AdapterWatcher supplies the adapter's
 * state and path, while object-manager and property signals keep a cache of Device1 properties for
 * the devices directly under that adapter. startDiscovery sets an LE filter, starts scanning and
 * loads the devices BlueZ already knows; while discovering_ is set, each cached device is reported
 * as an advertisement, and it is reported again when new advertisement data arrives.
 * discoverServices parks a Completer per device path and only reads the GATT objects below that
 * path once settleResolution reports success. startDiscovery and every device operation throw
 * QuayletError unless the adapter is powered on.
 */
#include "platform/bluez/bluez_central.h"

#include "platform/bluez/bluez_adapter.h"
#include "platform/errors.h"

#include <QDBusArgument>
#include <QPointer>

namespace platform::bluez {

namespace {

// Callers pass a path that requireDevice has already accepted.
QDBusMessage deviceCall(const QString &path, const QString &member) {
    return QDBusMessage::createMethodCall(kService, path, kDevice, member);
}

// Lowers each item so advertisements carry the lower-case UUID form that BleAdvertisement
// documents.
QStringList lowerCase(const QStringList &list) {
    QStringList lowered;
    for (const QString &item : list) lowered << item.toLower();
    return lowered;
}

} // namespace

// The watcher gets no required interfaces, so any adapter object counts as supported. Its state
// changes are forwarded as this role's own stateChanged.
Central::Central(QDBusConnection bus)
    : bus_(std::move(bus)), adapter_(new AdapterWatcher(bus_, {}, this)) {
    registerTypes();
    connect(adapter_, &AdapterWatcher::stateChanged, this, &BleRole::stateChanged);
    // Once BlueZ leaves the bus its objects are gone. Discovery ends, the cache empties, and every
    // pending discoverServices wakes with false, so it throws instead of waiting forever.
    connect(adapter_, &AdapterWatcher::stackLost, this, [this] {
        discovering_ = false;
        devices_.clear();
        for (auto &[path, waiters] : resolutionWaiters_) {
            for (auto &waiter : waiters) waiter.complete(false);
        }
        resolutionWaiters_.clear();
    });
    // Device objects appear, vanish and change through these subscriptions, which land in
    // onInterfacesChanged and onPropertiesChanged.
    watchObjectChanges(bus_, this);
}

// Waiters still pending at destruction are completed with false. Their coroutines resume later
// from the event loop and throw rather than wait forever.
Central::~Central() {
    for (auto &[path, waiters] : resolutionWaiters_) {
        for (auto &waiter : waiters) waiter.complete(false);
    }
}

BleState Central::state() const { return adapter_->state(); }

// Needs both a powered-on state and a known path, because adapter method calls are addressed to
// that path. Otherwise it throws with the state name, e.g. "state=poweredOff".
QString Central::requireAdapter() const {
    if (adapter_->state() != BleState::poweredOn || adapter_->adapterPath().isEmpty()) {
        throw QuayletError(QStringLiteral("the Bluetooth adapter is not ready (state=%1)").arg(bleStateName(state())));
    }
    return adapter_->adapterPath();
}

// True only for a direct child of the adapter path. With adapter "/a", the path "/a/d" passes.
// "/a/d/s" is one level too deep and "/ab/d" fails the "/a/" prefix, so both fail. It is always
// false while no adapter is known.
bool Central::isDeviceOfAdapter(const QString &path) const {
    const QString &adapter = adapter_->adapterPath();
    return !adapter.isEmpty() && path.startsWith(adapter + QLatin1Char('/')) &&
           !path.mid(adapter.size() + 1).contains(QLatin1Char('/'));
}

// Returns the id unchanged, since the id is the object path. The device does not have to be in the
// cache, only to sit directly under the ready adapter.
QString Central::requireDevice(const QString &peripheralId) const {
    requireAdapter();
    if (!isDeviceOfAdapter(peripheralId)) {
        throw QuayletError(QStringLiteral("unknown Bluetooth device ") + peripheralId);
    }
    return peripheralId;
}

// Does nothing unless discovery is on and the path is cached. localName stays empty when the cache
// has no Name property.
void Central::report(const QString &path) {
    if (!discovering_) return;
    const auto found = devices_.find(path);
    if (found == devices_.end()) return;
    const QVariantMap &properties = found->second;
    BleAdvertisement advertisement;
    advertisement.peripheralId = path;
    const QVariant name = properties.value(QStringLiteral("Name"));
    if (name.isValid()) advertisement.localName = name.toString();
    advertisement.serviceUuids = lowerCase(properties.value(QStringLiteral("UUIDs")).toStringList());
    emit advertised(advertisement);
}

// A removed Device1 interface drops the cache entry and fails that path's resolution waiters,
// whichever adapter it sat under. Added devices are cached only under the current adapter and
// reported at once.
void Central::onInterfacesChanged(const QDBusMessage &message) {
    if (message.arguments().size() < 2) return;
    const QString path = qdbus_cast<QDBusObjectPath>(message.arguments().at(0)).path();
    if (message.member() == QLatin1String("InterfacesRemoved")) {
        if (qdbus_cast<QStringList>(message.arguments().at(1)).contains(kDevice)) {
            devices_.erase(path);
            settleResolution(path, false);
        }
        return;
    }
    const InterfaceMap interfaces = qdbus_cast<InterfaceMap>(message.arguments().at(1));
    if (!interfaces.contains(kDevice) || !isDeviceOfAdapter(path)) return;
    devices_[path] = interfaces.value(kDevice);
    report(path);
}

// Merges changed values and drops invalidated names. devices_[path] creates an entry for a device
// not seen before, so later reports include it.
void Central::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                  const QStringList &invalidated, const QDBusMessage &message) {
    if (interface != kDevice) return;
    const QString path = message.path();
    if (!isDeviceOfAdapter(path)) return;
    QVariantMap &properties = devices_[path];
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) properties.insert(it.key(), it.value());
    for (const QString &name : invalidated) properties.remove(name);
    // ServicesResolved turning true wakes the waiters with success, and Connected turning false
    // wakes them with failure. Any other change leaves them waiting.
    if (changed.value(QStringLiteral("ServicesResolved")).toBool()) settleResolution(path, true);
    if (changed.contains(QStringLiteral("Connected")) && !changed.value(QStringLiteral("Connected")).toBool()) {
        settleResolution(path, false);
    }
    // Only what an advertisement carries; a connection changing state is none.
    static const QStringList advertised{QStringLiteral("RSSI"), QStringLiteral("Name"), QStringLiteral("UUIDs"),
                                        QStringLiteral("ManufacturerData"), QStringLiteral("ServiceData"),
                                        QStringLiteral("TxPower"), QStringLiteral("AdvertisingFlags"),
                                        QStringLiteral("AdvertisingData")};
    if (std::any_of(advertised.begin(), advertised.end(), [&](const QString &key) { return changed.contains(key); })) {
        report(path);
    }
}

// The list is moved out and its entry erased before completing, so a wait registered meanwhile
// starts a fresh entry. A path without waiters is a no-op.
void Central::settleResolution(const QString &path, bool resolved) {
    const auto found = resolutionWaiters_.find(path);
    if (found == resolutionWaiters_.end()) return;
    auto waiters = std::move(found->second);
    resolutionWaiters_.erase(found);
    for (auto &waiter : waiters) waiter.complete(resolved);
}

// The steps run in this order: set the filter, start scanning, then list the known objects.
// discovering_ is set only after that list arrives, so the reporting loop below covers devices
// cached both before and during the calls.
QCoro::Task<void> Central::startDiscovery() {
    QPointer<Central> self(this);
    const QString adapter = requireAdapter();
    // No service filter: the wanted UUIDs may sit in the scan response, which a
    // filter would not see. DuplicateData reports every advertisement again.
    const QVariantMap filter{{QStringLiteral("Transport"), QStringLiteral("le")},
                             {QStringLiteral("DuplicateData"), true}};
    auto setFilter = QDBusMessage::createMethodCall(kService, adapter, kAdapter, QStringLiteral("SetDiscoveryFilter"))
                     << filter;
    throwIfError(co_await call(bus_, setFilter));
    // The role may be destroyed while a call is in flight, so each await is followed by a check
    // that returns before members are touched.
    if (!self) co_return;
    auto start = QDBusMessage::createMethodCall(kService, adapter, kAdapter, QStringLiteral("StartDiscovery"));
    const QDBusMessage started = co_await call(bus_, start);
    if (!self) co_return;
    // InProgress counts as success, so starting while BlueZ is already scanning does not fail.
    if (started.errorName() != QLatin1String("org.bluez.Error.InProgress")) throwIfError(started);

    auto list = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kObjectManager,
                                               QStringLiteral("GetManagedObjects"));
    const QDBusMessage known = co_await call(bus_, list);
    if (!self) co_return;
    throwIfError(known);
    discovering_ = true;
    const ManagedObjects objects = managedObjectsOf(known);
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const QString path = it.key().path();
        if (!it.value().contains(kDevice) || !isDeviceOfAdapter(path)) continue;
        devices_[path] = it.value().value(kDevice);
    }
    // Paths are copied first because each report emits advertised, and a listener may change
    // devices_ or call stopDiscovery during that emit.
    QStringList paths;
    for (const auto &[path, properties] : devices_) paths << path;
    for (const QString &path : paths) {
        if (!self || !discovering_) co_return; // a listener stopped discovery meanwhile
        report(path);
    }
}

// discovering_ is cleared first so reports stop at once. This happens even when no adapter is
// known (then no call is made) or the StopDiscovery call fails.
QCoro::Task<void> Central::stopDiscovery() {
    discovering_ = false;
    if (adapter_->adapterPath().isEmpty()) co_return;
    auto stop = QDBusMessage::createMethodCall(kService, adapter_->adapterPath(), kAdapter,
                                               QStringLiteral("StopDiscovery"));
    throwIfError(co_await call(bus_, stop));
}

// AlreadyConnected counts as success; any other error reply throws.
QCoro::Task<void> Central::connectTo(QString peripheralId) {
    const QString path = requireDevice(peripheralId);
    const QDBusMessage reply = co_await call(bus_, deviceCall(path, QStringLiteral("Connect")));
    if (reply.errorName() == QLatin1String("org.bluez.Error.AlreadyConnected")) co_return;
    throwIfError(reply);
}

QCoro::Task<QList<BleServiceInfo>> Central::discoverServices(QString peripheralId) {
    QPointer<Central> self(this);
    const QString path = requireDevice(peripheralId);
    // Wait for BlueZ to finish its own GATT discovery; listen before asking so
    // a change between the two is not missed.
    Completer<bool> resolved;
    resolutionWaiters_[path].push_back(resolved);
    auto get = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"))
               << kDevice << QStringLiteral("ServicesResolved");
    const QDBusMessage now = co_await call(bus_, get);
    if (!self) throw QuayletError(QStringLiteral("the Bluetooth role was closed"));
    throwIfError(now);
    // Get answers with the value wrapped in a variant. If services are already resolved, no change
    // signal will follow, so the wait is settled here.
    if (!now.arguments().isEmpty() && now.arguments().constFirst().value<QDBusVariant>().variant().toBool()) {
        settleResolution(path, true);
    }
    // The result is false when the device disconnects, its object is removed, BlueZ leaves the
    // bus, or the role is destroyed.
    if (!co_await resolved) {
        throw QuayletError(QStringLiteral("the Bluetooth device disconnected before its services were known"));
    }
    if (!self) throw QuayletError(QStringLiteral("the Bluetooth role was closed"));

    auto list = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kObjectManager,
                                               QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = co_await call(bus_, list);
    throwIfError(reply);
    const ManagedObjects objects = managedObjectsOf(reply);
    QList<BleServiceInfo> services;
    // servicePaths runs parallel to services, so a characteristic's Service path gives its index
    // in the result.
    QStringList servicePaths;
    const QString prefix = path + QLatin1Char('/');
    // Object paths follow the attribute handles, so the map's order is the
    // order of the device's database.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        if (!it.key().path().startsWith(prefix) || !it.value().contains(kGattService)) continue;
        services.append({it.value().value(kGattService).value(QStringLiteral("UUID")).toString().toLower(), {}});
        servicePaths << it.key().path();
    }
    // A second pass lets every service be listed before its characteristics look it up. A
    // characteristic whose service was not listed is dropped.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        if (!it.key().path().startsWith(prefix) || !it.value().contains(kGattCharacteristic)) continue;
        const QVariantMap properties = it.value().value(kGattCharacteristic);
        const QString service = properties.value(QStringLiteral("Service")).value<QDBusObjectPath>().path();
        const qsizetype index = servicePaths.indexOf(service);
        if (index < 0) continue;
        BleCharacteristicInfo info;
        info.uuid = properties.value(QStringLiteral("UUID")).toString().toLower();
        info.handle = it.key().path();
        // Readable only when the Flags list contains "read"; all other flags are ignored.
        info.readable = properties.value(QStringLiteral("Flags")).toStringList().contains(QStringLiteral("read"));
        services[index].characteristics.append(info);
    }
    co_return services;
}

// The handle is the characteristic's object path and must lie below the device path, so a handle
// from another device is refused before any bus call. ReadValue gets an empty option map, and the
// first reply argument is the value.
QCoro::Task<QByteArray> Central::read(QString peripheralId, BleCharacteristicInfo characteristic) {
    const QString path = requireDevice(peripheralId);
    if (!characteristic.handle.startsWith(path + QLatin1Char('/'))) {
        throw QuayletError(QStringLiteral("the characteristic does not belong to ") + path);
    }
    auto message = QDBusMessage::createMethodCall(kService, characteristic.handle, kGattCharacteristic,
                                                  QStringLiteral("ReadValue"))
                   << QVariantMap();
    const QDBusMessage reply = co_await call(bus_, message);
    throwIfError(reply);
    if (reply.arguments().isEmpty()) throw QuayletError(QStringLiteral("the Bluetooth stack returned no value"));
    co_return reply.arguments().constFirst().toByteArray();
}

// Unlike connectTo, no error name is tolerated; any error reply throws.
QCoro::Task<void> Central::disconnectFrom(QString peripheralId) {
    const QString path = requireDevice(peripheralId);
    throwIfError(co_await call(bus_, deviceCall(path, QStringLiteral("Disconnect"))));
}

} // namespace platform::bluez

// Kept out of the library-wide moc unit, so linking these roles pulls in no
// other class's meta-object code.
#include "moc_bluez_central.cpp"
