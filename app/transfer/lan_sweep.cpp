#include "app/transfer/lan_sweep.h"

#include "app/transfer/json_object.h"
#include "app/transfer/peer_client.h"
#include "app/transfer/qr_identity_io.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/https_client.h"
#include "platform/network_interfaces.h"

#include <QHash>
#include <QSet>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>

namespace quaylet {

namespace {

using nlohmann::ordered_json;

// Each probe holds a socket until it ends. All of them at once would pass the
// usual limit of 1,024 open files from about four networks on, and the later
// probes would fail unseen; 256 at a time still sweep two networks within
// about three step limits.
constexpr int maxProbesInFlight = 256;
// A probe that failed for a reason of this machine's own is tried again, up to
// this many times in all, once the probes in flight have let go of what they held.
constexpr int maxLocalTries = 3;
// Every probed address takes an entry in the kernel's neighbour table, and an
// address that nobody has keeps it while the kernel asks for its link address:
// three solicitations a second apart, and a little slack for the kernel's timers.
// Until then the entry cannot make room for another.
constexpr std::chrono::milliseconds neighbourLookupTime{3200};
// What the table holds unless the machine was set up otherwise, for a table
// that cannot be read.
constexpr int usualNeighbourTableLimit = 1024;
// The share of the neighbour table that one lookup time's probes may fill: the
// rest is left to the other programs of the machine.
constexpr int tableShareEighths = 7;
// A probe's connection attempt, and so its neighbour entry, follows its start
// within this time.
constexpr std::chrono::milliseconds connectionAttemptLag{100};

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
    platform::Clock *clock = nullptr;
    const NeighbourTable *neighbours = nullptr;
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
    // A probe was lost to a full neighbour table since the last drain.
    bool lostToTable = false;

    // The table's overflow count as last read, and when. A probe that takes it
    // as its start misses no overflow during its run; one read after a probe's
    // connection attempt already shows whether the table refused it.
    std::optional<quint64> overflows;
    qint64 readMicros = std::numeric_limits<qint64>::min();
    // Probes started within the last neighbour lookup time, oldest first, with
    // the overflow count when each started.
    struct Start {
        qint64 atMicros;
        std::optional<quint64> overflows;
    };
    std::deque<Start> recentStarts;
    // Probes that may start within one neighbour lookup time, and the least
    // that a loss to the table lowers it to (a sixteenth of the table, however
    // full others keep it).
    int budget = std::numeric_limits<int>::max();
    int leastBudget = 1;
    std::shared_ptr<platform::TimerHandle> wake;

    bool hasWork() const { return !again.isEmpty() || next < hosts.size(); }
    std::optional<QString> nextHost() {
        if (!again.isEmpty()) return again.takeFirst();
        if (next < hosts.size()) return hosts[next++];
        return std::nullopt;
    }
    void failedLocally(const QString &host) {
        if (++localFailures[host] >= maxLocalTries) return;
        again.append(host);
        draining = true;
    }
    std::optional<NeighbourTableReading> readTable() {
        if (!neighbours) return std::nullopt;
        std::optional<NeighbourTableReading> reading = neighbours->read();
        overflows = reading ? std::optional(reading->overflows) : std::nullopt;
        readMicros = nowMicros();
        return reading;
    }
    // Whether the table refused an entry to a probe that started at
    // `startMicros` with the count `before`. Probes that ran out of time
    // together share one reading.
    bool tableOverflowedSince(qint64 startMicros, std::optional<quint64> before) {
        if (readMicros < startMicros + std::chrono::microseconds(connectionAttemptLag).count()) readTable();
        return before && overflows && *overflows > *before;
    }
    qint64 nowMicros() const { return clock->microsecondsSinceEpoch(); }
    void forgetStartsOlderThanLookupTime() {
        const qint64 horizon = nowMicros() - std::chrono::microseconds(neighbourLookupTime).count();
        while (!recentStarts.empty() && recentStarts.front().atMicros <= horizon) recentStarts.pop_front();
    }
    // After a loss to the table: as many probes per lookup time as the table
    // took in the last one (those started, less those it refused), and a
    // share of that to spare.
    void learnWhatTheTableTakes() {
        if (!std::exchange(lostToTable, false) || recentStarts.empty()) return;
        const auto oldest = recentStarts.front().overflows;
        const std::optional<NeighbourTableReading> reading = readTable();
        if (!oldest || !reading) return;
        const qint64 refused = reading->overflows > *oldest ? qint64(reading->overflows - *oldest) : 0;
        const qint64 taken = qint64(recentStarts.size()) - refused;
        budget = int(std::clamp<qint64>(taken * tableShareEighths / 8, leastBudget, budget));
    }
};

void launchProbes(const std::shared_ptr<Sweep> &sweep);

// Starts probing again once the oldest recent start has left the lookup time.
void wakeWhenTableHasRoom(const std::shared_ptr<Sweep> &sweep) {
    if (sweep->wake && sweep->wake->isActive()) return;
    const qint64 due = sweep->recentStarts.front().atMicros + std::chrono::microseconds(neighbourLookupTime).count();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::microseconds(due - sweep->nowMicros()));
    std::weak_ptr<Sweep> weak = sweep;
    sweep->wake = sweep->clock->schedule(std::max(wait, std::chrono::milliseconds(1)), [weak] {
        if (auto sweep = weak.lock()) launchProbes(sweep);
    });
}

