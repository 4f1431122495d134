/*
 * Drives the LAN sweep and the peer calls against real loopback servers while a fake clock holds
 * time, so every step limit, idle limit and retry delay is crossed by advancing the clock.
 * InfoServer gives one fixed TLS reply to any request, SilentHost accepts TCP connections and
 * never speaks, and FakeNeighbourTable lets a test raise the overflow count the sweep reads
 * between probes. The sweep tests cover which interfaces are swept, the open-file limit, retries
 * after socket or neighbour-table exhaustion, pacing per neighbour lookup, answer checks and the
 * step limit. PeerCallsTest runs each peer call against FakeReceiver and checks failure texts,
 * busy retries, answer caps and the 60-second idle limit.
 */
#include "app/transfer/lan_sweep.h"
#include "app/transfer/peer_calls.h"
#include "app/transfer/peer_client.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/network_interfaces.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"
#include "tests/transfer_client/fake_receiver.h"
#include "tests/transfer_client/wait_log_clock.h"

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>

using namespace quaylet;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using platform::FixedNetworkInterfaces;
using platform::InterfaceAddress;
using testsupport::FakeReceiver;
using testsupport::testCertificate;

namespace {

// Answers GET /api/info on one address and port with a fixed answer (or never).
class InfoServer : public QObject {
public:
    // Any request gets the same reply once its header block has ended. With hold set, the request
    // is noted but never answered, so only the caller's own step limit can end the probe.
    InfoServer(const QString &address, quint16 port, const testsupport::TestCertificate &certificate, int status,
               QByteArray body, bool hold = false)
        : status_(status), body_(std::move(body)), hold_(hold) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(certificate.certificatePem));
        config.setPrivateKey(QSslKey(certificate.privateKeyPem, QSsl::Rsa));
        // The server asks for no client certificate, so a probe needs none.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(config);
        connect(&server_, &QSslServer::pendingConnectionAvailable, this, [this] {
            // Takes every pending connection in a loop, since one signal may cover several.
            while (auto *socket = qobject_cast<QSslSocket *>(server_.nextPendingConnection())) {
                // Parenting each socket to the server keeps it alive until the server itself is
                // destroyed at the end of the test.
                socket->setParent(this);
                connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                    // Reads add up until a blank line ends the headers; the request body is never
                    // waited for.
                    requestText_ += socket->readAll();
                    if (!requestText_.contains("\r\n\r\n")) return;
                    requestArrived = true;
                    if (hold_) return;
                    // The reply states its length and Connection: close, and the socket is closed
                    // right after writing.
                    socket->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: application/json\r\n"
                                  "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                    socket->disconnectFromHost();
                });
            }
        });
        // Tests assert listening before relying on the server, since binding to the address and
        // port can fail.
        listening = server_.listen(QHostAddress(address), port);
    }
    bool listening = false;
    bool requestArrived = false;

private:
    QSslServer server_;
    int status_;
    QByteArray body_;
    bool hold_;
    QByteArray requestText_;
};

// ordered_json keeps deviceId, deviceName and fingerprint in this order, so the dump is a fixed
// text that tests compare with what the sweep returns.
QByteArray identity(const QString &name, const QString &fingerprint) {
    ordered_json j;
    j["deviceId"] = "id-" + name.toStdString();
    j["deviceName"] = name.toStdString();
    j["fingerprint"] = fingerprint.toStdString();
    return QByteArray::fromStdString(j.dump());
}

// Binding port 0 makes the system pick a free port, and the probe closes when it goes out of
// scope. Each test then binds that one port on many loopback addresses.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    return probe.serverPort();
}

InterfaceAddress address(const char *name, const char *ip, bool loopback = false) {
    return InterfaceAddress{QString::fromLatin1(name), QString::fromLatin1(ip), loopback};
}

// A neighbour table whose overflow count the test moves.
class FakeNeighbourTable : public NeighbourTable {
public:
    std::optional<NeighbourTableReading> reading; // nothing: the table cannot be read
    std::optional<NeighbourTableReading> read() const override { return reading; }
};

// An address whose connections are taken and never spoken to, as if nothing
// got through: a probe's opening step runs out of time.
class SilentHost : public QObject {
public:
    // connections counts every socket parented to this object, and taken sockets stay, so the
    // count only grows, including after stopListening.
    SilentHost(const QString &address, quint16 port) {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) socket->setParent(this);
            connections = int(findChildren<QTcpSocket *>().size());
        });
        listening = server_.listen(QHostAddress(address), port);
    }
    // Later connections go to whoever listens next; the taken ones stay.
    void stopListening() { server_.close(); }
    bool listening = false;
    int connections = 0;

private:
    QTcpServer server_;
};

} // namespace

