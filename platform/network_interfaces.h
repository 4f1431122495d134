#pragma once

#include <QList>
#include <QString>

namespace platform {

// One IPv4 address of one network interface.
struct InterfaceAddress {
    QString interfaceName;
    QString address; // dotted IPv4 text
    bool loopback = false;
    bool up = true;            // administratively up and with a working link
    bool pointToPoint = false; // a tunnel or other point-to-point link
};

// The machine's IPv4 interface addresses and host name. Injected so that tests
// can give any interface table instead of touching the real machine.
class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;
    // IPv4 addresses only, in the order the system reports interfaces and,
    // within one interface, addresses.
    virtual QList<InterfaceAddress> ipv4Addresses() const = 0;
    virtual QString hostName() const = 0;
};

// The real machine, through QNetworkInterface and QHostInfo.
class SystemNetworkInterfaces : public NetworkInterfaces {
public:
    QList<InterfaceAddress> ipv4Addresses() const override;
    QString hostName() const override;
};

NetworkInterfaces &systemNetworkInterfaces();

// A fixed table, for tests.
class FixedNetworkInterfaces : public NetworkInterfaces {
public:
    FixedNetworkInterfaces(QList<InterfaceAddress> addresses = {}, QString hostName = {})
        : addresses_(std::move(addresses)), hostName_(std::move(hostName)) {}
    QList<InterfaceAddress> ipv4Addresses() const override { return addresses_; }
    QString hostName() const override { return hostName_; }

private:
    QList<InterfaceAddress> addresses_;
    QString hostName_;
};

} // namespace platform