// One GET /api/info; any failure drops the address without a trace.
QCoro::Task<void> probe(std::shared_ptr<Sweep> sweep, QString host, Sweep::Start start) {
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
    } catch (const platform::ConnectTimeoutError &) {
        // A full neighbour table drops the connection's first packet without
        // a word, so that the address looks as if nobody had it.
        if (sweep->tableOverflowedSince(start.atMicros, start.overflows)) {
            sweep->lostToTable = true;
            sweep->failedLocally(host);
        }
    } catch (const std::exception &) {
    }
    if (answer) sweep->answers.append(*answer);
    --sweep->inFlight;
    launchProbes(sweep);
}

void launchProbes(const std::shared_ptr<Sweep> &sweep) {
    if (sweep->allEnded.isCompleted()) return;
    if (sweep->draining && sweep->inFlight > 0) return;
    sweep->forgetStartsOlderThanLookupTime();
    if (std::exchange(sweep->draining, false)) sweep->learnWhatTheTableTakes();
    while (sweep->inFlight < maxProbesInFlight && sweep->hasWork()) {
        if (qsizetype(sweep->recentStarts.size()) >= sweep->budget) {
            wakeWhenTableHasRoom(sweep);
            break;
        }
        const QString host = *sweep->nextHost();
        ++sweep->inFlight;
        const Sweep::Start start{sweep->nowMicros(), sweep->overflows};
        sweep->recentStarts.push_back(start);
        auto running = probe(sweep, host, start); // runs on by itself
    }
    if (sweep->inFlight == 0 && !sweep->hasWork()) sweep->allEnded.complete({});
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
    // An identity is a few hundred bytes; up to 256 probes hold their answers at once.
    clientOptions.maxAnswerBytes = smallAnswerBytes;
    clientOptions.acceptCertificate = platform::anyCertificate();
    clientOptions.clock = context.clock;

    auto sweep = std::make_shared<Sweep>();
    sweep->client = std::make_unique<platform::HttpsClient>(std::move(clientOptions));
    sweep->clock = context.clock ? context.clock : &platform::systemClock();
    sweep->neighbours = options.neighbours;
    sweep->hosts = hosts;
    sweep->port = options.port;
    if (options.neighbours) {
        const std::optional<NeighbourTableReading> table = sweep->readTable();
        const int limit = table ? table->limit : usualNeighbourTableLimit;
        sweep->leastBudget = std::max(1, limit / 16);
        sweep->budget = std::max(sweep->leastBudget, limit * tableShareEighths / 8);
    }
    launchProbes(sweep);
    std::exception_ptr failure;
    try {
        co_await sweep->allEnded;
    } catch (...) {
        failure = std::current_exception();
    }
    if (sweep->wake) sweep->wake->cancel();
    sweep->client->close();
    if (failure) std::rethrow_exception(failure);
    co_return QStringList(sweep->answers);
}

} // namespace quaylet