TEST(LocalSubnetHosts, CoversEachLocalNetworkOnceInSystemOrder) {
    // A loopback address and a 169.254 address give nothing to sweep.
    EXPECT_TRUE(localSubnetHosts(FixedNetworkInterfaces({address("lo", "127.0.0.1", true), address("eth0", "169.254.3.4")})).isEmpty());

    // Two addresses on the 192.168.1 network give its 254 hosts once, .1 to .254, including this
    // machine's own .20.
    const QStringList one = localSubnetHosts(FixedNetworkInterfaces({address("eth0", "192.168.1.20"), address("eth0", "192.168.1.30")}));
    ASSERT_EQ(one.size(), 254);
    EXPECT_EQ(one.first(), "192.168.1.1");
    EXPECT_EQ(one.last(), "192.168.1.254");
    EXPECT_TRUE(one.contains("192.168.1.20"));

    // The unparsable address is skipped and the second 10.0.7 address adds nothing, so two
    // networks give 508 hosts, with the network seen first filling indexes 0 to 253.
    const QStringList two = localSubnetHosts(
        FixedNetworkInterfaces({address("wlan0", "10.0.7.5"), address("eth0", "not.an.address"), address("eth1", "192.168.1.9"),
                                address("eth2", "10.0.7.200")}));
    ASSERT_EQ(two.size(), 508);
    EXPECT_EQ(two[0], "10.0.7.1");
    EXPECT_EQ(two[254], "192.168.1.1");

    // Containers' and virtual machines' bridges, tunnels and interfaces that
    // are down are never swept.
    const QStringList real = localSubnetHosts(FixedNetworkInterfaces({
        address("docker0", "172.17.0.1"), address("br-5e1f", "172.18.0.1"), address("virbr0", "192.168.122.1"),
        address("veth1c2", "10.9.9.1"), InterfaceAddress{"tun0", "10.8.0.2", false, true, true},
        InterfaceAddress{"wlan0", "192.168.7.3", false, false}, address("wlp2s0", "192.168.1.9")}));
    // Of all these entries only wlp2s0's network is swept, giving its 254 hosts.
    ASSERT_EQ(real.size(), 254);
    EXPECT_EQ(real.first(), "192.168.1.1");
}

// Five networks of 254 hosts make 1,270 probes against a soft limit of at most 1024 open files, so
// the receiver on the fifth network is found only if the sweep keeps fewer sockets open at once.
TEST(LanSweep, FindsItsReceiverAmongFiveNetworksUnderTheUsualOpenFileLimit) {
    // With every probe open at once, 1,270 sockets pass the limit and the last
    // network's probes fail unseen.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit usual = saved;
    // The soft limit may not exceed the hard one, hence the min.
    usual.rlim_cur = std::min<rlim_t>(1024, saved.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
    // Restore puts the saved limit back when the test ends, including when a later ASSERT returns
    // early, so later tests run under the usual limit.
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};

    const quint16 port = freePort();
    const auto &mine = testCertificate(0);
    InfoServer receiver("127.0.5.200", port, mine, 200, identity("Desk", mine.fingerprint));
    ASSERT_TRUE(receiver.listening);
    platform::FakeClock clock;
    TransferContext context;
    context.clock = &clock;
    LanSweepOptions options;
    options.port = port;
    options.neighbours = nullptr; // loopback takes no neighbour entries
    for (int network = 1; network <= 5; ++network) {
        // The hosts are listed directly, so the sweep runs with no interfaces at all.
        for (int last = 1; last <= 254; ++last) options.probeHosts.append(QStringLiteral("127.0.%1.%2").arg(network).arg(last));
    }
    const QStringList found = testsupport::run(scanLanReceivers(context, FixedNetworkInterfaces(), options));
    // The result is the receiver's answer text exactly as served.
    EXPECT_EQ(found, QStringList{QString::fromUtf8(identity("Desk", mine.fingerprint))});
}

// The limit of open files under which exactly `free` more can be opened.
rlim_t limitLeaving(int free) {
    // Walks descriptors upward from 0, counting down free at each closed one (fcntl fails with
    // EBADF), and sets the limit just past the last one counted. For example, with 0 to 5 open and
    // free = 2, fds 6 and 7 count and the result is 8.
    for (int fd = 0;; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF && --free == 0) return rlim_t(fd + 1);
    }
}

