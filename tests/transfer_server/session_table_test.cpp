// The bounded table of upload sessions: the least recently used session goes
// first, every address keeps to its share, no flood of other addresses takes a
// session that is being sent to, and a dropped session's files are found again
// by a later session.
#include "server_fixture.h"

#include "app/transfer/upload_session_table.h"
#include "platform/host_share.h"
#include "platform/memory_account.h"

using namespace servertest;
using quaylet::detail::Session;
using quaylet::detail::SessionTable;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<Session> sessionOf(qsizetype records, qsizetype idChars = 0, bool completed = false) {
    quaylet::detail::FileRecords files;
    for (qsizetype i = 0; i < records; ++i) {
        quaylet::detail::ReceivedFile file;
        file.fileId = QString(idChars, QLatin1Char('x')) + QString::number(i);
        file.completed = completed;
        files.append(file);
    }
    return std::make_shared<Session>(std::move(files));
}

QHostAddress host(int n) { return QHostAddress(QStringLiteral("192.0.2.%1").arg(n)); }

qint64 bytesOf(qsizetype records) { return sessionOf(records)->heldBytes(); }
// What one more record of a short id takes in the account.
qint64 recordBytes() { return (bytesOf(1001) - bytesOf(1)) / 1000; }

TEST(SessionTable, DropsTheLeastRecentlyUsedIdleSessionBeyondItsBounds) {
    platform::FakeClock clock;
    // Room for three sessions of one, two and seven records, and half a session more.
    auto account = std::make_shared<platform::MemoryAccount>(bytesOf(1) + bytesOf(2) + bytesOf(7) + bytesOf(1) / 2);
    SessionTable table(&clock, account, {.sessions = 3});
    const QHostAddress a = host(1);
    table.insert("a", sessionOf(1), a);
    table.insert("b", sessionOf(1), a);
    table.insert("c", sessionOf(1), a);
    clock.advance(61s);
    EXPECT_TRUE(table.use("a")); // b is now the least recently used, and idle
    EXPECT_TRUE(table.insert("d", sessionOf(1), a));
    EXPECT_FALSE(table.peek("b"));
    EXPECT_TRUE(table.peek("a") && table.peek("c") && table.peek("d"));

    EXPECT_TRUE(table.insert("c", sessionOf(2), a)); // replaced under its id, and used most recently
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.records(), 4);
    // Seven records do not fit beside the four: the host's own idle sessions
    // give way, least recently used first, until they fit.
    EXPECT_FALSE(table.insert("e", sessionOf(7), a)) << "its sessions are in use";
    clock.advance(61s);
    EXPECT_TRUE(table.insert("e", sessionOf(7), a));
    platform::drainEvents();
    EXPECT_FALSE(table.peek("a"));
    EXPECT_TRUE(table.peek("c") && table.peek("d") && table.peek("e"));
    EXPECT_LE(account->mostUsed(), account->total());
    // Larger than the whole account, a session is refused, and nothing goes for it.
    clock.advance(61s);
    EXPECT_FALSE(table.insert("huge", sessionOf(40), a));
    EXPECT_EQ(table.size(), 3);
    table.remove("e");
    EXPECT_EQ(table.records(), 3);
}

