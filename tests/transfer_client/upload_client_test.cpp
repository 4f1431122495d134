/*
 * Drives uploadFiles against FakeReceiver, an HTTPS test server in the same process, and checks
 * the requests it records, the bytes it ends up holding, the progress reports and the session kept
 * in preferences. The UploadTest fixture shares one receiver under certificate 0, in-memory
 * preferences and a clock the tests move by hand and whose waits they read back; start builds the
 * call, send runs it to its end and failureOf turns a thrown platform error into its text. Tests
 * swap in scripts that answer chosen paths and fall back to the receiver's default protocol on
 * std::nullopt, or build a fresh receiver per case and aim the peer at it. The free tests at the
 * end check the file set signature, the session key and hashing directly.
 */
#include "app/transfer/peer_client.h"
#include "app/transfer/upload_client.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"
#include "tests/transfer_client/fake_receiver.h"
#include "tests/transfer_client/send_outcome.h"
#include "tests/transfer_client/wait_log_clock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace quaylet;
using nlohmann::ordered_json;
using testsupport::FakeReceiver;
using testsupport::testCertificate;
using Answer = FakeReceiver::Answer;
using testsupport::SendOutcome;
using testsupport::watchSend;

namespace {

// Byte i is (i * 31 + seed * 7 + i / 977) & 0xff; for seed 1 the first three bytes are 7, 38 and
// 69, and the i / 977 term shifts the pattern every 977 bytes so that no 256-byte period repeats
// exactly.
QByteArray pattern(qint64 size, int seed = 1) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 31 + seed * 7 + i / 977) & 0xff);
    return bytes;
}

