// Decoding of the JSON bodies of session openings, sync checks and pairing:
// what is refused and with which words, what is kept whatever the order of
// the keys, and what the decoded records hold of the server's budget.
#include "server_fixture.h"

#include "app/transfer/transfer_server.h"
#include "platform/memory_account.h"

#include "platform/https_server.h"

using namespace servertest;
using quaylet::detail::ExpectedSha256;
using quaylet::detail::ReceivedFile;
using quaylet::detail::readSessionRequest;
using quaylet::detail::readSyncVerifyRequest;
using nlohmann::ordered_json;

namespace {

// What a decoded record takes at least: its sizes, times and hash.
constexpr qint64 recordAtLeast = 3 * sizeof(qint64) + 32;

QByteArray nested(int lists) { return QByteArray(lists, '[') + QByteArray(lists, ']'); }

// The text of the failure a body is refused with, or "" when it is read.
template <typename Read>
QString refusalOf(Read read, const QByteArray &body) {
    try {
        read(body);
    } catch (const platform::QuayletError &error) {
        return error.message();
    }
    return QString();
}

QString sessionRefusal(const QByteArray &body) {
    return refusalOf([](const QByteArray &b) { readSessionRequest(b); }, body);
}

TEST(RequestDecoding, RefusesBodiesNamingWhatIsWrong) {
    const QByteArray entry = R"({"fileName":"a","fileId":"f","sizeBytes":1)";
    struct Case {
        QByteArray body;
        const char *refusal; // a prefix of it; empty: read
        bool sessionOnly = false; // a sync check has no such key
    };
    const Case cases[] = {
        {"[1]", "The request body is not a JSON object."},
        {"\"text\"", "The request body is not a JSON object."},
        {"", "The request body is not valid JSON: "},
        {"{\"a\":\"\xff\xfe\"}", "The request body is not valid JSON: "},
        {R"({"files":[]} {})", "The request body is not valid JSON: "},
        {R"({"files":{}})", R"("files" must be a list)"},
        {R"({"files":[[]]})", R"(Every entry of "files" must be an object)"},
        {R"({"files":[1]})", R"(Every entry of "files" must be an object)"},
        {R"({"files":[{"fileId":"f","sizeBytes":1}]})", R"(A file's "fileName" must be a text)"},
        {R"({"files":[{"fileName":"a","fileId":7,"sizeBytes":1}]})", R"(A file's "fileId" must be a text)"},
        {R"({"files":[{"fileName":"a","fileId":"f","sizeBytes":"1"}]})", R"(A file's "sizeBytes" must be a number)"},
        {R"({"files":[{"fileName":"a","fileId":"f","sizeBytes":1e300}]})",
         R"(A file's "sizeBytes" must be a number in range)"},
        {R"({"files":[{"fileName":"a","fileId":"f","sizeBytes":9223372036854775808}]})",
         R"(A file's "sizeBytes" must be a number in range)"},
        {R"({"files":[)" + entry + R"(,"relativePath":["a"]}]})", R"(A file's "relativePath" must be a text)"},
        {R"({"files":[)" + entry + R"(,"modifiedMilliseconds":true}]})", R"(A file's "modifiedMilliseconds" must be a number)"},
        {R"({"sessionId":5})", R"("sessionId" must be a text)", true},
        {R"({"files":[],"folderName":{"a":1}})", R"("folderName" must be a text)"},
        // An object and 31 lists are 32 levels; one more is refused, wherever it is.
        {"{\"x\":" + nested(31) + "}", ""},
        {"{\"x\":" + nested(32) + "}", "The request body nests deeper than 32 levels."},
        {nested(40), "The request body nests deeper than 32 levels."},
        {R"({"files":[)" + entry + ",\"mimeType\":" + nested(29) + "}]}", ""},
        {R"({"files":[)" + entry + ",\"mimeType\":" + nested(30) + "}]}", "The request body nests deeper than 32 levels."},
        {R"({"files":[)" + entry + ",\"relativePath\":" + nested(30) + "}]}",
         "The request body nests deeper than 32 levels."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.left(120).toStdString());
        const QString refusal = sessionRefusal(c.body);
        if (!*c.refusal) {
            EXPECT_EQ(refusal, QString());
        } else {
            EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        }
        // A sync check reads the same shape with the same words.
        const QString verifyRefusal = refusalOf([](const QByteArray &b) { readSyncVerifyRequest(b); }, c.body);
        EXPECT_EQ(verifyRefusal, c.sessionOnly ? QString() : refusal);
    }
}

TEST(RequestDecoding, KeysComeInAnyOrderAndUnknownOnesAreSkipped) {
    const QByteArray files = R"([
        {"fileId":"a","fileName":"a.txt","sizeBytes":3.9,"relativePath":"docs/a.txt","modifiedMilliseconds":5,
         "sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"},
        {"extra":{"deep":[[[{"x":[1,2,{"y":null}]}]]]},"fileName":"a.txt","sizeBytes":0,"fileId":"b",
         "relativePath":"docs/a.txt"}])";
    const QByteArray senderOrder = R"({"sessionId":"s","folderName":"Bob","verifyByMetadata":true,"files":)" + files + "}";
    const QByteArray reversed = R"({"ignored":[[["a"]]],"files":)" + files +
                                R"(,"verifyByMetadata":true,"folderName":"Bob","sessionId":"s"})";
    // A key given twice counts with its last value, as in a document of the text.
    const QByteArray repeated = R"({"files":[{"fileId":"z","fileName":"z","sizeBytes":1}],"folderName":"Carol",)"
                                R"("verifyByMetadata":true,"sessionId":"s","files":)" +
                                files + R"(,"folderName":"Bob"})";
    for (const QByteArray &body : {senderOrder, reversed, repeated}) {
        SCOPED_TRACE(body.toStdString());
        const auto request = readSessionRequest(body);
        EXPECT_EQ(request.sessionId, QStringLiteral("s"));
        ASSERT_EQ(request.files.size(), 2u);
        const auto a = request.files.at(0);
        const auto b = request.files.at(1);
        EXPECT_EQ(a.fileId, QStringLiteral("a"));
        EXPECT_EQ(a.relativePath, QStringLiteral("Bob/docs/a.txt"));
        EXPECT_EQ(a.sizeBytes, 3);
        EXPECT_EQ(a.modifiedMilliseconds, 5);
        EXPECT_TRUE(a.sha256 && *a.sha256 == platform::sha256Hex("test"));
        // Two files of one name under one folder never share a path.
        EXPECT_EQ(b.relativePath, QStringLiteral("Bob/docs/a (2).txt"));
        EXPECT_FALSE(b.sha256);
        EXPECT_FALSE(b.modifiedMilliseconds);
        EXPECT_TRUE(a.verifyByMetadata && b.verifyByMetadata);
    }
    // Only the value true asks for the check by metadata.
    for (const char *value : {"1", "\"true\"", "false", "null"}) {
        const auto request =
            readSessionRequest(R"({"verifyByMetadata":)" + QByteArray(value) + R"(,"files":[{"fileId":"a","fileName":"a","sizeBytes":1}]})");
        EXPECT_FALSE(request.files.at(0).verifyByMetadata) << value;
    }
}

