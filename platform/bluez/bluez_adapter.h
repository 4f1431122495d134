#pragma once

#include "platform/ble.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

class QDBusServiceWatcher;

namespace platform::bluez {

// Follows BlueZ's first adapter: whether BlueZ is on the bus at all, whether it
// has an adapter (with the interfaces a role needs), whether it is powered, and
// whether the bus lets us talk to it. Either role owns one.
class AdapterWatcher : public QObject {
    Q_OBJECT
public:
    // `requiredInterfaces`: interfaces the adapter object must offer for the
    // role to count as supported (the peripheral needs the GATT and
    // advertising managers).
    AdapterWatcher(QDBusConnection bus, QStringList requiredInterfaces, QObject *parent = nullptr);

    BleState state() const { return state_; }
    // The adapter's object path; empty while there is none.
    const QString &adapterPath() const { return adapterPath_; }

signals:
    void stateChanged(platform::BleState state);
    // BlueZ left the bus: everything registered with it is gone.
    void stackLost();

private slots:
    void onOwnerChanged(const QString &service, const QString &oldOwner, const QString &newOwner);
    void onInterfacesChanged(const QDBusMessage &message);
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated,
                             const QDBusMessage &message);

private:
    void refresh();
    QCoro::Task<void> query(quint64 generation);
    void setState(BleState state);

    QDBusConnection bus_;
    QStringList requiredInterfaces_;
    QDBusServiceWatcher *watcher_;
    BleState state_ = BleState::unknown;
    QString adapterPath_;
    quint64 generation_ = 0;
};

} // namespace platform::bluez