TEST(LanSweep, AProbeThatFindsThisMachineOutOfSocketsIsTriedAgainOnceTheOthersEnded) {
    const quint16 port = freePort();
    const auto &mine = testCertificate(0);
    // Hosts that take the connection and never speak: their probes hold their
    // sockets until the step limit.
    std::vector<std::unique_ptr<QTcpServer>> silent;
    LanSweepOptions options;
    options.port = port;
    options.neighbours = nullptr; // loopback takes no neighbour entries
    // Plain TCP listeners accept the connection but never complete TLS, so each of these eight
    // probes holds its socket until its step limit.
    for (int last = 1; last <= 8; ++last) {
        options.probeHosts.append(QStringLiteral("127.0.6.%1").arg(last));
        silent.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(silent.back()->listen(QHostAddress(options.probeHosts.last()), port));
    }
    // The receiver is the ninth and last host probed, at 127.0.6.9.
    InfoServer receiver("127.0.6.9", port, mine, 200, identity("Desk", mine.fingerprint));
    ASSERT_TRUE(receiver.listening);
    options.probeHosts.append(QStringLiteral("127.0.6.9"));
    platform::FakeClock clock;
    TransferContext context;
    context.clock = &clock;

    // Room for the silent hosts' probes only: the receiver's finds no file
    // descriptor left.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // The limit is set after every server is listening, so their descriptors are already open, and
    // exactly eight remain, one per silent host.
    tight.rlim_cur = limitLeaving(8);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};

    auto sweep = scanLanReceivers(context, FixedNetworkInterfaces(), options);
    platform::drainEvents(); // every probe has asked for its socket
    // While the silent probes hold every free descriptor, the receiver's probe cannot have reached
    // it.
    EXPECT_FALSE(receiver.requestArrived);
    clock.advance(400ms);    // the silent hosts' probes give theirs up
    // Once the silent probes give up, freed descriptors let the receiver's probe run again, and
    // its answer is the only result.
    EXPECT_EQ(testsupport::run(std::move(sweep)), QStringList{QString::fromUtf8(identity("Desk", mine.fingerprint))});
}

