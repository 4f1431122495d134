// Every route's answer, byte for byte, and the failures every route shares.
#include "server_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <unistd.h>

using namespace servertest;
using nlohmann::ordered_json;

namespace {

// RoutesTest adds nothing to ServerTest. Each test starts the server itself with start() and then
// talks to it through the fixture's client or a RawConnection.
class RoutesTest : public ServerTest {};

TEST_F(RoutesTest, InfoIsNotReadyUntilSetThenServedAsSet) {
    start();
    HttpAnswer answer = client->get(QStringLiteral("/api/info"));
    // Before setInfo has been called, the info route still answers, but with a 503 and a JSON
    // status body rather than a connection error.
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, R"({"status":"not ready"})");
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");

    // Key order and integer-ness survive: the identity is compared as text.
    server->setInfo(ordered_json::parse(R"({"deviceId":"d-1","deviceName":"Zoë","port":42443,"hosts":["a","b"]})"));
    // The answer must equal the set text byte for byte. That holds only because setInfo receives
    // an ordered_json, whose dump keeps the keys in insertion order.
    answer = client->get(QStringLiteral("/api/info"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, QByteArray(R"({"deviceId":"d-1","deviceName":"Zoë","port":42443,"hosts":["a","b"]})"));
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    // Client::finish takes the hex SHA-256 of the certificate the peer showed in the handshake, so
    // it must equal server->fingerprint(). A SHA-256 digest is 32 bytes, which is 64 hex digits.
    EXPECT_EQ(answer.peerFingerprint, server->fingerprint().toLatin1());
    EXPECT_EQ(server->fingerprint().size(), 64);
}

TEST_F(RoutesTest, PairingAnnouncementGoesOutUnchangedOnThePeersStream) {
    start();
    EventLog log;
    // The body puts zeta before alpha and nests a null and a fractional number. A byte-for-byte
    // match of dump() therefore shows the event carries the parsed object with no reordering and
    // no change to its numbers.
    const QByteArray body = R"({"zeta":1,"alpha":{"b":2.5,"a":null},"deviceName":"Bob"})";
    const HttpAnswer answer = client->post(QStringLiteral("/api/pair"), body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"status":"paired"})");
    // The peer event travels through a TransferEvents signal and may come after the HTTP answer,
    // so the test pumps events until it shows up.
    waitUntil([&] { return !log.peers.empty(); }, "a peer event");
    ASSERT_EQ(log.peers.size(), 1u);
    EXPECT_EQ(QByteArray::fromStdString(log.peers[0].dump()), body);
}

TEST_F(RoutesTest, UnknownRoutesAnswerNotFound) {
    start();
    struct Case {
        QByteArray method;
        QString path;
    };
    // Each case is a near miss of a real route: a known path with the wrong method, a trailing
    // slash, or a missing segment. So routing must match both method and path exactly, and none of
    // these is taken as its neighbour.
    const Case cases[] = {
        {"GET", QStringLiteral("/api/pair")},
        {"POST", QStringLiteral("/api/info")},
        {"GET", QStringLiteral("/api/session/x/status/")},
        {"POST", QStringLiteral("/api/session/x/status")},
        {"GET", QStringLiteral("/api/session/x/cancel")},
        {"GET", QStringLiteral("/api/upload/s/f")},
        {"PUT", QStringLiteral("/api/session")},
        {"POST", QStringLiteral("/api/session/")},
        {"POST", QStringLiteral("/api/upload/s/f/")},
        {"GET", QStringLiteral("/")},
        {"GET", QStringLiteral("/api/info/")},
    };
    for (const Case &c : cases) {
        // GET goes with no body and the other methods with "{}". That way a 404 cannot be put down
        // to a body that failed to parse.
        const HttpAnswer answer = client->send(c.method, c.path, c.method == "GET" ? QByteArray() : QByteArray("{}"));
        EXPECT_EQ(answer.status, 404) << c.method.toStdString() << " " << c.path.toStdString();
        EXPECT_EQ(answer.body, R"({"error":"not_found","message":"Unknown endpoint","details":{}})")
            << c.method.toStdString() << " " << c.path.toStdString();
    }
}