TEST(RequestDecoding, SessionOverItsBoundOfFilesIsRefusedAsSoonAsTheCountPassesIt) {
    QByteArray entries;
    for (int i = 0; i < 3; ++i) entries += R"({"fileId":"f)" + QByteArray::number(i) + R"(","fileName":"a","sizeBytes":1},)";
    const QByteArray atBound = "{\"files\":[" + entries.chopped(1) + "]}";
    EXPECT_EQ(readSessionRequest(atBound, {}, 3).files.size(), 3u);
    // The fourth entry is refused before the bad one after it, or the text
    // that does not end, is even looked at.
    const QByteArray over = "{\"files\":[" + entries + R"({"fileId":"f4","fileName":"b","sizeBytes":1},{"fileId":7},)";
    try {
        readSessionRequest(over, {}, 3);
        ADD_FAILURE() << "a session over its bound was read";
    } catch (const platform::BodyTooLargeError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("A session may hold at most 3 files."));
    }
}

TEST(RequestDecoding, ExpectedHashEqualsOnlyItsExactLowerCaseText) {
    const QString hex = platform::sha256Hex("abc");
    const ExpectedSha256 expected(hex);
    EXPECT_TRUE(expected == hex);
    EXPECT_FALSE(expected == hex.toUpper());
    EXPECT_FALSE(expected == platform::sha256Hex("abd"));
    EXPECT_FALSE(expected == hex.left(63));
    // A text that is no such form equals nothing, not even itself: an upload
    // against it fails its check, as a comparison of the texts would.
    for (const QString &sent : {hex.toUpper(), QStringLiteral("made-earlier"), QString(), hex + QLatin1Char('0')}) {
        EXPECT_FALSE(ExpectedSha256(sent) == sent) << sent.toStdString();
        EXPECT_FALSE(ExpectedSha256(sent) == hex) << sent.toStdString();
    }
}

