// The bounded table of upload sessions: the least recently used session goes
// first, every address keeps to its share, no flood of other addresses takes a
// session that is being sent to, and a dropped session's files are found again
// by a later session.
#include "server_fixture.h"

#include "app/transfer/upload_session_table.h"
#include "platform/host_share.h"

using namespace servertest;
using quaylet::detail::Session;
using quaylet::detail::SessionTable;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<Session> sessionOf(qsizetype records, qsizetype idChars = 0) {
    auto session = std::make_shared<Session>();
    for (qsizetype i = 0; i < records; ++i) {
        auto file = std::make_shared<quaylet::detail::ReceivedFile>();
        file->fileId = QString(idChars, QLatin1Char('x')) + QString::number(i);
        session->add(std::move(file));
    }
    return session;
}

QHostAddress host(int n) { return QHostAddress(QStringLiteral("192.0.2.%1").arg(n)); }

TEST(SessionTable, DropsTheLeastRecentlyUsedOfOneAddressBeyondItsBounds) {
    platform::FakeClock clock;
    SessionTable table(&clock, {.sessions = 3, .records = 10, .perAddress = 100});
    const QHostAddress a = host(1);
    table.insert("a", sessionOf(1), a);
    table.insert("b", sessionOf(1), a);
    table.insert("c", sessionOf(1), a);
    EXPECT_TRUE(table.use("a")); // b is now the least recently used
    table.insert("d", sessionOf(1), a);
    EXPECT_FALSE(table.peek("b"));
    EXPECT_TRUE(table.peek("a") && table.peek("c") && table.peek("d"));

    table.insert("c", sessionOf(2), host(2)); // replaced, and used most recently
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.records(), 4);
    table.insert("e", sessionOf(7), a); // 11 records: a goes, then the table holds 10
    EXPECT_FALSE(table.peek("a"));
    EXPECT_EQ(table.records(), 10);
    clock.advance(61s);
    table.insert("huge", sessionOf(12), a); // over the bound alone: it stays, the rest go
    EXPECT_EQ(table.size(), 1);
    EXPECT_TRUE(table.peek("huge"));
    table.remove("huge");
    EXPECT_EQ(table.records(), 0);
}

