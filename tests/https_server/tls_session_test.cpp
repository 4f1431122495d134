// A fresh connection to a server this process spoke to before resumes that
// session (no certificate exchange, no signature), but a resumed session never
// gets past a certificate check that the full handshake would fail.
#include "tests/https_server/https_test_support.h"
#include "tests/support/test_support.h"

#include "platform/https_client.h"
#include "platform/tls_socket.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <sys/socket.h>

using namespace httptest;
using platform::TlsContext;
using platform::TlsSocket;

namespace {

QString fingerprintOf(const TlsIdentity &identity) {
    return platform::certificateFingerprint(QSslCertificate(identity.certificatePem, QSsl::Pem));
}

struct Outcome {
    bool encrypted = false;
    bool resumed = false;
    bool rejected = false;
    QString fingerprint;
    int status = 0;
};

enum class Ending { closeNotify, cut };

// One request over a new connection; the answer is read, so that the session
// the server issues after its handshake has arrived.
Outcome getOnce(quint16 port, TlsSocket::CertificateCheck check, Ending ending = Ending::closeNotify) {
    TlsSocket socket(TlsContext::client());
    Outcome outcome;
    bool ended = false;
    QByteArray received;
    QObject::connect(&socket, &TlsSocket::encrypted, [&] {
        outcome.encrypted = true;
        outcome.resumed = socket.isSessionResumed();
        outcome.fingerprint = socket.peerFingerprint();
        socket.write("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    QObject::connect(&socket, &TlsSocket::readyRead, [&] {
        received += socket.readAll();
        if (auto response = takeResponse(received)) {
            outcome.status = response->status;
            ended = true;
        }
    });
    QObject::connect(&socket, &TlsSocket::errorOccurred, [&] {
        outcome.rejected = socket.certificateRejected();
        ended = true;
    });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, std::move(check));
    EXPECT_TRUE(waitUntil([&] { return ended; }));
    if (ending == Ending::cut) {
        socket.abort(); // as a client drops a connection it is done with
    } else {
        socket.disconnectFromHost();
    }
    return outcome;
}

TlsSocket::CertificateCheck only(const QString &fingerprint, int *calls = nullptr) {
    return [fingerprint, calls](const QString &presented) {
        if (calls) ++*calls;
        return presented == fingerprint;
    };
}

class TlsSessionTest : public ::testing::Test {
protected:
    void SetUp() override { TlsContext::client()->forgetSessions(); }
    void TearDown() override { TlsContext::client()->forgetSessions(); }

