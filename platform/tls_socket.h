#pragma once

// One TLS connection over a TCP socket, driven by the event loop. Records pass
// through memory buffers, so OpenSSL never touches the socket itself, and the
// OpenSSL context is the shared one of its side (see tls_context.h): a fresh
// connection costs its handshake and little more. A server's handshake runs
// on the handshake workers, so that its signature never holds the event loop.
// Offers what the HTTPS client and server need of a socket.

#include "platform/tls_context.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QThreadPool;
using BIO = struct bio_st;

namespace platform {

// The threads on which servers' TLS handshakes run, apart from the event loop
// and from every other pool.
QThreadPool &tlsHandshakePool();

class TlsSocket : public QObject, private TlsClientConnection {
    Q_OBJECT
public:
    // Decides on the server's certificate, given as its fingerprint (lower-case
    // hexadecimal SHA-256 of its DER form).
    using CertificateCheck = std::function<bool(const QString &fingerprint)>;

    // A null context makes a plain TCP socket with the same interface: what
    // arrives is handed out as it came and nothing is encrypted.
    explicit TlsSocket(std::shared_ptr<TlsContext> context, QObject *parent = nullptr);
    ~TlsSocket() override;

    // Client side: connects, then shakes hands; encrypted() follows only once
    // `accept` took the server's certificate, before a byte is written. A
    // session kept from an earlier connection to the same address is offered
    // again only when `accept` takes the certificate it was made with.
    void connectToHostEncrypted(const QString &host, quint16 port, CertificateCheck accept);
    // Server side: adopts an accepted connection, then waits for the client's hello.
    bool setSocketDescriptor(qintptr descriptor);
    void startServerEncryption();

    void setSocketOption(QAbstractSocket::SocketOption option, const QVariant &value);
    // The TCP socket's own, for options Qt does not offer; -1 while there is none.
    qintptr socketDescriptor() const;
    // Decrypted bytes held unread at most (0: no limit); past it the socket
    // reads no further, so the peer's sending waits on TCP.
    void setReadBufferSize(qint64 size);
    qint64 readBufferSize() const { return readLimit_; }

    QAbstractSocket::SocketState state() const;
    bool isEncrypted() const { return encrypted_; }
    bool isSessionResumed() const;
    // The fingerprint of the server's certificate (client side).
    QString peerFingerprint() const { return fingerprint_; }
    // The handshake ended because `accept` refused the certificate.
    bool certificateRejected() const { return certificateRejected_; }
    QString errorString() const;

    qint64 bytesAvailable() const { return plain_.size(); }
    QByteArray read(qint64 maxSize);
    QByteArray readAll() { return read(plain_.size()); }
    qint64 skip(qint64 maxSize);
    // Encrypts and hands the bytes to the kernel at once; before the handshake
    // has ended they wait for it.
    void write(const QByteArray &data);
    // Bytes given to write() that the kernel has not taken yet.
    qint64 bytesToWrite() const;
    // Sends the TLS close notify, then closes once everything is written.
    void disconnectFromHost();
    void abort();

signals:
    void connected(); // TCP, before the handshake
    void encrypted();
    void readyRead();
    void bytesWritten(qint64 bytes);
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);

private:
    // What one step of a server's handshake on a worker came to.
    struct HandshakeStep {
        int result = 0;
        int error = 0;   // SSL_get_error's, when the step did not finish the handshake
        QString failure; // OpenSSL's reason, read on the worker whose error queue holds it
    };
    // Runs on a handshake worker while the socket leaves the SSL object and
    // its buffers alone; `ssl` keeps them alive should the socket go meanwhile.
    static HandshakeStep runHandshakeStep(std::shared_ptr<SSL> ssl);

    bool acceptsCertificate(const QString &fingerprint) override;
    void sessionIssued(SSL_SESSION *session) override;

    bool makeSsl(); // false once failed
    void onTcpConnected();
    void onTcpReadable();
    void onTcpBytesWritten(qint64 bytes);
    void onTcpError(QAbstractSocket::SocketError error);
    void onTcpDisconnected();
    // Runs the handshake and decrypts what has arrived, up to the read limit
    // unless `toTheEnd`; then tells what happened.
    void advance(bool toTheEnd = false);
    bool shakeHands(bool &justEncrypted); // false once failed
    // A server's handshake: each step runs on a handshake worker, and its end
    // advances the socket again on the event loop.
    bool shakeHandsOnWorker(bool &justEncrypted);
    void startHandshakeStep();
    bool handshakeDone(bool &justEncrypted);
    bool decrypt(bool toTheEnd);          // false once failed
    bool feedFromTcp();
    void readPlain(bool toTheEnd);
    void noteTcpFailure();
    void reportTcpFailure();
    void flushOut();
    // Encrypts what TLS takes of `data` and hands the records to the kernel;
    // answers how many bytes it took: fewer when TLS must first hear from the
    // peer, -1 once the connection failed.
    qsizetype encrypt(const char *data, qsizetype size);
    void writePending();
    void failTls(const QString &message);
    void reportPeerClosed();
    void reportDisconnected();
    void pullLater();

    std::shared_ptr<TlsContext> context_;
    QTcpSocket *tcp_;
    std::shared_ptr<SSL> sslOwner_; // shared with a handshake step that runs on a worker
    SSL *ssl_ = nullptr;
    BIO *in_ = nullptr;  // records from the network, for OpenSSL
    BIO *out_ = nullptr; // records from OpenSSL, for the network
    CertificateCheck accept_;
    QString address_; // host:port of a client connection, where its sessions are kept
    QString fingerprint_;
    QString errorString_;
    QByteArray plain_;      // decrypted, not yet read
    QByteArray pendingOut_; // written before TLS could take it: during the handshake, or while it waits on the peer
    int retryLength_ = 0;   // length of the write TLS asked to repeat
    int writeStalls_ = 0;   // handshake steps on a worker that could not write
    std::optional<HandshakeStep> stepDone_;
    qint64 readLimit_ = 0;
    qint64 writtenLater_ = 0; // bytesWritten reported from inside a call of ours, told afterwards
    int busy_ = 0;            // depth of calls into OpenSSL and the TCP socket
    bool handshaking_ = false;
    bool handshakeOnWorkers_ = false;
    bool stepRunning_ = false; // a handshake step owns the SSL object and its buffers until it ends
    bool encrypted_ = false;
    bool failed_ = false;
    bool certificateRejected_ = false;
    bool closeNotified_ = false; // the peer's close notify arrived
    bool endReported_ = false;
    bool disconnectReported_ = false;
    bool shutdownSent_ = false;
    bool pullPending_ = false;
    bool failureNoted_ = false; // a read or write of the TCP socket failed without a signal of its own
    bool stoppedAtLimit_ = false; // decrypting paused with the read limit reached
};

} // namespace platform