// Lower-case hex, the same form the session request carries for each file.
QString sha256(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Sets the bytes and no path, so the content comes from memory and the declared size always
// matches it.
UploadFile memoryFile(const QString &id, const QString &name, const QByteArray &bytes) {
    UploadFile file;
    file.fileId = id;
    file.fileName = name;
    file.mimeType = QStringLiteral("application/octet-stream");
    file.sizeBytes = bytes.size();
    file.bytes = bytes;
    return file;
}

// Throws on a body that is not JSON, which fails the test where it is called.
ordered_json jsonOf(const QByteArray &body) { return ordered_json::parse(body.toStdString()); }

// The body is dumped compactly, so scripted answers reach the client exactly as the receiver would
// write them.
Answer json(int status, const ordered_json &body) { return Answer{status, QByteArray::fromStdString(body.dump())}; }

// A session id made at `micros`: that time in base 36, "-", 128 random bits in hexadecimal.
bool isSessionIdMadeAt(const QString &id, qint64 micros) {
    // Example: at 36 microseconds the id must start with "10-" and go on with exactly 32
    // lower-case hexadecimal digits and nothing else.
    static const QRegularExpression random(QStringLiteral("^[0-9a-f]{32}$"));
    const QString time = QString::number(micros, 36) + QLatin1Char('-');
    return id.startsWith(time) && random.match(id.mid(time.size())).hasMatch();
}

class UploadTest : public ::testing::Test {
protected:
    platform::MemoryPreferences preferences;
    testsupport::WaitLogClock clock;
    FakeReceiver receiver{testCertificate(0)};
    testsupport::TempDir dir;
    QList<UploadProgress> progress;

    // The random source always answers 0.5, which makes the backoff waits of the busy tests exact.
    TransferContext context() {
        TransferContext c;
        c.preferences = &preferences;
        c.clock = &clock;
        c.random = [] { return 0.5; };
        return c;
    }
    // The peer at another fake receiver than the fixture's.
    static QrPeer peerAt(const FakeReceiver &other) {
        return QrPeer(QStringLiteral("p"), QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("127.0.0.1"),
                      testCertificate(0).fingerprint, {}, other.port(), detail::identityExpiry());
    }
    // The first of the hosts is the peer's main address and the whole list is passed as its shared
    // addresses; without a fingerprint of its own the peer expects the fixture receiver's
    // certificate.
    QrPeer peer(QStringList hosts = {QStringLiteral("127.0.0.1")}, QString fingerprint = {}) {
        return QrPeer(QStringLiteral("peer-device"), QStringLiteral("Desk"), QStringLiteral("linux"), hosts.first(),
                      fingerprint.isEmpty() ? testCertificate(0).fingerprint : fingerprint, hosts, receiver.port(),
                      detail::identityExpiry(), 2);
    }
    QStringList delivered; // as onDelivered reported them
    // Returns the task without driving it, for tests that must move the clock while the send
    // waits; every progress report and every delivered file id is recorded in the fixture.
    QCoro::Task<QStringList> start(QList<UploadFile> files, bool verify = true, std::optional<QrPeer> target = {}) {
        return uploadFiles(
            context(), std::move(files), QStringLiteral("Laptop"), [this](const UploadProgress &p) { progress.append(p); },
            target ? *target : peer(), verify, [this](const UploadFile &file) { delivered.append(file.fileId); });
    }
    // The confirmed ids the call answered.
    QStringList send(QList<UploadFile> files, bool verify = true, std::optional<QrPeer> target = {}) {
        // Runs the task to its end; an error thrown by the send propagates to the test.
        return testsupport::run(start(std::move(files), verify, std::move(target)));
    }
    // The failure text of a send that must fail.
    QString failureOf(QList<UploadFile> files, bool verify = true, std::optional<QrPeer> target = {}) {
        // A send that succeeds gives a fixed marker text, so every case can compare a single
        // string.
        try {
            send(std::move(files), verify, std::move(target));
        } catch (const platform::QuayletError &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }
    QString diskFile(const QString &name, const QByteArray &bytes) {
        const QString path = dir.file(name);
        testsupport::writeFile(path, bytes);
        return path;
    }
    // The fileSent values reported for one file, in the order the reports came.
    QList<qint64> sentOf(const QString &fileName) const {
        QList<qint64> result;
        for (const UploadProgress &p : progress) {
            if (p.fileName == fileName) result.append(p.fileSent);
        }
        return result;
    }
    QString storedSession() const {
        // Takes the first key with the session prefix; an empty result means no session is kept
        // for a retry.
        for (const QString &key : preferences.keys()) {
            if (key.startsWith(QLatin1String("session_"))) return preferences.getString(key).value_or(QString());
        }
        return {};
    }
};

TEST_F(UploadTest, SendsFilesFromMemoryAndDiskInOneSession) {
    // One byte more than 64 KiB, so the progress of a shows a first step at 65536 and then the
    // last byte.
    const QByteArray memory = pattern(65536 + 1, 1);
    const QByteArray disk = pattern(150'000, 2);
    UploadFile a = memoryFile(QStringLiteral("id-a"), QStringLiteral("a.txt"), memory);
    // The decoy on disk must be ignored: the bytes in memory are what the receiver gets.
    a.path = diskFile(QStringLiteral("decoy"), "not these bytes"); // bytes win over the path
    UploadFile b;
    b.fileId = QStringLiteral("id-b");
    b.fileName = QStringLiteral("b.bin");
    b.mimeType = QStringLiteral("image/png");
    b.sizeBytes = disk.size();
    b.path = diskFile(QStringLiteral("b.bin"), disk);
    b.relativePath = QStringLiteral("Holiday/b.bin");
    b.modifiedMilliseconds = 1'690'000'000'123;
    send({a, b});

    EXPECT_EQ(receiver.received.value(QStringLiteral("id-a")), memory);
    EXPECT_EQ(receiver.received.value(QStringLiteral("id-b")), disk);

    // The prefix also matches the status read under the session path, so the opening and the
    // status read make at least two requests.
    const auto sessions = receiver.requestsTo("/api/session");
    ASSERT_GE(sessions.size(), 2);
    EXPECT_EQ(sessions[0].header("content-type"), QByteArray("application/json; charset=utf-8"));
    const QString sessionId = QString::fromStdString(jsonOf(sessions[0].body).value("sessionId", ""));
    // The clock does not move during the send, so its current time is the one the id was made at.
    EXPECT_TRUE(isSessionIdMadeAt(sessionId, clock.microsecondsSinceEpoch())) << sessionId.toStdString();
    const ordered_json expected = {
        {"sessionId", sessionId.toStdString()},
        {"senderDeviceId", "local"},
        {"senderDeviceName", "Laptop"},
        {"message", ""},
        {"folderName", "Laptop"},
        {"verifyByMetadata", false},
        {"files",
         {{{"fileId", "id-a"},
           {"fileName", "a.txt"},
           {"sizeBytes", memory.size()},
           {"sha256", sha256(memory).toStdString()},
           {"modifiedMilliseconds", nullptr},
           {"mimeType", "application/octet-stream"},
           {"relativePath", nullptr}},
          {{"fileId", "id-b"},
           {"fileName", "b.bin"},
           {"sizeBytes", disk.size()},
           {"sha256", sha256(disk).toStdString()},
           {"modifiedMilliseconds", 1'690'000'000'123},
           {"mimeType", "image/png"},
           {"relativePath", "Holiday/b.bin"}}}}};
    // Compared as text so that key order and the explicit nulls for missing optional fields are
    // checked as well as the values.
    EXPECT_EQ(sessions[0].body.toStdString(), expected.dump());
    EXPECT_EQ(sessions[1].method, QByteArray("GET"));
    EXPECT_EQ(sessions[1].path, "/api/session/" + sessionId.toUtf8() + "/status");

    const auto uploads = receiver.requestsTo("/api/upload/");
    ASSERT_EQ(uploads.size(), 2);
    for (const auto &upload : uploads) {
        EXPECT_EQ(upload.header("x-file-offset"), QByteArray("0"));
        // Upload bodies go out as raw bytes with no content type.
        EXPECT_FALSE(upload.headers.contains("content-type"));
    }

    // Progress for each file starts at 0, moves in 64 KiB steps and is reported once more at the
    // end; b's 150000 bytes are 2 × 65536 plus 18928.
    EXPECT_EQ(sentOf(QStringLiteral("a.txt")), (QList<qint64>{0, 65536, 65537, 65537}));
    EXPECT_EQ(sentOf(QStringLiteral("b.bin")), (QList<qint64>{0, 65536, 131072, 150000, 150000}));
    const UploadProgress &last = progress.last();
    EXPECT_EQ(last.batchBytes, memory.size() + disk.size());
    EXPECT_EQ(last.batchTotal, memory.size() + disk.size());
    EXPECT_EQ(last.filesDone, 2);
    EXPECT_EQ(last.fileCount, 2);
    EXPECT_EQ(last.fileSize, disk.size());
    // The second file's first report counts the first file as finished.
    const auto firstOfB = std::find_if(progress.begin(), progress.end(), [](const UploadProgress &p) {
        return p.fileName == QLatin1String("b.bin");
    });
    EXPECT_EQ(firstOfB->batchBytes, memory.size());
    EXPECT_EQ(firstOfB->filesDone, 1);

    // A finished batch removes its session from preferences, so a later send of the same files
    // opens a new one.
    EXPECT_TRUE(storedSession().isEmpty()); // forgotten after success
}

TEST_F(UploadTest, WithoutChecksumsAsksForMetadataCheck) {
    // Without verification no hash is made: the session asks the receiver to check size and time
    // instead and sends null for each sha256.
    send({memoryFile(QStringLiteral("x"), QStringLiteral("x"), "abc")}, false);
    const ordered_json body = jsonOf(receiver.requestsTo("/api/session").first().body);
    EXPECT_EQ(body["verifyByMetadata"], true);
    EXPECT_TRUE(body["files"][0]["sha256"].is_null());
}

// A hash set on the file beforehand is sent unchanged and the bytes are not hashed again.
TEST_F(UploadTest, AHashMadeEarlierIsSentAsItIs) {
    UploadFile file = memoryFile(QStringLiteral("x"), QStringLiteral("x"), "abc");
    file.sha256 = QStringLiteral("made-earlier");
    send({file});
    const ordered_json body = jsonOf(receiver.requestsTo("/api/session").first().body);
    EXPECT_EQ(body["files"][0]["sha256"], "made-earlier");
}

TEST_F(UploadTest, ResumesEveryFileFromTheReceiversCount) {
    const QByteArray whole = pattern(5000, 1), partial = pattern(200'000, 2), over = pattern(10, 3), negative = pattern(7, 4);
    receiver.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
        if (!request.path.endsWith("/status")) return std::nullopt;
        // whole is held in full and is skipped; for partial the later of two entries wins and
        // 70000.9 is taken as 70000; over claims more than its 10 bytes and counts as done;
        // negative starts at 0; an unknown id is ignored.
        return json(200, {{"files",
                           {{{"fileId", "whole"}, {"bytesReceived", 5000}},
                            {{"fileId", "partial"}, {"bytesReceived", 10}},
                            {{"fileId", "partial"}, {"bytesReceived", 70000.9}}, // the later one counts
                            {{"fileId", "over"}, {"bytesReceived", 99}},
                            {{"fileId", "negative"}, {"bytesReceived", -5}},
                            {{"fileId", "other"}}}}});
    });
    // The receiver really holds the first 70000 bytes, so the upload from there must complete the
    // file exactly.
    receiver.received[QStringLiteral("partial")] = partial.left(70000);
    send({memoryFile(QStringLiteral("whole"), QStringLiteral("whole"), whole),
          memoryFile(QStringLiteral("partial"), QStringLiteral("partial"), partial),
          memoryFile(QStringLiteral("over"), QStringLiteral("over"), over),
          memoryFile(QStringLiteral("negative"), QStringLiteral("negative"), negative)});

    const auto uploads = receiver.requestsTo("/api/upload/");
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_TRUE(uploads[0].path.endsWith("/partial"));
    EXPECT_EQ(uploads[0].header("x-file-offset"), QByteArray("70000"));
    EXPECT_EQ(uploads[0].body, partial.mid(70000));
    EXPECT_TRUE(uploads[1].path.endsWith("/negative"));
    EXPECT_EQ(uploads[1].header("x-file-offset"), QByteArray("0"));
    EXPECT_EQ(receiver.received.value(QStringLiteral("partial")), partial);

    EXPECT_EQ(sentOf(QStringLiteral("whole")), (QList<qint64>{5000, 5000}));
    EXPECT_EQ(sentOf(QStringLiteral("over")), (QList<qint64>{10, 10}));
    EXPECT_EQ(sentOf(QStringLiteral("partial")).first(), 70000);
    // The first report already counts the 5000 bytes of whole as sent, since nothing of it went
    // over the wire.
    EXPECT_EQ(progress.first().batchBytes, 5000);
}

TEST_F(UploadTest, StatusOtherThan200StartsEveryFileFromZero) {
    // A receiver that keeps saying it has no such session is asked again a
    // few times, then taken at its word.
    const std::pair<int, int> cases[] = {{500, 1}, {404, 4}}; // status, session requests
    const QByteArray bytes = pattern(1000);
    for (const auto &[status, openings] : cases) {
        SCOPED_TRACE(status);
        FakeReceiver fresh(testCertificate(0));
        fresh.setScript([status = status](const FakeReceiver::Request &request) -> std::optional<Answer> {
            if (request.path.endsWith("/status")) return Answer{status, "not json at all"};
            return std::nullopt;
        });
        send({memoryFile(QStringLiteral("f"), QStringLiteral("f"), bytes)}, true, peerAt(fresh));
        // Prefix matching counts the status reads as well, so subtracting the requests under
        // "/api/session/" leaves only the openings.
        EXPECT_EQ(fresh.requestsTo("/api/session").size() - fresh.requestsTo("/api/session/").size(), openings);
        EXPECT_EQ(fresh.requestsTo("/api/upload/").first().header("x-file-offset"), QByteArray("0"));
        EXPECT_EQ(fresh.received.value(QStringLiteral("f")), bytes);
    }
}

TEST_F(UploadTest, ConflictAnswersDecideWhereTheFileContinues) {
    const QByteArray bytes = pattern(3000);
    struct Case {
        const char *name;
        QList<Answer> answers; // to the upload requests in turn; then the default protocol
        QString failure;       // empty: delivered
        QList<QByteArray> offsets;
    };
    // A 409 with a count moves the next upload to that count, and a count equal to the size ends
    // the file as delivered; three 409s in a row fail the file, and a 409 without a usable count
    // or another status with one fails at once with the status.
    const QList<Case> cases = {
        {"count_restarts_from_it", {json(409, {{"bytesReceived", 1000}})}, {}, {"0", "1000"}},
        {"zero_count_restarts_from_zero", {json(409, {{"bytesReceived", 0}})}, {}, {"0", "0"}},
        {"count_at_size_is_delivered", {json(409, {{"bytesReceived", 3000}})}, {}, {"0"}},
        {"three_requests_at_most",
         {json(409, {{"bytesReceived", 10}}), json(409, {{"bytesReceived", 20}}), json(409, {{"bytesReceived", 30}})},
         QStringLiteral("Upload could not resume for doc.pdf"),
         {"0", "10", "20"}},
        {"conflict_without_count", {Answer{409, {}}}, QStringLiteral("Upload failed (409)"), {"0"}},
        {"conflict_with_null_count", {json(409, {{"bytesReceived", nullptr}})}, QStringLiteral("Upload failed (409)"), {"0"}},
        {"other_status_with_count", {json(500, {{"bytesReceived", 5}})}, QStringLiteral("Upload failed (500)"), {"0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiver fresh(testCertificate(0));
        QList<Answer> queue = c.answers;
        // Only uploads are scripted, each answered in turn from the queue; once it is empty the
        // default protocol takes over.
        fresh.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
            if (!request.path.startsWith("/api/upload/")) return std::nullopt;
            if (queue.isEmpty()) return std::nullopt;
            // The scripted count is what the receiver then holds.
            const Answer answer = queue.takeFirst();
            // An empty body parses as an empty object, so an answer without a count sets the held
            // bytes to 0; the count is capped at the file's size.
            const auto parsed = ordered_json::parse(answer.body.isEmpty() ? QByteArray("{}").toStdString() : answer.body.toStdString());
            const ordered_json count = parsed.value("bytesReceived", ordered_json());
            const qint64 held = count.is_number() ? count.get<qint64>() : 0;
            fresh.received[QStringLiteral("doc")] = bytes.left(std::min<qint64>(held, bytes.size()));
            return answer;
        });
        // The fixture's progress list is shared by all cases and would otherwise mix their
        // reports.
        progress.clear();
        const QrPeer target = peerAt(fresh);
        const QString failure = failureOf({memoryFile(QStringLiteral("doc"), QStringLiteral("doc.pdf"), bytes)}, true, target);
        EXPECT_EQ(failure, c.failure.isEmpty() ? QStringLiteral("<no failure>") : c.failure);
        QList<QByteArray> offsets;
        for (const auto &upload : fresh.requestsTo("/api/upload/")) offsets.append(upload.header("x-file-offset"));
        EXPECT_EQ(offsets, c.offsets);
    }
}

TEST_F(UploadTest, ProgressFollowsTheReceiverBackwards) {
    // One 409 with count 0 after the whole body has gone makes the sender start the file again.
    QList<Answer> queue = {json(409, {{"bytesReceived", 0}})};
    receiver.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
        if (!request.path.startsWith("/api/upload/") || queue.isEmpty()) return std::nullopt;
        // The receiver drops what it held, so its state agrees with the count 0 in the answer.
        receiver.received[QStringLiteral("f")].clear();
        return queue.takeFirst();
    });
    send({memoryFile(QStringLiteral("f"), QStringLiteral("f"), pattern(100))});
    // Progress goes to 100, falls back to 0 with the receiver's count, rises to 100 again and is
    // reported once more at the end.
    EXPECT_EQ(sentOf(QStringLiteral("f")), (QList<qint64>{0, 100, 0, 100, 100}));
}