    std::unique_ptr<platform::HttpsServer> serve(const TlsIdentity &identity, quint16 port = 0) {
        auto server = std::make_unique<platform::HttpsServer>(identity.certificatePem, identity.privateKeyPem);
        server->setHandler(echoHandler(std::make_shared<RequestLog>()));
        server->listen(QHostAddress::LocalHost, port);
        return server;
    }
};

TEST_F(TlsSessionTest, ALaterConnectionResumesAndStillReportsTheServersCertificate) {
    auto server = serve(testIdentity());
    const QString pinned = fingerprintOf(testIdentity());

    const Outcome first = getOnce(server->serverPort(), only(pinned), Ending::cut);
    ASSERT_TRUE(first.encrypted);
    EXPECT_FALSE(first.resumed);
    EXPECT_EQ(first.status, 200);

    // Each connection leaves a session for the next, however it ended.
    for (Ending ending : {Ending::closeNotify, Ending::cut, Ending::closeNotify}) {
        const Outcome later = getOnce(server->serverPort(), only(pinned), ending);
        ASSERT_TRUE(later.encrypted) << int(ending);
        EXPECT_TRUE(later.resumed) << int(ending);
        EXPECT_EQ(later.fingerprint, pinned) << int(ending);
        EXPECT_EQ(later.status, 200) << int(ending);
    }
}

TEST_F(TlsSessionTest, ACheckThatRefusesTheSessionsCertificateGetsAFullHandshakeAndRefusesAgain) {
    auto server = serve(testIdentity());
    ASSERT_TRUE(getOnce(server->serverPort(), only(fingerprintOf(testIdentity()))).encrypted);

    int calls = 0;
    const Outcome refused = getOnce(server->serverPort(), only(fingerprintOf(otherIdentity()), &calls));
    EXPECT_FALSE(refused.encrypted);
    EXPECT_TRUE(refused.rejected);
    EXPECT_GE(calls, 1);
}

TEST_F(TlsSessionTest, ANewIdentityAtTheSameAddressIsCheckedAsIfNoSessionWereKept) {
    auto before = serve(testIdentity());
    const quint16 port = before->serverPort();
    ASSERT_TRUE(getOnce(port, only(fingerprintOf(testIdentity()))).encrypted);
    before.reset();

    // Another device now answers at the address: the kept session is offered
    // to a check pinned to the old certificate, and the server cannot take it.
    auto after = serve(otherIdentity(), port);
    const Outcome pinnedToOld = getOnce(port, only(fingerprintOf(testIdentity())));
    EXPECT_FALSE(pinnedToOld.encrypted);
    EXPECT_TRUE(pinnedToOld.rejected);

    const Outcome pinnedToNew = getOnce(port, only(fingerprintOf(otherIdentity())));
    EXPECT_TRUE(pinnedToNew.encrypted);
    EXPECT_FALSE(pinnedToNew.resumed);
    EXPECT_EQ(pinnedToNew.status, 200);
}

// Peers on other systems may still speak TLS 1.2 only: the certificate check
// decides there too, inside the handshake.
TEST_F(TlsSessionTest, ATls12PeerIsCheckedAsATls13OneIs) {
    QSslServer peer;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(testIdentity().certificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(testIdentity().privateKeyPem, QSsl::Rsa, QSsl::Pem));
    configuration.setProtocol(QSsl::TlsV1_2);
    peer.setSslConfiguration(configuration);
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));

    for (const auto &[pinned, accepted] : {std::pair{fingerprintOf(testIdentity()), true},
                                           std::pair{fingerprintOf(otherIdentity()), false}}) {
        TlsSocket socket(TlsContext::client());
        bool encrypted = false, failed = false;
        QObject::connect(&socket, &TlsSocket::encrypted, [&] { encrypted = true; });
        QObject::connect(&socket, &TlsSocket::errorOccurred, [&] { failed = true; });
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), peer.serverPort(), only(pinned));
        ASSERT_TRUE(waitUntil([&] { return encrypted || failed; }));
        EXPECT_EQ(encrypted, accepted);
        EXPECT_EQ(socket.certificateRejected(), !accepted);
        if (accepted) {
            EXPECT_EQ(socket.peerFingerprint(), pinned);
        }
        socket.abort();
    }
}

// A peer that goes away with data unread resets the connection; the socket
// must say so (error, then disconnected) even while only writing.
TEST_F(TlsSessionTest, APeerThatResetsTheConnectionMidUploadEndsItWithAnError) {
    QSslServer peer;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(testIdentity().certificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(testIdentity().privateKeyPem, QSsl::Rsa, QSsl::Pem));
    peer.setSslConfiguration(configuration);
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    qint64 peerRead = 0;
    QObject::connect(&peer, &QSslServer::pendingConnectionAvailable, [&] {
        QSslSocket *accepted = static_cast<QSslSocket *>(peer.nextPendingConnection());
        QObject::connect(accepted, &QSslSocket::readyRead, accepted, [&peerRead, accepted] {
            peerRead += accepted->readAll().size();
            if (peerRead < 1024 * 1024) return;
            const linger reset{1, 0}; // closing with no linger sends a reset
            ::setsockopt(int(accepted->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            accepted->abort();
        });
    });

    TlsSocket socket(TlsContext::client());
    bool failed = false, disconnected = false;
    const QByteArray chunk(256 * 1024, 'x');
    QTimer writer; // writes on while there is room, as an upload does
    QObject::connect(&writer, &QTimer::timeout, [&] {
        if (!failed && socket.bytesToWrite() < chunk.size()) socket.write(chunk);
    });
    QObject::connect(&socket, &TlsSocket::encrypted, [&] { writer.start(0); });
    QObject::connect(&socket, &TlsSocket::errorOccurred, [&] { failed = true; });
    QObject::connect(&socket, &TlsSocket::disconnected, [&] { disconnected = true; });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), peer.serverPort(), only(fingerprintOf(testIdentity())));
    ASSERT_TRUE(waitUntil([&] { return failed && disconnected; }));
    EXPECT_GE(peerRead, 1024 * 1024);
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
}

} // namespace
