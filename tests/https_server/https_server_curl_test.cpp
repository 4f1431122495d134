// A real HTTP client against the server: curl uploads over loopback.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/clock.h"

#include <QCryptographicHash>
#include <QProcess>

using namespace httptest;
using platform::HttpExchange;
using platform::HttpsServer;

namespace {

// Shared through shared_ptr by the handler's coroutines and the test: requests counts handler
// calls, and expectHeaders gets exactly one entry per request, so a case can compare the whole
// list against a single expected value.
struct UploadLog {
    QList<QByteArray> expectHeaders;
    int requests = 0;
};

// Answers with the SHA-256 of the body, read piece by piece.
QCoro::Task<void> hashBody(std::shared_ptr<UploadLog> log, std::shared_ptr<HttpExchange> exchange) {
    ++log->requests;
    // value(0) on an empty list yields an empty QByteArray, so a request without Expect still
    // appends one entry, which is what the "" cases expect.
    log->expectHeaders.append(exchange->headerValues("Expect").value(0));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (auto chunk = co_await exchange->readChunk()) hash.addData(*chunk);
    // The hex digest is the whole response body, so curl's standard output can be compared
    // directly with the expected hash of the file.
    co_await exchange->respond(200, {}, hash.result().toHex());
}

// Runs curl without blocking the event loop the server lives on.
QByteArray runCurl(const QStringList &arguments) {
    QProcess curl;
    // -k skips certificate verification, -sS hides progress but keeps errors on stderr, and
    // --max-time stops any one run after 60 s.
    curl.start(QStringLiteral("curl"), QStringList{"-k", "-sS", "--max-time", "60"} + arguments);
    // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void, and this one returns the output.
    EXPECT_TRUE(waitUntil([&] { return curl.state() == QProcess::NotRunning; }));
    EXPECT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().toStdString();
    return curl.readAllStandardOutput();
}

TEST(HttpsServerCurlTest, UploadsArriveIntactWithContinueChunkedAndOnOneConnection) {
    platform::FakeClock clock;
    HttpsServer server(testIdentity().certificatePem, testIdentity().privateKeyPem, {}, clock);
    auto log = std::make_shared<UploadLog>();
    server.setHandler([log](std::shared_ptr<HttpExchange> exchange) { return hashBody(log, exchange); });
    // Port 0 lets the system pick a free port; serverPort() then reads back the one chosen.
    server.listen(QHostAddress::LocalHost, 0);
    const QString url = QStringLiteral("https://127.0.0.1:%1/upload").arg(server.serverPort());

    testsupport::TempDir dir;
    // 5 MiB plus 17 bytes, so the body does not end on a power-of-two boundary.
    QByteArray content(5 * 1024 * 1024 + 17, Qt::Uninitialized);
    // A position-dependent pattern, so lost or reordered pieces change the hash; byte 1 is 7919 %
    // 256 = 239.
    for (qsizetype i = 0; i < content.size(); ++i) content[i] = char((i * 7919) % 256);
    testsupport::writeFile(dir.file("file.bin"), content);
    const QByteArray expected = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    // A leading @ makes curl read the body from that file.
    const QString data = "@" + dir.file("file.bin");

    struct Case {
        const char *name;
        QStringList arguments;
        QByteArray expect;
    } cases[] = {
        {"length with 100-continue", {"--data-binary", data, "-H", "Expect: 100-continue"}, "100-continue"},
        {"length without continue", {"--data-binary", data, "-H", "Expect:"}, ""},
        {"chunked", {"--data-binary", data, "-H", "Transfer-Encoding: chunked", "-H", "Expect:"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each case sees only its own single request.
        log->expectHeaders.clear();
        EXPECT_EQ(runCurl(c.arguments + QStringList{url}), expected);
        EXPECT_EQ(log->expectHeaders, QList<QByteArray>{c.expect});
    }

    // Three uploads in one curl run reuse one kept-alive connection (--next resets the options).
    log->requests = 0;
    QStringList three;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) three << "--next";
        // Each transfer repeats -k and -sS because --next resets options; -w prints num_connects,
        // the number of new connections that transfer made, so 1 for the first and 0 for each
        // reuse.
        three << "-k" << "-sS" << "-w" << "%{num_connects} " << "--data-binary" << data << "-H" << "Expect:" << url;
    }
    QProcess curl;
    curl.start(QStringLiteral("curl"), three);
    // ASSERT here because the test body returns void, and reading output of an unfinished process
    // would be meaningless.
    ASSERT_TRUE(waitUntil([&] { return curl.state() == QProcess::NotRunning; }));
    const QByteArray output = curl.readAllStandardOutput();
    EXPECT_EQ(log->requests, 3);
    // Three hashes with connect counts 1, 0, 0 prove that all three uploads shared one connection.
    EXPECT_EQ(output, expected + "1 " + expected + "0 " + expected + "0 ");
}

} // namespace