TEST(LanSweep, AProbeLostToAFullNeighbourTableIsTriedAgainAndFindsTheReceiver) {
    const auto &mine = testCertificate(0);
    const QString expected = QString::fromUtf8(identity("Desk", mine.fingerprint));
    struct Case {
        const char *name;
        std::optional<NeighbourTableReading> table;
        quint64 refusedMeanwhile; // entries the table refused during the first try
        bool found;
    };
    // Only a rise in the table's overflow count during the first try earns a second one. With no
    // rise, or with a table that cannot be read, the lost probe counts as nobody being there.
    const QList<Case> cases = {
        {"the table overflowed during the first try", NeighbourTableReading{7, 1024}, 2, true},
        {"the table had room: nobody answered at the address", NeighbourTableReading{7, 1024}, 0, false},
        {"the table cannot be read", std::nullopt, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 port = freePort();
        const QString host = QStringLiteral("127.0.8.2");
        // The first try reaches the silent host and hangs, and the receiver takes the port only
        // after it stops listening, so only a second try can reach the receiver.
        SilentHost firstTry(host, port);
        ASSERT_TRUE(firstTry.listening);
        FakeNeighbourTable table;
        table.reading = c.table;
        platform::FakeClock clock;
        TransferContext context;
        context.clock = &clock;
        LanSweepOptions options;
        options.port = port;
        options.probeHosts = {host};
        options.neighbours = &table;

        auto sweep = scanLanReceivers(context, FixedNetworkInterfaces(), options);
        ASSERT_TRUE(testsupport::waitFor([&] { return firstTry.connections == 1; }));
        // The receiver is there for any later try.
        firstTry.stopListening();
        InfoServer receiver(host, port, mine, 200, identity("Desk", mine.fingerprint));
        ASSERT_TRUE(receiver.listening);
        // Raising overflows between the sweep's readings plays the part of entries the table
        // refused while the first try ran.
        if (table.reading) table.reading->overflows += c.refusedMeanwhile;
        // 400 ms ends the first try at its step limit, the same limit
        // AnAnswerLaterThanTheStepLimitIsDropped pins down.
        clock.advance(400ms);
        EXPECT_EQ(testsupport::run(std::move(sweep)), c.found ? QStringList{expected} : QStringList{});
        // requestArrived shows whether a second try happened at all, so it must match found.
        EXPECT_EQ(receiver.requestArrived, c.found);
    }
}

TEST(LanSweep, StartsNoMoreProbesPerNeighbourLookupThanTheTableTakes) {
    // 40 addresses and a table of 32 entries: 28 probes at first, the rest
    // once the kernel has given up the unanswered ones' lookups (3.2 s). A
    // table that refused entries during the first probes takes fewer from
    // then on, and the probes it refused come first.
    struct Case {
        const char *name;
        quint64 refused;
        // Connection counts expected at the start, after one lookup period, and when the sweep
        // ends. With refusals, the refused probes are tried again, so the total exceeds 40.
        int atFirst, afterOneLookup, inAll;
    };
    const QList<Case> cases = {
        {"the table took every entry", 0, 28, 40, 40},
        {"the table refused 8 entries", 8, 28, 28 + 17, 40 + 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 port = freePort();
        // Every one of the 40 addresses has a silent listener, so each probe connects and then
        // waits out its step limit.
        std::vector<std::unique_ptr<SilentHost>> silent;
        LanSweepOptions options;
        options.port = port;
        for (int last = 1; last <= 40; ++last) {
            options.probeHosts.append(QStringLiteral("127.0.9.%1").arg(last));
            silent.push_back(std::make_unique<SilentHost>(options.probeHosts.last(), port));
            ASSERT_TRUE(silent.back()->listening);
        }
        // The sum counts every connection ever taken, retries included.
        const auto connections = [&] {
            int sum = 0;
            for (const auto &host : silent) sum += host->connections;
            return sum;
        };
        FakeNeighbourTable table;
        table.reading = NeighbourTableReading{0, 32};
        options.neighbours = &table;
        platform::FakeClock clock;
        TransferContext context;
        context.clock = &clock;

        auto sweep = scanLanReceivers(context, FixedNetworkInterfaces(), options);
        ASSERT_TRUE(testsupport::waitFor([&] { return connections() == c.atFirst; }));
        // Overflows counted during the first probes make the sweep admit fewer probes from then
        // on.
        table.reading->overflows += c.refused;
        // 400 ms ends the first probes, and the next wave waits for the 3.2 s lookup period: at
        // 400 + 2799 = 3199 ms nothing new may have started, and the last 1 ms releases it.
        clock.advance(400ms);
        clock.advance(2799ms);
        platform::drainEvents();
        EXPECT_EQ(connections(), c.atFirst);
        clock.advance(1ms);
        EXPECT_TRUE(testsupport::waitFor([&] { return connections() == c.afterOneLookup; })) << connections();
        // Each further 3.2 s lets another wave through, and four periods are enough in both cases.
        for (int lookup = 0; lookup < 4 && !sweep.isReady(); ++lookup) clock.advance(3200ms);
        ASSERT_TRUE(sweep.isReady());
        // Silent hosts never answer, so nothing is found however many probes ran.
        EXPECT_TRUE(testsupport::run(std::move(sweep)).isEmpty());
        EXPECT_EQ(connections(), c.inAll);
    }
}

TEST(LanSweep, KeepsExactlyTheValidAnswersOfTheCertificatesThatGaveThem) {
    const quint16 port = freePort();
    const auto &mine = testCertificate(0);
    const auto &other = testCertificate(1);
    // All seven servers share the port on different loopback addresses. Only Desk and Laptop give
    // a complete identity under a certificate that matches the fingerprint they state; the others
    // lack a name, give an empty one, claim another certificate's fingerprint, answer 503 or give
    // a number as fingerprint.
    InfoServer valid("127.0.0.2", port, mine, 200, identity("Desk", mine.fingerprint));
    InfoServer noName("127.0.0.3", port, mine, 200, R"({"deviceId":"x","fingerprint":")" + mine.fingerprint.toUtf8() + "\"}");
    InfoServer emptyName("127.0.0.4", port, mine, 200, identity("", mine.fingerprint));
    InfoServer foreignCertificate("127.0.0.5", port, other, 200, identity("Impostor", mine.fingerprint));
    InfoServer notReady("127.0.0.6", port, mine, 503, R"({"status":"not ready"})");
    InfoServer numberFingerprint("127.0.0.7", port, mine, 200, R"({"deviceName":"Num","fingerprint":5})");
    InfoServer laptop("127.0.0.9", port, other, 200, identity("Laptop", other.fingerprint));
    for (auto *s : {&valid, &noName, &emptyName, &foreignCertificate, &notReady, &numberFingerprint, &laptop}) {
        ASSERT_TRUE(s->listening);
    }

    // Time stands still, so every probe ends by what its peer does, however
    // slow the machine is.
    platform::FakeClock clock;
    TransferContext context;
    context.clock = &clock;
    LanSweepOptions options;
    options.port = port;
    options.neighbours = nullptr; // loopback takes no neighbour entries
    // Addresses .2 to .12 are probed; .8 and .10 to .12 have no server, so their probes are
    // refused and add nothing.
    for (int last = 2; last <= 12; ++last) options.probeHosts.append(QStringLiteral("127.0.0.%1").arg(last));

    QStringList found = testsupport::run(scanLanReceivers(context, FixedNetworkInterfaces(), options));
    // Probes end in any order, so the result is sorted before it is compared.
    found.sort();
    ASSERT_EQ(found.size(), 2) << found.join("\n").toStdString();
    EXPECT_EQ(found[0], QString::fromUtf8(identity("Desk", mine.fingerprint)));
    EXPECT_EQ(found[1], QString::fromUtf8(identity("Laptop", other.fingerprint)));
}

TEST(LanSweep, AnAnswerLaterThanTheStepLimitIsDropped) {
    const quint16 port = freePort();
    const auto &mine = testCertificate(0);
    InfoServer slow("127.0.0.2", port, mine, 200, identity("Late", mine.fingerprint), /*hold=*/true);
    ASSERT_TRUE(slow.listening);
    platform::FakeClock clock;
    TransferContext context;
    context.clock = &clock;
    LanSweepOptions options;
    options.port = port;
    options.neighbours = nullptr; // loopback takes no neighbour entries
    options.probeHosts = {"127.0.0.2"};

    auto sweep = scanLanReceivers(context, FixedNetworkInterfaces(), options);
    // Waits in real time until the request is in, so the clock moves only once the probe is
    // waiting for its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.requestArrived; }, 20000));
    // At 399 ms the probe still waits; the 400th ms ends it, and the answer that was never sent
    // leaves the result empty.
    clock.advance(399ms);
    EXPECT_FALSE(sweep.isReady());
    clock.advance(1ms);
    EXPECT_TRUE(testsupport::run(std::move(sweep)).isEmpty());
}

TEST(LanSweep, NoLocalNetworkMeansNoProbe) {
    TransferContext context;
    // With only a loopback interface and default options there is no host to probe, and the sweep
    // ends empty.
    EXPECT_TRUE(testsupport::run(scanLanReceivers(context, FixedNetworkInterfaces({address("lo", "127.0.0.1", true)}))).isEmpty());
}

// Fixture around a FakeReceiver that presents test certificate 0, with a WaitLogClock whose waits
// list records each delay, so retries can be checked by their timing.
class PeerCallsTest : public ::testing::Test {
protected:
    platform::MemoryPreferences preferences;
    testsupport::WaitLogClock clock;
    FakeReceiver receiver{testCertificate(0)};

    TransferContext context() {
        TransferContext c;
        c.preferences = &preferences;
        c.clock = &clock;
        // A fixed random value keeps every computed delay the same on every run.
        c.random = [] { return 0.5; };
        return c;
    }
    // The first address has no listener on the receiver's port, so it refuses.
    QrPeer peer(QStringList hosts = {"127.0.0.1"}, QString fingerprint = {}) {
        // The recorded fingerprint is certificate 0's unless one is given, so passing certificate
        // 1's plays the part of a receiver whose certificate changed.
        return QrPeer("peer-device", "Desk", "linux", hosts.first(), fingerprint.isEmpty() ? testCertificate(0).fingerprint : fingerprint,
                      hosts, receiver.port(), detail::identityExpiry(), 2);
    }
    template <typename T>
    QString failureOf(QCoro::Task<T> task) {
        try {
            testsupport::run(std::move(task));
        } catch (const platform::QuayletError &e) {
            return e.message();
        }
        return QStringLiteral("(no failure)");
    }
    void answer(int status, QByteArray body) {
        // Every request then gets this status and body, whatever its path.
        receiver.setScript([status, body](const FakeReceiver::Request &) { return FakeReceiver::Answer{status, body}; });
    }
    static UploadFile smallFile() {
        UploadFile file;
        file.fileId = "f";
        file.fileName = "f.txt";
        file.sizeBytes = 3;
        file.bytes = QByteArray("abc");
        return file;
    }
    static ordered_json announcement() {
        ordered_json payload;
        payload["deviceId"] = "me";
        return payload;
    }
};

TEST_F(PeerCallsTest, AnnouncementFallsThroughToTheAddressThatAnswers) {
    answer(200, R"({"status":"paired"})");
    ordered_json payload;
    payload["deviceId"] = "me";
    payload["deviceName"] = "Mine";
    testsupport::run(announcePeer(context(), payload, peer({"127.0.0.2", "127.0.0.1"})));
    ASSERT_EQ(receiver.requests.size(), 1);
    EXPECT_EQ(receiver.requests[0].path, "/api/pair");
    EXPECT_EQ(receiver.requests[0].header("content-type"), "application/json; charset=utf-8");
    // The body is the payload in its member order, with the content type named above.
    EXPECT_EQ(receiver.requests[0].body, R"({"deviceId":"me","deviceName":"Mine"})");

    answer(403, "{}");
    EXPECT_EQ(failureOf(announcePeer(context(), payload, peer())), "Could not establish reciprocal discovery: Receiver rejected pairing (403)");
}

TEST_F(PeerCallsTest, ConnectionTestNamesTheLastFailure) {
    answer(200, "{}");
    testsupport::run(testPeerConnection(context(), peer({"127.0.0.2", "127.0.0.1"})));

    answer(503, R"({"status":"not ready"})");
    EXPECT_EQ(failureOf(testPeerConnection(context(), peer())), "Could not reach the device: Receiver answered 503");

    answer(200, "{}");
    // With certificate 1's fingerprint recorded, the receiver's certificate no longer matches.
    const QString changed = failureOf(testPeerConnection(context(), peer({"127.0.0.1"}, testCertificate(1).fingerprint)));
    EXPECT_TRUE(changed.startsWith("Could not reach the device: ")) << changed.toStdString();
    EXPECT_GT(changed.size(), QString("Could not reach the device: ").size());
    // Only the two earlier calls reached /api/info; the mismatched call sent nothing.
    EXPECT_TRUE(receiver.requestsTo("/api/info").size() == 2) << "no request may reach a device whose certificate changed";
}

TEST_F(PeerCallsTest, SyncLevelComesOnlyFromTheSameDevice) {
    // A numeric version is taken as is, a version given as a string counts as 0, and a different
    // deviceId is refused as an identity change.
    answer(200, R"({"deviceId":"peer-device","syncMetadataVersion":2})");
    EXPECT_EQ(testsupport::run(syncMetadataVersionForPeer(context(), peer())), 2);
    answer(200, R"({"deviceId":"peer-device","syncMetadataVersion":"2"})");
    EXPECT_EQ(testsupport::run(syncMetadataVersionForPeer(context(), peer())), 0);
    answer(200, R"({"deviceId":"someone-else","syncMetadataVersion":2})");
    EXPECT_EQ(failureOf(syncMetadataVersionForPeer(context(), peer())), "Could not verify Sync support: The receiver identity changed.");
    answer(404, "{}");
    EXPECT_EQ(failureOf(syncMetadataVersionForPeer(context(), peer())), "Could not verify Sync support: Receiver answered 404");
}

TEST_F(PeerCallsTest, VerificationSendsTheFilesAndReadsTheCurrentIds) {
    // No files means no request is sent at all.
    EXPECT_TRUE(testsupport::run(verifyReceivedSyncFiles(context(), {}, "Mine", peer())).isEmpty());
    EXPECT_TRUE(receiver.requests.isEmpty());

    UploadFile a;
    a.fileId = "a";
    a.fileName = "a.jpg";
    a.sizeBytes = 10;
    a.relativePath = "Pics/a.jpg";
    a.modifiedMilliseconds = 1234;
    UploadFile b;
    b.fileId = "b";
    b.fileName = "b.jpg";
    b.sizeBytes = 20;
    // Repeated ids in the answer come back once, in first-seen order: b, then a.
    answer(200, R"({"currentFileIds":["b","a","b"]})");
    EXPECT_EQ(testsupport::run(verifyReceivedSyncFiles(context(), {a, b}, "Mine", peer())), QStringList({"b", "a"}));
    // Fields a file lacks, here b's relativePath and modifiedMilliseconds, are sent as null.
    EXPECT_EQ(receiver.requests.last().body,
              R"({"folderName":"Mine","files":[{"fileId":"a","fileName":"a.jpg","relativePath":"Pics/a.jpg","sizeBytes":10,)"
              R"("modifiedMilliseconds":1234},{"fileId":"b","fileName":"b.jpg","relativePath":null,"sizeBytes":20,"modifiedMilliseconds":null}]})");

    // A null list gives no ids, while a list holding a number fails the call.
    answer(200, R"({"currentFileIds":null})");
    EXPECT_TRUE(testsupport::run(verifyReceivedSyncFiles(context(), {a}, "Mine", peer())).isEmpty());
    answer(500, "{}");
    EXPECT_EQ(failureOf(verifyReceivedSyncFiles(context(), {a}, "Mine", peer())),
              "Could not verify files on Desk: Bulk Sync verification failed (500)");
    answer(200, R"({"currentFileIds":[1]})");
    EXPECT_TRUE(failureOf(verifyReceivedSyncFiles(context(), {a}, "Mine", peer())).startsWith("Could not verify files on Desk: "));
}

namespace {

// Runs a task to its end and stores its failure text in a shared string, so calls of different
// result types fit one signature and the test reads how each ended; "(no failure)" marks success.
template <typename T>
QCoro::Task<void> ending(QCoro::Task<T> task, std::shared_ptr<QString> failure) {
    try {
        co_await std::move(task);
        *failure = QStringLiteral("(no failure)");
    } catch (const platform::QuayletError &error) {
        *failure = error.message();
    }
}

} // namespace

TEST_F(PeerCallsTest, EveryCallNamesTheMostTellingFailureOfItsHosts) {
    // 127.0.0.2 refuses; "a..b" is a name that never resolves; 127.0.0.1 is
    // the receiver, which answers 503 or presents another certificate than
    // the one recorded.
    const QString refused = QStringLiteral("127.0.0.2"), unresolvable = QStringLiteral("a..b"), receiverHost = QStringLiteral("127.0.0.1");
    const QString mismatch = QStringLiteral("The certificate of 127.0.0.1 is not the one recorded for it.");
    const UploadFile file = smallFile();
    const ordered_json payload = announcement();
    struct Call {
        const char *name;
        std::function<QCoro::Task<void>(QrPeer, std::shared_ptr<QString>)> run;
        QString prefix, status; // the call's own failure text, and its text for a 503
    };
    const QList<Call> calls = {
        {"upload", [&](QrPeer p, auto out) { return ending(uploadFiles(context(), {file}, "Mine", {}, p, true), out); },
         "Could not reach Desk on any shared address: ", "Receiver rejected the session (503)"},
        {"announcement", [&](QrPeer p, auto out) { return ending(announcePeer(context(), payload, p), out); },
         "Could not establish reciprocal discovery: ", "Receiver rejected pairing (503)"},
        {"connection test", [&](QrPeer p, auto out) { return ending(testPeerConnection(context(), p), out); },
         "Could not reach the device: ", "Receiver answered 503"},
        {"sync level", [&](QrPeer p, auto out) { return ending(syncMetadataVersionForPeer(context(), p), out); },
         "Could not verify Sync support: ", "Receiver answered 503"},
        {"sync check", [&](QrPeer p, auto out) { return ending(verifyReceivedSyncFiles(context(), {file}, "Mine", p), out); },
         "Could not verify files on Desk: ", "Bulk Sync verification failed (503)"},
    };
    // The failure that must win, whatever the host order: a mismatch over an unresolved name, a
    // receiver's status over a refusal, and a refusal over an unresolved name.
    enum class Telling { mismatch, status, refused };
    struct Hosts {
        const char *name;
        QStringList hosts;
        bool otherCertificate;
        Telling telling;
    };
    const QList<Hosts> cases = {
        {"mismatch, then a name that does not resolve", {receiverHost, unresolvable}, true, Telling::mismatch},
        {"a name that does not resolve, then mismatch", {unresolvable, receiverHost}, true, Telling::mismatch},
        {"refused, then a name that does not resolve", {refused, unresolvable}, false, Telling::refused},
        {"a status, then refused", {receiverHost, refused}, false, Telling::status},
        {"refused, then a status", {refused, receiverHost}, false, Telling::status},
    };
    // The receiver answers 503 throughout, so whenever it is reached with a matching certificate
    // its status is the outcome.
    answer(503, R"({"status":"not ready"})");
    for (const Hosts &c : cases) {
        for (const Call &call : calls) {
            SCOPED_TRACE(std::string(c.name) + " / " + call.name);
            auto failure = std::make_shared<QString>();
            // The same receiver is either a matching host or a mismatched one, depending on which
            // fingerprint the peer records.
            testsupport::run(call.run(peer(c.hosts, c.otherCertificate ? testCertificate(1).fingerprint : QString()), failure));
            const QString telling = c.telling == Telling::mismatch ? mismatch
                                    : c.telling == Telling::status ? call.status
                                                                   : QStringLiteral("Connection refused");
            EXPECT_EQ(*failure, call.prefix + telling);
        }
    }
}

TEST_F(PeerCallsTest, EveryCallWaitsForABusyDeviceAndSaysWhenItStaysBusy) {
    const UploadFile file = smallFile();
    const ordered_json payload = announcement();
    // The second address refuses: a busy device says more than that.
    const QrPeer target = peer({"127.0.0.1", "127.0.0.2"});
    const QList<std::pair<const char *, std::function<QCoro::Task<void>(std::shared_ptr<QString>)>>> calls = {
        {"announcement", [&](auto out) { return ending(announcePeer(context(), payload, target), out); }},
        {"connection test", [&](auto out) { return ending(testPeerConnection(context(), target), out); }},
        {"sync level", [&](auto out) { return ending(syncMetadataVersionForPeer(context(), target), out); }},
        {"sync check", [&](auto out) { return ending(verifyReceivedSyncFiles(context(), {file}, "Mine", target), out); }},
    };
    // Either two busy answers and then success, or busy answers until the call gives up.
    for (const int busyAnswers : {2, 1000}) {
        for (const auto &[name, call] : calls) {
            SCOPED_TRACE(std::string(name) + (busyAnswers == 2 ? ", busy twice" : ", busy for ever"));
            clock.waits.clear();
            receiver.requests.clear();
            int busyLeft = busyAnswers;
            // busyLeft counts down across all requests a call makes, so a retried request sees the
            // next answer.
            receiver.setScript([&](const FakeReceiver::Request &) {
                if (busyLeft-- > 0) return FakeReceiver::busy();
                return FakeReceiver::Answer{200, R"({"deviceId":"peer-device","currentFileIds":[]})"};
            });
            auto failure = std::make_shared<QString>();
            testsupport::run(call(failure));
            if (busyAnswers == 2) {
                EXPECT_EQ(*failure, QStringLiteral("(no failure)"));
                // Two busy answers make two waits, 750 ms and then 1500 ms, and the call then
                // succeeds.
                EXPECT_EQ(clock.waits, (QList<std::chrono::milliseconds>{750ms, 1500ms}));
            } else {
                EXPECT_EQ(*failure, QStringLiteral("Desk is busy with other transfers; try again shortly."));
                // A device that stays busy gets exactly busyTries requests before the call gives
                // up with the busy text.
                EXPECT_EQ(receiver.requests.size(), busyTries);
            }
        }
    }
}

TEST_F(PeerCallsTest, AnAnswerLongerThanASmallCallNeedsIsRefused) {
    // The padding alone is smallAnswerBytes long, so the whole answer passes that cap.
    answer(200, R"({"deviceId":"peer-device","currentFileIds":[],"padding":")" + QByteArray(smallAnswerBytes, 'x') + "\"}");
    const UploadFile file = smallFile();
    const QString longer = QStringLiteral("The answer of 127.0.0.1 is longer than %1 bytes.");
    const QString small = longer.arg(smallAnswerBytes);
    EXPECT_EQ(failureOf(announcePeer(context(), announcement(), peer())), "Could not establish reciprocal discovery: " + small);
    EXPECT_EQ(failureOf(testPeerConnection(context(), peer())), "Could not reach the device: " + small);
    EXPECT_EQ(failureOf(syncMetadataVersionForPeer(context(), peer())), "Could not verify Sync support: " + small);
    // A sync check's answer may name each file asked about.
    EXPECT_EQ(failureOf(verifyReceivedSyncFiles(context(), {file}, "Mine", peer())),
              "Could not verify files on Desk: " + longer.arg(smallAnswerBytes + 4)); // "f" and a comma
}

