#include "app/transfer/lan_sweep.h"

#include "app/transfer/json_object.h"
#include "app/transfer/qr_identity_io.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/https_client.h"
#include "platform/network_interfaces.h"

#include <QHash>
#include <QSet>
#include <nlohmann/json.hpp>

#include <memory>

namespace quaylet {

namespace {

using nlohmann::ordered_json;

constexpr qint64 maxAnswerBytes = 256 * 1024; // an identity is a few hundred bytes
// Each probe holds a socket until it ends. All of them at once would pass the
// usual limit of 1,024 open files from about four networks on, and the later
// probes would fail unseen; 256 at a time still sweep two networks within
// about three step limits.
constexpr int maxProbesInFlight = 256;
// A probe that failed for a reason of this machine's own is tried again, up to
// this many times in all, once the probes in flight have let go of what they held.
constexpr int maxLocalTries = 3;

bool isLinkLocal(const QString &address) { return address.startsWith(QLatin1String("169.254.")); }

// The answer text to keep, or nothing when the answer is not a valid identity
// of the certificate that presented it.
std::optional<QString> acceptedAnswer(const platform::HttpsResponse &response) {
    if (response.status != 200) return std::nullopt;
    try {
        const ordered_json answer = strictJsonObject(response.body, QStringLiteral("The answer"));
        const auto fingerprint = answer.find("fingerprint");
        const auto name = answer.find("deviceName");
        if (fingerprint == answer.end() || !fingerprint->is_string()) return std::nullopt;
        if (name == answer.end() || !name->is_string() || name->get<std::string>().empty()) return std::nullopt;
        if (QString::fromStdString(fingerprint->get<std::string>()) != response.peerFingerprint) return std::nullopt;
        return QString::fromStdString(answer.dump());
    } catch (const std::exception &) {
        return std::nullopt; // malformed UTF-8 or JSON
    }
}

struct Sweep {
    std::unique_ptr<platform::HttpsClient> client;
    QStringList hosts;
    quint16 port = 0;
    qsizetype next = 0;
    int inFlight = 0;
    QStringList answers; // in the order the probes ended
    platform::VoidCompleter allEnded;

    // Probes that failed for a local reason, to be tried again first.
    QStringList again;
    QHash<QString, int> localFailures;
    // After a local failure no probe starts until those in flight have ended.
    bool draining = false;

    void failedLocally(const QString &host) {
        if (++localFailures[host] >= maxLocalTries) return;
        again.append(host);
        draining = true;
    }
    std::optional<QString> nextHost() {
        if (!again.isEmpty()) return again.takeFirst();
        if (next < hosts.size()) return hosts[next++];
        return std::nullopt;
    }
};

void launchProbes(const std::shared_ptr<Sweep> &sweep);

// One GET /api/info; any failure drops the address without a trace.
QCoro::Task<void> probe(std::shared_ptr<Sweep> sweep, QString host) {
    std::optional<QString> answer;
    try {
        auto request = sweep->client->send(QByteArrayLiteral("GET"),
                                           platform::httpsUrl(host, sweep->port, QStringLiteral("/api/info")),
                                           {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
                                            {QByteArrayLiteral("Connection"), QByteArrayLiteral("close")}});
        answer = acceptedAnswer(co_await request->response());
    } catch (const platform::LocalResourceError &) {
        // Says nothing about the address: this machine ran short.
        sweep->failedLocally(host);
    } catch (const std::exception &) {
    }
    if (answer) sweep->answers.append(*answer);
    --sweep->inFlight;
    launchProbes(sweep);
}

void launchProbes(const std::shared_ptr<Sweep> &sweep) {
    if (sweep->draining && sweep->inFlight > 0) return;
    sweep->draining = false;
    while (sweep->inFlight < maxProbesInFlight) {
        const std::optional<QString> host = sweep->nextHost();
        if (!host) break;
        ++sweep->inFlight;
        auto running = probe(sweep, *host); // runs on by itself
    }
    if (sweep->inFlight == 0 && !sweep->allEnded.isCompleted()) sweep->allEnded.complete({});
}

} // namespace

QStringList localSubnetHosts(const platform::NetworkInterfaces &interfaces) {
    QStringList hosts;
    QSet<QString> seenNetworks;
    for (const auto &address : interfaces.ipv4Addresses()) {
        if (address.loopback || address.address.startsWith(QLatin1String("127.")) || isLinkLocal(address.address)) continue;
        if (detail::isSidelinedInterface(address)) continue;
        const QStringList parts = address.address.split(QLatin1Char('.'));
        if (parts.size() != 4) continue;
        const QString network = parts.mid(0, 3).join(QLatin1Char('.'));
        if (seenNetworks.contains(network)) continue;
        seenNetworks.insert(network);
        for (int last = 1; last <= 254; ++last) hosts.append(network + QLatin1Char('.') + QString::number(last));
    }
    return hosts;
}

QCoro::Task<QStringList> scanLanReceivers(TransferContext context, const platform::NetworkInterfaces &interfaces,
                                          LanSweepOptions options) {
    const QStringList hosts = options.probeHosts.isEmpty() ? localSubnetHosts(interfaces) : options.probeHosts;
    if (hosts.isEmpty()) co_return QStringList{};

    // No fingerprint is known yet: any certificate may open a connection, and
    // each answer is then checked against the one its connection presented.
    platform::HttpsClientOptions clientOptions;
    clientOptions.connectTimeout = options.stepTimeout;
    clientOptions.headTimeout = options.stepTimeout;
    clientOptions.bodyTimeout = options.stepTimeout;
    clientOptions.maxAnswerBytes = maxAnswerBytes;
    clientOptions.acceptCertificate = platform::anyCertificate();
    clientOptions.clock = context.clock;

    auto sweep = std::make_shared<Sweep>();
    sweep->client = std::make_unique<platform::HttpsClient>(std::move(clientOptions));
    sweep->hosts = hosts;
    sweep->port = options.port;
    launchProbes(sweep);
    std::exception_ptr failure;
    try {
        co_await sweep->allEnded;
    } catch (...) {
        failure = std::current_exception();
    }
    sweep->client->close();
    if (failure) std::rethrow_exception(failure);
    co_return QStringList(sweep->answers);
}

} // namespace quaylet
