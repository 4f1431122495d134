/*
 * Builds, writes and checks the identity that devices exchange to reach each other: id, name,
 * platform, addresses, port, TLS fingerprint, expiry and sync metadata version. QrPeer holds one
 * identity, writes it as ordered JSON and parses it back, throwing FormatError with a user-facing
 * message on any bad field. detail::localHosts ranks this machine's IPv4 addresses and host name
 * into the list peers try. The load functions get or make the stored device id, then take the
 * fingerprint and port either from a started TransferServer, which then serves the identity, or
 * from the stored TLS identity.
 */
#include "app/transfer/qr_identity_io.h"

#include "app/transfer/iso_time.h"
#include "app/transfer/tls_identity.h"
#include "app/transfer/transfer_server.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/network_interfaces.h"
#include "platform/preferences.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace quaylet {

using platform::FormatError;

QrPeer::QrPeer(QString deviceId, QString deviceName, QString platform, QString host, QString fingerprint,
               QStringList hosts, int port, QDateTime expiresAt, qint64 syncMetadataVersion)
    : deviceId_(std::move(deviceId)), deviceName_(std::move(deviceName)), platform_(std::move(platform)),
      host_(std::move(host)), fingerprint_(std::move(fingerprint)), hosts_(std::move(hosts)), port_(port),
      expiresAtMicros_(expiresAt.toMSecsSinceEpoch() * 1000),
      syncMetadataVersion_(syncMetadataVersion) {}

// A peer that sent no "hosts" list still yields one address to try.
QStringList QrPeer::candidateHosts() const { return hosts_.isEmpty() ? QStringList{host_} : hosts_; }

nlohmann::ordered_json QrPeer::toJson() const {
    nlohmann::ordered_json json;
    json["deviceId"] = deviceId_.toStdString();
    json["deviceName"] = deviceName_.toStdString();
    json["platform"] = platform_.toStdString();
    json["host"] = host_.toStdString();
    auto hostList = nlohmann::ordered_json::array();
    for (const QString &host : candidateHosts()) hostList.push_back(host.toStdString());
    json["hosts"] = std::move(hostList);
    json["port"] = port_;
    json["fingerprint"] = fingerprint_.toStdString();
    json["expiresAt"] = formatIsoUtc(expiresAtMicros_).toStdString();
    // Left out at 0, which parse reads back as 0 when the key is absent, so such an identity goes
    // through a write and a read unchanged.
    if (syncMetadataVersion_ > 0) json["syncMetadataVersion"] = syncMetadataVersion_;
    return json;
}

QString QrPeer::encoded() const { return QString::fromStdString(toJson().dump()); }

namespace {

QString text(const nlohmann::ordered_json &value) { return QString::fromStdString(value.get<std::string>()); }

const nlohmann::ordered_json *field(const nlohmann::ordered_json &object, const char *key) {
    auto it = object.find(key);
    // The pointer is into `object` and stays valid only as long as that JSON value lives and is
    // not changed.
    return it == object.end() ? nullptr : &*it;
}

bool isText(const nlohmann::ordered_json *value) { return value && value->is_string(); }

} // namespace

QrPeer QrPeer::parse(const QString &input) { return parse(input, platform::systemClock()); }

