/*
 * Scripted HTTPS receiver for sender tests: a QSslServer on a free port accepts TLS connections,
 * and each Connection buffers bytes until a whole HTTP request is in (the head, then a body of
 * content-length bytes). Every request is recorded in requests before it is answered. The answer
 * comes from script_ when that returns one, otherwise from defaultAnswer, which plays the session,
 * status and upload endpoints and keeps the bytes received per file id. An answer can be written
 * at once, held (its socket queued in held_ until answerHeld or writeToHeld writes to it),
 * followed by a close, or streamed through writePieces.
 */
#include "tests/transfer_client/fake_receiver.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <nlohmann/json.hpp>

namespace testsupport {

using nlohmann::ordered_json;

// Per-socket parse state, deleted when its socket is destroyed; buffer holds the bytes not yet
// taken into a request.
struct FakeReceiver::Connection {
    QSslSocket *socket = nullptr;
    QByteArray buffer;
    std::optional<Request> pending; // head read, body still arriving
    qint64 bodyLength = 0;
};

// Port 0 lets the system choose a free port, peers are not asked for certificates, and a failed
// listen stops the test process.
FakeReceiver::FakeReceiver(const TestCertificate &certificate, const QHostAddress &address) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certificate.certificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(certificate.privateKeyPem, QSsl::Rsa, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(configuration);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
    QObject::connect(&server_, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket *socket) {
        // A positive closeBeforeHandshake aborts that many new connections, one per handshake,
        // before any request can arrive.
        if (closeBeforeHandshake <= 0) return;
        --closeBeforeHandshake;
        socket->abort();
    });
    if (!server_.listen(address, 0)) qFatal("fake receiver cannot listen");
}

QList<FakeReceiver::Request> FakeReceiver::requestsTo(const QByteArray &pathPrefix) const {
    // Matching is by byte prefix, and results keep arrival order.
    QList<Request> result;
    for (const Request &request : requests) {
        if (request.path.startsWith(pathPrefix)) result.append(request);
    }
    return result;
}

void FakeReceiver::accept() {
    // Drains every pending connection at once. A socket is deleted later once it disconnects, and
    // its destroyed signal frees the Connection.
    while (server_.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(server_.nextPendingConnection());
        if (!socket) continue;
        ++connectionsAccepted;
        auto *connection = new Connection{socket};
        QObject::connect(socket, &QObject::destroyed, [connection] { delete connection; });
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, connection] { readFrom(connection); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeReceiver::readFrom(Connection *connection) {
    const QByteArray incoming = connection->socket->readAll();
    applicationBytesRead += incoming.size();
    connection->buffer += incoming;
    // Loops because one read can complete several requests or stop part way through one; each pass
    // finishes at most one request.
    for (;;) {
        if (!connection->pending) {
            const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> lines = connection->buffer.left(end).split('\n');
            // Drops the head and its four-byte blank-line separator, leaving any body bytes in the
            // buffer.
            connection->buffer.remove(0, end + 4);
            Request request;
            // For a line such as "POST /api/session HTTP/1.1", method is POST and path is
            // /api/session; lines split on \n keep a trailing \r, which trimming removes.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Header names are lowercased, and lines with no colon or a leading colon are
                // skipped.
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // Without content-length the length is 0, so the request is complete with an empty
            // body.
            connection->bodyLength = request.header("content-length").toLongLong();
            connection->pending = std::move(request);
            currentBodyBytes_ = 0;
        }
        // Takes only the bytes still missing: with 5 of a 10-byte body held and 8 bytes buffered,
        // 5 are taken and 3 stay for the next request.
        const qint64 missing = connection->bodyLength - connection->pending->body.size();
        const QByteArray take = connection->buffer.left(missing);
        connection->pending->body += take;
        connection->buffer.remove(0, take.size());
        currentBodyBytes_ = connection->pending->body.size();
        if (connection->pending->body.size() < connection->bodyLength) return;

        Request request = std::move(*connection->pending);
        connection->pending.reset();
        requests.append(request);
        // script_ sees every complete request first; when it returns nullopt, the default
        // endpoints answer instead.
        std::optional<Answer> answer = script_ ? script_(request) : std::nullopt;
        if (!answer) answer = defaultAnswer(request);
        // A held request gets no answer now, but parsing goes on with later bytes on the same
        // connection.
        if (answer->hold) {
            held_.append(connection->socket);
            continue;
        }
        write(connection->socket, *answer);
        // After a closing answer the rest of the buffer is not parsed.
        if (answer->close) return;
    }
}

// A 503 answer carrying a server_busy error body.
FakeReceiver::Answer FakeReceiver::busy() {
    return Answer{503, R"({"error":"server_busy","message":"The receiver is busy with other requests; try again shortly","details":{}})",
                  false, true};
}

void FakeReceiver::write(QSslSocket *socket, const Answer &answer) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
    head += "content-type: application/json; charset=utf-8\r\n";
    // A streamed answer with no declared length has no content-length and ends when the connection
    // closes. Otherwise the header carries declaredLength when set, which may differ from the
    // bytes actually sent, or else the body's size.
    const bool endsWithConnection = answer.morePieces && answer.declaredLength < 0;
    if (!endsWithConnection) {
        head += "content-length: " +
                QByteArray::number(answer.declaredLength >= 0 ? answer.declaredLength : answer.body.size()) + "\r\n";
    }
    if (answer.close || endsWithConnection) head += "connection: close\r\n";
    const QByteArray bytes = head + "\r\n" + answer.body;
    answerBytesWritten += bytes.size();
    socket->write(bytes);
    // Streaming takes over the socket from here; the head and first body are already queued.
    if (answer.morePieces) return writePieces(socket, std::make_shared<std::function<QByteArray()>>(answer.morePieces));
    if (answer.close) socket->disconnectFromHost();
}

// Keeps a little queued in the socket, so what has been written is about what
// the peer has taken.
void FakeReceiver::writePieces(QSslSocket *socket, const std::shared_ptr<std::function<QByteArray()>> &pieces) {
    // Tops up while under 64 KiB waits in the plain and encrypted buffers; an empty piece marks
    // the end and closes the connection.
    while (socket->state() == QAbstractSocket::ConnectedState &&
           socket->bytesToWrite() + socket->encryptedBytesToWrite() < 64 * 1024) {
        const QByteArray piece = (*pieces)();
        if (piece.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        answerBytesWritten += piece.size();
        socket->write(piece);
    }
    if (socket->state() != QAbstractSocket::ConnectedState) return;
    // One-shot: the handler disconnects itself before writing more, and the QPointer skips a
    // socket deleted in the meantime.
    QPointer<QSslSocket> guarded(socket);
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, guarded, pieces, once] {
        QObject::disconnect(*once);
        if (guarded) writePieces(guarded, pieces);
    });
}

