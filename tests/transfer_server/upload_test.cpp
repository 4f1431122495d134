// Receiving files: offsets, completion checks, resumption and the one-writer rule.
#include "server_fixture.h"

#include "platform/file_sync.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace servertest;
using nlohmann::ordered_json;

namespace {

// Opens one-file sessions and reads their answers as exact text.
class UploadTest : public ServerTest {
protected:
    // A session "s1" of one file "f1" named report.bin from folder Bob.
    void openOneFile(const QByteArray &bytes, const std::optional<QByteArray> &hash, qint64 modifiedMs = 1'600'000'000'123) {
        ordered_json file = {{"fileId", "f1"}, {"fileName", "report.bin"}, {"sizeBytes", bytes.size()},
                             {"modifiedMilliseconds", modifiedMs}};
        if (hash) file["sha256"] = hash->toStdString();
        ordered_json body = {{"sessionId", "s1"}, {"folderName", "Bob"}, {"files", {file}}};
        openSession(QByteArray::fromStdString(body.dump()));
        // Stored after opening, for `part` to name the file this session uses.
        modifiedMs_ = modifiedMs;
    }
    QString target() const { return receipts() + QStringLiteral("/Bob/report.bin"); }
    // For example report.bin.1600000000123.part.
    QString part() const { return target() + QStringLiteral(".%1.part").arg(modifiedMs_); }
    // An upload answer's exact text, field by field in this order. The message goes in unescaped,
    // so it must not contain a quote.
    static QByteArray status(const char *status, qint64 received, qint64 size, const char *message) {
        return QByteArray(R"({"sessionId":"s1","fileId":"f1","status":")") + status + R"(","bytesReceived":)" +
               QByteArray::number(received) + R"(,"sizeBytes":)" + QByteArray::number(size) +
               R"(,"errorMessage":")" + message + R"("})";
    }
    // 0 until a test or openOneFile sets it.
    qint64 modifiedMs_ = 0;
};

TEST_F(UploadTest, WholeFileWithTheRightHashCompletesAtItsTarget) {
    start();
    EventLog log;
    // 300,000 bytes, enough for more than one progress event before completion.
    const QByteArray bytes = patternBytes(300'000);
    openOneFile(bytes, sha256Hex(bytes));
    const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes, 0);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, status("ok", 300'000, 300'000, ""));
    EXPECT_EQ(testsupport::readFile(target()), bytes);
    EXPECT_FALSE(QFileInfo::exists(part()));
    // The target takes the sender's modification time, exact to the millisecond.
    EXPECT_EQ(QFileInfo(target()).lastModified().toMSecsSinceEpoch(), 1'600'000'000'123);