QrPeer QrPeer::parse(const QString &input, const platform::Clock &clock) {
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(input.toStdString());
    } catch (const nlohmann::json::exception &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
    if (!json.is_object()) throw FormatError(QStringLiteral("An identity must be a JSON object."));

    const auto *deviceId = field(json, "deviceId");
    const auto *deviceName = field(json, "deviceName");
    const auto *platformWord = field(json, "platform");
    const auto *host = field(json, "host");
    const auto *port = field(json, "port");
    const auto *fingerprint = field(json, "fingerprint");
    const auto *hosts = field(json, "hosts");
    const auto *expiresAt = field(json, "expiresAt");
    const auto *syncVersion = field(json, "syncMetadataVersion");

    // Only "platform", "hosts", "expiresAt" and "syncMetadataVersion" are checked separately; the
    // rest must be present, and host must be non-empty text.
    if (!isText(deviceId) || !isText(deviceName) || !isText(host) || !isText(fingerprint) || !port ||
        !port->is_number_integer() || host->get<std::string>().empty()) {
        throw FormatError(QString::fromLatin1(invalidReceiverCodeMessage));
    }
    // A large unsigned port is capped at 65536 before the signed conversion, so it cannot wrap
    // into range: 2^64-1 becomes 65536 and the next line refuses it, and a negative signed port
    // fails the lower bound.
    const qint64 portNumber = port->is_number_unsigned()
                                  ? qint64(std::min<std::uint64_t>(port->get<std::uint64_t>(), 65536))
                                  : port->get<std::int64_t>();
    if (portNumber < 1 || portNumber > 65535) throw FormatError(QString::fromLatin1(invalidReceiverCodeMessage));

    QStringList hostList;
    // An absent or null "hosts" leaves the list empty, and candidateHosts then falls back to
    // "host".
    if (hosts && !hosts->is_null()) {
        if (!hosts->is_array()) throw FormatError(QString::fromLatin1(invalidAddressesMessage));
        QSet<QString> seen;
        for (const auto &entry : *hosts) {
            if (!entry.is_string() || entry.get<std::string>().empty()) continue;
            const QString value = text(entry);
            if (seen.contains(value)) continue;
            seen.insert(value);
            hostList.append(value);
        }
        // Any entry that was skipped as non-text, empty or a duplicate makes the kept list shorter
        // than the array, so ["a","a"] gives 1 < 2 and is refused, as is an empty array.
        if (hostList.isEmpty() || hostList.size() < qsizetype(hosts->size())) {
            throw FormatError(QString::fromLatin1(invalidAddressesMessage));
        }
    }

    // A missing, non-text or unreadable expiry counts as expired, and so does one equal to the
    // clock's current time.
    const std::optional<qint64> parsedExpiry = isText(expiresAt) ? parseIsoTime(text(*expiresAt)) : std::nullopt;
    if (!parsedExpiry || *parsedExpiry <= clock.microsecondsSinceEpoch()) {
        throw FormatError(QString::fromLatin1(expiredIdentityMessage));
    }
    // An offset can carry a date past year 9999 once it is written in UTC, and
    // such a text does not read back: a saved device would be lost at the next
    // start. Nothing expires later than the last instant that can be written.
    const QDateTime lastWritable(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    // Both sides are in microseconds; only an expiry beyond the last writable instant is lowered
    // to it.
    const qint64 expiryMicros = std::min(*parsedExpiry, lastWritable.toMSecsSinceEpoch() * 1000);
    const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(expiryMicros / 1000, Qt::UTC);

    // A missing or non-text platform becomes "unknown" rather than a refusal.
    const QString platformText = isText(platformWord) ? text(*platformWord) : QStringLiteral("unknown");
    qint64 version = 0;
    if (syncVersion && syncVersion->is_number_integer()) {
        // A large unsigned version is capped at INT64_MAX; a non-integer leaves 0, and a negative
        // one is kept, and toJson then leaves the key out.
        version = syncVersion->is_number_unsigned()
                      ? qint64(std::min<std::uint64_t>(syncVersion->get<std::uint64_t>(), INT64_MAX))
                      : syncVersion->get<std::int64_t>();
    }
    QrPeer peer(text(*deviceId), text(*deviceName), platformText, text(*host), text(*fingerprint), hostList,
                int(portNumber), expiry, version);
    // The constructor cut the expiry to milliseconds; this restores the parsed microseconds so
    // toJson writes back what was read.
    peer.expiresAtMicros_ = expiryMicros;
    return peer;
}

namespace detail {

QDateTime identityExpiry() { return QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC); }

bool isPrivateLanAddress(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    qint64 numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toLongLong(&ok);
        if (!ok) return false;
    }
    return numbers[0] == 10 || (numbers[0] == 172 && numbers[1] >= 16 && numbers[1] <= 31) ||
           (numbers[0] == 192 && numbers[1] == 168);
}