TEST(SessionTable, FloodsOfOtherAddressesLeaveTheSessionBeingSentTo) {
    struct Flood {
        const char *what;
        int addresses;
        int sessionsEach;
        qsizetype recordsEach;
        qsizetype idChars; // of each file id in the flood
        std::chrono::milliseconds victimIdle; // since the victim last used its session
        bool uploadInFlight;                  // a request holds the victim's session
        bool victimOverShare;                 // the victim holds half of the table's records
        bool victimStays;
        bool newcomerAfterAMinute; // a session of a new address once the flood is a minute old
    };
    const Flood floods[] = {
        {"one address, as fast as it can, the victim idle", 1, 2000, 1, 0, 10min, false, false, true, true},
        {"ten addresses, the victim just used", 10, 200, 1, 0, 59s, false, false, true, true},
        {"ten addresses, the victim uploading", 10, 200, 1, 0, 10min, true, false, true, true},
        {"ten addresses, many records each", 10, 50, 200, 0, 30s, false, false, true, true},
        {"ten addresses, long texts", 10, 50, 1, 50'000, 30s, false, false, true, true},
        {"twenty addresses, the victim idle and not held", 20, 200, 1, 0, 61s, false, false, false, true},
        // Kept whatever its size, it would let two hosts lock every other out.
        {"ten addresses, many records each, the victim uploading over its share", 10, 50, 200, 0, 10min, true, true,
         false, true},
    };
    for (const Flood &flood : floods) {
        SCOPED_TRACE(flood.what);
        platform::FakeClock clock;
        // The table's bounds with a hundredth of its records, and a victim
        // that sends its share of them, or half of them.
        const SessionTable::Bounds bounds{.records = SessionTable::Bounds().records / 100,
                                          .bytes = SessionTable::Bounds().bytes / 100};
        SessionTable table(&clock, bounds);
        const QHostAddress victim = host(200);
        const qsizetype victimRecords = flood.victimOverShare ? bounds.records / 2 : bounds.records / bounds.fairHosts;
        ASSERT_TRUE(table.insert("victim", sessionOf(victimRecords), victim));
        clock.advance(flood.victimIdle);
        std::shared_ptr<Session> upload = flood.uploadInFlight ? table.use("victim") : nullptr;
        if (upload) clock.advance(flood.victimIdle);

        int refused = 0;
        for (int n = 0; n < flood.sessionsEach; ++n) {
            for (int a = 0; a < flood.addresses; ++a) {
                const QString id = QStringLiteral("flood-%1-%2").arg(a).arg(n);
                if (!table.insert(id, sessionOf(flood.recordsEach, flood.idChars), host(a))) ++refused;
                EXPECT_LE(table.size(), bounds.sessions);
                EXPECT_LE(table.records(), bounds.records);
                EXPECT_LE(table.bytes(), bounds.bytes);
            }
        }
        EXPECT_EQ(bool(table.peek("victim")), flood.victimStays);
        // An address that floods alone only ever takes its own sessions.
        if (flood.addresses == 1) {
            EXPECT_EQ(refused, 0);
        }

        clock.advance(61s);
        upload.reset();
        EXPECT_EQ(table.insert("newcomer", sessionOf(1), host(100)), flood.newcomerAfterAMinute);
    }
}

TEST(SessionTable, ProtectedSessionsOfOthersRefuseANewOneInsteadOfGoing) {
    platform::FakeClock clock;
    SessionTable table(&clock, {.sessions = 4, .records = 100, .perAddress = 2});
    for (int a = 0; a < 2; ++a) {
        for (int n = 0; n < 2; ++n) ASSERT_TRUE(table.insert(QStringLiteral("s%1%2").arg(a).arg(n), sessionOf(1), host(a)));
    }
    EXPECT_FALSE(table.hasRoomFor("new", 1, 1000, host(9)));
    EXPECT_FALSE(table.insert("new", sessionOf(1), host(9)));
    EXPECT_EQ(table.size(), 4);
    // Its own id it may still open again, and its own share it may still use.
    EXPECT_TRUE(table.insert("s00", sessionOf(3), host(9)));
    EXPECT_TRUE(table.insert("s02", sessionOf(1), host(0)));
    EXPECT_EQ(table.size(), 4);
    EXPECT_FALSE(table.peek("s01"));
    clock.advance(61s);
    EXPECT_TRUE(table.insert("new", sessionOf(1), host(9)));
}

// The server hands the table the key of the host a request came from: the
// sessions of one IPv6 host's many addresses are one host's four.
TEST(SessionTable, SessionsFromTheAddressesOfOneSlash64AreOneHostsShare) {
    const struct {
        const char *what;
        std::vector<const char *> addresses; // one session each, in order
        bool firstStays;
    } cases[] = {
        {"one /64", {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2::3", "2001:db8:1:2::4", "2001:db8:1:2:ffff::5"},
         false},
        {"one IPv4 host, mapped and plain", {"127.0.0.1", "::ffff:127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1"},
         false},
        {"five /64s", {"2001:db8:1:1::1", "2001:db8:1:2::1", "2001:db8:1:3::1", "2001:db8:1:4::1", "2001:db8:1:5::1"},
         true},
        {"loopback hosts", {"::1", "::1", "::1", "::1", "127.0.0.1"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeClock clock;
        SessionTable table(&clock);
        for (size_t i = 0; i < c.addresses.size(); ++i) {
            const QHostAddress owner = platform::hostShareKey(QHostAddress(QString::fromLatin1(c.addresses[i])));
            ASSERT_TRUE(table.insert(QStringLiteral("s%1").arg(i), sessionOf(1), owner));
        }
        EXPECT_EQ(bool(table.peek("s0")), c.firstStays);
        EXPECT_EQ(table.size(), c.firstStays ? 5 : 4);
    }
}

class SessionTableServerTest : public ServerTest {};

TEST_F(SessionTableServerTest, DroppedSessionResumesFromItsPartFileWhenOpenedAgain) {
    start();
    const QByteArray bytes = patternBytes(5000);
    const QByteArray first = sessionBody("first", "Bob", {fileEntry("f", QStringLiteral("a.bin"), bytes)});
    openSession(first);
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/first/f"), bytes.left(1000), 0).status, 409);
    for (qsizetype i = 0; i < SessionTable::Bounds().perAddress; ++i) {
        const QByteArray id = "other-" + QByteArray::number(i);
        openSession(sessionBody(id.constData(), "Carol", {fileEntry("f", QStringLiteral("b.bin"), bytes)}));
    }
    EXPECT_EQ(client->get(QStringLiteral("/api/session/first/status")).status, 404);
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/first/f"), bytes.mid(1000), 1000).status, 404);

    openSession(first);
    EXPECT_TRUE(client->get(QStringLiteral("/api/session/first/status")).body.contains("\"bytesReceived\":1000"));
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/first/f"), bytes.mid(1000), 1000).status, 200);
    EXPECT_EQ(testsupport::readFile(receipts() + QStringLiteral("/Bob/a.bin")), bytes);
}

// The table counts the host a request came from: hosts filling their
// shares neither take the session of another nor, up to ten of them, keep a
// new one out; more hosts than the table makes room for wait their turn.
TEST_F(SessionTableServerTest, SessionsBelongToTheHostThatOpenedThem) {
    start();
    const QByteArray bytes = patternBytes(3000);
    openSession(sessionBody("victim", "Bob", {fileEntry("f", QStringLiteral("a.bin"), bytes)}));
    const SessionTable::Bounds bounds;
    auto openFrom = [this](int hostNumber, const QByteArray &id) {
        RawConnection raw(port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(hostNumber + 2)));
        const QByteArray body = "{\"sessionId\":\"" + id + "\",\"files\":[]}";
        raw.write("POST /api/session HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n\r\n" + body);
        return raw.readAnswer();
    };
    auto fillShare = [&](int h) {
        for (qsizetype n = 0; n <= bounds.perAddress; ++n) {
            const QByteArray answer = openFrom(h, "h" + QByteArray::number(h) + "-" + QByteArray::number(n));
            ASSERT_TRUE(answer.startsWith("HTTP/1.1 201")) << answer.toStdString();
        }
    };
    const int hosts = int(bounds.sessions / bounds.perAddress);
    int h = 0;
    for (; h < bounds.fairHosts - 1; ++h) fillShare(h);
    const QByteArray beside = openFrom(hosts, "beside-ten");
    EXPECT_TRUE(beside.startsWith("HTTP/1.1 201")) << beside.toStdString();
    for (; h < hosts; ++h) fillShare(h);
    // The table is full of more hosts' fresh sessions than it makes room for: a new host waits.
    const QByteArray refused = openFrom(hosts + 1, "late");
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 503")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("\"error\":\"server_busy\""));
    // The session opened first still takes its file.
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/victim/f"), bytes, 0).status, 200);
    clock.advance(61s);
    EXPECT_TRUE(openFrom(hosts + 1, "late").startsWith("HTTP/1.1 201"));
}

} // namespace
