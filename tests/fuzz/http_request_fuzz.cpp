// Bytes a client sends to the receiving server's connection: request lines,
// headers, Content-Length and chunked bodies, Expect: 100-continue, pipelined
// requests, answers given before the body was read. Served over a socket pair in
// plain text (no handshake to get through), with a handler that reads or skips
// the body by the request's path. Properties: the connection always ends once
// the client has finished sending, and what it wrote back is a sequence of
// well-formed answers, nothing after one that said it closes.
#include "fuzz_support.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/https_connection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The methods of the requests that reached the handler, in order: answers to
// HEAD carry no body.
QList<QByteArray> handledMethods;

QCoro::Task<void> handle(std::shared_ptr<platform::HttpExchange> exchange) {
    handledMethods.append(exchange->method());
    const QByteArray path = exchange->path();
    QList<QPair<QByteArray, QByteArray>> headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")}};
    if (path.startsWith("/early")) {
        co_await exchange->respond(200, headers, QByteArrayLiteral("early"));
        co_return;
    }
    if (path.startsWith("/none")) co_return;
    qint64 total = 0;
    while (auto chunk = co_await exchange->readChunk()) {
        total += chunk->size();
        if (path.startsWith("/throw")) throw platform::QuayletError(QStringLiteral("handler failed"));
    }
    const QList<QByteArray> lengths = exchange->headerValues("content-length");
    if (lengths.size() == 1 && exchange->headerValues("transfer-encoding").isEmpty()) {
        bool ok = false;
        const qint64 declared = lengths.first().toLongLong(&ok);
        FUZZ_CHECK(!ok || declared == total, "a body read to its end differs from its Content-Length");
    }
    QByteArray answer = QByteArray::number(total);
    co_await exchange->respond(200, std::move(headers), std::move(answer));
}

// Checks the answers one by one; the last may be cut short when the
// connection was closed for a time-out.
void checkAnswers(const QByteArray &out) {
    qsizetype at = 0;
    bool closed = false;
    qsizetype answer = 0;
    while (at < out.size()) {
        FUZZ_CHECK(!closed, "bytes were written after an answer that closes the connection");
        const qsizetype headEnd = out.indexOf("\r\n\r\n", at);
        if (headEnd < 0) {
            FUZZ_CHECK(QByteArray("HTTP/1.1 ").startsWith(out.mid(at, 9)) || out.mid(at).startsWith("HTTP/1.1 "),
                       "an unfinished answer head does not begin like one");
            return;
        }
        const QByteArray head = out.mid(at, headEnd - at);
        FUZZ_CHECK(head.startsWith("HTTP/1.1 ") && head.size() >= 12, "an answer does not begin with a status line");
        bool ok = false;
        const int status = head.mid(9, 3).toInt(&ok);
        FUZZ_CHECK(ok && status >= 100 && status <= 599, "an answer's status is not a number");
        qint64 length = -1;
        for (const QByteArray &line : head.split('\n').mid(1)) {
            const QByteArray trimmed = line.trimmed().toLower();
            FUZZ_CHECK(trimmed.contains(':'), "an answer header line has no colon");
            if (trimmed.startsWith("content-length:")) length = trimmed.mid(15).trimmed().toLongLong();
            if (trimmed == "connection: close") closed = true;
        }
        at = headEnd + 4;
        if (status == 100) continue;
        FUZZ_CHECK(length >= 0, "an answer has no Content-Length");
        // Requests rejected before a handler saw them are answered last.
        const bool toHead = answer < handledMethods.size() && handledMethods[answer] == "HEAD";
        ++answer;
        if (!toHead) at += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 60'000) return 0; // stays within the socket's buffer, so one write sends it all
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    const int sndbuf = 256 * 1024;
    ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    if (size > 0 && ::write(fds[1], data, size) != ssize_t(size)) std::abort();
    ::shutdown(fds[1], SHUT_WR);
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);

    handledMethods.clear();
    platform::FakeClock clock;
    platform::HttpsServerLimits limits;
    limits.maxHeaderBytes = 2048; // small limits reach the limit paths with small inputs
    limits.bodyChunkBytes = 512;
    auto handler = std::make_shared<const platform::HttpHandler>(&handle);
    QByteArray out;
    bool ended = false;
    {
        auto account = std::make_shared<platform::MemoryAccount>(limits.memoryAccountBytes);
        auto connection = std::make_shared<platform::detail::HttpConnection>(fds[0], nullptr, limits, clock, handler,
                                                                             account, QHostAddress());
        FUZZ_CHECK(connection->holdItsMemory(), "a connection alone found no room");
        connection->start([&ended](platform::detail::HttpConnection *) { ended = true; });
        for (int round = 0; !ended && round < 2000; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            platform::drainEvents();
            char buffer[65536];
            for (ssize_t n; (n = ::read(fds[1], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
            if (round % 50 == 49) clock.advance(10s); // header, idle and drain time-outs
        }
        FUZZ_CHECK(ended, "the connection never ended after its client had finished sending");
    }
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds[1], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    ::close(fds[1]);
    for (int round = 0; round < 10; ++round) { // lets the closed socket go
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    checkAnswers(out);
    return 0;
}
