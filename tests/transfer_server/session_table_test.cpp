// The bounded table of upload sessions: the least recently used session goes
// first, and a dropped session's files are found again by a later session.
#include "server_fixture.h"

#include "app/transfer/upload_session_table.h"

using namespace servertest;
using quaylet::detail::Session;
using quaylet::detail::SessionTable;

namespace {

std::shared_ptr<Session> sessionOf(int records) {
    auto session = std::make_shared<Session>();
    for (int i = 0; i < records; ++i) {
        auto file = std::make_shared<quaylet::detail::ReceivedFile>();
        file->fileId = QString::number(i);
        session->add(std::move(file));
    }
    return session;
}

TEST(SessionTable, DropsTheLeastRecentlyUsedBeyondItsBounds) {
    SessionTable table(3, 10);
    table.insert("a", sessionOf(1));
    table.insert("b", sessionOf(1));
    table.insert("c", sessionOf(1));
    EXPECT_TRUE(table.use("a")); // b is now the least recently used
    table.insert("d", sessionOf(1));
    EXPECT_FALSE(table.peek("b"));
    EXPECT_TRUE(table.peek("a") && table.peek("c") && table.peek("d"));

    table.insert("c", sessionOf(2)); // replaced, and used most recently
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.records(), 4);
    table.insert("e", sessionOf(7)); // 11 records: a goes, then the table holds 10
    EXPECT_FALSE(table.peek("a"));
    EXPECT_EQ(table.records(), 10);
    table.insert("huge", sessionOf(12)); // over the bound alone: it stays, the rest go
    EXPECT_EQ(table.size(), 1);
    EXPECT_TRUE(table.peek("huge"));
    table.remove("huge");
    EXPECT_EQ(table.records(), 0);
}

class SessionTableServerTest : public ServerTest {};

TEST_F(SessionTableServerTest, DroppedSessionResumesFromItsPartFileWhenOpenedAgain) {
    start();
    const QByteArray bytes = patternBytes(5000);
    const QByteArray first = sessionBody("first", "Bob", {fileEntry("f", QStringLiteral("a.bin"), bytes)});
    openSession(first);
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/first/f"), bytes.left(1000), 0).status, 409);
    for (qsizetype i = 0; i < SessionTable::defaultMaxSessions; ++i) {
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

} // namespace
