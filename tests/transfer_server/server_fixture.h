#pragma once

#include "app/transfer/transfer_service_io.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "platform/credentials_memory.h"
#include "tests/support/test_support.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSslSocket>
#include <functional>
#include <memory>
#include <vector>

namespace servertest {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct HttpAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QByteArray peerFingerprint; // hex SHA-256 of the certificate the server presented
};

// Spins the event loop until `done` holds; fails the test (instead of hanging)
// when it never does.
void waitUntil(const std::function<bool()> &done, const char *what);

// A client that speaks HTTPS to the server under test on loopback. The
// server's certificate is self-signed, so it is accepted here and its
// fingerprint is reported for the tests that check it.
class Client {
public:
    explicit Client(quint16 port) : port_(port) {}
    void setPort(quint16 port) { port_ = port; }

    HttpAnswer send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                    const Headers &headers = {});
    HttpAnswer get(const QString &path) { return send("GET", path); }
    HttpAnswer post(const QString &path, const QByteArray &body = {}, const Headers &headers = {}) {
        return send("POST", path, body, headers);
    }
    HttpAnswer upload(const QString &url, const QByteArray &bytes, std::optional<qint64> offset) {
        Headers headers;
        if (offset) headers.append({"x-file-offset", QByteArray::number(*offset)});
        return post(url, bytes, headers);
    }

private:
    quint16 port_;
    QNetworkAccessManager manager_;
};

// A TLS connection written by hand, for requests a normal client will not
// make: a body that stops half-way while the connection stays open, or a
// header given twice.
class RawConnection {
public:
    explicit RawConnection(quint16 port);
    void write(const QByteArray &bytes);
    // Reads until the peer closes or a whole answer head and body arrived.
    QByteArray readAnswer();
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // Drops the connection at once, as a sender that was killed.
    void abort() { socket_.abort(); }

private:
    QSslSocket socket_;
    QByteArray received_;
};

// Collects what the process-wide streams deliver.
struct EventLog {
    EventLog();
    ~EventLog();
    std::vector<quaylet::ReceivedTransfer> received;
    std::vector<nlohmann::ordered_json> peers;
    QList<QMetaObject::Connection> connections;
};

// A server on a free loopback port with its own preferences, credentials,
// clock and documents folder. The server is stopped with the fixture.
class ServerTest : public ::testing::Test {
protected:
    ServerTest();
    ~ServerTest() override;

    std::shared_ptr<quaylet::TransferServer> start();
    quaylet::TransferContext ctx;
    quint16 port() const;
    QString receipts() const { return documents.path() + QStringLiteral("/Quaylet Receipts"); }
    // Opens a session and checks it was made.
    void openSession(const QByteArray &body);

    testsupport::TempDir documents;
    platform::MemoryPreferences preferences;
    platform::MemoryCredentialStore credentials;
    platform::MethodChannels channels;
    platform::FakeClock clock;
    std::shared_ptr<quaylet::TransferServer> server;
    std::unique_ptr<Client> client;
};

QByteArray sha256Hex(const QByteArray &bytes);
QByteArray patternBytes(qint64 size, int seed = 0);

} // namespace servertest
