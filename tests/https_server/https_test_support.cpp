/*
 * Supplies the HTTPS server tests with fixtures: self-signed RSA identities made once per process
 * and handed out as PEM, helpers that run the Qt event loop until a condition holds or after the
 * handshake pool drains, a parser for HTTP/1.1 responses with plain or chunked bodies, a
 * QSslSocket client on loopback, and an echo handler that logs each request. TlsClient's readyRead
 * handler appends to received_, which nextResponse drains through takeResponse while waitUntil
 * runs the loop.
 */
#include "tests/https_server/https_test_support.h"

#include "platform/tls_socket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <stdexcept>

namespace httptest {

namespace {

QByteArray bioBytes(BIO *bio) {
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The BIO's data has no terminating NUL, so the length is passed; QByteArray copies the bytes,
    // so the caller may free the BIO afterwards.
    return QByteArray(data, length);
}

TlsIdentity makeIdentity(const char *commonName) {
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *certificate = X509_new();
    if (!key || !certificate) throw std::runtime_error("cannot make a test identity");
    // The version field is zero-based: 2 means X.509 v3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    // Valid from now for 30 days: 3600 × 24 × 30 = 2,592,000 seconds.
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 30);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    // Issuer equals subject and the next line signs with the certificate's own key, so the
    // certificate is self-signed.
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());

    TlsIdentity identity;
    BIO *certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, certificate);
    identity.certificatePem = bioBytes(certBio);
    BIO *keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    identity.privateKeyPem = bioBytes(keyBio);
    BIO_free(keyBio);
    BIO_free(certBio);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return identity;
}

} // namespace

const TlsIdentity &testIdentity() {
    // A function-local static: the key is generated on the first call only, and later calls return
    // the same identity.
    static const TlsIdentity identity = makeIdentity("Quaylet-test");
    return identity;
}

const TlsIdentity &otherIdentity() {
    static const TlsIdentity identity = makeIdentity("Quaylet-other");
    return identity;
}

bool waitUntil(const std::function<bool()> &condition) {
    // A 60-second hang guard; the condition is checked before the deadline, so one that already
    // holds returns true at once.
    QDeadlineTimer guard(60'000);
    while (!condition()) {
        if (guard.hasExpired()) return false;
        // Waits up to 20 ms for new events each round, so the loop does not busy-spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void spinEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        // A server's handshake steps run on their workers and come back as events.
        platform::tlsHandshakePool().waitForDone();
        // Delivers what the workers posted before processEvents waits up to 2 ms for more.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 2);
    }
}

QByteArray Response::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        // Stored names are lower case, so only the query needs folding; the first match wins, and
        // a missing header gives an empty array, the same as an empty value.
        if (key == name.toLower()) return value;
    }
    return {};
}

std::optional<Response> takeResponse(const QByteArray &buffer, qsizetype &offset) {
    // The search starts at offset, so earlier responses are skipped; with no blank line yet
    // nothing is consumed.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n", offset);
    if (headEnd < 0) return std::nullopt;
    // Splitting on '\n' leaves '\r' at each line's end; the trimmed() calls below remove it.
    const QList<QByteArray> lines = buffer.mid(offset, headEnd - offset).split('\n');
    Response response;
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2) throw std::runtime_error("bad status line");
    // "HTTP/1.1 404 Not Found" splits into four parts, and the second gives 404.
    response.status = statusLine[1].toInt();
    qint64 length = 0;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        response.headers.append({name, value});
        // Without Content-Length and without chunking, the body is empty (length 0).
        if (name == "content-length") length = value.toLongLong();
        if (name == "transfer-encoding" && value.toLower() == "chunked") chunked = true;
    }
    if (!chunked) {
        // With the head ending at 100 and length 5, the body is bytes 104–108, the buffer must
        // hold 109 bytes, and offset becomes 109.
        if (buffer.size() < headEnd + 4 + length) return std::nullopt;
        response.body = buffer.mid(headEnd + 4, length);
        offset = headEnd + 4 + length;
        return response;
    }
    // Chunks: a size in hexadecimal, CRLF, the bytes, CRLF; a size of 0 ends.
    qsizetype at = headEnd + 4;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0) return std::nullopt;
        bool ok = false;
        // Base 16: "1a" gives 26; anything else on the size line, such as a chunk extension, fails
        // ok and throws.
        const qint64 size = buffer.mid(at, lineEnd - at).toLongLong(&ok, 16);
        if (!ok) throw std::runtime_error("bad chunk size");
        // Waits until the chunk's bytes and their CRLF are all present; for size 0 this is the
        // closing blank line.
        if (buffer.size() < lineEnd + 2 + size + 2) return std::nullopt;
        if (size == 0) {
            // Moves past the zero line's CRLF and the closing blank line's CRLF.
            offset = lineEnd + 4;
            return response;
        }
        response.body += buffer.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