// Charges what the records take, not what the text declares: many small
// entries hold more than their text, and the parser's copy of a long text
// counts however little of it is kept.
TEST(RequestDecoding, WhatIsBuiltCountsBesideTheBody) {
    QByteArray small = "{\"files\":[";
    for (int i = 0; i < 5000; ++i) small += R"({"fileId":")" + QByteArray::number(i) + R"(","fileName":"a","sizeBytes":1},)";
    small.chop(1);
    small += "]}";
    const QByteArray longText = R"({"files":[],"pad":")" + QByteArray(1 << 20, 'x') + "\"}";
    struct Case {
        const char *what;
        QByteArray body;
        qint64 atLeast;
    };
    const Case cases[] = {
        {"many small entries", small,
         small.size() + 5000 * recordAtLeast},
        {"one long text", longText, longText.size() + (1 << 20)},
    };
    for (const Case &c : cases) {
        qint64 asked = 0;
        readSessionRequest(c.body, [&asked](qint64 bytes) {
            asked = std::max(asked, bytes);
            return true;
        });
        EXPECT_GE(asked, c.atLeast) << c.what;
        // Refused as soon as the room says no.
        const QString refusal = refusalOf(
            [](const QByteArray &b) { readSessionRequest(b, [&b](qint64 bytes) { return bytes <= b.size() + 4096; }); },
            c.body);
        EXPECT_EQ(refusal, QStringLiteral("No memory was left for decoding the request body: answered 503")) << c.what;
    }
}

// The body cut every `size` bytes, wherever that falls (inside a character,
// an escape or a number).
QList<QByteArray> piecesOf(const QByteArray &body, qsizetype size) {
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < body.size(); at += size) pieces.append(body.mid(at, size));
    return pieces;
}

// A sender's session body of `count` files two folders deep, in `names`
// names (fewer than the files: some paths repeat, and numbered names are made).
QByteArray sessionBody(int count, int names) {
    QByteArray body = R"({"sessionId":"s","folderName":"Bob","files":[)";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray name = R"(caf\u00e9 )" + QByteArray::number(i % names) + ".jpg";
        body += R"({"fileId":"6f1c0d2e-)" + n + R"(-4a3b-9c8d-7e6f5a4b3c2d","fileName":")" + name +
                R"(","sizeBytes":)" + n + R"(,"sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",)"
                R"("modifiedMilliseconds":1700000000000,"relativePath":"d)" + QByteArray::number(i % 7) +
                "/\\u00c5r \xc3\xa5r/" + name + R"("},)";
    }
    body.chop(1);
    return body + "]}";
}

