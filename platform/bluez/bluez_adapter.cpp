#include "platform/bluez/bluez_adapter.h"

#include "platform/bluez/bluez_dbus.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QTimer>

namespace platform::bluez {

namespace {

// A BlueZ that does not answer its object list within this time is treated as
// absent, so start-up does not hang on it.
constexpr int kQueryTimeoutMs = 5000;

BleState stateOfError(const QDBusMessage &reply) {
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name == QLatin1String("org.bluez.Error.NotAuthorized") ||
        name == QLatin1String("org.freedesktop.DBus.Error.AuthFailed")) {
        return BleState::unauthorized;
    }
    return BleState::unsupported; // not on the bus, not activatable, no answer
}

} // namespace

AdapterWatcher::AdapterWatcher(QDBusConnection bus, QStringList requiredInterfaces, QObject *parent)
    : QObject(parent), bus_(std::move(bus)), requiredInterfaces_(std::move(requiredInterfaces)),
      watcher_(new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
    registerTypes();
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &AdapterWatcher::onOwnerChanged);
    watchObjectChanges(bus_, this);
    // The first state is reported as a change from the event loop, after the
    // maker had the chance to subscribe, even when the bus answers at once.
    QTimer::singleShot(0, this, &AdapterWatcher::refresh);
}

void AdapterWatcher::onOwnerChanged(const QString &, const QString &, const QString &newOwner) {
    if (newOwner.isEmpty()) {
        ++generation_;
        adapterPath_.clear();
        emit stackLost();
        setState(BleState::unsupported);
        return;
    }
    refresh();
}

void AdapterWatcher::onInterfacesChanged(const QDBusMessage &message) {
    // Both signals carry the object path first and then the interfaces (a map
    // when added, a list when removed); only adapters matter here.
    if (message.arguments().size() < 2) return;
    const QString path = qdbus_cast<QDBusObjectPath>(message.arguments().at(0)).path();
    QStringList interfaces;
    if (message.member() == QLatin1String("InterfacesAdded")) {
        interfaces = qdbus_cast<InterfaceMap>(message.arguments().at(1)).keys();
    } else {
        interfaces = qdbus_cast<QStringList>(message.arguments().at(1));
    }
    const bool touchesAdapter = interfaces.contains(kAdapter) ||
                                std::any_of(requiredInterfaces_.begin(), requiredInterfaces_.end(),
                                            [&](const QString &i) { return interfaces.contains(i); });
    if (touchesAdapter && (adapterPath_.isEmpty() || path == adapterPath_)) refresh();
}

void AdapterWatcher::onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &,
                                         const QDBusMessage &message) {
    if (interface != kAdapter || message.path() != adapterPath_ || adapterPath_.isEmpty()) return;
    const auto powered = changed.constFind(QStringLiteral("Powered"));
    if (powered == changed.constEnd()) return;
    setState(powered->toBool() ? BleState::poweredOn : BleState::poweredOff);
}

void AdapterWatcher::refresh() { query(++generation_); }

QCoro::Task<void> AdapterWatcher::query(quint64 generation) {
    QPointer<AdapterWatcher> self(this);
    auto message = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kObjectManager,
                                                  QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = co_await call(bus_, message, kQueryTimeoutMs);
    if (!self || generation != generation_) co_return; // a newer query owns the state
    if (reply.type() == QDBusMessage::ErrorMessage) {
        adapterPath_.clear();
        setState(stateOfError(reply));
        co_return;
    }
    const ManagedObjects objects = managedObjectsOf(reply);
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const InterfaceMap &interfaces = it.value();
        if (!interfaces.contains(kAdapter)) continue;
        if (!std::all_of(requiredInterfaces_.begin(), requiredInterfaces_.end(),
                         [&](const QString &i) { return interfaces.contains(i); })) {
            continue;
        }
        adapterPath_ = it.key().path();
        const bool powered = interfaces.value(kAdapter).value(QStringLiteral("Powered")).toBool();
        setState(powered ? BleState::poweredOn : BleState::poweredOff);
        co_return;
    }
    adapterPath_.clear();
    setState(BleState::unsupported);
}

void AdapterWatcher::setState(BleState state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged(state);
}

} // namespace platform::bluez

// Kept out of the library-wide moc unit, so linking these roles pulls in no
// other class's meta-object code.
#include "moc_bluez_adapter.cpp"
