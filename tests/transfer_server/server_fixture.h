#pragma once

#include "app/transfer/qr_identity_io.h"
#include "app/transfer/transfer_service_io.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "platform/credentials_memory.h"
#include "platform/file_hash.h"
#include "platform/file_sync.h"
#include "tests/support/test_support.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSslSocket>
#include <functional>
#include <memory>
#include <optional>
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

// A request on its way; Client::finish waits for its answer.
struct PendingAnswer;

// A client that speaks HTTPS to the server under test on loopback. The
// server's certificate is self-signed, so it is accepted here and its
// fingerprint is reported for the tests that check it.
class Client {
public:
    explicit Client(quint16 port) : port_(port) {}
    void setPort(quint16 port) { port_ = port; }

    HttpAnswer send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                    const Headers &headers = {});
    // The same in two steps, for a test that moves the clock meanwhile.
    std::shared_ptr<PendingAnswer> begin(const QByteArray &method, const QString &path, const QByteArray &body = {},
                                         const Headers &headers = {});
    HttpAnswer finish(const std::shared_ptr<PendingAnswer> &pending);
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
// header given twice. With `from`, the connection comes from that loopback
// address, as another host of the network would.
class RawConnection {
public:
    explicit RawConnection(quint16 port, const QHostAddress &from = {});
    void write(const QByteArray &bytes);
    // Reads until the peer closes or a whole answer head and body arrived,
    // and takes it: the next one starts afresh.
    QByteArray readAnswer();
    // Takes nothing more until the next readAnswer: what the server answers
    // waits in the kernel's buffers, and then in the server's.
    void stopReading();
    // Reads one answer taking at most `pieceBytes` at a time, as a slow peer.
    QByteArray readAnswerSlowly(qint64 pieceBytes);
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // Drops the connection at once, as a sender that was killed.
    void abort() { socket_.abort(); }

private:
    bool answerIsWhole() const;

    QSslSocket socket_;
    QByteArray received_;
    bool reading_ = true;
};

// The body of a chunked answer, joined; nothing when it is not whole.
std::optional<QByteArray> dechunked(QByteArrayView body);

// The sessions are under test, not the disk's flush rate.
class NoFlush : public platform::FileSync {
public:
    QCoro::Task<void> syncFile(QString) override { co_return; }
    QCoro::Task<void> syncFolder(QString) override { co_return; }
};

// Collects what the process-wide streams deliver.
struct EventLog {
    EventLog();
    ~EventLog();
    std::vector<quaylet::ReceivedTransfer> received;
    std::vector<nlohmann::ordered_json> peers;
    QList<QMetaObject::Connection> connections;
};

// Hashes with the worker as the server would, recording every file it is
// asked to hash; with `slowOn` set, each hash first takes `slowness` on that
// clock, as on a very slow disk.
class RecordingHasher : public platform::FileHasher {
public:
    struct Call {
        QString path;
        qint64 length;
    };
    std::vector<Call> calls;
    platform::Clock *slowOn = nullptr;
    std::chrono::milliseconds slowness{0};
    int waiting = 0; // hashes waiting for the clock right now

    QCoro::Task<platform::Sha256Stream> hashPrefix(int fd, qint64 length, QString path) override;
};

// A server on a free loopback port with its own preferences, credentials,
// clock, hasher and documents folder. The server is stopped with the fixture.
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
    // The running server as a paired device's sender knows it, on 127.0.0.1.
    quaylet::QrPeer pairedPeer() const;

    testsupport::TempDir documents;
    platform::MemoryPreferences preferences;
    platform::MemoryCredentialStore credentials;
    platform::MethodChannels channels;
    platform::FakeClock clock;
    RecordingHasher hasher;
    std::shared_ptr<quaylet::TransferServer> server;
    std::unique_ptr<Client> client;
};

QByteArray sha256Hex(const QByteArray &bytes);
QByteArray patternBytes(qint64 size, int seed = 0);

// The body of POST /api/session for files given as JSON objects.
QByteArray sessionBody(const char *sessionId, const char *folderName, const std::vector<nlohmann::ordered_json> &files,
                       bool verifyByMetadata = false);
// The body of POST /api/sync/verify.
QByteArray verifyBody(const char *folderName, const std::vector<nlohmann::ordered_json> &files);
// One file entry of a session request.
nlohmann::ordered_json fileEntry(const char *fileId, const QString &fileName, const QByteArray &bytes,
                                 bool withHash = true, std::optional<qint64> modifiedMs = 1'600'000'000'123,
                                 const std::optional<QString> &relativePath = std::nullopt);

// Sends `head` and the first `sent` bytes of a body of `bytes.size()` bytes on
// a connection of its own, then cuts it, as a sender whose network dropped;
// answers once the server has written those bytes and ended the upload.
void cutUpload(quint16 port, const QString &url, const QByteArray &bytes, qint64 offset, qint64 sent);

} // namespace servertest