// One device sending many sets of files at once holds as many sessions as it
// sends while the table has room, and none of them pushes out another that
// is in use; a host that comes later still gets its share of the table.
TEST(SessionTable, SendsOfOneHostNeverPushOutEachOtherWhileOthersGetTheirShare) {
    platform::FakeClock clock;
    SessionTable table(&clock, nullptr, {.sessions = 4});
    const QHostAddress device = host(1), other = host(2);
    for (int n = 0; n < 4; ++n) ASSERT_TRUE(table.insert(QStringLiteral("send-%1").arg(n), sessionOf(1), device));
    EXPECT_FALSE(table.hasRoomFor("send-4", device));
    EXPECT_FALSE(table.insert("send-4", sessionOf(1), device)) << "its own sessions are in use";
    EXPECT_EQ(table.size(), 4);

    // The device holds the whole table, twice its share once another host is here.
    EXPECT_TRUE(table.insert("other-0", sessionOf(1), other));
    EXPECT_FALSE(table.peek("send-0")) << "the least recently used of the host over its share";
    EXPECT_TRUE(table.insert("other-1", sessionOf(1), other));
    EXPECT_FALSE(table.peek("send-1"));
    EXPECT_FALSE(table.insert("other-2", sessionOf(1), other)) << "beyond its own share, sessions in use stay";
    EXPECT_FALSE(table.insert("send-5", sessionOf(1), device)) << "within its share, the device keeps what it has";
    EXPECT_TRUE(table.peek("send-2") && table.peek("send-3"));

    // Its own idle session makes room for its next, in use or not the others'.
    clock.advance(61s);
    std::shared_ptr<Session> uploading = table.use("send-3");
    EXPECT_TRUE(table.insert("send-5", sessionOf(1), device));
    EXPECT_FALSE(table.peek("send-2"));
    EXPECT_TRUE(table.peek("send-3") && table.peek("other-0") && table.peek("other-1"));
}

// A device that sends one file per session (a sync run) is done with each
// once its file is in: those make room for its next at once.
TEST(SessionTable, SessionsWithNothingLeftToReceiveAreIdleAtOnce) {
    platform::FakeClock clock;
    SessionTable table(&clock, nullptr, {.sessions = 3});
    const QHostAddress device = host(1);
    ASSERT_TRUE(table.insert("done-0", sessionOf(1, 0, true), device));
    ASSERT_TRUE(table.insert("done-1", sessionOf(1, 0, true), device));
    ASSERT_TRUE(table.insert("sending", sessionOf(1), device));
    std::shared_ptr<Session> reading = table.use("done-0"); // a status read holds it
    EXPECT_TRUE(table.insert("done-2", sessionOf(1, 0, true), device));
    EXPECT_FALSE(table.peek("done-1"));
    EXPECT_TRUE(table.insert("next", sessionOf(1), device));
    EXPECT_FALSE(table.peek("done-2"));
    EXPECT_FALSE(table.insert("more", sessionOf(1), device)) << "the one held and those with files to come stay";
    reading.reset();
    EXPECT_TRUE(table.insert("more", sessionOf(1), device));
    EXPECT_FALSE(table.peek("done-0"));
    EXPECT_TRUE(table.peek("sending") && table.peek("next"));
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
        bool victimOverShare;                 // the victim holds half of the account
        bool victimStays;
    };
    const Flood floods[] = {
        {"one address, as fast as it can, the victim idle", 1, 2000, 1, 0, 10min, false, false, true},
        {"ten addresses, the victim just used", 10, 200, 1, 0, 59s, false, false, true},
        {"ten addresses, the victim uploading", 10, 200, 1, 0, 10min, true, false, true},
        {"ten addresses, the victim idle", 10, 200, 1, 0, 10min, false, false, true},
        {"ten addresses, many records each", 10, 50, 200, 0, 30s, false, false, true},
        {"ten addresses, long texts", 10, 50, 1, 5'000, 30s, false, false, true},
        {"twenty addresses, the victim idle and over its share of twenty-one", 20, 200, 1, 0, 61s, false, false, false},
        // Kept whatever its size, it would let two hosts lock every other out.
        {"ten addresses, many records each, the victim uploading over its share", 10, 50, 150, 0, 10min, true, true,
         false},
    };
    for (const Flood &flood : floods) {
        SCOPED_TRACE(flood.what);
        platform::FakeClock clock;
        // Room for 2,000 records, and a victim that sends its share of them
        // beside ten hosts, or half of them.
        auto account = std::make_shared<platform::MemoryAccount>(2000 * recordBytes());
        SessionTable table(&clock, account);
        const QHostAddress victim = host(200);
        const qsizetype victimRecords = flood.victimOverShare ? 1000 : 2000 / 11 - 2;
        ASSERT_TRUE(table.insert("victim", sessionOf(victimRecords), victim));
        clock.advance(flood.victimIdle);
        std::shared_ptr<Session> upload = flood.uploadInFlight ? table.use("victim") : nullptr;
        if (upload) clock.advance(flood.victimIdle);

        for (int n = 0; n < flood.sessionsEach; ++n) {
            for (int a = 0; a < flood.addresses; ++a) {
                const QString id = QStringLiteral("flood-%1-%2").arg(a).arg(n);
                table.insert(id, sessionOf(flood.recordsEach, flood.idChars), host(a));
                platform::drainEvents();
                EXPECT_LE(table.size(), SessionTable::Bounds().sessions);
            }
        }
        EXPECT_LE(account->mostUsed(), account->total());
        EXPECT_EQ(bool(table.peek("victim")), flood.victimStays);

        // However fresh the flood, a new host within its share finds room.
        EXPECT_TRUE(table.insert("newcomer", sessionOf(1), host(100)));
        upload.reset();
    }
}

