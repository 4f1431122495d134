/*
 * Runs a dbus-daemon child with a generated configuration kept in the bus's temporary folder. The
 * constructor writes bus.conf, starts the daemon in the foreground, and takes the first line it
 * prints as the bus address; any failure throws. connect and disconnect keep connections_ current,
 * so the destructor closes what is still open before it stops the daemon.
 */
#include "tests/support/private_bus.h"

#include <atomic>
#include <stdexcept>

namespace testsupport {

PrivateBus::PrivateBus(bool refuseBluez) {
    // Placed after the allow rules of the same policy, so it narrows them.
    const QString refusal = refuseBluez ? QStringLiteral("<deny send_destination=\"org.bluez\"/>") : QString();
    // The socket is made in the temporary folder, and the policy lets anyone own names, send and
    // eavesdrop.
    const QString config =
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/>%2</policy></busconfig>\n")
            .arg(dir_.path(), refusal);
    writeFile(dir_.file(QStringLiteral("bus.conf")), config.toUtf8());
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--config-file=") + dir_.file(QStringLiteral("bus.conf")),
                          QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    daemon_.start();
    if (!daemon_.waitForStarted()) throw std::runtime_error("dbus-daemon did not start");
    // Waits until a whole line is there, up to 30 seconds per wait.
    while (!daemon_.canReadLine()) {
        if (!daemon_.waitForReadyRead(30000)) throw std::runtime_error("dbus-daemon printed no address");
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // Connections close first, then the daemon gets five seconds to end before it is killed.
    for (const QString &name : connections_) QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished();
}

QDBusConnection PrivateBus::connect() {
    // Shared by every bus of the process, so no connection name repeats; Qt hands back an existing
    // connection when a name is reused.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("quaylet-test-bus-%1").arg(counter.fetch_add(1));
    QDBusConnection connection = QDBusConnection::connectToBus(address_, name);
    if (!connection.isConnected()) throw std::runtime_error("cannot connect to the private bus");
    connections_ << name;
    return connection;
}

void PrivateBus::disconnect(const QDBusConnection &connection) {
    connections_.removeAll(connection.name());
    QDBusConnection::disconnectFromBus(connection.name());
}

} // namespace testsupport