bool FakeReceiver::answerHeld(const Answer &answer) {
    // Answers the oldest held socket still alive, dropping any destroyed on the way, and returns
    // false when none is left.
    while (!held_.isEmpty()) {
        QPointer<QSslSocket> socket = held_.takeFirst();
        if (!socket) continue;
        write(socket, answer);
        return true;
    }
    return false;
}

bool FakeReceiver::writeToHeld(const QByteArray &bytes) {
    while (!held_.isEmpty() && !held_.first()) held_.removeFirst();
    if (held_.isEmpty()) return false;
    answerBytesWritten += bytes.size();
    held_.first()->write(bytes);
    held_.first()->flush();
    return true;
}

FakeReceiver::Answer FakeReceiver::defaultAnswer(const Request &request) {
    const QList<QByteArray> segments = request.path.split('/');
    auto json = [](int status, const ordered_json &body) {
        return Answer{status, QByteArray::fromStdString(body.dump())};
    };
    // Creating a session replaces the offered file list and records each file's size; every upload
    // URL is /api/upload/<sessionId>/<fileId>.
    if (request.method == "POST" && request.path == "/api/session") {
        const ordered_json body = ordered_json::parse(request.body.toStdString());
        sessionId = QString::fromStdString(body["sessionId"].get<std::string>());
        offeredIds.clear();
        ordered_json urls = ordered_json::array();
        for (const auto &file : body["files"]) {
            const QString id = QString::fromStdString(file["fileId"].get<std::string>());
            offeredIds.append(id);
            sizes[id] = file["sizeBytes"].get<qint64>();
            urls.push_back({{"fileId", id.toStdString()},
                            {"url", "/api/upload/" + sessionId.toStdString() + "/" + id.toStdString()}});
        }
        return json(201, {{"sessionId", sessionId.toStdString()}, {"uploadUrls", urls}});
    }
    // /api/session/<id>/status splits into five segments, the first of them empty. Bytes received
    // are looked up by file id whatever the session id.
    if (request.method == "GET" && segments.size() == 5 && segments[2] == "session" && segments[4] == "status") {
        ordered_json files = ordered_json::array();
        for (const QString &id : offeredIds) {
            files.push_back({{"fileId", id.toStdString()}, {"bytesReceived", received.value(id).size()}});
        }
        return json(200, {{"sessionId", segments[3].toStdString()}, {"files", files}});
    }
    if (request.method == "POST" && segments.size() == 5 && segments[2] == "upload") {
        const QString id = QString::fromUtf8(segments[4]);
        QByteArray &have = received[id];
        const qint64 offset = request.header("x-file-offset").toLongLong();
        // Each chunk must start exactly where the stored bytes end.
        if (offset != have.size()) {
            return json(409, {{"status", "offset_mismatch"}, {"bytesReceived", have.size()}});
        }
        have += request.body;
        // Only a chunk that completes the file gets 200: for a 3-byte file, a chunk "ab" at offset
        // 0 stores 2 bytes and is answered 409 with bytesReceived 2.
        if (have.size() == sizes.value(id)) return json(200, {{"status", "ok"}, {"bytesReceived", have.size()}});
        return json(409, {{"status", "error"}, {"bytesReceived", have.size()}, {"errorMessage", "Size mismatch"}});
    }
    return json(404, {{"error", "not_found"}});
}

} // namespace testsupport
