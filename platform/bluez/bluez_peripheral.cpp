/*
 * Exports a GATT application and an LE advertisement as virtual D-Bus objects and registers them
 * with BlueZ. ExportedTree keeps the current paths and values and answers BlueZ's calls on them.
 * Peripheral puts an object in the tree, then awaits BlueZ's Register call. It records what BlueZ
 * holds in registeredApp_, registeredAdvertisement_ and registeredAdapter_ only once that call
 * succeeds. Unregistering clears the record before awaiting and clears the tree only after the
 * reply, so the objects keep answering while BlueZ handles the call; a lost stack forgets the
 * records with no calls, and the destructor sends its Unregister calls without waiting for
 * replies.
 */
#include "platform/bluez/bluez_peripheral.h"

#include "platform/bluez/bluez_adapter.h"
#include "platform/errors.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QPointer>
#include <atomic>

namespace platform::bluez {

namespace {

// 31 bytes of legacy scan response data, less the one length byte and one type byte of the name's
// AD structure, leaves the 29 bytes that fitLocalName counts against.
constexpr int kScanResponseNameBytes = 31 - 2; // legacy data minus length and type bytes

QDBusMessage errorReply(const QDBusMessage &message, const QString &name, const QString &text) {
    return message.createErrorReply(name, text);
}

// Every ExportedTree gets its own subtree from a process-wide counter, so two peripherals on one
// connection never register the same base path, and the atomic keeps numbers distinct under
// concurrent construction. The first call ends in peripheral0, the next in peripheral1.
QString nextBasePath() {
    static std::atomic<int> counter{0};
    return QStringLiteral("/org/quaylet/ble/peripheral%1").arg(counter.fetch_add(1));
}

} // namespace

// Walks the name one code point at a time and adds up each one's UTF-8 length, stopping at the
// first that would pass 29 bytes, so the result is always a prefix. Example: 28 ASCII letters then
// "é" gives 28 + 2 = 30, so only the 28 letters are kept. An empty result makes setAdvertisement
// leave LocalName out.
QString fitLocalName(const QString &name) {
    QString fitted;
    int bytes = 0;
    for (const char32_t codePoint : name.toUcs4()) {
        const QString one = QString::fromUcs4(&codePoint, 1);
        const int size = static_cast<int>(one.toUtf8().size());
        if (bytes + size > kScanResponseNameBytes) break;
        bytes += size;
        fitted += one;
    }
    return fitted;
}

// ---- exported objects ----

ExportedTree::ExportedTree(QString basePath) : basePath_(std::move(basePath)) {}

// Both setters share generation_, so each call gives a path never used before on this tree. With
// generation_ at 2 this returns <base>/app3, with the service at <base>/app3/service0 and the
// characteristic at <base>/app3/service0/char0. UUIDs are stored lowercased, and the returned path
// is what RegisterApplication is given.
QString ExportedTree::setApplication(const QString &serviceUuid, const QString &characteristicUuid, QByteArray value) {
    ++generation_;
    appPath_ = QStringLiteral("%1/app%2").arg(basePath_).arg(generation_);
    servicePath_ = appPath_ + QStringLiteral("/service0");
    characteristicPath_ = servicePath_ + QStringLiteral("/char0");
    serviceUuid_ = serviceUuid.toLower();
    characteristicUuid_ = characteristicUuid.toLower();
    value_ = std::move(value);
    return appPath_;
}

// Empty paths make objectAt and GetManagedObjects stop answering for the old application;
// generation_ is kept, so later paths stay new.
void ExportedTree::clearApplication() {
    appPath_.clear();
    servicePath_.clear();
    characteristicPath_.clear();
    value_.clear();
}

// Takes the next generation, like setApplication, and resets advertisementReleased_, which only a
// Release call on this new path sets again.
QString ExportedTree::setAdvertisement(const QString &localName, const QStringList &serviceUuids) {
    ++generation_;
    advertisementPath_ = QStringLiteral("%1/advertisement%2").arg(basePath_).arg(generation_);
    QStringList uuids;
    for (const QString &uuid : serviceUuids) uuids << uuid.toLower();
    advertisement_ = {
        {QStringLiteral("Type"), QStringLiteral("peripheral")},
        {QStringLiteral("ServiceUUIDs"), uuids},
        // Without it the flags follow the adapter's own discoverable setting,
        // which is usually off.
        {QStringLiteral("Discoverable"), true},
    };
    const QString name = fitLocalName(localName);
    if (!name.isEmpty()) advertisement_.insert(QStringLiteral("LocalName"), name);
    advertisementReleased_ = false;
    return advertisementPath_;
}

// advertisementReleased_ is left as it is; only setAdvertisement resets it.
void ExportedTree::clearAdvertisement() {
    advertisementPath_.clear();
    advertisement_.clear();
}

// Lists only the service and the characteristic, not the application path itself. Both objectAt
// calls find an object, because setApplication sets those two paths together with appPath_.
ManagedObjects ExportedTree::applicationObjects() const {
    ManagedObjects objects;
    if (appPath_.isEmpty()) return objects;
    objects.insert(QDBusObjectPath(servicePath_), *objectAt(servicePath_));
    objects.insert(QDBusObjectPath(characteristicPath_), *objectAt(characteristicPath_));
    return objects;
}

// Cleared paths are empty strings, so an empty path is refused first; otherwise it would match a
// cleared service or characteristic path.
std::optional<InterfaceMap> ExportedTree::objectAt(const QString &path) const {
    if (path.isEmpty()) return std::nullopt;
    if (path == servicePath_) {
        return InterfaceMap{{kGattService,
                             {{QStringLiteral("UUID"), serviceUuid_},
                              {QStringLiteral("Primary"), true},
                              {QStringLiteral("Includes"), QVariant::fromValue(QList<QDBusObjectPath>())}}}};
    }
    if (path == characteristicPath_) {
        return InterfaceMap{{kGattCharacteristic,
                             {{QStringLiteral("UUID"), characteristicUuid_},
                              {QStringLiteral("Service"), QVariant::fromValue(QDBusObjectPath(servicePath_))},
                              {QStringLiteral("Flags"), QStringList{QStringLiteral("read")}}}}};
    }
    if (path == advertisementPath_) return InterfaceMap{{kAdvertisement, advertisement_}};
    return std::nullopt;
}

// The application path reports only the ObjectManager interface with GetManagedObjects. Service,
// characteristic and advertisement paths list their interfaces by name without members, and any
// other path gets an empty string.
QString ExportedTree::introspect(const QString &path) const {
    if (!appPath_.isEmpty() && path == appPath_) {
        return QStringLiteral("<interface name=\"org.freedesktop.DBus.ObjectManager\">"
                              "<method name=\"GetManagedObjects\"><arg type=\"a{oa{sa{sv}}}\" direction=\"out\"/>"
                              "</method></interface>");
    }
    const auto object = objectAt(path);
    if (!object) return {};
    QString xml;
    for (const QString &interface : object->keys()) {
        xml += QStringLiteral("<interface name=\"%1\"/>").arg(interface);
    }
    return xml;
}

// Returns true whenever it sent a reply itself, and false for signals, replies and calls it does
// not serve, so Qt D-Bus handles those.
bool ExportedTree::handleMessage(const QDBusMessage &message, const QDBusConnection &connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString path = message.path();
    const QString interface = message.interface();
    const QString member = message.member();
    QDBusConnection bus(connection);

    // An empty interface is accepted because a D-Bus call may omit it. The application path
    // answers with its service and characteristic, the advertisement path with its own object, and
    // any other path falls through to false.
    if (member == QLatin1String("GetManagedObjects") && (interface.isEmpty() || interface == kObjectManager)) {
        ManagedObjects objects;
        if (!appPath_.isEmpty() && path == appPath_) {
            objects = applicationObjects();
        } else if (!advertisementPath_.isEmpty() && path == advertisementPath_) {
            objects.insert(QDBusObjectPath(path), *objectAt(path));
        } else {
            return false;
        }
        bus.send(message.createReply(QVariant::fromValue(objects)));
        return true;
    }

    // Every branch below needs a path that objectAt knows.
    const auto object = objectAt(path);
    if (!object) return false;

    // The first argument names the interface and, for Get, the second names the property; an
    // unknown one gets InvalidArgs. Get wraps the value in QDBusVariant so it is sent as a
    // variant, as the Properties interface requires.
    if (interface == kProperties && (member == QLatin1String("GetAll") || member == QLatin1String("Get"))) {
        const QString wanted = message.arguments().value(0).toString();
        if (!object->contains(wanted)) {
            bus.send(errorReply(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                QStringLiteral("No such interface ") + wanted));
            return true;
        }
        const QVariantMap properties = object->value(wanted);
        if (member == QLatin1String("GetAll")) {
            bus.send(message.createReply(QVariant::fromValue(properties)));
            return true;
        }
        const QString name = message.arguments().value(1).toString();
        if (!properties.contains(name)) {
            bus.send(errorReply(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                QStringLiteral("No such property ") + name));
            return true;
        }
        bus.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
        return true;
    }
    // Every exported property is read-only, so Set is always refused.
    if (interface == kProperties && member == QLatin1String("Set")) {
        bus.send(errorReply(message, QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                            QStringLiteral("Read-only")));
        return true;
    }
    if (path == characteristicPath_ && member == QLatin1String("ReadValue")) {
        bus.send(readValue(message));
        return true;
    }
    // The characteristic's only flag is "read", so writes and notifications are refused.
    if (path == characteristicPath_ && (member == QLatin1String("WriteValue") || member == QLatin1String("StartNotify"))) {
        bus.send(errorReply(message, QStringLiteral("org.bluez.Error.NotPermitted"), QStringLiteral("Read only")));
        return true;
    }
    // The flag lets stopAdvertising ignore any error from its later Unregister call for this
    // advertisement.
    if (path == advertisementPath_ && member == QLatin1String("Release")) {
        advertisementReleased_ = true;
        bus.send(message.createReply());
        return true;
    }
    return false;
}

// The offset comes from the a{sv} options and is 0 when absent. An offset equal to the size is
// allowed and gives an empty array. Example: with a 100-byte value, offset 60 returns the last 40
// bytes, and offset 101 returns InvalidOffset.
QDBusMessage ExportedTree::readValue(const QDBusMessage &message) const {
    // BlueZ reads a long value in pieces, each call naming where it continues.
    const QVariantMap options = message.arguments().isEmpty() ? QVariantMap()
                                                              : variantMapOf(message.arguments().constFirst());
    const qint64 offset = options.value(QStringLiteral("offset"), 0).toLongLong();
    if (offset < 0 || offset > value_.size()) {
        return errorReply(message, QStringLiteral("org.bluez.Error.InvalidOffset"), QStringLiteral("Invalid offset"));
    }
    return message.createReply(QVariant::fromValue(value_.mid(offset)));
}

// ---- role ----

Peripheral::Peripheral(QDBusConnection bus)
    : bus_(std::move(bus)),
      adapter_(new AdapterWatcher(bus_, {kGattManager, kAdvertisingManager}, this)),
      tree_(std::make_unique<ExportedTree>(nextBasePath())) {
    // SubPath routes every path under the base path to the tree, so each new generation's paths
    // reach handleMessage without registering again.
    bus_.registerVirtualObject(tree_->basePath(), tree_.get(), QDBusConnection::SubPath);
    connect(adapter_, &AdapterWatcher::stateChanged, this, &BleRole::stateChanged);
    // The registrations are dropped here with no Unregister calls, and the tree stops answering
    // for them.
    connect(adapter_, &AdapterWatcher::stackLost, this, [this] { forgetRegistrations(); });
}

Peripheral::~Peripheral() {
    // Leaving BlueZ with registrations of objects that no longer answer would
    // keep advertising a dead service until this process ends.
    if (!registeredAdvertisement_.isEmpty()) {
        bus_.asyncCall(QDBusMessage::createMethodCall(kService, registeredAdapter_, kAdvertisingManager,
                                                      QStringLiteral("UnregisterAdvertisement"))
                       << QVariant::fromValue(QDBusObjectPath(registeredAdvertisement_)));
    }
    if (!registeredApp_.isEmpty()) {
        bus_.asyncCall(QDBusMessage::createMethodCall(kService, registeredAdapter_, kGattManager,
                                                      QStringLiteral("UnregisterApplication"))
                       << QVariant::fromValue(QDBusObjectPath(registeredApp_)));
    }
    // The tree goes last, after both Unregister calls have been queued; asyncCall does not wait,
    // so their replies are never read.
    bus_.unregisterObject(tree_->basePath(), QDBusConnection::UnregisterTree);
}

BleState Peripheral::state() const { return adapter_->state(); }

// Throws unless the adapter is powered on and has a path. Callers read the path before any await,
// so the Register call goes to the adapter that was ready when the call began.
QString Peripheral::requireAdapter() const {
    if (adapter_->state() != BleState::poweredOn || adapter_->adapterPath().isEmpty()) {
        throw QuayletError(QStringLiteral("the Bluetooth adapter is not ready (state=%1)").arg(bleStateName(state())));
    }
    return adapter_->adapterPath();
}

// Only local state changes: the records and the tree are emptied without calling BlueZ.
void Peripheral::forgetRegistrations() {
    registeredApp_.clear();
    registeredAdvertisement_.clear();
    registeredAdapter_.clear();
    tree_->clearAdvertisement();
    tree_->clearApplication();
}

// The QPointer shows after each await whether the Peripheral was destroyed meanwhile, so the
// coroutine can return without touching members. With nothing registered, it only clears the tree.
QCoro::Task<void> Peripheral::removeAllServices() {
    QPointer<Peripheral> self(this);
    if (registeredApp_.isEmpty()) {
        tree_->clearApplication();
        co_return;
    }
    // Cleared before awaiting, so a call that starts meanwhile sees nothing registered and does
    // not unregister the same application twice.
    const QString app = std::exchange(registeredApp_, QString());
    auto message = QDBusMessage::createMethodCall(kService, registeredAdapter_, kGattManager,
                                                  QStringLiteral("UnregisterApplication"))
                   << QVariant::fromValue(QDBusObjectPath(app));
    const QDBusMessage reply = co_await call(bus_, message);
    if (!self) co_return;
    // Cleared only now, so BlueZ could still read the application while it handled the Unregister
    // call.
    tree_->clearApplication();
    // BlueZ may have dropped it already (a restart, an adapter reset).
    if (reply.errorName() != QLatin1String("org.bluez.Error.DoesNotExist")) throwIfError(reply);
}

// One application is held at a time, so an existing one is unregistered first. The tree is set
// before RegisterApplication, so its objects answer during that call. registeredApp_ and
// registeredAdapter_ are set only on success. After a failure the tree keeps the new objects, and
// the next removeAllServices clears them, since nothing is recorded.
QCoro::Task<void> Peripheral::addService(QString serviceUuid, QString characteristicUuid, QByteArray value) {
    QPointer<Peripheral> self(this);
    const QString adapter = requireAdapter();
    if (!registeredApp_.isEmpty()) co_await removeAllServices();
    if (!self) co_return;
    const QString app = tree_->setApplication(serviceUuid, characteristicUuid, std::move(value));
    auto message = QDBusMessage::createMethodCall(kService, adapter, kGattManager,
                                                  QStringLiteral("RegisterApplication"))
                   << QVariant::fromValue(QDBusObjectPath(app)) << QVariantMap();
    const QDBusMessage reply = co_await call(bus_, message);
    if (!self) co_return;
    throwIfError(reply);
    registeredApp_ = app;
    registeredAdapter_ = adapter;
}

// Same order as addService: check the adapter, replace any advertisement, put it in the tree,
// register, and record it only if BlueZ accepted it.
QCoro::Task<void> Peripheral::startAdvertising(QString localName, QStringList serviceUuids) {
    QPointer<Peripheral> self(this);
    const QString adapter = requireAdapter();
    if (!registeredAdvertisement_.isEmpty()) co_await stopAdvertising();
    if (!self) co_return;
    const QString path = tree_->setAdvertisement(localName, serviceUuids);
    auto message = QDBusMessage::createMethodCall(kService, adapter, kAdvertisingManager,
                                                  QStringLiteral("RegisterAdvertisement"))
                   << QVariant::fromValue(QDBusObjectPath(path)) << QVariantMap();
    const QDBusMessage reply = co_await call(bus_, message);
    if (!self) co_return;
    throwIfError(reply);
    registeredAdvertisement_ = path;
    registeredAdapter_ = adapter;
}

// An error is ignored when BlueZ had already released the advertisement or reports DoesNotExist.
// The tree is cleared after the reply either way, unless the Peripheral is gone.
QCoro::Task<void> Peripheral::stopAdvertising() {
    QPointer<Peripheral> self(this);
    if (registeredAdvertisement_.isEmpty()) {
        tree_->clearAdvertisement();
        co_return;
    }
    const QString path = std::exchange(registeredAdvertisement_, QString());
    const bool released = tree_->advertisementReleased();
    auto message = QDBusMessage::createMethodCall(kService, registeredAdapter_, kAdvertisingManager,
                                                  QStringLiteral("UnregisterAdvertisement"))
                   << QVariant::fromValue(QDBusObjectPath(path));
    const QDBusMessage reply = co_await call(bus_, message);
    if (!self) co_return;
    tree_->clearAdvertisement();
    if (released || reply.errorName() == QLatin1String("org.bluez.Error.DoesNotExist")) co_return;
    throwIfError(reply);
}

} // namespace platform::bluez

// Kept out of the library-wide moc unit, so linking these roles pulls in no
// other class's meta-object code.
#include "moc_bluez_peripheral.cpp"
