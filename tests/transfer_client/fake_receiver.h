#pragma once

#include "tests/transfer_client/test_certificate.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <functional>
#include <optional>

namespace testsupport {

// A small scripted HTTPS receiver on loopback. By default it follows the
// upload protocol with files kept in memory; a script can answer any request
// in its own way (or hold it unanswered) to produce the odd answers a real
// receiver rarely gives.
class FakeReceiver : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        bool hold = false; // never answer
        bool close = false; // "connection: close", then the connection ends
        qint64 declaredLength = -1; // the content-length sent, when not the body's own
        // A body made piece by piece as the peer takes it (an empty piece ends
        // it), after `body`; without a declared length it ends with the connection.
        std::function<QByteArray()> morePieces;
    };
    // 503 "server_busy", as a receiver without room for the request answers.
    static Answer busy();
    // Returns nothing to let the default protocol answer.
    using Script = std::function<std::optional<Answer>(const Request &)>;

    explicit FakeReceiver(const TestCertificate &certificate, const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const { return server_.serverPort(); }
    void setScript(Script script) { script_ = std::move(script); }

    // Answers the oldest request held so far (Answer::hold); false when none is held.
    bool answerHeld(const Answer &answer);
    // Writes raw bytes of an answer to the oldest request held, which stays
    // held, and hands them to the kernel at once: an answer as slow as a test
    // makes it. False when none is held.
    bool writeToHeld(const QByteArray &bytes);
    int heldCount() const { return int(held_.size()); }

    // Everything that arrived, in order.
    QList<Request> requests;
    QList<Request> requestsTo(const QByteArray &pathPrefix) const;
    qint64 applicationBytesRead = 0; // bytes after the TLS handshake, over all connections
    int connectionsAccepted = 0;
    qint64 bodyBytesOfCurrentRequest() const { return currentBodyBytes_; }
    // Answer bytes handed to the sockets, over all answers.
    qint64 answerBytesWritten = 0;
    // The next connections are closed before their TLS handshake, as a
    // receiver that turned their address away too often does.
    int closeBeforeHandshake = 0;

    // The default protocol's state.
    QString sessionId;
    QList<QString> offeredIds;
    QMap<QString, qint64> sizes;
    QMap<QString, QByteArray> received;

private:
    struct Connection;
    void accept();
    void readFrom(Connection *connection);
    Answer defaultAnswer(const Request &request);
    void write(QSslSocket *socket, const Answer &answer);
    void writePieces(QSslSocket *socket, const std::shared_ptr<std::function<QByteArray()>> &pieces);

    QSslServer server_;
    Script script_;
    QList<QPointer<QSslSocket>> held_;
    qint64 currentBodyBytes_ = 0;
};

} // namespace testsupport