namespace {

// Ranks interfaces for the preferred address: en0 and wl* score 3, other en* score 2, everything
// else 1.
int interfaceScore(const QString &interfaceName) {
    const QString name = interfaceName.toLower();
    // Wireless: wlan0 and the like, and systemd's predictable wlp3s0, wlx....
    if (name == QLatin1String("en0") || name.startsWith(QLatin1String("wl"))) return 3;
    if (name.startsWith(QLatin1String("en"))) return 2;
    return 1;
}

bool isDottedQuad(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

bool isSidelinedInterface(const platform::InterfaceAddress &address) {
    if (!address.up || address.pointToPoint) return true;
    const QString name = address.interfaceName.toLower();
    for (const char *prefix : {"docker", "br-", "virbr", "veth"}) {
        if (name.startsWith(QLatin1String(prefix))) return true;
    }
    return false;
}

LocalHosts localHosts(const platform::NetworkInterfaces &interfaces) {
    QStringList hosts;
    QStringList sidelined;
    QString best;
    int bestScore = 0; // below every real score
    for (const platform::InterfaceAddress &entry : interfaces.ipv4Addresses()) {
        const QString &address = entry.address;
        // Loopback and link-local (169.254.*) addresses are dropped entirely, not even listed as
        // sidelined.
        if (entry.loopback || address.startsWith(QLatin1String("127.")) || address.startsWith(QLatin1String("169.254."))) {
            continue;
        }
        if (isSidelinedInterface(entry)) {
            sidelined.append(address);
            continue;
        }
        if (!hosts.contains(address)) hosts.append(address);
        // A public address is still listed for peers to try but can never become the preferred
        // one.
        if (!isPrivateLanAddress(address)) continue;
        const int score = interfaceScore(entry.interfaceName);
        // Strictly greater, so among equal scores the first address reported wins.
        if (score > bestScore) {
            bestScore = score;
            best = address;
        }
    }
    QString preferred = !best.isEmpty() ? best : !hosts.isEmpty() ? hosts.first() : QStringLiteral("127.0.0.1");
    hosts.removeAll(preferred);
    hosts.prepend(preferred);

    QString hostName = interfaces.hostName().trimmed();
    // A host name that is an IPv6 text or a dotted quad is skipped; "myhost" becomes
    // "myhost.local", added once, after every direct address.
    if (!hostName.isEmpty() && !hostName.contains(QLatin1Char(':')) && !isDottedQuad(hostName)) {
        if (!hostName.endsWith(QLatin1String(".local"))) hostName += QLatin1String(".local");
        if (!hosts.contains(hostName)) hosts.append(hostName);
    }
    for (const QString &address : sidelined) {
        if (!hosts.contains(address)) hosts.append(address);
    }
    return {preferred, hosts};
}

} // namespace detail

QString loadDeviceId(const TransferContext &context) {
    std::optional<QString> stored = context.preferences->getString(QStringLiteral("device_id"));
    // An empty stored id counts as none, so a fresh UUID replaces it.
    const bool made = !stored || stored->isEmpty();
    const QString id = made ? QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() : *stored;
    // Peers know the device by this id; a new one must not be lost to a power cut.
    if (made) {
        context.preferences->setStringDurably(QStringLiteral("device_id"), id);
    } else {
        context.preferences->setString(QStringLiteral("device_id"), id);
    }
    return id;
}

QrPeer buildLocalPeer(const QString &deviceId, const QString &deviceName, const QString &fingerprint,
                      const platform::NetworkInterfaces &interfaces, int port) {
    const detail::LocalHosts hosts = detail::localHosts(interfaces);
    return QrPeer(deviceId, deviceName, QString::fromLatin1(detail::currentPlatform), hosts.preferred, fingerprint,
                  hosts.hosts, port, detail::identityExpiry(), detail::localSyncMetadataVersion);
}

namespace {
const platform::NetworkInterfaces &interfacesOf(const TransferContext &context) {
    // A context without its own interfaces falls back to the system's real ones.
    return context.interfaces ? *context.interfaces : platform::systemNetworkInterfaces();
}
} // namespace

QCoro::Task<QrPeer> loadLocalPeer(TransferContext context, QString deviceName) {
    const QString deviceId = loadDeviceId(context);
    const detail::LocalHosts hosts = detail::localHosts(interfacesOf(context));
    // The server must be running first, since the identity's fingerprint and port come from it.
    const std::shared_ptr<TransferServer> server = co_await TransferServer::start(context, deviceId);
    const QrPeer peer(deviceId, deviceName, QString::fromLatin1(detail::currentPlatform), hosts.preferred,
                      server->fingerprint(), hosts.hosts, server->port(), detail::identityExpiry(),
                      detail::localSyncMetadataVersion);
    // Hands the finished identity to the server so it serves the same JSON that the QR code
    // carries.
    server->setInfo(peer.toJson());
    co_return peer;
}

QCoro::Task<QrPeer> loadLocalPeerWithoutReceiving(TransferContext context, QString deviceName) {
    const QString deviceId = loadDeviceId(context);
    const TlsIdentity identity = co_await loadTlsIdentity(context, deviceId);
    // A context port of 0 means the default receiving port.
    co_return buildLocalPeer(deviceId, deviceName, identity.fingerprint, interfacesOf(context),
                             context.port ? context.port : detail::localPort);
}

} // namespace quaylet