    // The events arrive through the process-wide streams, after the answer.
    waitUntil([&] { return !log.received.empty() && log.received.back().completed; }, "the completion event");
    ASSERT_GE(log.received.size(), 2u);
    qint64 previous = 0;
    // Every event but the last reports progress, with bytesReceived growing strictly.
    for (size_t i = 0; i + 1 < log.received.size(); ++i) {
        const auto &event = log.received[i];
        EXPECT_EQ(event.id, QStringLiteral("s1:f1"));
        EXPECT_EQ(event.fileName, QStringLiteral("report.bin"));
        EXPECT_EQ(event.senderName, QStringLiteral("Nearby device"));
        EXPECT_EQ(event.totalBytes, 300'000);
        EXPECT_FALSE(event.completed);
        EXPECT_FALSE(event.interrupted);
        EXPECT_GT(event.bytesReceived, previous);
        previous = event.bytesReceived;
    }
    // Progress reached the whole size before the completion event.
    EXPECT_EQ(previous, 300'000);
    quaylet::ReceivedTransfer last{QStringLiteral("s1:f1"), QStringLiteral("report.bin"),
                                   QStringLiteral("Nearby device"), 300'000, 300'000, true};
    // Where it now lies, so that the received list can take it in without a walk.
    last.path = target();
    last.relativePath = QStringLiteral("Bob/report.bin");
    last.modifiedMilliseconds = 1'600'000'000'123;
    EXPECT_EQ(log.received.back(), last);

    EXPECT_EQ(client->get(QStringLiteral("/api/session/s1/status")).body,
              R"({"sessionId":"s1","overallStatus":"completed","files":[{"fileId":"f1","status":"completed",)"
              R"("bytesReceived":300000,"sizeBytes":300000,"errorMessage":""}]})");
}

TEST_F(UploadTest, WholePartFileCompletedAtSessionOpenIsReportedAsReceived) {
    start();
    EventLog log;
    const QByteArray bytes = patternBytes(70'000);
    // Set before opening, so `part` names the file the session will find.
    modifiedMs_ = 1'600'000'000'123;
    // Written before the session exists, as if the last request's bytes arrived but its answer was
    // lost.
    testsupport::writeFile(part(), bytes); // every byte arrived, the answer did not
    openOneFile(bytes, sha256Hex(bytes));
    waitUntil([&] { return !log.received.empty(); }, "the completion event");
    quaylet::ReceivedTransfer done{QStringLiteral("s1:f1"), QStringLiteral("report.bin"),
                                   QStringLiteral("Nearby device"), 70'000, 70'000, true};
    done.path = target();
    done.relativePath = QStringLiteral("Bob/report.bin");
    done.modifiedMilliseconds = 1'600'000'000'123;
    // Only the completed event, with no progress events before it.
    EXPECT_EQ(log.received, std::vector<quaylet::ReceivedTransfer>{done});
    EXPECT_EQ(testsupport::readFile(target()), bytes);

    // A target that was already in place is no new receipt.
    openOneFile(bytes, sha256Hex(bytes));
    EXPECT_EQ(client->get(QStringLiteral("/api/session/s1/status")).status, 200);
    EXPECT_EQ(log.received.size(), 1u);
}

TEST_F(UploadTest, WrongHashDeletesThePartFile) {
    start();
    const QByteArray bytes = patternBytes(5000);
    // 64 zeros are a well-formed hash that the content does not match.
    openOneFile(bytes, QByteArray(64, '0'));
    const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes, 0);
    EXPECT_EQ(answer.status, 409);
    // The part file is removed, so the answer reports 0 bytes held.
    EXPECT_EQ(answer.body, status("hash_mismatch", 0, 5000, "File verification failed"));
    EXPECT_FALSE(QFileInfo::exists(part()));
    EXPECT_FALSE(QFileInfo::exists(target()));
    // The hash is compared as the exact text.
    openOneFile(bytes, sha256Hex(bytes).toUpper());
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s1/f1"), bytes, 0).status, 409);
}

// The answer gives the length of the part file at the time of the request. This stays true when
// the file was written after the session opened.
TEST_F(UploadTest, OffsetMustEqualWhatThePartFileHolds) {
    start();
    const QByteArray bytes = patternBytes(4000);
    openOneFile(bytes, std::nullopt);
    // Written after the session opened, behind its back.
    testsupport::writeFile(part(), bytes.left(1000));
    struct Case {
        std::optional<qint64> offset;
        // Sent as is, beside any number in `offset`.
        QByteArray raw; // a header value the client sends as is
    };
    // A missing header, 0, 999, 1001, text that is no number, and a negative value. Each gets the
    // same 409 and leaves the part file alone.
    const Case cases[] = {{std::nullopt, {}}, {0, {}}, {999, {}}, {1001, {}}, {std::nullopt, "abc"}, {std::nullopt, "-1000"}};
    for (const Case &c : cases) {
        Headers headers;
        if (c.offset) headers.append({"x-file-offset", QByteArray::number(*c.offset)});
        if (!c.raw.isEmpty()) headers.append({"x-file-offset", c.raw});
        const HttpAnswer answer = client->post(QStringLiteral("/api/upload/s1/f1"), bytes.mid(1000), headers);
        EXPECT_EQ(answer.status, 409);
        EXPECT_EQ(answer.body, status("offset_mismatch", 1000, 4000, "Continue from 1000"));
    }
    // None of the refused bodies reached the part file.
    EXPECT_EQ(testsupport::readFile(part()), bytes.left(1000));
    const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes.mid(1000), 1000);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(testsupport::readFile(target()), bytes);
}

TEST_F(UploadTest, ShortBodyIsASizeMismatchAndTheNextUploadContinues) {
    start();
    const QByteArray bytes = patternBytes(10'000);
    openOneFile(bytes, sha256Hex(bytes));
    // 4,000 of 10,000 bytes: the part file keeps them, and the answer says how many it holds.
    HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes.left(4000), 0);
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(answer.body, status("error", 4000, 10'000, "Size mismatch"));
    EXPECT_EQ(testsupport::readFile(part()), bytes.left(4000));

    answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes.mid(4000), 4000);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, status("ok", 10'000, 10'000, ""));
    EXPECT_EQ(testsupport::readFile(target()), bytes);

    // A completed file is received again from 0 only.
    answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes, 5);
    EXPECT_EQ(answer.body, status("offset_mismatch", 0, 10'000, "Continue from 0"));
}

TEST_F(UploadTest, BodyPastTheSizeIsASizeMismatchAndIsDroppedWhenTheSessionReopens) {
    start();
    const QByteArray bytes = patternBytes(1000);
    openOneFile(bytes, std::nullopt);
    // 1,005 bytes for a 1,000-byte file: all are written and the answer reports 1005.
    const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes + "extra", 0);
    EXPECT_EQ(answer.body, status("error", 1005, 1000, "Size mismatch"));
    EXPECT_TRUE(QFileInfo::exists(part()));
    // When the session is opened again, it removes the overlong part file.
    openOneFile(bytes, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(part()));
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s1/f1"), bytes, 0).status, 200);
}

// Header names differ only in case, so they count as the same header given twice.
TEST_F(UploadTest, OffsetHeaderGivenTwiceFailsTheRequest) {
    start();
    openOneFile("abc", std::nullopt);
    RawConnection raw(port());
    raw.write("POST /api/upload/s1/f1 HTTP/1.1\r\nHost: x\r\nx-file-offset: 0\r\nX-File-Offset: 0\r\n"
              "Content-Length: 3\r\n\r\nabc");
    const QByteArray answer = raw.readAnswer();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.toStdString();
    EXPECT_TRUE(answer.contains(R"({"error":"bad_request","message":")")) << answer.toStdString();
    // The request is refused before anything reaches the target.
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(UploadTest, ResumesAcrossAServerRestart) {
    // The certificate fingerprint is taken before the restart and compared after it.
    const QString fingerprint = start()->fingerprint();
    const QByteArray bytes = patternBytes(50'000);
    openOneFile(bytes, sha256Hex(bytes));
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s1/f1"), bytes.left(20'000), 0).status, 409);

    // Stops the running instance; none exists until start is called again.
    testsupport::run(quaylet::TransferServer::restart());
    EXPECT_EQ(quaylet::TransferServer::instance(), nullptr);
    start();
    EXPECT_EQ(server->fingerprint(), fingerprint);
    // Sessions live in memory only, but the part file stays on disk.
    EXPECT_EQ(client->get(QStringLiteral("/api/session/s1/status")).status, 404); // sessions went with it

    // The new session finds the 20,000 bytes in the part file.
    openOneFile(bytes, sha256Hex(bytes));
    EXPECT_EQ(client->get(QStringLiteral("/api/session/s1/status")).body,
              R"({"sessionId":"s1","overallStatus":"in_progress","files":[{"fileId":"f1","status":"in_progress",)"
              R"("bytesReceived":20000,"sizeBytes":50000,"errorMessage":""}]})");
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s1/f1"), bytes.mid(20'000), 20'000).status, 200);
    EXPECT_EQ(testsupport::readFile(target()), bytes);
}

TEST_F(UploadTest, SubscriberFromBeforeARestartHearsTheNextInstance) {
    // Subscribed before any instance exists, and kept through the restart.
    EventLog log; // subscribed before any instance exists
    start();
    testsupport::run(quaylet::TransferServer::restart());
    start();
    openOneFile("hello", std::nullopt);
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s1/f1"), "hello", 0).status, 200);
    waitUntil([&] { return !log.received.empty() && log.received.back().completed; }, "events of the new instance");
    EXPECT_EQ(log.received.back().bytesReceived, 5);
}

// A request left hanging on the same file gives way to a newer one. It does not keep it locked.
TEST_F(UploadTest, NewerUploadOfTheSameFileEndsTheStalledOne) {
    start();
    EventLog log;
    const QByteArray bytes = patternBytes(100'000);
    openOneFile(bytes, sha256Hex(bytes));

    // A request that sends 30,000 bytes of its body and then stalls with the
    // connection open, as a sender's half-open request after a network hiccup.
    RawConnection stalled(port());
    // 30,000 of the 100,000 bytes it announces, with the connection left open.
    stalled.write("POST /api/upload/s1/f1 HTTP/1.1\r\nHost: x\r\nx-file-offset: 0\r\nContent-Length: 100000\r\n\r\n" +
                  bytes.left(30'000));
    // Waits until the server has taken those bytes, so the retry sees them.
    waitUntil([&] { return !log.received.empty() && log.received.back().bytesReceived == 30'000; },
              "the stalled request's bytes");

    // The retry learns where to continue, and is not locked out.
    HttpAnswer answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes, 0);
    EXPECT_EQ(answer.body, status("offset_mismatch", 30'000, 100'000, "Continue from 30000"));
    answer = client->upload(QStringLiteral("/api/upload/s1/f1"), bytes.mid(30'000), 30'000);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    // What the stalled request wrote was hashed as it came, never read again.
    EXPECT_TRUE(hasher.calls.empty());

    // The old request's late bytes are never written into the file.
    if (stalled.isOpen()) {
        // These bytes would overwrite the file if the old request still held it.
        stalled.write(QByteArray(70'000, 'X'));
        const QByteArray late = stalled.readAnswer();
        // Any answer it gets is a 500, and the file stays as the retry left it.
        if (!late.isEmpty()) {
            EXPECT_TRUE(late.startsWith("HTTP/1.1 500")) << late.left(200).toStdString();
        }
    }
    EXPECT_EQ(testsupport::readFile(target()), bytes);
    EXPECT_FALSE(QFileInfo::exists(part()));
    // The request that lost the file to the newer one does not call it cut off.
    EXPECT_TRUE(std::none_of(log.received.begin(), log.received.end(), [](const auto &e) { return e.interrupted; }));
}

// The stalled request's connection ends while the one that took over is
// still sending: the state of the newer upload's hash stays its own, so its
// last byte needs no read of the part file either.
TEST_F(UploadTest, StalledUploadEndingMidwayThroughItsSuccessorLeavesTheSuccessorsHashAlone) {
    start();
    EventLog log;
    const QByteArray bytes = patternBytes(100'000);
    openOneFile(bytes, sha256Hex(bytes));
    // Waits until the last event reports exactly `bytesReceived`.
    const auto received = [&](qint64 bytesReceived) {
        waitUntil([&] { return !log.received.empty() && log.received.back().bytesReceived == bytesReceived; },
                  "bytes of the upload");
    };
    RawConnection stalled(port());
    stalled.write("POST /api/upload/s1/f1 HTTP/1.1\r\nHost: x\r\nx-file-offset: 0\r\nContent-Length: 100000\r\n\r\n" +
                  bytes.left(30'000));
    received(30'000);

    // A retry written by hand, so it can pause partway with 30,000 of its 70,000 bytes sent.
    RawConnection retry(port());
    retry.write("POST /api/upload/s1/f1 HTTP/1.1\r\nHost: x\r\nx-file-offset: 30000\r\nContent-Length: 70000\r\n\r\n" +
                bytes.mid(30'000, 30'000));
    received(60'000);
    // The old request ends while the retry is still between its writes.
    stalled.abort();
    // One more answered request, so the server has taken in the end of the
    // stalled one before the retry goes on.
    EXPECT_EQ(client->get(QStringLiteral("/api/session/s1/status")).status, 200);
    retry.write(bytes.mid(60'000));
    const QByteArray answer = retry.readAnswer();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(300).toStdString();
    // The retry completes with its own running hash, so nothing is read back.
    EXPECT_TRUE(hasher.calls.empty());
    EXPECT_EQ(testsupport::readFile(target()), bytes);
}

// Every way an upload request can end short of the whole file ends with one
// event that says so, carrying what the part file holds.
TEST_F(UploadTest, RequestEndingWithTheFileIncompleteSendsAnInterruptedEvent) {
    // Four endings, each with the bytes the part file is expected to hold afterwards.
    enum class Ending { senderGone, shortBody, wrongHash, serverStopped };
    struct Case {
        const char *name;
        Ending ending;
        qint64 bytesHeld;
    };
    // A wrong hash removes the part file, so that case expects 0. The others keep what they
    // received.
    const Case cases[] = {{"sender gone", Ending::senderGone, 30'000},
                          {"short body", Ending::shortBody, 4000},
                          {"wrong hash", Ending::wrongHash, 0},
                          {"server stopped", Ending::serverStopped, 30'000}};
    const QByteArray bytes = patternBytes(100'000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case left, so each case starts from 0. On the first pass
        // modifiedMs_ is still 0, so the name matches nothing.
        QFile::remove(part());
        // A fresh server for each case, since one case stops it.
        start();
        // Subscribed after start, so only this case's events are counted.
        EventLog log;
        openOneFile(bytes, c.ending == Ending::wrongHash ? QByteArray(64, '0') : sha256Hex(bytes));
        if (c.ending == Ending::shortBody) {
            client->upload(QStringLiteral("/api/upload/s1/f1"), bytes.left(4000), 0);
        } else if (c.ending == Ending::wrongHash) {
            client->upload(QStringLiteral("/api/upload/s1/f1"), bytes, 0);
        } else {
            RawConnection raw(port());
            raw.write("POST /api/upload/s1/f1 HTTP/1.1\r\nHost: x\r\nx-file-offset: 0\r\n"
                      "Content-Length: 100000\r\n\r\n" + bytes.left(30'000));
            waitUntil([&] { return !log.received.empty() && log.received.back().bytesReceived == 30'000; }, "bytes");
            // Either the sender drops the connection, or the server stops with the request still
            // open.
            if (c.ending == Ending::senderGone) raw.abort();
            else testsupport::run(quaylet::TransferServer::restart());
        }
        waitUntil([&] { return !log.received.empty() && log.received.back().interrupted; }, "the interrupted event");
        const auto &last = log.received.back();
        EXPECT_EQ(last.id, QStringLiteral("s1:f1"));
        EXPECT_EQ(last.bytesReceived, c.bytesHeld);
        EXPECT_EQ(last.totalBytes, 100'000);
        EXPECT_FALSE(last.completed);
        // Exactly one interrupted event for the request.
        EXPECT_EQ(std::count_if(log.received.begin(), log.received.end(), [](const auto &e) { return e.interrupted; }), 1);
        // Stops the server so that the next iteration's start makes a new one.
        testsupport::run(quaylet::TransferServer::restart());
    }
}

// Each upload finds its own record among thousands, whatever the order; an id
// given twice is uploaded to its first record.
TEST_F(UploadTest, UploadsIntoALargeSessionFindTheirRecordsInAnyOrder) {
    // Thousands of flushes would only measure the disk.
    struct NoFlushes : platform::FileSync {
        QCoro::Task<void> syncFile(QString) override { co_return; }
        QCoro::Task<void> syncFolder(QString) override { co_return; }
    } noFlushes;
    // Set before start so the server uses it. The object lives on the stack until the test ends.
    ctx.fileSync = &noFlushes;
    start();
    // 600 files of 16 bytes, each with content seeded by its index.
    constexpr int count = 600;
    std::vector<ordered_json> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(fileEntry(("f" + std::to_string(i)).c_str(), QStringLiteral("file%1.bin").arg(i),
                                  patternBytes(16, i)));
    }
    // A second record with id "f7", placed at index 600, after all the others.
    files.push_back(fileEntry("f7", QStringLiteral("again.bin"), patternBytes(99, 7)));
    openSession(sessionBody("big", "Bob", files));
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // A fixed seed keeps the shuffled order the same on every run.
    std::mt19937 shuffle(29);
    std::shuffle(order.begin(), order.end(), shuffle);
    for (const int i : order) {
        // Each upload names its record by id alone, in shuffled order.
        const HttpAnswer answer = client->upload(QStringLiteral("/api/upload/big/f%1").arg(i), patternBytes(16, i), 0);
        ASSERT_EQ(answer.status, 200) << i << answer.body.toStdString();
    }
    // The first, the one whose id is given twice, and the last.
    for (const int i : {0, 7, count - 1}) {
        EXPECT_EQ(testsupport::readFile(receipts() + QStringLiteral("/Bob/file%1.bin").arg(i)), patternBytes(16, i));
    }
    // The second "f7" record never received the bytes.
    EXPECT_FALSE(QFileInfo::exists(receipts() + QStringLiteral("/Bob/again.bin")));
    const ordered_json status = ordered_json::parse(client->get(QStringLiteral("/api/session/big/status")).body.toStdString());
    // The answer lists both "f7" records: 601 in all.
    ASSERT_EQ(status["files"].size(), size_t(count + 1));
    // Index 600 is the second "f7", which was never uploaded to.
    EXPECT_EQ(status["files"][count]["status"], "in_progress") << "the later record of f7 was never uploaded to";
    EXPECT_EQ(status["files"][7]["status"], "completed");
}

} // namespace
