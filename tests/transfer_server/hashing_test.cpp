// The receiver hashes a file as it writes it: the last byte is answered
// without reading the file again, and bytes written before (by a cut upload,
// before a restart) are read once.
#include "server_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace servertest;
using nlohmann::ordered_json;

namespace {

class HashingTest : public ServerTest {
protected:
    const QByteArray bytes = patternBytes(100'000);
    const QByteArray body = sessionBody("s", "Bob", {fileEntry("f", QStringLiteral("movie.bin"), bytes)});
    QString target() const { return receipts() + QStringLiteral("/Bob/movie.bin"); }
    QString part() const { return target() + QStringLiteral(".1600000000123.part"); }
};

TEST_F(HashingTest, PrefixIsHashedOnceAndOnlyWhenItsStateIsNotKept) {
    enum class Resume { none, sameSession, sessionOpenedAgain, afterRestart, afterRestartCorrupted };
    struct Case {
        const char *what;
        Resume resume;
        std::vector<qint64> hashed; // the lengths the hasher was asked for
        int status;
    };
    const Case cases[] = {
        {"uncut", Resume::none, {}, 200},
        {"the same session again", Resume::sameSession, {}, 200},
        {"the session opened again", Resume::sessionOpenedAgain, {}, 200},
        {"after a restart", Resume::afterRestart, {40'000}, 200},
        {"after a restart, the prefix corrupted", Resume::afterRestartCorrupted, {40'000}, 409},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(receipts()).removeRecursively();
        start();
        openSession(body);
        hasher.calls.clear();
        qint64 from = 0;
        if (c.resume != Resume::none) {
            cutUpload(port(), QStringLiteral("/api/upload/s/f"), bytes, 0, 40'000);
            from = 40'000;
        }
        if (c.resume == Resume::sessionOpenedAgain) openSession(body);
        if (c.resume == Resume::afterRestart || c.resume == Resume::afterRestartCorrupted) {
            testsupport::run(quaylet::TransferServer::restart());
            if (c.resume == Resume::afterRestartCorrupted) {
                QFile file(part());
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.seek(100);
                file.write(QByteArray(1, char(~bytes[100])));
            }
            start();
            openSession(body);
        }
        const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s/f"), bytes.mid(from), from);
        EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
        std::vector<qint64> hashed;
        for (const auto &call : hasher.calls) hashed.push_back(call.length);
        EXPECT_EQ(hashed, c.hashed);
        if (c.status == 200) {
            EXPECT_EQ(testsupport::readFile(target()), bytes);
        } else {
            EXPECT_TRUE(answer.body.contains("\"status\":\"hash_mismatch\""));
            EXPECT_FALSE(QFileInfo::exists(part()));
            EXPECT_FALSE(QFileInfo::exists(target()));
        }
        testsupport::run(quaylet::TransferServer::restart());
    }
}

// With hashing slowed far past a sender's 60 s without a byte, the receiver
// still answers the last byte at once, and what it must hash (a held copy, a
// prefix after a restart) it hashes once and then completes.
TEST_F(HashingTest, SlowHashingIsNeverWaitedForAtTheLastByte) {
    hasher.slowOn = &clock;
    hasher.slowness = std::chrono::minutes(10);
    start();

    // A fresh send: nothing to hash, and the clock never moves.
    openSession(body);
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s/f"), bytes, 0).status, 200);
    EXPECT_TRUE(hasher.calls.empty());

    // The same file sent again: the copy held is hashed once, then complete.
    auto opening = client->begin("POST", QStringLiteral("/api/session"),
                                 sessionBody("again", "Bob", {fileEntry("f", QStringLiteral("movie.bin"), bytes)}));
    waitUntil([&] { return hasher.waiting == 1; }, "the held copy's hash");
    clock.advance(std::chrono::minutes(10));
    EXPECT_EQ(client->finish(opening).status, 201);
    EXPECT_TRUE(client->get(QStringLiteral("/api/session/again/status")).body.contains("\"overallStatus\":\"completed\""));
    EXPECT_EQ(QDir(receipts() + QStringLiteral("/Bob")).entryList(QDir::Files), QStringList{QStringLiteral("movie.bin")});
    EXPECT_EQ(hasher.calls.size(), 1u);

    // A cut, a restart: the prefix is hashed once before the rest is taken.
    QFile::remove(target());
    openSession(body);
    cutUpload(port(), QStringLiteral("/api/upload/s/f"), bytes, 0, 40'000);
    testsupport::run(quaylet::TransferServer::restart());
    start();
    openSession(body);
    auto uploading = client->begin("POST", QStringLiteral("/api/upload/s/f"), bytes.mid(40'000),
                                   {{"x-file-offset", "40000"}});
    waitUntil([&] { return hasher.waiting == 1; }, "the prefix's hash");
    clock.advance(std::chrono::minutes(10));
    EXPECT_EQ(client->finish(uploading).status, 200);
    EXPECT_EQ(testsupport::readFile(target()), bytes);
    EXPECT_EQ(hasher.calls.size(), 2u);
}

} // namespace