TEST_F(RoutesTest, BodiesThatAreNotJsonObjectsAreBadRequests) {
    start();
    const QString routes[] = {QStringLiteral("/api/session"), QStringLiteral("/api/pair"),
                              QStringLiteral("/api/sync/verify")};
    // The bodies cover text that is not JSON, an empty body, JSON that is not an object, and
    // objects whose files field or entries have a wrong type or lack a size. One byte sequence is
    // not valid UTF-8.
    const QByteArray bodies[] = {
        "not json", "", "[1,2]", "\"text\"", "{\"files\":\"x\"}", "{\"files\":[1]}",
        "{\"files\":[{\"fileId\":\"f\",\"fileName\":\"a\"}]}",                 // no size
        "{\"files\":[{\"fileId\":7,\"fileName\":\"a\",\"sizeBytes\":1}]}",     // id not a text
        "{\"files\":[{\"fileId\":\"f\",\"fileName\":\"a\",\"sizeBytes\":\"1\"}]}",
        "{\"folderName\":5}", "{\"a\":\"\xff\xfe\"}",                          // not UTF-8
    };
    for (const QString &route : routes) {
        for (const QByteArray &body : bodies) {
            // Pairing takes any JSON object, so object bodies are skipped on that route. The body
            // with 0xff bytes still counts, because invalid UTF-8 must be a 400 there too.
            const bool objectForPairing = route == QLatin1String("/api/pair") && body.startsWith('{') &&
                                          !body.contains('\xff');
            if (objectForPairing) continue; // any object is a valid announcement
            const HttpAnswer answer = client->post(route, body);
            EXPECT_EQ(answer.status, 400) << route.toStdString() << " " << body.toStdString();
            // Parsing with exceptions off (nullptr callback, false) turns a body that is not JSON
            // into a discarded value. The is_object assertion then prints the raw text instead of
            // throwing.
            const ordered_json parsed = ordered_json::parse(answer.body.toStdString(), nullptr, false);
            ASSERT_TRUE(parsed.is_object()) << answer.body.toStdString();
            EXPECT_EQ(parsed.size(), 3u);
            EXPECT_EQ(parsed.value("error", ""), "bad_request");
            EXPECT_FALSE(parsed.value("message", "").empty());
            EXPECT_EQ(parsed["details"], ordered_json::object());
            // The first 32 bytes are exactly {"error":"bad_request","message", so error must be
            // serialised before message.
            EXPECT_EQ(answer.body.left(32), R"({"error":"bad_request","message")");
        }
    }
}

TEST_F(RoutesTest, SessionWithOneBadEntryIsNotStored) {
    start();
    // The second entry has no fileName. The whole session is refused, and the later status lookup
    // for s1 is a 404, not a session holding just the good entry.
    const HttpAnswer answer = client->post(
        QStringLiteral("/api/session"),
        R"({"sessionId":"s1","files":[{"fileId":"a","fileName":"a.txt","sizeBytes":1},{"fileId":"b","sizeBytes":1}]})");
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(client->get(QStringLiteral("/api/session/s1/status")).status, 404);
}

