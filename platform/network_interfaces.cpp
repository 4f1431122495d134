/*
 * Builds the interface table from QNetworkInterface, keeping only IPv4 entries and giving each one
 * its interface's flags. The host name comes from QHostInfo, and one shared instance serves the
 * whole process.
 */
#include "platform/network_interfaces.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace platform {

QList<InterfaceAddress> SystemNetworkInterfaces::ipv4Addresses() const {
    QList<InterfaceAddress> result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        const bool loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        // Counts as up only when the interface is both up and running; one that is up but has no
        // link counts as down.
        const bool up = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        const bool pointToPoint = flags.testFlag(QNetworkInterface::IsPointToPoint);
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol) continue;
            // Marks an address as loopback when either the interface carries the loopback flag or
            // the address itself is a loopback address.
            result.append({interface.name(), ip.toString(), loopback || ip.isLoopback(), up, pointToPoint});
        }
    }
    return result;
}

QString SystemNetworkInterfaces::hostName() const { return QHostInfo::localHostName(); }

NetworkInterfaces &systemNetworkInterfaces() {
    static SystemNetworkInterfaces interfaces;
    return interfaces;
}

} // namespace platform
