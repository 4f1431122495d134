// Both ends of a connection ask the kernel for no Nagle delay and for
// keep-alive probes soon enough to find a vanished peer within a minute, also
// while an answer is waited for. Without TCP_NODELAY on the accepted socket an answer that
// leaves in two segments waits about 40 ms for the client's delayed ACK.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/async.h"
#include "platform/clock.h"
#include "platform/https_client.h"
#include "platform/https_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSslCertificate>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace httptest;

namespace {

struct SocketOptions {
    bool noDelay = false;
    bool keepAlive = false;
    int keepAliveIdle = 0; // seconds without a byte before the first probe
    int keepAliveInterval = 0;
    int keepAliveProbes = 0;
    int unacknowledgedMs = 0; // TCP_USER_TIMEOUT
};

int intOption(int fd, int level, int name) {
    int value = 0;
    socklen_t length = sizeof(value);
    return ::getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
}

// The connected TCP sockets of this process whose local (`local` true) or
// remote port is `port`, found through /proc/self/fd.
QList<SocketOptions> connectedSockets(quint16 port, bool local) {
    QList<SocketOptions> found;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    for (const QString &name : fds) {
        const int fd = name.toInt();
        if (intOption(fd, SOL_SOCKET, SO_TYPE) != SOCK_STREAM || intOption(fd, SOL_SOCKET, SO_ACCEPTCONN) != 0) continue;
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        const int got = local ? ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length)
                              : ::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length);
        if (got != 0 || address.sin_family != AF_INET || ntohs(address.sin_port) != port) continue;
        found.append({intOption(fd, IPPROTO_TCP, TCP_NODELAY) == 1, intOption(fd, SOL_SOCKET, SO_KEEPALIVE) == 1,
                      intOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), intOption(fd, IPPROTO_TCP, TCP_KEEPINTVL),
                      intOption(fd, IPPROTO_TCP, TCP_KEEPCNT), intOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT)});
    }
    return found;
}

// Answers "/slow" only once `release` completes, everything else at once.
QCoro::Task<void> answerWhenReleased(platform::VoidCompleter release, std::shared_ptr<platform::HttpExchange> exchange) {
    co_await exchange->readAll(1024);
    if (exchange->path() == "/slow") co_await release;
    co_await exchange->respond(200, {}, QByteArrayLiteral("ok"));
}

TEST(SocketOptions, ServerAndClientSocketsSendAtOnceAndProbeIdlePeersWhileAnAnswerIsAwaited) {
    platform::HttpsServer server(testIdentity().certificatePem, testIdentity().privateKeyPem);
    platform::VoidCompleter release;
    server.setHandler([release](std::shared_ptr<platform::HttpExchange> exchange) {
        return answerWhenReleased(release, std::move(exchange));
    });
    server.listen(QHostAddress::LocalHost, 0);

    const QSslCertificate certificate(testIdentity().certificatePem, QSsl::Pem);
    platform::HttpsClientOptions options;
    options.acceptCertificate = platform::pinnedCertificate(platform::certificateFingerprint(certificate));
    platform::HttpsClient client(options);
    const auto url = [&](const char *path) {
        return platform::httpsUrl(QStringLiteral("127.0.0.1"), server.serverPort(), QString::fromLatin1(path));
    };
    ASSERT_EQ(testsupport::run(client.request("GET", url("/x"))).status, 200);

    // The client keeps its connection for the next request, and the server
    // its end; the answer to that request is then waited for.
    auto slow = client.send("GET", url("/slow"));
    spinEvents();
    const QList<SocketOptions> accepted = connectedSockets(server.serverPort(), true);
    const QList<SocketOptions> dialled = connectedSockets(server.serverPort(), false);
    ASSERT_EQ(accepted.size(), 1);
    ASSERT_EQ(dialled.size(), 1);
    // A peer that is gone is found within 30 + 3 x 10 seconds of the last
    // byte, and within as long of a byte it never acknowledged.
    for (const SocketOptions &end : {accepted[0], dialled[0]}) {
        EXPECT_TRUE(end.noDelay);
        EXPECT_TRUE(end.keepAlive);
        EXPECT_EQ(end.keepAliveIdle, 30);
        EXPECT_EQ(end.keepAliveInterval, 10);
        EXPECT_EQ(end.keepAliveProbes, 3);
        EXPECT_EQ(end.unacknowledgedMs, 60'000);
    }
    release.complete({});
    EXPECT_EQ(testsupport::run(slow->response()).body, QByteArrayLiteral("ok"));
}

} // namespace
