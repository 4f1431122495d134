/*
 * This is the shared machinery the transfer-server tests run on. ServerTest wires preferences,
 * credentials, a clock, a loopback address and a recording hasher into a context, then starts the
 * server on a free port. Client sends HTTPS requests, and RawConnection speaks TLS byte by byte
 * for requests no HTTP library would send. All waiting goes through waitUntil, which pumps the Qt
 * event loop until a condition holds, so requests, replies and server signals advance together.
 * EventLog keeps the server's received and peers signals for as long as it lives, and free helpers
 * build request bodies, file entries, fixed content and a cut-short upload.
 */
#include "server_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <unistd.h>

namespace servertest {

// done is checked before each pass. When the 60-second guard expires, waitUntil records a
// non-fatal failure and returns, so the caller goes on and its later assertions report what is
// missing.
void waitUntil(const std::function<bool()> &done, const char *what) {
    // A guard against hanging, not a measurement: the loopback work waited
    // for takes milliseconds.
    QDeadlineTimer guard(60'000);
    while (!done()) {
        if (guard.hasExpired()) {
            ADD_FAILURE() << "never happened: " << what;
            return;
        }
        // Each pass blocks for at most 20 ms waiting for events, so the loop does not spin while
        // network work is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

// PendingAnswer is shared between begin and the finished slot. The slot holds only a weak pointer,
// so a finished signal after the PendingAnswer is gone sets nothing.
struct PendingAnswer {
    QNetworkReply *reply = nullptr;
    bool finished = false;
};

HttpAnswer Client::send(const QByteArray &method, const QString &path, const QByteArray &body,
                        const Headers &headers) {
    // send is begin followed by finish; keeping them separate lets a caller start a request and
    // wait for it later.
    return finish(begin(method, path, body, headers));
}

std::shared_ptr<PendingAnswer> Client::begin(const QByteArray &method, const QString &path, const QByteArray &body,
                                             const Headers &headers) {
    // The path is appended unchanged and treated as already encoded, so escapes such as %2E reach
    // the server exactly as written.
    QNetworkRequest request(QUrl::fromEncoded(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path).toUtf8()));
    // Turning HTTP/2 off keeps every request on HTTP/1.1, the same protocol the raw connections
    // speak.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    for (const auto &[name, value] : headers) request.setRawHeader(name, value);
    auto pending = std::make_shared<PendingAnswer>();
    QNetworkReply *reply = manager_.sendCustomRequest(request, method, body);
    pending->reply = reply;
    // Certificate errors are ignored per reply so the connection proceeds; tests that care compare
    // the peer fingerprint instead.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &) {
        reply->ignoreSslErrors();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak = std::weak_ptr(pending)] {
        if (const auto alive = weak.lock()) alive->finished = true;
    });
    return pending;
}

HttpAnswer Client::finish(const std::shared_ptr<PendingAnswer> &pending) {
    waitUntil([&] { return pending->finished; }, "an answer");
    QNetworkReply *reply = pending->reply;
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->rawHeader("content-type");
    answer.body = reply->readAll();
    answer.peerFingerprint = reply->sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256).toHex();
    // The reply is freed on a later event-loop pass, after its status, headers, body and
    // certificate have been copied out.
    reply->deleteLater();
    return answer;
}

// Peer verification is off. A non-null from binds the local end to that address. The constructor
// waits until the handshake is done or the socket is unconnected, so a refused connection returns
// instead of hanging.
RawConnection::RawConnection(quint16 port, const QHostAddress &from) {
    socket_.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!from.isNull()) socket_.bind(from);
    // Bytes are collected only while reading_ is set; until readAnswer, they stay in the socket's
    // buffer.
    QObject::connect(&socket_, &QSslSocket::readyRead, &socket_, [this] {
        if (reading_) received_ += socket_.readAll();
    });
    socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    waitUntil([this] { return socket_.isEncrypted() || socket_.state() == QAbstractSocket::UnconnectedState; },
              "a TLS connection");
}

void RawConnection::write(const QByteArray &bytes) {
    socket_.write(bytes);
    // write waits until both the plaintext and encrypted queues are empty, so the bytes have left
    // the socket before the caller goes on, for example before cutUpload aborts.
    waitUntil([this] { return socket_.encryptedBytesToWrite() == 0 && socket_.bytesToWrite() == 0; }, "bytes sent");
}