TEST_F(PeerCallsTest, AMismatchOnAnyHostFailsTheCallAsAMismatch) {
    bool mismatchSeen = false;
    try {
        testsupport::run(testPeerConnection(context(), peer({"a..b", "127.0.0.1", "127.0.0.2"}, testCertificate(1).fingerprint)));
    } catch (const platform::CertificateMismatchError &) {
        mismatchSeen = true;
    } catch (const std::exception &) {
    }
    EXPECT_TRUE(mismatchSeen);
    // No request is sent to a host whose certificate does not match.
    EXPECT_TRUE(receiver.requests.isEmpty());
}

TEST_F(PeerCallsTest, SilentPeerFailsEveryCallAfterTheIdleLimit) {
    const QString silence = QStringLiteral("Nothing moved to or from 127.0.0.1 for 60 seconds.");
    const UploadFile file = smallFile();
    const ordered_json payload = announcement();
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>(std::shared_ptr<QString>)> call;
        QByteArray silentOn; // the first request of this path gets no answer
        QString failure;
    };
    const QList<Case> cases = {
        {"announcement", [&](auto out) { return ending(announcePeer(context(), payload, peer()), out); }, "/api/pair",
         "Could not establish reciprocal discovery: " + silence},
        {"connection test", [&](auto out) { return ending(testPeerConnection(context(), peer()), out); }, "/api/info",
         "Could not reach the device: " + silence},
        {"sync level", [&](auto out) { return ending(syncMetadataVersionForPeer(context(), peer()), out); }, "/api/info",
         "Could not verify Sync support: " + silence},
        {"sync check", [&](auto out) { return ending(verifyReceivedSyncFiles(context(), {file}, "Mine", peer()), out); },
         "/api/sync/verify", "Could not verify files on Desk: " + silence},
        {"session", [&](auto out) { return ending(uploadFiles(context(), {file}, "Mine", {}, peer(), true), out); },
         "/api/session", "Could not reach Desk on any shared address: " + silence},
        {"status", [&](auto out) { return ending(uploadFiles(context(), {file}, "Mine", {}, peer(), true), out); },
         "/api/session/", silence},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared per case, so requestsTo below sees only this call's requests.
        receiver.requests.clear();
        receiver.setScript([&c](const FakeReceiver::Request &request) -> std::optional<FakeReceiver::Answer> {
            // A trailing slash makes silentOn a prefix, so "/api/session/" covers the status
            // requests under a created session, while "/api/session" matches only that exact path.
            const bool silent = c.silentOn.endsWith('/') ? request.path.startsWith(c.silentOn) : request.path == c.silentOn;
            // This answer is withheld, so the connection stays idle from here on.
            if (silent) return FakeReceiver::Answer{200, {}, true};
            // Other paths get FakeReceiver's usual answers, so the call reaches the silent step.
            return std::nullopt;
        });
        auto failure = std::make_shared<QString>();
        auto running = c.call(failure);
        // Waits in real time for the silent request before the clock moves.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.requestsTo(c.silentOn).isEmpty(); }, 20'000));
        // After 59,999 ms of silence the call must still be running, and the 60,000th ms ends it
        // with the idle-limit text; the status case's text carries no prefix.
        clock.advance(59'999ms);
        platform::drainEvents();
        EXPECT_TRUE(failure->isEmpty()) << failure->toStdString();
        clock.advance(1ms);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failure->isEmpty(); }, 20'000));
        EXPECT_EQ(*failure, c.failure);
    }
}
