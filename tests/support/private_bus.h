#pragma once

#include "tests/support/test_support.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

namespace testsupport {

// A dbus-daemon of the test's own, on a socket in a temporary folder, so no
// test ever talks to the machine's system or session bus.
class PrivateBus {
public:
    // `refuseBluez`: the bus policy refuses every call to org.bluez, as a
    // system bus does for a user it does not let in.
    explicit PrivateBus(bool refuseBluez = false);
    ~PrivateBus();

    const QString &address() const { return address_; }
    // A new connection of its own (a unique connection name each time).
    QDBusConnection connect();
    void disconnect(const QDBusConnection &connection);

private:
    TempDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

} // namespace testsupport
