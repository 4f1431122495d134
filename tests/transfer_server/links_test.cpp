// Links inside the received folder (made by the user, a sync tool or a shared
// folder) never lead a write, a read, a hash or a status outside it.
#include "server_fixture.h"

#include "app/transfer/received_files.h"
#include "app/transfer/received_files_tree.h"
#include "platform/file_sync.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace servertest;
using nlohmann::ordered_json;

namespace {

// Makes the parent folders first, then a symbolic link at `at` pointing to `target`; a failed
// ASSERT returns from this helper only, with the path in the message.
void link(const QString &target, const QString &at) {
    QDir().mkpath(QFileInfo(at).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// Every entry under a folder with its content, as a link-free walk sees it.
QStringList snapshot(const QString &folder) {
    // QDirIterator does not enter linked folders by default, so a link is listed by name rather
    // than walked; each entry is "relative path=hex of content", with an empty content for
    // anything that is not a file, and sorting makes two snapshots comparable regardless of walk
    // order.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        entries << QDir(folder).relativeFilePath(path) + QLatin1Char('=') +
                       (info.isFile() ? QString::fromLatin1(testsupport::readFile(path).toHex()) : QString());
    }
    entries.sort();
    return entries;
}

class LinksTest : public ServerTest {
protected:
    // A folder outside the received folder: the target of every planted link, and the place whose
    // snapshot must never change.
    testsupport::TempDir outside;
};

TEST_F(LinksTest, LinkOnTheWayFailsThatFileAndTouchesNothingOutside) {
    start();
    const QByteArray bytes = patternBytes(20'000);
    // The milliseconds match the ".1600000000123.part" suffix, so the part-file case plants its
    // link at exactly the name the server uses.
    const qint64 modified = 1'600'000'000'123;
    const QString bob = receipts() + QStringLiteral("/Bob");
    struct Case {
        const char *what;
        QString relativePath; // under Bob
        QString linkAt;       // under the received folder
        QString linkTo;
    };
    const Case cases[] = {
        {"sender folder", QStringLiteral("a.txt"), QStringLiteral("Bob"), outside.path()},
        {"sub-folder", QStringLiteral("sub/a.txt"), QStringLiteral("Bob/sub"), outside.path()},
        {"part file", QStringLiteral("a.txt"), QStringLiteral("Bob/a.txt.1600000000123.part"), outside.file("victim.txt")},
        // Holds exactly the offered bytes: the status must not tell.
        {"target", QStringLiteral("a.txt"), QStringLiteral("Bob/a.txt"), outside.file("same.txt")},
        {"target, a folder outside", QStringLiteral("a.txt"), QStringLiteral("Bob/a.txt"), outside.path()},
        {"link loop", QStringLiteral("a.txt"), QStringLiteral("Bob"), receipts() + QStringLiteral("/Bob")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // QFile::remove deletes a planted link itself, without following it; removeRecursively
        // then clears Bob only when it is a real folder.
        QFile::remove(bob); // a link, when one was planted there
        QDir(bob).removeRecursively();
        QDir(outside.path()).removeRecursively();
        QDir().mkpath(outside.path());
        testsupport::writeFile(outside.file("victim.txt"), "precious");
        testsupport::writeFile(outside.file("same.txt"), bytes);
        // The access time is left as is (UTIME_OMIT), and the modification time becomes 1600000000
        // s plus 123'000'000 ns, i.e. exactly `modified`, so same.txt matches the offer in size,
        // bytes and time.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(outside.file("same.txt")).constData(),
                              std::array<timespec, 2>{{{0, UTIME_OMIT}, {modified / 1000, 123'000'000}}}.data(), 0),
                  0);
        link(c.linkTo, receipts() + QLatin1Char('/') + c.linkAt);
        const QStringList before = snapshot(outside.path());
        hasher.calls.clear();

        // Each case runs once as an ordinary send with a hash and once as a sync session, since
        // these two take different paths when a copy is already there.
        for (const bool ordinary : {true, false}) {
            const ordered_json file = fileEntry("f", QStringLiteral("a.txt"), bytes, ordinary, modified, c.relativePath);
            openSession(sessionBody("s", "Bob", {file}, !ordinary));
            // Even when the link leads to a file matching the offer, opening reports 0 bytes in
            // progress: nothing outside is counted as already received.
            EXPECT_EQ(client->get(QStringLiteral("/api/session/s/status")).body,
                      R"({"sessionId":"s","overallStatus":"in_progress","files":[{"fileId":"f","status":"in_progress",)"
                      R"("bytesReceived":0,"sizeBytes":20000,"errorMessage":""}]})");
            const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s/f"), bytes, 0);
            EXPECT_EQ(answer.status, 422);
            EXPECT_EQ(ordered_json::parse(answer.body.toStdString()).value("error", ""), "cannot_store");
            EXPECT_EQ(ordered_json::parse(answer.body.toStdString()).value("message", ""),
                      quaylet::NotRegularFileError::peerMessage().toStdString());
            // The error answer must not reveal the local documents path.
            EXPECT_FALSE(answer.body.contains(documents.path().toUtf8()));
        }
        const HttpAnswer verify = client->post(
            QStringLiteral("/api/sync/verify"),
            verifyBody("Bob", {fileEntry("f", QStringLiteral("a.txt"), bytes, false, modified, c.relativePath)}));
        // A sync check through the link finds no current file.
        EXPECT_EQ(verify.body, R"({"currentFileIds":[]})");
        EXPECT_EQ(snapshot(outside.path()), before);
        // The message calls front() only when the expectation fails, which is exactly when calls
        // is non-empty.
        EXPECT_TRUE(hasher.calls.empty()) << hasher.calls.front().path.toStdString();
    }
}

// Flushes as the disk does; once a file is flushed, `afterFileFlush` may do
// what another process could do before the file is moved into place.
class HookedSync : public platform::FileSync {
public:
    // A one-shot hook: std::exchange clears it before calling it, so it runs for the first flushed
    // file only.
    std::function<void(const QString &)> afterFileFlush;

    QCoro::Task<void> syncFile(QString path) override {
        // The real disk flush runs first, so the hook acts on a file the server has already
        // flushed.
        co_await platform::diskFileSync().syncFile(path);
        if (afterFileFlush) std::exchange(afterFileFlush, nullptr)(path);
    }
    QCoro::Task<void> syncFolder(QString path) override { co_await platform::diskFileSync().syncFolder(path); }
};

class SwappedPartTest : public LinksTest {
protected:
    // Set in the constructor so the server started by the test flushes through the hooked sync.
    SwappedPartTest() { ctx.fileSync = &sync; }
    HookedSync sync;
};

// A process that can write in the received folder puts something else at a
// part file's name while the file arrives: what was written there is never
// moved into place, the file fails, nothing outside changes and nothing is
// listed or told as received.
TEST_F(SwappedPartTest, APartFileSwappedWhileItArrivesIsNotMovedIntoPlace) {
    start();
    const QByteArray bytes = patternBytes(40'000);
    const qint64 modified = 1'600'000'000'123;
    const QString bob = receipts() + QStringLiteral("/Bob");
    const QString part = bob + QStringLiteral("/v.bin.1600000000123.part");
    const QString victim = outside.file("victim.bin");
    enum class Moment { midBody, afterItsFlush, asTheSessionOpens };
    enum class Swap { linkOutside, hardLinkOutside, otherFile };
    const struct {
        const char *what;
        Moment moment;
        Swap swap;
    } cases[] = {
        {"a link outside, mid-body", Moment::midBody, Swap::linkOutside},
        {"a hard link outside, mid-body", Moment::midBody, Swap::hardLinkOutside},
        {"another file, mid-body", Moment::midBody, Swap::otherFile},
        {"a link outside, once flushed", Moment::afterItsFlush, Swap::linkOutside},
        {"a hard link outside, once flushed", Moment::afterItsFlush, Swap::hardLinkOutside},
        {"a link outside, a whole part as its session opens", Moment::asTheSessionOpens, Swap::linkOutside},
        {"another file, a whole part as its session opens", Moment::asTheSessionOpens, Swap::otherFile},
    };
    for (const auto &c : cases) {
        for (const bool ordinary : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (ordinary ? ", ordinary send" : ", sync"));
            QDir(bob).removeRecursively();
            QDir().mkpath(bob);
            testsupport::writeFile(victim, "precious");
            // The victim's time is set to 1000 s so that a sender time applied through a planted
            // link would show at the later check.
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(victim).constData(),
                                  std::array<timespec, 2>{{{0, UTIME_OMIT}, {1000, 0}}}.data(), 0),
                      0);
            const QStringList before = snapshot(outside.path());
            // Replaces the part file by a symbolic link, a hard link to the victim, or a file with
            // other bytes; `made` stays 0 when no link call is made.
            const auto swap = [&](const QString &) {
                ASSERT_TRUE(QFile::remove(part));
                const QByteArray at = QFile::encodeName(part);
                const QByteArray to = QFile::encodeName(victim);
                int made = 0;
                if (c.swap == Swap::linkOutside) made = ::symlink(to.constData(), at.constData());
                if (c.swap == Swap::hardLinkOutside) made = ::link(to.constData(), at.constData());
                if (c.swap == Swap::otherFile) testsupport::writeFile(part, "planted");
                ASSERT_EQ(made, 0) << std::strerror(errno);
            };
            EventLog log;
            const QByteArray session =
                sessionBody("s", "Bob", {fileEntry("f", QStringLiteral("v.bin"), bytes, ordinary, modified)}, !ordinary);

            // Here a whole part lies there before the session opens, and the swap happens after
            // the server flushes it during the opening; the status must then show 0 bytes, not the
            // part's 40000.
            if (c.moment == Moment::asTheSessionOpens) {
                testsupport::writeFile(part, bytes);
                sync.afterFileFlush = swap;
                openSession(session);
                EXPECT_EQ(client->get(QStringLiteral("/api/session/s/status")).body,
                          R"({"sessionId":"s","overallStatus":"in_progress","files":[{"fileId":"f","status":"in_progress",)"
                          R"("bytesReceived":0,"sizeBytes":40000,"errorMessage":""}]})");
            } else {
                openSession(session);
                RawConnection raw(port());
                // The headers promise 40000 bytes but only the first half is sent, so the upload
                // stays open mid-body.
                raw.write("POST /api/upload/s/f HTTP/1.1\r\nHost: x\r\nx-file-offset: 0\r\nContent-Length: 40000\r\n\r\n" +
                          bytes.left(20'000));
                // Waiting for 20000 bytes in the event log ensures the swap happens after the
                // first half is on disk.
                waitUntil([&] { return !log.received.empty() && log.received.back().bytesReceived == 20'000; },
                          "the first half written");
                if (c.moment == Moment::midBody) swap(part);
                else sync.afterFileFlush = swap;
                raw.write(bytes.mid(20'000));
                const QByteArray answer = raw.readAnswer();
                EXPECT_TRUE(answer.startsWith("HTTP/1.1 422 ")) << answer.left(300).toStdString();
                EXPECT_TRUE(answer.endsWith(R"({"error":"cannot_store","message":")" +
                                            quaylet::ReplacedFileError::peerMessage().toUtf8() + R"(","details":{}})"))
                    << answer.toStdString();
                // The file fails but its session is still open, not completed.
                EXPECT_TRUE(client->get(QStringLiteral("/api/session/s/status")).body.contains(R"("overallStatus":"in_progress")"));
            }
            // Cleared so a hook that never fired cannot run in the next case.
            sync.afterFileFlush = nullptr;
            EXPECT_EQ(snapshot(outside.path()), before);
            EXPECT_EQ(QFileInfo(victim).lastModified().toSecsSinceEpoch(), 1000) << "the time went to no file outside";
            EXPECT_FALSE(QFileInfo::exists(bob + QStringLiteral("/v.bin")));
            // exists() follows links and would miss a dangling one; isSymLink catches it.
            EXPECT_FALSE(QFileInfo(bob + QStringLiteral("/v.bin")).isSymLink());
            EXPECT_TRUE(testsupport::run(quaylet::listLocalFiles(ctx)).isEmpty());
            EXPECT_TRUE(std::none_of(log.received.begin(), log.received.end(), [](const auto &e) { return e.completed; }));
        }
    }
}

TEST_F(LinksTest, TheReceivedFolderItselfMayBeALink) {
    // The real received folder sits outside, and receipts() becomes a link to it before the server
    // starts; uploads must land in the real folder.
    const QString real = outside.file("real received");
    QDir().mkpath(real);
    link(real, receipts());
    start();
    const QByteArray bytes = patternBytes(5000);
    openSession(sessionBody("s", "Bob", {fileEntry("f", "a.txt", bytes)}));
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s/f"), bytes, 0).status, 200);
    EXPECT_EQ(testsupport::readFile(real + QStringLiteral("/Bob/a.txt")), bytes);
}

} // namespace
