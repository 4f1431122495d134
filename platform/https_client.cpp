#include "platform/https_client.h"

#include "platform/async.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>

namespace platform {

QString certificateFingerprint(const QSslCertificate &certificate) {
    if (certificate.isNull()) return {};
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

CertificateAcceptor pinnedCertificate(QString fingerprint) {
    return [fingerprint = std::move(fingerprint)](const QSslCertificate &certificate) {
        return !certificate.isNull() && certificateFingerprint(certificate) == fingerprint;
    };
}

QByteArray HttpsResponse::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

QUrl httpsUrl(const QString &host, int port, const QString &path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

namespace {

// A sequential device over a chunk producer. The network layer pulls from it on
// the event loop; a chunk is fetched only when the previous one is used up, so
// at most one chunk is held here.
class ChunkStreamDevice : public QIODevice {
public:
    ChunkStreamDevice(StreamedBody body, std::function<void(std::exception_ptr)> onFailure)
        : body_(std::move(body)), onFailure_(std::move(onFailure)) {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    qint64 size() const override { return body_.length; }
    bool atEnd() const override { return ended_ && position_ >= chunk_.size(); }
    qint64 bytesAvailable() const override {
        return (chunk_.size() - position_) + QIODevice::bytesAvailable() + (ended_ ? 0 : 1);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        // After a failure nothing more is offered; the queued abort ends the request.
        if (failed_) return 0;
        if (position_ >= chunk_.size()) {
            if (ended_) return -1;
            if (!fetch()) return failed_ ? 0 : -1;
        }
        const qint64 count = std::min<qint64>(maxSize, chunk_.size() - position_);
        memcpy(data, chunk_.constData() + position_, size_t(count));
        position_ += count;
        delivered_ += count;
        if (position_ >= chunk_.size() && body_.onChunkTaken) body_.onChunkTaken(chunk_.size());
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool fetch() {
        try {
            std::optional<QByteArray> next;
            do {
                next = body_.nextChunk();
            } while (next && next->isEmpty());
            if (!next) {
                ended_ = true;
                chunk_.clear();
                position_ = 0;
                if (delivered_ != body_.length) {
                    fail(std::make_exception_ptr(
                        QuayletError(QStringLiteral("The request body ended after %1 of %2 bytes.")
                                         .arg(delivered_)
                                         .arg(body_.length))));
                }
                return false;
            }
            if (delivered_ + next->size() > body_.length) {
                fail(std::make_exception_ptr(
                    QuayletError(QStringLiteral("The request body is longer than its %1 bytes.").arg(body_.length))));
                return false;
            }
            chunk_ = std::move(*next);
            position_ = 0;
            return true;
        } catch (...) {
            fail(std::current_exception());
            return false;
        }
    }

    void fail(std::exception_ptr error) {
        failed_ = true;
        setErrorString(describeError(error));
        // Abort from the event loop, not from inside the network layer's read.
        QMetaObject::invokeMethod(
            this, [callback = onFailure_, error] { callback(error); }, Qt::QueuedConnection);
    }

    StreamedBody body_;
    std::function<void(std::exception_ptr)> onFailure_;
    QByteArray chunk_;
    qint64 position_ = 0;
    qint64 delivered_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

class HttpsClient::Request : public HttpsRequest, public std::enable_shared_from_this<Request> {
public:
    Request(QString hostText, CertificateAcceptor acceptor) : host_(std::move(hostText)), accept_(std::move(acceptor)) {}

    QCoro::Task<HttpsResponse> response() override { co_return co_await completer_; }

    void abort(std::exception_ptr failure) override {
        if (completer_.isCompleted()) return;
        completer_.fail(std::move(failure));
        cancelConnectTimer();
        if (reply_) reply_->abort();
        self_.reset();
    }

    void attach(QNetworkReply *reply, QIODevice *body, Clock &clock, std::chrono::milliseconds connectTimeout) {
        reply_ = reply;
        self_ = shared_from_this();
        if (body) body->setParent(reply);
        std::weak_ptr<Request> weak = weak_from_this();
        const QString host = host_;
        connectTimer_ = clock.schedule(connectTimeout, [weak, host, connectTimeout] {
            if (auto self = weak.lock()) {
                self->abort(std::make_exception_ptr(NetworkError(
                    connectTimeout.count() % 1000 == 0
                        ? QStringLiteral("Could not connect to %1 within %2 seconds.")
                              .arg(host)
                              .arg(connectTimeout.count() / 1000)
                        : QStringLiteral("Could not connect to %1 within %2 milliseconds.")
                              .arg(host)
                              .arg(connectTimeout.count()),
                    true)));
            }
        });

        auto connected = [weak] {
            if (auto self = weak.lock()) self->cancelConnectTimer();
        };
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [weak, reply](const QList<QSslError> &errors) {
            auto self = weak.lock();
            if (!self) return;
            QSslCertificate presented = reply->sslConfiguration().peerCertificate();
            if (presented.isNull()) {
                for (const QSslError &error : errors) {
                    if (!error.certificate().isNull()) {
                        presented = error.certificate();
                        break;
                    }
                }
            }
            if (self->accepts(presented)) reply->ignoreSslErrors();
        });
        // Checked again once encrypted: a certificate that some authority vouches
        // for raises no sslErrors, and must still match. Aborting here comes before
        // the request is written.
        QObject::connect(reply, &QNetworkReply::encrypted, reply, [weak, reply] {
            auto self = weak.lock();
            if (!self) return;
            const QSslCertificate presented = reply->sslConfiguration().peerCertificate();
            if (!self->accepts(presented)) {
                self->abort(std::make_exception_ptr(
                    NetworkError(QStringLiteral("The certificate of %1 is not the one recorded for it.").arg(self->host_))));
                return;
            }
            self->cancelConnectTimer();
        });
        QObject::connect(reply, &QNetworkReply::requestSent, reply, connected);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, connected);
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [weak](qint64 sent, qint64) {
            if (sent <= 0) return;
            if (auto self = weak.lock()) self->cancelConnectTimer();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
            if (auto self = weak.lock()) self->finish(reply);
            reply->deleteLater();
        });
    }

    void cancelConnectTimer() {
        if (connectTimer_) connectTimer_->cancel();
        connectTimer_.reset();
    }

private:
    bool accepts(const QSslCertificate &certificate) {
        if (!certificate.isNull()) fingerprint_ = certificateFingerprint(certificate);
        return accept_ && accept_(certificate);
    }

    void finish(QNetworkReply *reply) {
        cancelConnectTimer();
        auto keep = self_;
        self_.reset();
        if (completer_.isCompleted()) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || !isHttpStatusError(reply->error())) {
            completer_.fail(NetworkError(reply->errorString()));
            return;
        }
        HttpsResponse response;
        response.status = status.toInt();
        for (const auto &pair : reply->rawHeaderPairs()) response.headers.append({pair.first, pair.second});
        response.body = reply->readAll();
        response.peerFingerprint = fingerprint_.isEmpty()
                                       ? certificateFingerprint(reply->sslConfiguration().peerCertificate())
                                       : fingerprint_;
        completer_.complete(std::move(response));
    }

    QString host_;
    CertificateAcceptor accept_;
    QString fingerprint_;
    QPointer<QNetworkReply> reply_;
    std::shared_ptr<TimerHandle> connectTimer_;
    std::shared_ptr<Request> self_; // keeps the request alive while it runs
    Completer<HttpsResponse> completer_;
};

HttpsClient::HttpsClient(HttpsClientOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options)), manager_(new QNetworkAccessManager(this)) {
    manager_->setProxy(QNetworkProxy::NoProxy);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager_->setStrictTransportSecurityEnabled(false);
    manager_->setCookieJar(nullptr);
}

HttpsClient::~HttpsClient() { close(); }

std::shared_ptr<HttpsClient::Request> HttpsClient::start(const QByteArray &method, const QUrl &url,
                                                         const HttpHeaders &headers, QByteArray body,
                                                         std::optional<StreamedBody> streamed) {
    auto request = std::make_shared<Request>(url.host(), options_.acceptCertificate);
    requests_.removeIf([](const std::weak_ptr<Request> &r) { return r.expired(); });
    requests_.append(request);

    QNetworkRequest qrequest(url);
    qrequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    qrequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    qrequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qrequest.setTransferTimeout(0);

    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // No authority is trusted, so every certificate reaches the acceptor.
    ssl.setCaCertificates({});
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
    qrequest.setSslConfiguration(ssl);

    for (const auto &[name, value] : headers) qrequest.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    QIODevice *device = nullptr;
    if (streamed) {
        qrequest.setHeader(QNetworkRequest::ContentLengthHeader, streamed->length);
        // Without this Qt reads the whole sequential body into memory first.
        qrequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        std::weak_ptr<Request> weak = request;
        device = new ChunkStreamDevice(std::move(*streamed), [weak](std::exception_ptr error) {
            if (auto self = weak.lock()) self->abort(error);
        });
        reply = manager_->sendCustomRequest(qrequest, method, device);
    } else if (!body.isEmpty() || method == "POST" || method == "PUT") {
        reply = manager_->sendCustomRequest(qrequest, method, body);
    } else {
        reply = manager_->sendCustomRequest(qrequest, method);
    }
    request->attach(reply, device, options_.clock ? *options_.clock : systemClock(), options_.connectTimeout);
    return request;
}

std::shared_ptr<HttpsRequest> HttpsClient::send(const QByteArray &method, const QUrl &url, HttpHeaders headers,
                                                QByteArray body) {
    return start(method, url, headers, std::move(body), std::nullopt);
}

std::shared_ptr<HttpsRequest> HttpsClient::sendStreamed(const QByteArray &method, const QUrl &url,
                                                        HttpHeaders headers, StreamedBody body) {
    return start(method, url, headers, {}, std::move(body));
}

QCoro::Task<HttpsResponse> HttpsClient::request(QByteArray method, QUrl url, HttpHeaders headers, QByteArray body) {
    auto pending = send(method, url, std::move(headers), std::move(body));
    co_return co_await pending->response();
}

void HttpsClient::close() {
    const auto requests = std::move(requests_);
    requests_.clear();
    for (const auto &weak : requests) {
        if (auto request = weak.lock()) {
            request->abort(std::make_exception_ptr(NetworkError(QStringLiteral("The connection was closed."))));
        }
    }
    manager_->clearConnectionCache();
}

} // namespace platform
