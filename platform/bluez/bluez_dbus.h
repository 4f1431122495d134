#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

// D-Bus names and marshalled types of the BlueZ API, shared by both roles (and
// by the test fake that plays BlueZ).
namespace platform::bluez {

inline const QString kService = QStringLiteral("org.bluez");
inline const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
inline const QString kDevice = QStringLiteral("org.bluez.Device1");
inline const QString kGattManager = QStringLiteral("org.bluez.GattManager1");
inline const QString kGattService = QStringLiteral("org.bluez.GattService1");
inline const QString kGattCharacteristic = QStringLiteral("org.bluez.GattCharacteristic1");
inline const QString kAdvertisingManager = QStringLiteral("org.bluez.LEAdvertisingManager1");
inline const QString kAdvertisement = QStringLiteral("org.bluez.LEAdvertisement1");
inline const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

using InterfaceMap = QMap<QString, QVariantMap>;             // a{sa{sv}}
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>; // a{oa{sa{sv}}}

// Registers the container types above with Qt D-Bus (idempotent).
void registerTypes();

// Connects BlueZ's object and property changes to `receiver`, which has the
// slots onInterfacesChanged(QDBusMessage) and
// onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage).
void watchObjectChanges(QDBusConnection &bus, QObject *receiver);

// Awaits an asynchronous call and returns its reply; a D-Bus error comes back
// as a reply of type ErrorMessage, never as an exception.
QCoro::Task<QDBusMessage> call(QDBusConnection bus, QDBusMessage message, int timeoutMs = -1);

// Throws a QuayletError naming the stack's failure when `reply` is an error.
void throwIfError(const QDBusMessage &reply);

// Parses a GetManagedObjects reply.
ManagedObjects managedObjectsOf(const QDBusMessage &reply);

// QDBusArgument, or a plain value, to a{sv}.
QVariantMap variantMapOf(const QVariant &value);

} // namespace platform::bluez

Q_DECLARE_METATYPE(platform::bluez::InterfaceMap)
Q_DECLARE_METATYPE(platform::bluez::ManagedObjects)