std::optional<Response> takeResponse(QByteArray &buffer) {
    qsizetype offset = 0;
    std::optional<Response> response = takeResponse(buffer, offset);
    // Only a complete response is removed; an incomplete one leaves the buffer whole so later
    // bytes can be appended.
    if (response) buffer.remove(0, offset);
    return response;
}

TlsClient::TlsClient(quint16 port, const QHostAddress &from) {
    // Binding first chooses the source address; a null address skips it and the system picks.
    if (!from.isNull() && !socket_.bind(from)) throw std::runtime_error("cannot bind the test client");
    // The test identities are self-signed, so verification is off.
    socket_.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Small pieces leave at once: a test that trickles bytes must not wait on
    // Nagle's rule for the server to see them.
    QObject::connect(&socket_, &QAbstractSocket::connected, &socket_,
                     [this] { socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    QObject::connect(&socket_, &QIODevice::readyRead, &socket_, [this] {
        // While reading is stopped, bytes stay in the socket's capped buffer, so back-pressure
        // reaches the server.
        if (reading_) received_ += socket_.readAll();
    });
    QObject::connect(&socket_, &QAbstractSocket::errorOccurred, &socket_,
                     [this](QAbstractSocket::SocketError error) {
                         // Only the first error is kept; later ones, such as the close after an
                         // alert, do not overwrite it.
                         if (!sawError_) lastError_ = error;
                         sawError_ = true;
                     });
    // The connection starts here; callers then use waitEncrypted.
    socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
}

bool TlsClient::waitEncrypted() {
    // Also stops when the socket falls back to unconnected, so a refused handshake returns false
    // at once rather than after the guard; the final check tells the two apart.
    return waitUntil([this] { return socket_.isEncrypted() || socket_.state() == QAbstractSocket::UnconnectedState; }) &&
           socket_.isEncrypted();
}

// Buffered; it leaves only when the event loop runs.
void TlsClient::write(const QByteArray &bytes) { socket_.write(bytes); }

void TlsClient::stopReading() {
    reading_ = false;
    // A 16 KiB cap on what Qt pulls from the kernel keeps the rest in the kernel's buffers.
    socket_.setReadBufferSize(16 * 1024);
}

void TlsClient::resumeReading() {
    reading_ = true;
    // Zero means unlimited; readAll picks up what waited while stopped.
    socket_.setReadBufferSize(0);
    received_ += socket_.readAll();
}

std::optional<Response> TlsClient::nextResponse() {
    std::optional<Response> response;
    waitUntil([&] {
        // Parses anew each round; waiting ends on a whole response or a closed connection.
        response = takeResponse(received_);
        return response.has_value() || socket_.state() == QAbstractSocket::UnconnectedState;
    });
    // One more attempt covers bytes delivered by the last round before the guard expired.
    if (!response) response = takeResponse(received_);
    return response;
}

bool TlsClient::waitDisconnected() {
    return waitUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; });
}

} // namespace httptest

namespace httptest {

namespace {

QCoro::Task<void> echo(std::shared_ptr<RequestLog> log, std::shared_ptr<platform::HttpExchange> exchange) {
    SeenRequest seen{exchange->method(), exchange->target(), exchange->path(), {}, exchange->headers()};
    // Passes a 1 GiB (1 << 30) limit to readAll.
    seen.body = (co_await exchange->readAll(1LL << 30)).bytes();
    log->requests.append(seen);
    QList<QPair<QByteArray, QByteArray>> headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")}};
    // For example, POST /a?b=1 with path /a and body "xy" answers "POST /a?b=1 /a\nxy".
    QByteArray answer = seen.method + ' ' + seen.target + ' ' + seen.path + '\n' + seen.body;
    co_await exchange->respond(200, std::move(headers), std::move(answer));
}

} // namespace

platform::HttpHandler echoHandler(std::shared_ptr<RequestLog> log) {
    // Every exchange captures the same log, so all requests land in one list in arrival order.
    return [log](std::shared_ptr<platform::HttpExchange> exchange) { return echo(log, std::move(exchange)); };
}

} // namespace httptest