TEST(RequestDecoding, ABodyInPiecesDecodesAsTheWholeOfIt) {
    for (const QByteArray &whole : {sessionBody(60, 60), sessionBody(60, 5)}) {
        const auto expected = readSessionRequest(whole);
        const auto expectedQueries = readSyncVerifyRequest(whole);
        for (const qsizetype size : {1, 7, 4093}) {
            SCOPED_TRACE(size);
            const auto request = readSessionRequest(piecesOf(whole, size));
            EXPECT_EQ(request.sessionId, expected.sessionId);
            ASSERT_EQ(request.files.size(), expected.files.size());
            for (qsizetype i = 0; i < request.files.size(); ++i) {
                const ReceivedFile got = request.files.at(i);
                const ReceivedFile want = expected.files.at(i);
                EXPECT_EQ(got.fileId, want.fileId);
                EXPECT_EQ(got.fileName, want.fileName);
                EXPECT_EQ(got.relativePath, want.relativePath);
                EXPECT_EQ(got.sizeBytes, want.sizeBytes);
                EXPECT_EQ(got.sha256, want.sha256);
                EXPECT_EQ(got.modifiedMilliseconds, want.modifiedMilliseconds);
            }
            const auto queries = readSyncVerifyRequest(piecesOf(whole, size));
            ASSERT_EQ(queries.files.size(), expectedQueries.files.size());
            for (size_t i = 0; i < queries.files.size(); ++i) {
                EXPECT_EQ(queries.files[i].fileName, expectedQueries.files[i].fileName);
                EXPECT_EQ(queries.files[i].relativePath, expectedQueries.files[i].relativePath);
            }
        }
    }
    // A piece that ends inside a character still has the character checked whole.
    EXPECT_THROW(readSessionRequest(QList<QByteArray>{"{\"files\":[],\"x\":\"\xc3", "\x28\"}"}), platform::FormatError);
}

