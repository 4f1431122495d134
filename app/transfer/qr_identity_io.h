#pragma once

#include "app/transfer/transfer_context.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace platform {
class Clock;
class NetworkInterfaces;
struct InterfaceAddress;
} // namespace platform

namespace quaylet {

// One device's identity as peers exchange it (QR code, Bluetooth, /api/info,
// pairing, saved peers). Immutable.
class QrPeer {
public:
    QrPeer(QString deviceId, QString deviceName, QString platform, QString host, QString fingerprint,
           QStringList hosts, int port, QDateTime expiresAt, qint64 syncMetadataVersion = 0);

    const QString &deviceId() const { return deviceId_; }
    const QString &deviceName() const { return deviceName_; }
    const QString &platform() const { return platform_; }
    const QString &host() const { return host_; }
    const QString &fingerprint() const { return fingerprint_; }
    const QStringList &hosts() const { return hosts_; }
    int port() const { return port_; }
    // To the millisecond; toJson() also writes the microseconds a parsed
    // identity carried.
    QDateTime expiresAt() const { return QDateTime::fromMSecsSinceEpoch(expiresAtMicros_ / 1000, Qt::UTC); }
    qint64 syncMetadataVersion() const { return syncMetadataVersion_; }

    // `hosts` when it holds an entry, else `host` alone; callers try them in order.
    QStringList candidateHosts() const;
    // Keys in the fixed order of the identity format; "syncMetadataVersion" only above 0.
    nlohmann::ordered_json toJson() const;
    // Compact JSON text of toJson(): the QR code and Bluetooth identity value.
    QString encoded() const;

    // Validates an identity text, refusing one that expired by `clock`'s time.
    // Throws FormatError with the user-facing message.
    static QrPeer parse(const QString &text, const platform::Clock &clock);
    static QrPeer parse(const QString &text);

    bool operator==(const QrPeer &other) const = default;

private:
    QString deviceId_;
    QString deviceName_;
    QString platform_;
    QString host_;
    QString fingerprint_;
    QStringList hosts_;
    int port_;
    qint64 expiresAtMicros_; // microseconds since the epoch, as written
    qint64 syncMetadataVersion_;
};

inline constexpr char invalidReceiverCodeMessage[] = "This is not a valid Quaylet receiver QR code.";
inline constexpr char invalidAddressesMessage[] = "This receiver contains invalid addresses.";
inline constexpr char expiredIdentityMessage[] = "This receiver identity has expired. Show a new QR code.";

namespace detail {

// The operating-system word this build announces.
inline constexpr char currentPlatform[] = "linux";
inline constexpr int localPort = 42443;
inline constexpr int localSyncMetadataVersion = 2;
QDateTime identityExpiry(); // 2099-01-01 00:00:00.000 UTC

bool isPrivateLanAddress(const QString &text);

// An interface no peer reaches this device through: down, point-to-point, or a
// virtual bridge of containers and virtual machines (docker*, br-*, virbr*,
// veth*). Its addresses are never preferred nor swept, and are listed last.
bool isSidelinedInterface(const platform::InterfaceAddress &address);

struct LocalHosts {
    QString preferred;
    QStringList hosts; // preferred first
};
// The preferred host and every candidate address of this machine, then its
// ".local" host name, then the addresses of sidelined interfaces.
LocalHosts localHosts(const platform::NetworkInterfaces &interfaces);

} // namespace detail

// The stored device id, made and stored on first use; written back every call.
QString loadDeviceId(const TransferContext &context);

// This device's identity, starting the receiving server on the way (or using
// the running one), whose /api/info then serves it.
QCoro::Task<QrPeer> loadLocalPeer(TransferContext context, QString deviceName);

// This device's identity without starting the receiving server: the
// fingerprint comes from the stored TLS identity (made when there is none).
// For a device whose receiving is switched off.
QCoro::Task<QrPeer> loadLocalPeerWithoutReceiving(TransferContext context, QString deviceName);

// This device's identity from its parts (no server involved).
// `port` is the one the receiving server serves (42443 outside tests).
QrPeer buildLocalPeer(const QString &deviceId, const QString &deviceName, const QString &fingerprint,
                      const platform::NetworkInterfaces &interfaces, int port = detail::localPort);

} // namespace quaylet