TEST_F(UploadTest, SecondHostTakesOverWhenTheFirstRefuses) {
    // Nothing listens on 127.0.0.2 at the receiver's port.
    send({memoryFile(QStringLiteral("f"), QStringLiteral("f"), pattern(70000))}, true,
         peer({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")}));
    // Only the loopback address that listens gets requests: its opening and its status read.
    EXPECT_EQ(receiver.requestsTo("/api/session").size(), 2); // session and status
    EXPECT_EQ(receiver.received.value(QStringLiteral("f")), pattern(70000));
}

TEST_F(UploadTest, NoHostAcceptingFailsWithTheLastError) {
    receiver.setScript([](const FakeReceiver::Request &request) -> std::optional<Answer> {
        if (request.path == "/api/session") return Answer{503, "{}"};
        return std::nullopt;
    });
    // Both addresses are tried and the failure carries the error from the last one, the 503 from
    // 127.0.0.1.
    EXPECT_EQ(failureOf({memoryFile(QStringLiteral("f"), QStringLiteral("f"), "x")}, true,
                        peer({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")})),
              QStringLiteral("Could not reach Desk on any shared address: Receiver rejected the session (503)"));
    // The session is kept, so a retry of the same files reuses its id.
    EXPECT_FALSE(storedSession().isEmpty());
}

// A refusal that asking again cannot change ends the call at once with the
// receiver's reason: no other address of the device is asked, no upload
// sent again.
TEST_F(UploadTest, RefusalsForGoodFailTheCallAtOnceWithTheReceiversReason) {
    // A refusal in the receiver's error format; its message is what the failure must show.
    const QByteArray refusal =
        R"({"error":"cannot_store","message":"Could not store x.bin: it would lie 256 folders deep.","details":{}})";
    const struct {
        const char *what;
        QByteArray refusedPath; // the first request to it is refused
        Answer answer;
        QString failure;
        int sessionRequests;
        int uploads;
    } cases[] = {
        {"session, a file it cannot store", "/api/session", Answer{422, refusal},
         "Desk refused the transfer: Could not store x.bin: it would lie 256 folders deep.", 1, 0},
        {"session, too large", "/api/session",
         Answer{413, R"({"error":"payload_too_large","message":"A session may hold at most 200000 files.","details":{}})"},
         "Desk refused the transfer: A session may hold at most 200000 files.", 1, 0},
        {"session, a reason that is no JSON", "/api/session", Answer{400, "bad"},
         "Desk refused the transfer: it answered 400.", 1, 0},
        {"upload", "/api/upload/", Answer{422, refusal},
         "Desk refused the transfer: Could not store x.bin: it would lie 256 folders deep.", 1, 1},
        {"upload, a broken request", "/api/upload/",
         Answer{400, R"({"error":"bad_request","message":"The request body is malformed","details":{}})"},
         "Desk refused the transfer: The request body is malformed", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeReceiver fresh(testCertificate(0));
        bool refused = false;
        fresh.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
            // A path ending in '/' is matched as a prefix and any other path exactly;
            // std::exchange lets only the first matching request be refused.
            const bool matches = c.refusedPath.endsWith('/') ? request.path.startsWith(c.refusedPath)
                                                              : request.path == c.refusedPath;
            if (!matches || std::exchange(refused, true)) return std::nullopt;
            return c.answer;
        });
        // Two addresses: the second would be asked if the first were not the device saying no.
        const QrPeer target(QStringLiteral("p"), QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("127.0.0.1"),
                            testCertificate(0).fingerprint, {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
                            fresh.port(), detail::identityExpiry(), 2);
        QString failure = QStringLiteral("<no failure>");
        try {
            send({memoryFile(QStringLiteral("f"), QStringLiteral("x.bin"), pattern(100))}, true, target);
        } catch (const platform::PeerRefusedError &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, c.failure);
        // One opening and at most one upload show that neither another address nor another attempt
        // was tried after the refusal.
        EXPECT_EQ(fresh.requestsTo("/api/session").size() - fresh.requestsTo("/api/session/").size(), c.sessionRequests);
        EXPECT_EQ(fresh.requestsTo("/api/upload/").size(), c.uploads);
    }
}

TEST_F(UploadTest, WrongFingerprintFailsBeforeAnyByteIsSent) {
    // Certificate 1 is not what the receiver presents, so the connection must be refused during
    // TLS.
    const QString failure = failureOf({memoryFile(QStringLiteral("f"), QStringLiteral("f"), pattern(1000))}, true,
                                      peer({QStringLiteral("127.0.0.1")}, testCertificate(1).fingerprint));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Could not reach Desk on any shared address: "))) << failure.toStdString();
    // Zero application bytes read means no HTTP request reached the receiver before the
    // fingerprint check ended the connection.
    EXPECT_EQ(receiver.applicationBytesRead, 0);
    EXPECT_TRUE(receiver.requests.isEmpty());
}

TEST_F(UploadTest, SessionIdIsKeptUntilTheWholeBatchHasGone) {
    const UploadFile a = memoryFile(QStringLiteral("a"), QStringLiteral("a"), pattern(10, 1));
    const UploadFile b = memoryFile(QStringLiteral("b"), QStringLiteral("b"), pattern(20, 2));
    bool refuse = true;
    receiver.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
        // While refuse is set, every upload gets a 500, so the first send fails after the session
        // was opened and stored.
        if (refuse && request.path.startsWith("/api/upload/")) return Answer{500, "{}"};
        return std::nullopt;
    });
    EXPECT_EQ(failureOf({a, b}), QStringLiteral("Upload failed (500)"));
    const QString first = storedSession();
    EXPECT_TRUE(isSessionIdMadeAt(first, clock.microsecondsSinceEpoch())) << first.toStdString();

    // Five seconds later, the files given in another order make the same file set, so the stored
    // id must be reused rather than a new one made at the later time.
    clock.advance(std::chrono::milliseconds(5000));
    refuse = false;
    send({b, a}); // another order, same set
    // Collects the session id of each opening, in order.
    const auto openings = [&] {
        QList<std::string> ids;
        for (const auto &request : receiver.requests) {
            if (request.path == "/api/session") ids.append(jsonOf(request.body)["sessionId"].get<std::string>());
        }
        return ids;
    };
    EXPECT_EQ(openings(), (QList<std::string>{first.toStdString(), first.toStdString()}));
    // Once the batch has gone in full, its session is forgotten.
    EXPECT_TRUE(storedSession().isEmpty());

    send({a, b});
    const QString fresh = QString::fromStdString(openings().last());
    // With nothing stored, the third send makes a new id at the clock's current time.
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(isSessionIdMadeAt(fresh, clock.microsecondsSinceEpoch())) << fresh.toStdString();
}

TEST_F(UploadTest, AnswersWhatTheReceiverConfirmedAndKeepsTheSessionForTheRest) {
    const QByteArray bytesA = pattern(10, 1), bytesB = pattern(20, 2);
    using Script = std::function<std::optional<Answer>(FakeReceiver &, const FakeReceiver::Request &)>;
    // Builds a script that answers only the status read, with the given files list.
    const auto status = [](ordered_json files) {
        return [files](FakeReceiver &, const FakeReceiver::Request &request) -> std::optional<Answer> {
            if (request.path.endsWith("/status")) return json(200, {{"files", files}});
            return std::nullopt;
        };
    };
    struct Case {
        const char *name;
        Script script;
        QByteArray heldOfA; // what the receiver holds of "a" before the call
        QList<QByteArray> uploads; // "<fileId>@<offset>" in order
        QStringList confirmed;
        bool sessionKept;
    };
    // A file held in full is confirmed without an upload unless its status is in_progress, which
    // gets an upload of its empty tail at offset 10; a file the session does not ask for, or one
    // answered 409 at its full size, stays unconfirmed and the session is kept for it.
    const QList<Case> cases = {
        {"both sent", {}, {}, {"a@0", "b@0"}, {"a", "b"}, false},
        {"a held whole", status({{{"fileId", "a"}, {"bytesReceived", 10}}}), bytesA, {"b@0"}, {"a", "b"}, false},
        {"a held whole and complete", status({{{"fileId", "a"}, {"status", "completed"}, {"bytesReceived", 10}}}), bytesA,
         {"b@0"}, {"a", "b"}, false},
        {"a whole but still in progress gets its empty tail",
         status({{{"fileId", "a"}, {"status", "in_progress"}, {"bytesReceived", 10}}}), bytesA, {"a@10", "b@0"},
         {"a", "b"}, false},
        {"session leaves b out",
         [](FakeReceiver &fresh, const FakeReceiver::Request &request) -> std::optional<Answer> {
             if (request.path != "/api/session") return std::nullopt;
             // The canned opening replaces the receiver's default one, so the fake's own record of
             // sizes and offered ids is set to match it.
             fresh.sizes[QStringLiteral("a")] = 10;
             fresh.offeredIds = {QStringLiteral("a")};
             return json(201, {{"sessionId", "s"}, {"uploadUrls", {{{"fileId", "a"}, {"url", "/api/upload/s/a"}}}}});
         },
         {}, {"a@0"}, {"a"}, true},
        {"conflict at b's size ends b unconfirmed",
         [](FakeReceiver &, const FakeReceiver::Request &request) -> std::optional<Answer> {
             if (request.path.endsWith("/b")) return json(409, {{"bytesReceived", 20}});
             return std::nullopt;
         },
         {}, {"a@0", "b@0"}, {"a"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Preferences are cleared so that a session stored by one case is not reused by the next.
        for (const QString &key : preferences.keys()) preferences.remove(key);
        delivered.clear();
        FakeReceiver fresh(testCertificate(0));
        if (!c.heldOfA.isEmpty()) fresh.received[QStringLiteral("a")] = c.heldOfA;
        // The script is wrapped so that it can reach the receiver built for this case.
        if (c.script) fresh.setScript([&](const FakeReceiver::Request &request) { return c.script(fresh, request); });
        const QrPeer target = peerAt(fresh);
        const QStringList confirmed = send({memoryFile(QStringLiteral("a"), QStringLiteral("a"), bytesA),
                                            memoryFile(QStringLiteral("b"), QStringLiteral("b"), bytesB)},
                                           true, target);
        QList<QByteArray> uploads;
        for (const auto &upload : fresh.requestsTo("/api/upload/")) {
            // The last segment of the upload path is the file id.
            uploads.append(upload.path.split('/').last() + '@' + upload.header("x-file-offset"));
        }
        EXPECT_EQ(uploads, c.uploads);
        EXPECT_EQ(confirmed, c.confirmed);
        // onDelivered must report exactly the confirmed files, in the same order.
        EXPECT_EQ(delivered, c.confirmed);
        EXPECT_EQ(!storedSession().isEmpty(), c.sessionKept);
        if (c.confirmed.contains(QStringLiteral("a"))) {
            EXPECT_EQ(fresh.received.value(QStringLiteral("a")), bytesA);
        }
    }
}

TEST_F(UploadTest, RefusedRemovalOfTheFinishedSessionIsNoFailure) {
    const QStringList confirmed = testsupport::run(uploadFiles(
        context(), {memoryFile(QStringLiteral("f"), QStringLiteral("f"), pattern(100))}, QStringLiteral("Laptop"),
        [this](const UploadProgress &) { preferences.setRefuseWrites(true); }, peer(), true));
    EXPECT_EQ(confirmed, QStringList{QStringLiteral("f")});
    EXPECT_EQ(receiver.received.value(QStringLiteral("f")), pattern(100));
    EXPECT_FALSE(storedSession().isEmpty()); // the next send of the same file reuses it; no harm done
}

TEST_F(UploadTest, SessionAnswerWithoutIdUsesOwnId) {
    receiver.setScript([](const FakeReceiver::Request &request) -> std::optional<Answer> {
        // The answer gives a null id, so the status read must use the id the sender made itself.
        if (request.path != "/api/session") return std::nullopt;
        return json(201, {{"sessionId", nullptr}, {"uploadUrls", ordered_json::array()}});
    });
    send({memoryFile(QStringLiteral("f"), QStringLiteral("f"), "x")});
    const QString own = QString::fromStdString(jsonOf(receiver.requests[0].body).value("sessionId", ""));
    EXPECT_TRUE(isSessionIdMadeAt(own, clock.microsecondsSinceEpoch()));
    EXPECT_EQ(receiver.requests[1].path, "/api/session/" + own.toUtf8() + "/status");
}

TEST_F(UploadTest, MalformedSessionAnswersFailTheCall) {
    // A wrong id type, missing upload URLs, an id that was not offered, a body that is not JSON
    // and a body that is not UTF-8 each fail the call.
    const std::pair<const char *, Answer> cases[] = {
        {"id_of_wrong_type", json(201, {{"sessionId", 5}, {"uploadUrls", ordered_json::array()}})},
        {"urls_missing", json(201, {{"sessionId", "s"}})},
        {"unknown_file", json(201, {{"sessionId", "s"}, {"uploadUrls", {{{"fileId", "zzz"}, {"url", "/x"}}}}})},
        {"not_json", Answer{201, "<html>"}},
        {"not_utf8", Answer{201, "{\"sessionId\":\"\xff\"}"}},
    };
    for (const auto &[name, answer] : cases) {
        SCOPED_TRACE(name);
        // The binding is copied into an init-capture because a structured binding cannot be
        // captured by name before C++20.
        receiver.setScript([answer = answer](const FakeReceiver::Request &request) -> std::optional<Answer> {
            if (request.path == "/api/session") return answer;
            return std::nullopt;
        });
        EXPECT_THROW(send({memoryFile(QStringLiteral("f"), QStringLiteral("f"), "x")}), platform::QuayletError);
    }
}

TEST_F(UploadTest, ReopensASessionTheReceiverDroppedAndGoesOnFromItsParts) {
    const QByteArray bytesA = pattern(100, 1), bytesB = pattern(200'000, 2);
    struct Case {
        const char *name;
        int statusDrops; // status reads answered 404
        int uploadDrops; // uploads of b answered 404, each once half its body is kept
        QList<QByteArray> uploads; // "<fileId>@<offset>" in order
        int openings;
        QString failure; // empty: delivered
    };
    // 200000 bytes of b lose half each time the session drops: 100000 kept, then 150000, then
    // 175000; the fourth opening in a row without a file ending is the last, and the fourth drop
    // of b fails the call.
    const Case cases[] = {
        {"status read after opening", 1, 0, {"a@0", "b@0"}, 2, {}},
        {"upload in the middle of a file", 0, 1, {"a@0", "b@0", "b@100000"}, 2, {}},
        // A few openings in a row without a file ending, and no more.
        {"every upload", 0, 1000, {"a@0", "b@0", "b@100000", "b@150000", "b@175000"}, 4, QStringLiteral("Upload failed (404)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &key : preferences.keys()) preferences.remove(key);
        FakeReceiver fresh(testCertificate(0));
        int statusDrops = c.statusDrops, uploadDrops = c.uploadDrops;
        fresh.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
            const Answer gone = json(404, {{"error", "not_found"}, {"message", "Session not found"}});
            // 404 means the receiver no longer knows the session, which makes the sender open it
            // again.
            if (request.path.endsWith("/status") && statusDrops > 0) {
                --statusDrops;
                return gone;
            }
            if (request.path.endsWith("/b") && uploadDrops > 0) {
                --uploadDrops;
                // Half of the body is stored before the 404, so the reopened session reports that
                // many bytes and the next upload starts after them.
                fresh.received[QStringLiteral("b")] += request.body.left(request.body.size() / 2);
                return gone;
            }
            return std::nullopt;
        });
        const QString failure = failureOf({memoryFile(QStringLiteral("a"), QStringLiteral("a"), bytesA),
                                           memoryFile(QStringLiteral("b"), QStringLiteral("b"), bytesB)},
                                          true, peerAt(fresh));
        EXPECT_EQ(failure, c.failure.isEmpty() ? QStringLiteral("<no failure>") : c.failure);
        QList<QByteArray> uploads;
        for (const auto &upload : fresh.requestsTo("/api/upload/")) {
            uploads.append(upload.path.split('/').last() + '@' + upload.header("x-file-offset"));
        }
        EXPECT_EQ(uploads, c.uploads);
        QList<QByteArray> openings;
        for (const auto &request : fresh.requests) {
            if (request.path == "/api/session") openings.append(request.body);
        }
        ASSERT_EQ(openings.size(), c.openings);
        // Every opening sends the same body, so the reopened session keeps its id and file list.
        EXPECT_EQ(openings.count(openings.first()), c.openings); // the same request every time
        if (c.failure.isEmpty()) {
            EXPECT_EQ(fresh.received.value(QStringLiteral("b")), bytesB);
            EXPECT_TRUE(storedSession().isEmpty());
        }
    }
}

TEST_F(UploadTest, WaitsForABusyReceiverAndGoesOn) {
    using Matcher = std::function<bool(const FakeReceiver::Request &)>;
    struct Case {
        const char *name;
        // Without a matcher, the fake closes its first two connections before the TLS handshake,
        // and the sender must treat that like being busy.
        Matcher busyOn; // answered busy twice; none: the first two connections are closed before their handshake
    };
    const Case cases[] = {
        {"session", [](const FakeReceiver::Request &r) { return r.path == "/api/session"; }},
        {"status", [](const FakeReceiver::Request &r) { return r.path.endsWith("/status"); }},
        {"upload", [](const FakeReceiver::Request &r) { return r.path.startsWith("/api/upload/"); }},
        {"connections closed before their handshake", {}},
    };
    const QByteArray bytes = pattern(70'000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock.waits.clear();
        FakeReceiver fresh(testCertificate(0));
        // The first two matching requests are answered busy and the third goes through, so each
        // matcher is asked three times.
        int busyLeft = 2, asked = 0;
        if (!c.busyOn) fresh.closeBeforeHandshake = 2;
        fresh.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
            if (!c.busyOn || !c.busyOn(request)) return std::nullopt;
            ++asked;
            if (busyLeft-- > 0) return FakeReceiver::busy();
            return std::nullopt;
        });
        EXPECT_EQ(send({memoryFile(QStringLiteral("f"), QStringLiteral("f"), bytes)}, true, peerAt(fresh)),
                  QStringList{QStringLiteral("f")});
        EXPECT_EQ(fresh.received.value(QStringLiteral("f")), bytes);
        // Half a second, then a second, each made longer by half by the random source.
        EXPECT_EQ(clock.waits, (QList<std::chrono::milliseconds>{std::chrono::milliseconds(750), std::chrono::milliseconds(1500)}));
        if (c.busyOn) {
            EXPECT_EQ(asked, 3);
        }
    }
}

TEST_F(UploadTest, ADeviceThatStaysBusyIsReportedBusyNotUnreachable) {
    struct Case {
        const char *name;
        QByteArray busyPath;
        QStringList hosts;
    };
    const Case cases[] = {
        // The address that refuses says less than the one that is busy.
        {"session", "/api/session", {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}},
        {"upload", "/api/upload/s/f", {QStringLiteral("127.0.0.1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock.waits.clear();
        FakeReceiver fresh(testCertificate(0));
        fresh.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
            // Unless the opening is the busy path, it is answered with a fixed session s and
            // upload URL, so the upload path is known in advance.
            if (request.path == "/api/session" && c.busyPath != request.path) {
                return json(201, {{"sessionId", "s"}, {"uploadUrls", {{{"fileId", "f"}, {"url", "/api/upload/s/f"}}}}});
            }
            if (request.path == c.busyPath) return FakeReceiver::busy();
            return std::nullopt;
        });
        QrPeer target(QStringLiteral("p"), QStringLiteral("Desk"), QStringLiteral("linux"), c.hosts.first(),
                      testCertificate(0).fingerprint, c.hosts, fresh.port(), detail::identityExpiry());
        try {
            send({memoryFile(QStringLiteral("f"), QStringLiteral("f"), "abc")}, true, target);
            ADD_FAILURE() << "no failure";
        } catch (const platform::PeerBusyError &error) {
            // A busy device fails with PeerBusyError, not as an unreachable one.
            EXPECT_EQ(error.message(), QStringLiteral("Desk is busy with other transfers; try again shortly."));
        }
        // The busy path is asked busyTries times, with one wait between each two attempts.
        EXPECT_EQ(fresh.requestsTo(c.busyPath).size(), busyTries);
        EXPECT_EQ(clock.waits.size(), busyTries - 1);
        // The session is kept, so a later send of the file reuses it.
        EXPECT_FALSE(storedSession().isEmpty());
    }
}

// Pieces of '[' until `total` bytes have gone.
std::function<QByteArray()> bracketsUpTo(qint64 total) {
    // The remaining count is shared, so every copy of the function draws from the same total; 40
    // KiB gives pieces of 16, 16 and 8 KiB and then empty ones.
    auto left = std::make_shared<qint64>(total);
    return [left] {
        const qint64 size = std::min<qint64>(*left, 16 * 1024);
        *left -= size;
        return QByteArray(size, '[');
    };
}

TEST_F(UploadTest, NestedOrOversizedAnswersAreRefusedWithoutBeingHeld) {
    // A body short enough to be read in full but nested far beyond 32 levels.
    const QByteArray deep(100'000, '['); // within every bound
    // Far more than any bound on answers, streamed in pieces after the head so that the client has
    // to stop reading on its own.
    constexpr qint64 huge = 57LL * 1024 * 1024;
    const QString longer = QStringLiteral("The answer of 127\\.0\\.0\\.1 is longer than (\\d+) bytes\\.");
    struct Case {
        const char *name;
        QByteArray path;
        Answer answer;
        QString failure; // a pattern
        qint64 leastBound, mostBound; // of a refusal for length
    };
    // The nested cases fail on depth; the huge cases give a head plus bracketsUpTo as the rest of
    // the answer and fail on length, with the bound the message names checked against leastBound
    // and mostBound.
    const QList<Case> cases = {
        {"nested session", "/api/session", Answer{201, "{\"uploadUrls\":[],\"extra\":" + deep},
         QStringLiteral("The receiver's answer nests deeper than 32 levels\\."), 0, 0},
        {"huge session", "/api/session", Answer{201, "{\"uploadUrls\":", false, false, -1, bracketsUpTo(huge)},
         QStringLiteral("Could not reach Desk on any shared address: ") + longer, 1024 * 1024, 1024 * 1024 + 4096},
        {"nested status", "/status", Answer{200, "{\"files\":[],\"extra\":" + deep},
         QStringLiteral("The receiver's answer nests deeper than 32 levels\\."), 0, 0},
        {"huge status", "/status", Answer{200, "{\"files\":", false, false, -1, bracketsUpTo(huge)}, longer,
         1024 * 1024, 1024 * 1024 + 4096},
        {"huge upload answer", "/api/upload/", Answer{409, "{\"bytesReceived\":", false, false, -1, bracketsUpTo(huge)},
         longer, smallAnswerBytes, smallAnswerBytes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiver fresh(testCertificate(0));
        fresh.setScript([&](const FakeReceiver::Request &request) -> std::optional<Answer> {
            // A path with '/' at both ends is matched as a prefix and any other by suffix; the
            // session path must also match exactly, so status reads under it are not taken for the
            // opening.
            const bool matches = c.path.startsWith('/') && c.path.endsWith('/') ? request.path.startsWith(c.path)
                                                                                 : request.path.endsWith(c.path);
            if (matches && (c.path != "/api/session" || request.path == c.path)) return c.answer;
            return std::nullopt;
        });
        const QString failure = failureOf({memoryFile(QStringLiteral("f"), QStringLiteral("f"), "abc")}, true, peerAt(fresh));
        const QRegularExpressionMatch match = QRegularExpression(QLatin1Char('^') + c.failure + QLatin1Char('$')).match(failure);
        ASSERT_TRUE(match.hasMatch()) << failure.toStdString();
        if (c.mostBound > 0) {
            // A bound that the one file offered justifies, and little more than
            // it ever sent (what the sockets on the way buffer aside).
            const qint64 bound = match.captured(1).toLongLong();
            EXPECT_GE(bound, c.leastBound);
            EXPECT_LE(bound, c.mostBound);
            // The fake wrote less than the bound plus 16 MiB, so the client stopped reading near
            // its bound instead of taking all 57 MiB.
            EXPECT_LT(fresh.answerBytesWritten, bound + 16 * 1024 * 1024);
        }
    }
}

TEST_F(UploadTest, ALargeBatchsLongAnswersAreReadWhole) {
    // Long ids take the session answer and the status past 1 MiB, as the
    // files offered justify.
    QList<UploadFile> files;
    // 5000 ids of over 200 characters each make the session answer and the status longer than 1
    // MiB; the receiver already holds every file.
    for (int i = 0; i < 5000; ++i) {
        const QString id = QString(200, QLatin1Char('i')) + QString::number(i);
        files.append(memoryFile(id, QStringLiteral("f%1").arg(i), "z"));
        receiver.received[id] = "z";
    }
    // Without verification, so no hashing of 5000 files; every file is still confirmed.
    EXPECT_EQ(send(files, false).size(), 5000);
    // The receiver held each file already, so nothing was uploaded.
    EXPECT_TRUE(receiver.requestsTo("/api/upload/").isEmpty()); // the receiver held every file
    EXPECT_GT(receiver.answerBytesWritten, 2 * 1024 * 1024);
}

TEST_F(UploadTest, OnlyFilesTheReceiverAsksForAreSent) {
    receiver.setScript([](const FakeReceiver::Request &request) -> std::optional<Answer> {
        if (request.path != "/api/session") return std::nullopt;
        // The opening asks only for b, so a must never be uploaded.
        return json(201, {{"sessionId", "s1"}, {"uploadUrls", {{{"fileId", "b"}, {"url", "/api/upload/s1/b"}}}}});
    });
    // The fake's size for b is set because the canned opening replaces its default one.
    receiver.sizes[QStringLiteral("b")] = 3;
    send({memoryFile(QStringLiteral("a"), QStringLiteral("a"), "aaaa"), memoryFile(QStringLiteral("b"), QStringLiteral("b"), "bbb")});
    ASSERT_EQ(receiver.requestsTo("/api/upload/").size(), 1);
    EXPECT_EQ(receiver.requestsTo("/api/upload/").first().path, QByteArray("/api/upload/s1/b"));
    EXPECT_EQ(progress.last().filesDone, 1);
    EXPECT_EQ(progress.last().fileCount, 2);
    // a's 4 bytes count in the batch total with b's 3, giving 7, though only b was sent.
    EXPECT_EQ(progress.last().batchTotal, 7);
}

TEST_F(UploadTest, FileShorterThanDeclaredEndsItsBodyAtItsEnd) {
    UploadFile file;
    file.fileId = QStringLiteral("short");
    file.fileName = QStringLiteral("short.log");
    // Declared as 1500 bytes while the file on disk has 1000.
    file.sizeBytes = 1500;
    file.path = diskFile(QStringLiteral("short.log"), pattern(1000));
    // The body ends at the file's real end; the receiver's count of 1000 makes the sender try
    // again at 1000 with nothing left to send, and after three upload requests the file fails.
    EXPECT_EQ(failureOf({file}, false), QStringLiteral("Upload could not resume for short.log"));
    const auto uploads = receiver.requestsTo("/api/upload/");
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_EQ(uploads[0].body, pattern(1000));
    EXPECT_EQ(uploads[1].header("x-file-offset"), QByteArray("1000"));
    EXPECT_TRUE(uploads[1].body.isEmpty());
    // The session stays stored after the failure.
    EXPECT_FALSE(storedSession().isEmpty());
}

TEST_F(UploadTest, FileWithoutContentFails) {
    UploadFile file;
    file.fileId = QStringLiteral("gone");
    file.fileName = QStringLiteral("gone");
    // No bytes in memory and no path, so there is no content to read.
    file.sizeBytes = 5;
    // With verification, the file fails while it is hashed, before any request is made.
    EXPECT_EQ(failureOf({file}, true), QStringLiteral("File bytes are unavailable."));
    EXPECT_TRUE(receiver.requests.isEmpty()); // hashed before any traffic
    // Without verification the failure comes later, with its own text, but still before any
    // upload.
    EXPECT_EQ(failureOf({file}, false), QStringLiteral("File bytes are unavailable. Choose the file again."));
    EXPECT_TRUE(receiver.requestsTo("/api/upload/").isEmpty());

    file.path = dir.file(QStringLiteral("missing"));
    // A path that does not exist fails with a file system error.
    EXPECT_THROW(send({file}, true), platform::FileSystemError);
}

TEST_F(UploadTest, WatchdogAbortsAnUploadWithoutProgressFor60Seconds) {
    const QByteArray bytes = pattern(200'000);
    receiver.setScript([](const FakeReceiver::Request &request) -> std::optional<Answer> {
        // The upload's answer is held, so the send waits with no progress.
        if (request.path.startsWith("/api/upload/")) return Answer{200, {}, true};
        return std::nullopt;
    });
    bool finished = false;
    QString message;
    bool timedOut = false;
    // The references are passed as parameters because the lambda object is a temporary gone after
    // the call, while the coroutine frame keeps its parameters.
    auto watcher = [](QCoro::Task<QStringList> task, bool &finished, QString &message, bool &timedOut) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const platform::NetworkError &error) {
            message = error.message();
            timedOut = error.timedOut();
        }
        finished = true;
    }(start({memoryFile(QStringLiteral("f"), QStringLiteral("f"), bytes)}), finished, message, timedOut);

    // Waits in real time until the upload has reached the receiver, before the clock is moved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.requestsTo("/api/upload/").size() == 1; }, 20'000));
    clock.advance(std::chrono::milliseconds(59'999));
    // Pending events run, so anything due by 59 999 ms has acted before the check.
    platform::drainEvents();
    EXPECT_FALSE(finished);
    // One millisecond more reaches 60 seconds without progress, which must end the send.
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 20'000));
    EXPECT_EQ(message, QStringLiteral("No upload progress for 60 seconds."));
    EXPECT_TRUE(timedOut);
    // The session is kept, so the send can resume later.
    EXPECT_FALSE(storedSession().isEmpty());
}

TEST_F(UploadTest, TwoSessionIdsMadeInTheSameMicrosecondDiffer) {
    // Time stands still: both sends make their ids in the same microsecond.
    send({memoryFile(QStringLiteral("a"), QStringLiteral("a"), "aaa")});
    send({memoryFile(QStringLiteral("b"), QStringLiteral("b"), "bbb")});
    QStringList ids;
    for (const auto &request : receiver.requests) {
        if (request.path == "/api/session") ids << QString::fromStdString(jsonOf(request.body).value("sessionId", ""));
    }
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    for (const QString &id : ids) EXPECT_TRUE(isSessionIdMadeAt(id, clock.microsecondsSinceEpoch())) << id.toStdString();
}

// 10 GB that neither side reads: a sparse file whose hash was made earlier, of
// which the receiver holds all but the last byte. A receiver that checks such
// a file may take 200 seconds at the 50 MB/s it is granted.
constexpr qint64 tenGigabytes = 10'000'000'000;

UploadFile sparseFile(const QString &path) {
    QFile file(path);
    // resize extends the file without writing data, so the 10 GB take almost no disk space.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(tenGigabytes)) ADD_FAILURE() << "no sparse file";
    UploadFile upload;
    upload.fileId = QStringLiteral("disk");
    upload.fileName = QStringLiteral("disk.img");
    upload.mimeType = QStringLiteral("application/img");
    upload.sizeBytes = tenGigabytes;
    upload.path = path;
    // A hash given in advance, so the client never reads the 10 GB to make one.
    upload.sha256 = QString(64, QLatin1Char('0'));
    return upload;
}

// The receiver holds the large file but its last byte; `holdSession` and
// `holdUpload` leave those answers to the test.
FakeReceiver::Script heldWhole(bool holdSession, bool holdUpload) {
    // The status reports every byte but the last, so only one byte at offset tenGigabytes - 1 is
    // sent; the chosen answers are held until the test releases them.
    return [holdSession, holdUpload](const FakeReceiver::Request &request) -> std::optional<Answer> {
        if (request.path == "/api/session" && holdSession) return Answer{201, {}, true};
        if (request.path.endsWith("/status")) {
            return json(200, {{"files", {{{"fileId", "disk"}, {"status", "in_progress"}, {"bytesReceived", tenGigabytes - 1}}}}});
        }
        if (request.path.startsWith("/api/upload/") && holdUpload) return Answer{200, {}, true};
        return std::nullopt;
    };
}

// The opening released by the first test, with the upload URL for the large file.
const Answer sessionOpened = json(201, {{"sessionId", "s"}, {"uploadUrls", {{{"fileId", "disk"}, {"url", "/api/upload/s/disk"}}}}});

TEST_F(UploadTest, AReceiverCheckingALargeFileFarBeyondTheIdleLimitIsWaitedFor) {
    receiver.setScript(heldWhole(true, true));
    auto outcome = std::make_shared<SendOutcome>();
    auto watching = watchSend(start({sparseFile(dir.file(QStringLiteral("disk.img")))}), outcome);

    // The session answer may wait for the check of every file offered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.heldCount() == 1; }, 20'000));
    // The idle limit is 60 seconds plus one per 50 MB the receiver may check; 10 GB is 200 × 50
    // MB, which gives 260 seconds, so 259 999 ms is still within it.
    clock.advance(std::chrono::milliseconds(259'999));
    platform::drainEvents();
    EXPECT_FALSE(outcome->finished) << outcome->failure.toStdString();
    // Releasing the held opening lets the send go on to the status read and the last byte.
    ASSERT_TRUE(receiver.answerHeld(sessionOpened));

    // And the answer to the last byte for the check of that file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.heldCount() == 1 || outcome->finished; }, 20'000));
    clock.advance(std::chrono::milliseconds(259'999));
    platform::drainEvents();
    EXPECT_FALSE(outcome->finished) << outcome->failure.toStdString();
    ASSERT_TRUE(receiver.answerHeld(json(200, {{"status", "ok"}, {"bytesReceived", tenGigabytes}})));

    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->finished; }, 20'000));
    EXPECT_EQ(outcome->failure, QString());
    EXPECT_EQ(outcome->confirmed, QStringList{QStringLiteral("disk")});
    const auto uploads = receiver.requestsTo("/api/upload/");
    ASSERT_EQ(uploads.size(), 1);
    // The single upload carries only the last byte.
    EXPECT_EQ(uploads[0].header("x-file-offset"), QByteArray::number(tenGigabytes - 1));
    EXPECT_EQ(uploads[0].body.size(), 1);
}

TEST_F(UploadTest, AReceiverThatNeverAnswersFailsOnceItsCheckCouldHaveEnded) {
    // 60 seconds and one more per 50 MB of what the receiver may check.
    struct Case {
        const char *name;
        bool holdSession, holdUpload;
        QString failure;
    };
    const Case cases[] = {
        {"session", true, false,
         QStringLiteral("Could not reach Desk on any shared address: Nothing moved to or from 127.0.0.1 for 260 seconds.")},
        {"last byte", false, true, QStringLiteral("No upload progress for 260 seconds.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiver silent(testCertificate(0));
        silent.setScript(heldWhole(c.holdSession, c.holdUpload));
        const QrPeer target = peerAt(silent);
        auto outcome = std::make_shared<SendOutcome>();
        auto watching = watchSend(start({sparseFile(dir.file(QStringLiteral("disk.img")))}, true, target), outcome);
        ASSERT_TRUE(QTest::qWaitFor([&] { return silent.heldCount() == 1; }, 20'000));
        // Just under the 260 seconds the check of 10 GB allows, the send must still be waiting.
        clock.advance(std::chrono::milliseconds(259'999));
        platform::drainEvents();
        EXPECT_FALSE(outcome->finished) << outcome->failure.toStdString();
        // One millisecond more passes the limit: a held opening fails as an unreachable device,
        // and a held last byte as an upload without progress.
        clock.advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->finished; }, 20'000));
        EXPECT_EQ(outcome->failure, c.failure);
    }
}

// A receiver that drips an answer, each piece in time for the idle limit, is
// held to a least pace and to a deadline that grows with what was asked; the
// failure names the device.
TEST_F(UploadTest, AnAnswerDrippedOutFailsWithinItsBoundNamingTheDevice) {
    using namespace std::chrono_literals;
    const QString slow = QStringLiteral("Desk answered too slowly. The answer of 127.0.0.1 ");
    const QString tooSlow = slow + QStringLiteral("came at fewer than 1024 bytes in 30 seconds.");
    struct Case {
        const char *name;
        QByteArray path; // whose answer drips
        QByteArray head;
        QByteArray piece; // written every `every`
        std::chrono::milliseconds every;
        QString failure;
        std::chrono::milliseconds bound; // from the answer's first byte
    };
    // The session of one file of 3 bytes may wait 60 seconds, and its answer
    // of at most 1 MiB and a little takes 17 more at the least rate.
    const QByteArray sessionHead = "HTTP/1.1 201 Created\r\ncontent-length: 1000000\r\n\r\n";
    const Case cases[] = {
        {"the session's answer, a byte every 3 seconds", "/api/session", sessionHead, "x", 3s, tooSlow, 33s},
        {"the session's answer at its pace, never ending", "/api/session", sessionHead, QByteArray(2048, ' '), 5s,
         slow + QStringLiteral("did not end within 77 seconds of the request."), 80s},
        {"the upload's answer, a byte every 3 seconds", "/api/upload/",
         "HTTP/1.1 200 OK\r\ncontent-length: 60000\r\n\r\n", "x", 3s, tooSlow, 33s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiver dripping(testCertificate(0));
        dripping.setScript([&c](const FakeReceiver::Request &request) -> std::optional<Answer> {
            // The session path is matched exactly and the upload path as a prefix; the matching
            // answer is held so that the test writes it piece by piece.
            if (c.path == "/api/session" ? request.path == c.path : request.path.startsWith(c.path)) {
                return Answer{200, {}, true};
            }
            return std::nullopt;
        });
        auto outcome = std::make_shared<SendOutcome>();
        auto watching =
            watchSend(start({memoryFile(QStringLiteral("f"), QStringLiteral("f"), "abc")}, true, peerAt(dripping)), outcome);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dripping.heldCount() == 1; }, 20'000));
        // Bounds are measured from the moment the answer's head is written.
        const qint64 began = clock.microsecondsSinceEpoch();
        ASSERT_TRUE(dripping.writeToHeld(c.head));
        // The loop stops once the send has ended, or after 400 seconds of clock time.
        while (!outcome->finished && clock.microsecondsSinceEpoch() - began < 400'000'000) {
            dripping.writeToHeld(c.piece);
            // The piece arrives before the clock moves on.
            QTest::qWait(20);
            // A byte every 3 seconds stays under the least pace of 1024 bytes in 30 seconds, so it
            // fails within 33 seconds; 2048 bytes every 5 seconds keep the pace and fail only on
            // the 77-second deadline.
            clock.advance(c.every);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->finished; }, 20'000));
        EXPECT_EQ(outcome->failure, c.failure);
        EXPECT_LE(clock.microsecondsSinceEpoch() - began, qint64(c.bound.count()) * 1000);
    }
}

// Fills only the fields the file set signature reads, plus the id.
UploadFile described(const char *name, std::optional<QString> relative, qint64 size, std::optional<qint64> modified) {
    UploadFile file;
    file.fileId = QString::fromUtf8(name);
    file.fileName = QString::fromUtf8(name);
    file.relativePath = std::move(relative);
    file.sizeBytes = size;
    file.modifiedMilliseconds = modified;
    return file;
}

TEST(FileSetSignature, IgnoresOrderAndSortsByUtf16CodeUnits) {
    const UploadFile plain = described("b.txt", std::nullopt, 12, 1700);
    const UploadFile inFolder = described("a.txt", QStringLiteral("Trip/a.txt"), 3, std::nullopt);
    const UploadFile emptyRelative = described("c.txt", QString(), 0, 5);
    // Each file becomes "path:size:modified", where path is the relative path when set (an empty
    // one too) and otherwise the name, and a missing time leaves an empty field; the entries are
    // sorted and joined with '|', so ":0:5" comes first.
    EXPECT_EQ(fileSetSignature({plain, inFolder, emptyRelative}), QStringLiteral(":0:5|Trip/a.txt:3:|b.txt:12:1700"));
    EXPECT_EQ(fileSetSignature({emptyRelative, plain, inFolder}), fileSetSignature({plain, inFolder, emptyRelative}));

    // U+1F600 is a surrogate pair (0xD83D...), which sorts before U+FFFD by
    // code units though after it by code points.
    const UploadFile emoji = described("\xF0\x9F\x98\x80", std::nullopt, 1, 1);
    const UploadFile replacement = described("\xEF\xBF\xBD", std::nullopt, 1, 1);
    // Sorting by UTF-16 code units puts the emoji's surrogate pair ahead of U+FFFD.
    EXPECT_EQ(fileSetSignature({replacement, emoji}),
              QString::fromUtf8("\xF0\x9F\x98\x80:1:1|\xEF\xBF\xBD:1:1"));
}

TEST(SessionKey, DependsOnDeviceAndFileSetOnly) {
    const auto peerWith = [](const char *id) {
        return QrPeer(QString::fromLatin1(id), QStringLiteral("n"), QStringLiteral("linux"), QStringLiteral("h"),
                      QStringLiteral("f"), {}, 1, detail::identityExpiry());
    };
    const UploadFile a = described("a", std::nullopt, 1, 1), b = described("b", std::nullopt, 2, 2);
    // The key is "session_" followed by the first 16 hex digits of the SHA-256 of the device id,
    // '|' and the file set signature.
    const QString key = detail::sessionKey(peerWith("dev"), {a, b});
    const QString material = QStringLiteral("dev|") + fileSetSignature({a, b});
    EXPECT_EQ(key, QStringLiteral("session_") + sha256(material.toUtf8()).left(16));
    // The order of the files does not change the key, but another device id or another set of
    // files does.
    EXPECT_EQ(detail::sessionKey(peerWith("dev"), {b, a}), key);
    EXPECT_NE(detail::sessionKey(peerWith("dev2"), {a, b}), key);
    EXPECT_NE(detail::sessionKey(peerWith("dev"), {a}), key);
}

TEST(UploadHash, HashesMemoryAndDiskAlike) {
    testsupport::TempDir dir;
    // A little over 3 MiB, so the file on disk is hashed in more than one read.
    const QByteArray bytes = pattern(3 * 1024 * 1024 + 5);
    testsupport::writeFile(dir.file(QStringLiteral("f")), bytes);
    UploadFile fromDisk;
    fromDisk.path = dir.file(QStringLiteral("f"));
    EXPECT_EQ(testsupport::run(detail::sha256UploadFile(fromDisk)), sha256(bytes));
    EXPECT_EQ(testsupport::run(detail::sha256UploadFile(memoryFile(QStringLiteral("m"), QStringLiteral("m"), bytes))),
              sha256(bytes));
}

TEST(UploadHash, ManyFilesAreHashedInTheirOrderAndTheFirstUnreadableFails) {
    testsupport::TempDir dir;
    QList<UploadFile> files;
    QStringList expected;
    // More small files than one worker job takes, a large one, and one in memory.
    for (int i = 0; i < 700; ++i) {
        const QByteArray bytes = pattern(1 + i % 300, i);
        UploadFile file;
        file.fileId = QString::number(i);
        file.sizeBytes = bytes.size();
        file.path = dir.file(file.fileId);
        testsupport::writeFile(*file.path, bytes);
        files.append(file);
        expected.append(sha256(bytes));
        if (i == 350) {
            const QByteArray large = pattern(9 * 1024 * 1024, 7);
            files.append(memoryFile(QStringLiteral("large"), QStringLiteral("large"), large));
            expected.append(sha256(large));
        }
    }
    EXPECT_EQ(testsupport::run(detail::sha256UploadFiles(files)), expected);

    // Two files are made unreadable; the error must name the first of them in list order, not
    // whichever a worker reaches first.
    files[600].path = dir.file(QStringLiteral("gone"));
    files[650].path = dir.file(QStringLiteral("gone too"));
    try {
        testsupport::run(detail::sha256UploadFiles(files));
        ADD_FAILURE() << "hashed a file that is gone";
    } catch (const platform::FileSystemError &error) {
        EXPECT_EQ(error.path(), dir.file(QStringLiteral("gone")));
    }
}

} // namespace