// A refusal that asking again cannot change is a 4xx in the shape of every
// error answer, so a sender gives up at once with its reason.
TEST_F(RoutesTest, RefusalsForGoodAnswer4xxWithTheirReason) {
    start();
    const QString bob = receipts() + QStringLiteral("/Bob");
    // This is a request head using chunked encoding with no body yet; each case appends its own
    // chunk stream.
    const QByteArray chunked = "POST /api/upload/s/f HTTP/1.1\r\nHost: x\r\nx-file-offset: 0\r\n"
                               "Transfer-Encoding: chunked\r\n\r\n";
    // post builds a complete POST whose Content-Length is the body's size. For example, body "x"
    // gives Content-Length: 1 followed by the single byte.
    auto post = [](const char *path, const QByteArray &body) {
        return "POST " + QByteArray(path) + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    };
    const struct {
        const char *what;
        QString relativePath; // of the session's one file, under Bob
        QByteArray request;
        int status;
        const char *error;
    } cases[] = {
        {"a chunk size of 2^64-1", "a.bin", chunked + "5\r\nhello\r\nffffffffffffffff\r\n", 400, "bad_request"},
        {"a chunk size that is no number", "a.bin", chunked + "zz\r\n", 400, "bad_request"},
        {"the offset given twice", "a.bin",
         "POST /api/upload/s/f HTTP/1.1\r\nHost: x\r\nx-file-offset: 0\r\nx-file-offset: 0\r\nContent-Length: 1\r\n\r\nx",
         400, "bad_request"},
        {"a session body that is not JSON", "a.bin", post("/api/session", "{\"files\":"), 400, "bad_request"},
        {"a file 256 folders deep", "a.bin",
         post("/api/session",
              sessionBody("deep", "Bob", {fileEntry("d", "d.bin", "x", true, 1, QStringLiteral("d/").repeated(255) + "d.bin")})),
         422, "cannot_store"},
        {"a file where a folder is needed", "plain/a.bin", post("/api/upload/s/f", "x"), 422, "cannot_store"},
        {"a link where the file goes", "link.bin", post("/api/upload/s/f", "x"), 422, "cannot_store"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh Bob folder holding a regular file "plain" and a symlink
        // "link.bin" that points at it. A relativePath of "plain/a.bin" then needs a folder where
        // a file stands, and "link.bin" places the upload on the link.
        QDir(bob).removeRecursively();
        testsupport::writeFile(bob + QStringLiteral("/plain"), "a file");
        ASSERT_EQ(::symlink("plain", QFile::encodeName(bob + QStringLiteral("/link.bin")).constData()), 0);
        // A session "s" with one file "f" of one byte is opened for every case, so the raw
        // requests address /api/upload/s/f. The deep case posts its own session, "deep", instead.
        openSession(sessionBody("s", "Bob", {fileEntry("f", "a.bin", "x", true, 1, c.relativePath)}));

        RawConnection raw(port());
        raw.write(c.request);
        const QByteArray answer = raw.readAnswer();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + QByteArray::number(c.status) + ' ')) << answer.toStdString();
        const ordered_json body =
            ordered_json::parse(answer.mid(answer.indexOf("\r\n\r\n") + 4).toStdString(), nullptr, false);
        ASSERT_TRUE(body.is_object()) << answer.toStdString();
        EXPECT_EQ(body.size(), 3u);
        EXPECT_EQ(body.value("error", ""), c.error);
        EXPECT_FALSE(body.value("message", "").empty());
        EXPECT_EQ(body["details"], ordered_json::object());
        // No refusal may reveal where the documents folder lies on disk.
        EXPECT_FALSE(answer.contains(documents.path().toUtf8()));
        // The count leaves out *.part files. A leftover partial file is allowed, but any other new
        // entry in Bob, such as a created folder, makes the count exceed the two that were set up.
        EXPECT_EQ(QDir(bob).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size() -
                      QDir(bob).entryList({QStringLiteral("*.part")}, QDir::Files).size(),
                  2)
            << "nothing but what was there and a part file";
        // The deep session is refused whole, so its status stays 404 after every case, including
        // the cases that never posted it.
        EXPECT_EQ(client->get(QStringLiteral("/api/session/deep/status")).status, 404);
    }
}