// The charge follows what the decoding holds: the body's pieces not yet read
// and the records built from them, so it falls as pieces are given back and
// never holds the body and its records together.
TEST(RequestDecoding, TheChargeFallsAsPiecesAreRead) {
    const QByteArray body = sessionBody(20'000, 20'000);
    std::vector<qint64> asked;
    const auto request = readSessionRequest(piecesOf(body, 64 * 1024), [&asked](qint64 bytes) {
        asked.push_back(bytes);
        return true;
    });
    ASSERT_EQ(request.files.size(), 20'000);
    ASSERT_GE(asked.size(), 3u);
    const qint64 records = asked.back();
    EXPECT_GE(records, 20'000 * recordAtLeast);
    // The records' room doubles as they grow, so it may take its last step
    // while some of the body is still unread: the most held stays near the
    // larger of the two, far from their sum.
    const qint64 most = *std::max_element(asked.begin(), asked.end());
    EXPECT_LT(most, std::max<qint64>(body.size(), records) + std::min<qint64>(body.size(), records) / 4);
    // It fell while the body was read, not only once it was all in.
    EXPECT_NE(std::adjacent_find(asked.begin(), asked.end() - 1, std::greater<>()), asked.end() - 1);
}

// A paired device's largest sends fit the share of one host among eleven:
// while its body is decoded, and as the session that keeps its records.
TEST(RequestDecoding, AHundredThousandFileSessionFitsAHostsShareBesideTenOthers) {
    const QByteArray body = sessionBody(100'000, 100'000);
    const qint64 share = quaylet::receiverMemoryBytes / 11;
    qint64 most = 0;
    auto request = readSessionRequest(piecesOf(body, 256 * 1024), [&most](qint64 bytes) {
        most = std::max(most, bytes);
        return true;
    });
    ASSERT_EQ(request.files.size(), 100'000);
    EXPECT_LE(most, share) << "a body of " << body.size() << " bytes";
    const quaylet::detail::Session session(std::move(request.files));
    EXPECT_LE(session.heldBytes(), share / 2);
}

TEST(RequestDecoding, TheBodysShareHoldsTheDecodedRecordsUntilItsLastCopyGoes) {
    QByteArray body = "{\"files\":[";
    for (int i = 0; i < 2000; ++i) body += R"({"fileId":")" + QByteArray::number(i) + R"(","fileName":"a","sizeBytes":1},)";
    body.chop(1);
    body += "]}";
    const QHostAddress peer(QStringLiteral("192.0.2.7"));
    auto account = std::make_shared<platform::MemoryAccount>(64LL << 20);
    {
        auto hold = std::make_shared<platform::MemoryHold>(account, peer, platform::MemoryKind::decoding);
        ASSERT_TRUE(hold->holdAtLeast(body.size()));
        platform::HeldBody held(piecesOf(body, 4096), hold);
        const auto request = testsupport::run(quaylet::detail::decodeSessionRequest(held));
        EXPECT_EQ(request.files.size(), 2000u);
        // The decoding took the body's pieces; its share now holds the records.
        EXPECT_TRUE(held.pieces().isEmpty());
        EXPECT_GE(account->used(), 2000 * recordAtLeast);
    }
    EXPECT_EQ(account->used(), 0);

    // With no room for the records the decoding stops, giving back what it took.
    auto tight = std::make_shared<platform::MemoryAccount>(body.size() + 1024);
    {
        auto hold = std::make_shared<platform::MemoryHold>(tight, peer, platform::MemoryKind::decoding);
        ASSERT_TRUE(hold->holdAtLeast(body.size()));
        platform::HeldBody held(QList<QByteArray>{body}, hold);
        EXPECT_THROW(testsupport::run(quaylet::detail::decodeSessionRequest(held)), platform::ServerBusyError);
    }
    EXPECT_EQ(tight->used(), 0);
}

class DecodingServerTest : public ServerTest {};

TEST_F(DecodingServerTest, NestedAndWideBodiesOnEveryJsonRoute) {
    start();
    // Lists as deep as a body may hold, as many as fit beside a pairing's identity.
    auto wide = [](qsizetype bytes) {
        const QByteArray unit = nested(30) + ',';
        QByteArray lists = unit.repeated(bytes / unit.size());
        lists.chop(1);
        return "{\"deviceName\":\"Bob\",\"files\":[],\"x\":[" + lists + "]}";
    };
    struct Case {
        const char *route;
        QByteArray body;
        int status;
        const char *message; // empty: not looked at
    };
    const QByteArray tooDeep = "{\"files\":[],\"x\":" + nested(32) + "}";
    const char *deepText = "The request body nests deeper than 32 levels.";
    const Case cases[] = {
        {"/api/session", tooDeep, 400, deepText},
        {"/api/sync/verify", tooDeep, 400, deepText},
        {"/api/pair", tooDeep, 400, deepText},
        {"/api/session", wide(16 << 20), 201, ""},
        {"/api/sync/verify", wide((4 << 20) - 100), 200, ""},
        {"/api/pair", wide(60 << 10), 200, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        const HttpAnswer answer = client->post(QString::fromLatin1(c.route), c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body.left(300).toStdString();
        if (*c.message) {
            EXPECT_EQ(ordered_json::parse(answer.body.toStdString()).value("message", ""), c.message);
        }
    }
}

TEST_F(DecodingServerTest, SessionOfMoreFilesThanTheTableHoldsIsRefused) {
    start();
    QByteArray body = R"({"sessionId":"big","files":[)";
    body.reserve(50 * (quaylet::detail::maxSessionFiles + 1));
    for (qsizetype i = 0; i <= quaylet::detail::maxSessionFiles; ++i)
        body += R"({"fileId":")" + QByteArray::number(i) + R"(","fileName":"a","sizeBytes":1},)";
    body.chop(1);
    body += "]}";
    const HttpAnswer answer = client->post(QStringLiteral("/api/session"), body);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.body, R"({"error":"payload_too_large","message":"A session may hold at most 200000 files.","details":{}})");
    EXPECT_EQ(client->get(QStringLiteral("/api/session/big/status")).status, 404);
}

} // namespace
