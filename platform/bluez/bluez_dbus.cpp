/*
 * Provides the D-Bus plumbing the BlueZ roles share. It registers, once per process, the nested
 * map types the object manager returns, and subscribes a receiver's named slots to object and
 * property signals. It also offers an awaitable method call and turns error replies and object
 * lists into exceptions and maps.
 */
#include "platform/bluez/bluez_dbus.h"

#include "platform/errors.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCall>

#include <qcoro/qcorodbus.h>

namespace platform::bluez {

// The static's initialiser runs exactly once, however many roles call this; the language
// guarantees that even across threads.
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    (void)done;
}

// The receiver must declare slots with exactly these signatures, matched by name at run time.
// PropertiesChanged is subscribed for every object path, so receivers filter by path themselves.
void watchObjectChanges(QDBusConnection &bus, QObject *receiver) {
    bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"), receiver,
                SLOT(onInterfacesChanged(QDBusMessage)));
    bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"), receiver,
                SLOT(onInterfacesChanged(QDBusMessage)));
    bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), receiver,
                SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
}

// A failure or timeout comes back as an error reply rather than an exception. Callers pass it to
// throwIfError or inspect its name.
QCoro::Task<QDBusMessage> call(QDBusConnection bus, QDBusMessage message, int timeoutMs) {
    QDBusPendingCall pending = bus.asyncCall(message, timeoutMs);
    co_await pending;
    co_return pending.reply();
}

void throwIfError(const QDBusMessage &reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return;
    // Message "Not ready" with name "org.bluez.Error.NotReady" yields "Not ready
    // (org.bluez.Error.NotReady)". With an empty message, only the name is used.
    const QString text = reply.errorMessage().isEmpty()
                             ? reply.errorName()
                             : QStringLiteral("%1 (%2)").arg(reply.errorMessage(), reply.errorName());
    throw QuayletError(QStringLiteral("the Bluetooth stack refused: ") + text);
}

// A reply without arguments yields an empty map.
ManagedObjects managedObjectsOf(const QDBusMessage &reply) {
    if (reply.arguments().isEmpty()) return {};
    return qdbus_cast<ManagedObjects>(reply.arguments().constFirst());
}

// A value still marshalled as a QDBusArgument is demarshalled first; anything else goes through
// QVariant's own map conversion.
QVariantMap variantMapOf(const QVariant &value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace platform::bluez