// The server hands the table the key of the host a request came from: the
// many addresses of one IPv6 host are one host, whose own sessions in use
// make no room for its next, while another host's newcomer gets its share.
TEST(SessionTable, SessionsFromTheAddressesOfOneSlash64AreOneHosts) {
    const struct {
        const char *what;
        std::vector<const char *> holders; // one session each, filling the table
        const char *newcomer;
        bool newcomerGetsRoom;
    } cases[] = {
        {"the same /64", {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2::3", "2001:db8:1:2:ffff::4"},
         "2001:db8:1:2::99", false},
        {"another /64", {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2::3", "2001:db8:1:2:ffff::4"},
         "2001:db8:1:3::1", true},
        {"one IPv4 host, mapped and plain", {"127.0.0.1", "::ffff:127.0.0.1", "127.0.0.1", "::ffff:127.0.0.1"},
         "::ffff:127.0.0.1", false},
        {"loopback hosts of either kind", {"::1", "::1", "::1", "::1"}, "127.0.0.1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeClock clock;
        SessionTable table(&clock, nullptr, {.sessions = 4});
        auto keyOf = [](const char *address) { return platform::hostShareKey(QHostAddress(QString::fromLatin1(address))); };
        for (size_t i = 0; i < c.holders.size(); ++i) {
            ASSERT_TRUE(table.insert(QStringLiteral("s%1").arg(i), sessionOf(1), keyOf(c.holders[i])));
        }
        EXPECT_EQ(table.insert("new", sessionOf(1), keyOf(c.newcomer)), c.newcomerGetsRoom);
    }
}

class SessionTableServerTest : public ServerTest {};

TEST_F(SessionTableServerTest, DroppedSessionResumesFromItsPartFileWhenOpenedAgain) {
    start();
    const QByteArray bytes = patternBytes(5000);
    const QByteArray first = sessionBody("first", "Bob", {fileEntry("f", QStringLiteral("a.bin"), bytes)});
    openSession(first);
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/first/f"), bytes.left(1000), 0).status, 409);
    EXPECT_EQ(client->post(QStringLiteral("/api/session/first/cancel")).status, 200);
    EXPECT_EQ(client->get(QStringLiteral("/api/session/first/status")).status, 404);
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/first/f"), bytes.mid(1000), 1000).status, 404);

    openSession(first);
    EXPECT_TRUE(client->get(QStringLiteral("/api/session/first/status")).body.contains("\"bytesReceived\":1000"));
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/first/f"), bytes.mid(1000), 1000).status, 200);
    EXPECT_EQ(testsupport::readFile(receipts() + QStringLiteral("/Bob/a.bin")), bytes);
}

} // namespace