// The answer is whole once the head's blank line has arrived and one of three checks passes. With
// chunked encoding, the data must end in the zero-size chunk. With a Content-Length, the bytes
// after the head must reach it. With neither, the head alone is enough. For example, a head ending
// at index 100 with Content-Length 50 needs 154 bytes.
bool RawConnection::answerIsWhole() const {
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QByteArray head = received_.left(end).toLower();
    if (head.contains("transfer-encoding: chunked")) return received_.endsWith("\r\n0\r\n\r\n");
    const qsizetype at = head.indexOf("content-length:");
    if (at < 0) return true;
    const qsizetype lineEnd = head.indexOf("\r\n", at);
    // 15 is the length of "content-length:". The value runs to the end of that header line, and
    // the header is found on the lower-cased head, so its case does not matter.
    const qint64 length = head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toLongLong();
    return received_.size() >= end + 4 + length;
}

QByteArray RawConnection::readAnswer() {
    reading_ = true;
    // A read buffer size of 0 means no limit, so everything the server sent can be read at once.
    socket_.setReadBufferSize(0);
    received_ += socket_.readAll();
    waitUntil([&] { return answerIsWhole() || socket_.state() == QAbstractSocket::UnconnectedState; }, "a raw answer");
    // std::exchange returns the answer and empties received_, so a later read on the same
    // connection starts from nothing.
    return std::exchange(received_, {});
}

void RawConnection::stopReading() {
    reading_ = false;
    // With reading_ false, the readyRead slot keeps nothing. The 16 KiB buffer caps how much the
    // socket takes from the network, so the server meets a client that reads slowly.
    socket_.setReadBufferSize(16 * 1024);
}

QByteArray RawConnection::readAnswerSlowly(qint64 pieceBytes) {
    stopReading();
    waitUntil(
        [&] {
            // Each pass reads at most pieceBytes, so the answer is drained a piece at a time
            // between event-loop passes.
            received_ += socket_.read(pieceBytes);
            return answerIsWhole() || socket_.state() == QAbstractSocket::UnconnectedState;
        },
        "a slowly read answer");
    return std::exchange(received_, {});
}