TEST_F(RoutesTest, SessionOpenStatusAndCancelAnswerExactly) {
    start();
    // The request carries a fileId containing a slash, a fractional sizeBytes, and extra fields
    // such as mimeType, senderDeviceId and message. The answer has only sessionId and uploadUrls,
    // in that order.
    HttpAnswer answer = client->post(QStringLiteral("/api/session"), R"({
        "sessionId":"s1","folderName":"Bob's Mac","senderDeviceId":"ignored","message":"hi",
        "files":[{"fileId":"f/1","fileName":"a.txt","sizeBytes":3,"mimeType":"text/plain"},
                 {"fileId":"f2","fileName":"b.txt","sizeBytes":0.9,"relativePath":"docs/b.txt"}]})");
    EXPECT_EQ(answer.status, 201);
    // The fileId is appended to the upload URL as is, so "f/1" yields "/api/upload/s1/f/1" with
    // the slash kept.
    EXPECT_EQ(answer.body, R"({"sessionId":"s1","uploadUrls":[{"fileId":"f/1","url":"/api/upload/s1/f/1"},)"
                           R"({"fileId":"f2","url":"/api/upload/s1/f2"}]})");

    answer = client->get(QStringLiteral("/api/session/s1/status"));
    EXPECT_EQ(answer.status, 200);
    // The fractional size was dropped to 0: an empty file, received as its session opens.
    EXPECT_EQ(answer.body, R"({"sessionId":"s1","overallStatus":"in_progress","files":[)"
                           R"({"fileId":"f/1","status":"in_progress","bytesReceived":0,"sizeBytes":3,"errorMessage":""},)"
                           R"({"fileId":"f2","status":"completed","bytesReceived":0,"sizeBytes":0,"errorMessage":""}]})");

    // Cancel removes the session. Afterwards its status is a 404 with "Session not found", a
    // different message from the "Unknown endpoint" of a route that does not match.
    answer = client->post(QStringLiteral("/api/session/s1/cancel"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"sessionId":"s1","status":"ok","errorMessage":""})");
    answer = client->get(QStringLiteral("/api/session/s1/status"));
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.body, R"({"error":"not_found","message":"Session not found","details":{}})");

    // Cancelling an id that was never opened still gets a 200 and the same body shape, with that
    // id echoed back.
    answer = client->post(QStringLiteral("/api/session/never/cancel"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"sessionId":"never","status":"ok","errorMessage":""})");
}

TEST_F(RoutesTest, SessionIdsAreSanitisedOrMadeFromTheClockAndRandomBits) {
    start();
    struct Case {
        QByteArray body;
        QByteArray expectedId; // empty: made by the receiver
    };
    // "///" becomes "___" and "../../x" becomes ".._.._x": slashes turn into underscores and dots
    // stay. A missing, null or blank id gets an id made by the receiver.
    const Case cases[] = {
        {R"({})", {}},
        {R"({"sessionId":null})", {}},
        {R"({"sessionId":"///"})", "___"},
        {R"({"sessionId":"  "})", {}},
        // Last, so that the address's own older sessions make room for it.
        {R"({"sessionId":"../../x"})", ".._.._x"},
    };
    // 1,700,000,000,000,000 µs in base 36, then 128 random bits.
    const QRegularExpression made(QStringLiteral("^gqll7vatq8-[0-9a-f]{32}$"));
    QSet<QString> madeIds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const HttpAnswer answer = client->post(QStringLiteral("/api/session"), c.body);
        EXPECT_EQ(answer.status, 201);
        const ordered_json parsed = ordered_json::parse(answer.body.toStdString());
        const QString id = QString::fromStdString(parsed.at("sessionId").get<std::string>());
        // None of the bodies lists files, so each answer has an empty uploadUrls array.
        EXPECT_EQ(parsed.at("uploadUrls"), ordered_json::array());
        if (!c.expectedId.isEmpty()) {
            EXPECT_EQ(id.toUtf8(), c.expectedId);
            continue;
        }
        EXPECT_TRUE(made.match(id).hasMatch()) << id.toStdString();
        // Made in the same microsecond, and still not the same.
        EXPECT_FALSE(madeIds.contains(id));
        madeIds.insert(id);
    }
    // A session without files is complete.
    const HttpAnswer status = client->get(QStringLiteral("/api/session/.._.._x/status"));
    EXPECT_EQ(status.body, R"({"sessionId":".._.._x","overallStatus":"completed","files":[]})");
    // Path segments are percent-decoded before the lookup.
    EXPECT_EQ(client->get(QStringLiteral("/api/session/%2E%2E_%2E%2E_x/status")).status, 200);
}