// Each chunk is a hex size line, the data, then CRLF. The joined data is returned at the zero-size
// chunk. A missing line end, a size that is not hex, or a chunk running past the body gives
// nullopt. For example, "5\r\nhello\r\n0\r\n\r\n" yields "hello".
std::optional<QByteArray> dechunked(QByteArrayView body) {
    QByteArray joined;
    for (qsizetype at = 0;;) {
        const qsizetype lineEnd = body.indexOf("\r\n", at);
        if (lineEnd < 0) return std::nullopt;
        bool ok = false;
        const qint64 size = body.sliced(at, lineEnd - at).toLongLong(&ok, 16);
        if (!ok || lineEnd + 2 + size + 2 > body.size()) return std::nullopt;
        if (size == 0) return joined;
        joined += body.sliced(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

EventLog::EventLog() {
    // The log listens on the server's process-wide events object. The destructor disconnects every
    // connection, so a log sees only events raised while it lives.
    auto &events = quaylet::TransferServer::events();
    connections.append(QObject::connect(&events, &quaylet::TransferEvents::received,
                                        [this](const quaylet::ReceivedTransfer &t) { received.push_back(t); }));
    connections.append(QObject::connect(&events, &quaylet::TransferEvents::peers,
                                        [this](const nlohmann::ordered_json &p) { peers.push_back(p); }));
}

EventLog::~EventLog() {
    for (const auto &connection : connections) QObject::disconnect(connection);
}

ServerTest::ServerTest() {
    ctx.preferences = &preferences;
    ctx.credentials = &credentials;
    ctx.channels = &channels;
    ctx.clock = &clock;
    // Port 0 lets the system pick a free port, and start() reads the real one back. The client is
    // made with port 0 and only learns the port in start(), so requests must come after it.
    ctx.port = 0;
    ctx.listenAddress = QHostAddress(QHostAddress::LocalHost);
    ctx.documentsPath = documents.path();
    ctx.hasher = &hasher;
    client = std::make_unique<Client>(0);
}

ServerTest::~ServerTest() {
    // The destructor runs restart to completion, drops the server, then drains pending events.
    // This happens before the fixture's own members that ctx points at are destroyed.
    testsupport::run(quaylet::TransferServer::restart());
    server.reset();
    platform::drainEvents();
}

std::shared_ptr<quaylet::TransferServer> ServerTest::start() {
    // The server starts with this fixture's ctx, so tests must change ctx, as ResendTest does with
    // fileSync, before calling start().
    server = testsupport::run(quaylet::TransferServer::start(ctx, QStringLiteral("device-1")));
    client->setPort(server->port());
    return server;
}

quint16 ServerTest::port() const { return server ? server->port() : 0; }

quaylet::QrPeer ServerTest::pairedPeer() const {
    return quaylet::QrPeer(QStringLiteral("receiver"), QStringLiteral("Desk"), QStringLiteral("linux"),
                           QStringLiteral("127.0.0.1"), server->fingerprint(), {QStringLiteral("127.0.0.1")}, port(),
                           quaylet::detail::identityExpiry(), 2);
}

void ServerTest::openSession(const QByteArray &body) {
    const HttpAnswer answer = client->post(QStringLiteral("/api/session"), body);
    // ASSERT_EQ in a void helper ends only this helper. The calling test keeps running, with the
    // failure recorded.
    ASSERT_EQ(answer.status, 201) << answer.body.toStdString();
}

QCoro::Task<platform::Sha256Stream> RecordingHasher::hashPrefix(int fd, qint64 length, QString path) {
    // The call is recorded before any work, so every request is counted even if hashing later
    // fails. With slowOn set, the hash is delayed by slowness, and waiting counts hashes held in
    // that delay.
    calls.push_back({path, length});
    // The caller may close its descriptor as soon as this returns.
    const int own = ::dup(fd);
    if (slowOn) {
        ++waiting;
        co_await slowOn->delay(slowness);
        --waiting;
    }
    std::exception_ptr failure;
    platform::Sha256Stream hashed;
    try {
        hashed = co_await platform::workerFileHasher().hashPrefix(own, length, path);
    } catch (...) {
        failure = std::current_exception();
    }
    ::close(own);
    if (failure) std::rethrow_exception(failure);
    co_return hashed;
}

QByteArray sessionBody(const char *sessionId, const char *folderName, const std::vector<nlohmann::ordered_json> &files,
                       bool verifyByMetadata) {
    // Fields are set in the order sessionId, folderName, verifyByMetadata, files, and the
    // ordered_json dump keeps that order.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["sessionId"] = sessionId;
    body["folderName"] = folderName;
    body["verifyByMetadata"] = verifyByMetadata;
    body["files"] = files;
    return QByteArray::fromStdString(body.dump());
}

QByteArray verifyBody(const char *folderName, const std::vector<nlohmann::ordered_json> &files) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["folderName"] = folderName;
    body["files"] = files;
    return QByteArray::fromStdString(body.dump());
}

nlohmann::ordered_json fileEntry(const char *fileId, const QString &fileName, const QByteArray &bytes, bool withHash,
                                 std::optional<qint64> modifiedMs, const std::optional<QString> &relativePath) {
    // sizeBytes is the length of bytes and sha256 their hex digest, so the entry describes exactly
    // the content a test will upload. modifiedMilliseconds and relativePath are added only when
    // given.
    nlohmann::ordered_json file = {{"fileId", fileId}, {"fileName", fileName.toStdString()}, {"sizeBytes", bytes.size()}};
    if (withHash) file["sha256"] = sha256Hex(bytes).toStdString();
    if (modifiedMs) file["modifiedMilliseconds"] = *modifiedMs;
    if (relativePath) file["relativePath"] = relativePath->toStdString();
    return file;
}

void cutUpload(quint16 port, const QString &url, const QByteArray &bytes, qint64 offset, qint64 sent) {
    EventLog log;
    RawConnection raw(port);
    // Content-Length promises everything from offset onward, but only sent bytes follow. For
    // example, with 10 bytes, offset 2 and sent 3, the header says 8, bytes 2 to 4 are written,
    // and the wait is for bytesReceived 5 before the abort.
    raw.write("POST " + url.toUtf8() + " HTTP/1.1\r\nHost: x\r\nx-file-offset: " + QByteArray::number(offset) +
              "\r\nContent-Length: " + QByteArray::number(bytes.size() - offset) + "\r\n\r\n" +
              bytes.mid(offset, sent));
    waitUntil([&] { return !log.received.empty() && log.received.back().bytesReceived == offset + sent; },
              "the bytes before the cut");
    raw.abort();
    waitUntil([&] { return !log.received.empty() && log.received.back().interrupted; }, "the end of the cut upload");
}

QByteArray sha256Hex(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray patternBytes(qint64 size, int seed) {
    // This is an xorshift generator with shifts 13, 17 and 5, keeping the low byte of each step.
    // The same size and seed always give the same bytes.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2463534242u + quint32(seed);
    for (qint64 i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

} // namespace servertest