TEST_F(RoutesTest, UploadToUnknownSessionOrFileIsNotFound) {
    start();
    openSession(R"({"sessionId":"s1","files":[{"fileId":"f1","fileName":"a.txt","sizeBytes":3}]})");
    // An unknown session and a known session with an unknown file get the same 404 body.
    for (const QString &url : {QStringLiteral("/api/upload/nope/f1"), QStringLiteral("/api/upload/s1/nope")}) {
        const HttpAnswer answer = client->upload(url, "abc", 0);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body, R"({"error":"not_found","message":"Session or file not found","details":{}})");
    }
    // The connection was ended gently: the next request is served normally.
    EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s1/f1"), "abc", 0).status, 200);
}

TEST_F(RoutesTest, JsonBodiesAreBoundedBeforeTheyAreParsed) {
    start();
    // A JSON object of exactly `size` bytes.
    const auto padded = [](qint64 size) {
        // open is 19 bytes and close is 2, so the padding is size minus 21. For the pairing limit
        // of 65536 that is 65515 x characters.
        const QByteArray open = R"({"files":[],"pad":")", close = R"("})";
        return open + QByteArray(size - open.size() - close.size(), 'x') + close;
    };
    // Each route has its own cap: 64 KiB for pairing, 4 MiB for verify and 32 MiB for a session. A
    // body exactly at the cap is accepted, and one byte more gets a 413.
    const struct {
        const char *path;
        qint64 limit;
        int statusAtLimit;
    } routes[] = {{"/api/pair", 64 * 1024, 200},
                  {"/api/sync/verify", 4LL * 1024 * 1024, 200},
                  {"/api/session", 32LL * 1024 * 1024, 201}};
    for (const auto &route : routes) {
        SCOPED_TRACE(route.path);
        EXPECT_EQ(client->post(QString::fromLatin1(route.path), padded(route.limit)).status, route.statusAtLimit);
        const HttpAnswer answer = client->post(QString::fromLatin1(route.path), padded(route.limit + 1));
        EXPECT_EQ(answer.status, 413);
        const ordered_json parsed = ordered_json::parse(answer.body.toStdString(), nullptr, false);
        EXPECT_EQ(parsed.value("error", ""), "payload_too_large");
        EXPECT_FALSE(parsed.value("message", "").empty());
        // The server keeps serving.
        EXPECT_EQ(client->get(QStringLiteral("/api/info")).status, 503);
    }
}

TEST_F(RoutesTest, TwentyThousandFileSessionIsServed) {
    start();
    ordered_json files = ordered_json::array();
    // Every entry fills all of its fields, which pushes the body past the 4 MiB verify cap while
    // keeping it under the 32 MiB session cap.
    for (int i = 0; i < 20'000; ++i) {
        files.push_back({{"fileId", "file-" + std::to_string(i)},
                         {"fileName", "IMG_" + std::to_string(i) + ".jpg"},
                         {"mimeType", "image/jpeg"},
                         {"sizeBytes", 1'000'000 + i},
                         {"relativePath", "Pictures/2024/Trip/IMG_" + std::to_string(i) + ".jpg"},
                         {"sha256", std::string(64, 'a')},
                         {"modifiedMilliseconds", 1'700'000'000'000LL + i}});
    }
    ordered_json request = {{"sessionId", "big"}, {"folderName", "Bob"}, {"files", files}};
    const QByteArray body = QByteArray::fromStdString(request.dump());
    // This assertion proves the body really exceeds 4 MiB. Only then does the test show that the
    // session route does not apply the smaller verify cap.
    ASSERT_GT(body.size(), 4 * 1024 * 1024);
    const HttpAnswer answer = client->post(QStringLiteral("/api/session"), body);
    ASSERT_EQ(answer.status, 201);
    const ordered_json parsed = ordered_json::parse(answer.body.toStdString());
    ASSERT_EQ(parsed["uploadUrls"].size(), 20'000u);
    // Checking the last URL shows uploadUrls follow input order and cover every entry.
    EXPECT_EQ(parsed["uploadUrls"][19'999]["url"], "/api/upload/big/file-19999");
    const HttpAnswer status = client->get(QStringLiteral("/api/session/big/status"));
    EXPECT_EQ(ordered_json::parse(status.body.toStdString())["files"].size(), 20'000u);
}

} // namespace
