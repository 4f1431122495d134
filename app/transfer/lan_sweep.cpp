#include "app/transfer/lan_sweep.h"

#include "platform/async.h"
#include "platform/clock.h"
#include "platform/https_client.h"
#include "platform/network_interfaces.h"

#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <nlohmann/json.hpp>

#include <memory>

namespace quaylet {

namespace {

using nlohmann::ordered_json;

constexpr qint64 maxAnswerBytes = 256 * 1024; // an identity is a few hundred bytes

bool isLinkLocal(const QString &address) { return address.startsWith(QLatin1String("169.254.")); }

// The answer text to keep, or nothing when the answer is not a valid identity
// of the certificate that presented it.
std::optional<QString> acceptedAnswer(int status, const QByteArray &body, const QString &presentedFingerprint) {
    if (status != 200) return std::nullopt;
    try {
        const ordered_json answer = ordered_json::parse(body.constData(), body.constData() + body.size());
        if (!answer.is_object()) return std::nullopt;
        const auto fingerprint = answer.find("fingerprint");
        const auto name = answer.find("deviceName");
        if (fingerprint == answer.end() || !fingerprint->is_string()) return std::nullopt;
        if (name == answer.end() || !name->is_string() || name->get<std::string>().empty()) return std::nullopt;
        if (QString::fromStdString(fingerprint->get<std::string>()) != presentedFingerprint) return std::nullopt;
        return QString::fromStdString(answer.dump());
    } catch (const std::exception &) {
        return std::nullopt; // malformed UTF-8 or JSON
    }
}

// One GET /api/info over its own TLS connection, each step under its own limit.
class Probe : public QObject {
public:
    Probe(const QString &host, quint16 port, std::chrono::milliseconds stepTimeout, platform::Clock &clock,
          std::function<void(std::optional<QString>)> done)
        : host_(host), port_(port), stepTimeout_(stepTimeout), clock_(clock), done_(std::move(done)) {
        // No fingerprint is known yet: any certificate may open the connection,
        // and the answer is then checked against the one presented.
        socket_.setPeerVerifyMode(QSslSocket::VerifyNone);
        // Probes go straight to the addresses of the local networks; a system
        // proxy would answer for hosts it is not, and asking for one per
        // probe would make launching the probes take longer than a step.
        socket_.setProxy(QNetworkProxy::NoProxy);
        auto config = socket_.sslConfiguration();
        config.setProtocol(QSsl::TlsV1_2OrLater);
        socket_.setSslConfiguration(config);
        connect(&socket_, &QSslSocket::encrypted, this, &Probe::onEncrypted);
        connect(&socket_, &QSslSocket::readyRead, this, &Probe::onReadyRead);
        connect(&socket_, &QSslSocket::disconnected, this, &Probe::onDisconnected);
        connect(&socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError) finish(std::nullopt);
        });
        armStep();
        socket_.connectToHostEncrypted(host_, port_);
    }

    ~Probe() override {
        if (timer_) timer_->cancel();
        socket_.disconnect(this);
    }

    void stop() { finish(std::nullopt); }

private:
    enum class Step { opening, head, body, done };

    void armStep() {
        if (timer_) timer_->cancel();
        timer_ = clock_.schedule(stepTimeout_, [this] { finish(std::nullopt); });
    }

    void onEncrypted() {
        fingerprint_ = platform::certificateFingerprint(socket_.peerCertificate());
        step_ = Step::head;
        armStep();
        const QByteArray request = "GET /api/info HTTP/1.1\r\nHost: " + host_.toUtf8() + ':' + QByteArray::number(port_) +
                                   "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
        socket_.write(request);
    }

    void onReadyRead() {
        buffer_ += socket_.readAll();
        if (buffer_.size() > maxAnswerBytes) return finish(std::nullopt);
        if (step_ == Step::head) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) return;
            if (!parseHead(buffer_.left(end))) return finish(std::nullopt);
            buffer_.remove(0, end + 4);
            step_ = Step::body;
            armStep();
        }
        if (step_ == Step::body && contentLength_ >= 0 && buffer_.size() >= contentLength_) {
            buffer_.truncate(contentLength_);
            finish(acceptedAnswer(status_, buffer_, fingerprint_));
        }
    }

    void onDisconnected() {
        // Without a length the body ends with the connection.
        if (step_ == Step::body && contentLength_ < 0) return finish(acceptedAnswer(status_, buffer_, fingerprint_));
        finish(std::nullopt);
    }

    bool parseHead(const QByteArray &head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.")) return false;
        bool ok = false;
        status_ = statusLine[1].toInt(&ok);
        if (!ok) return false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length") {
                contentLength_ = value.toLongLong(&ok);
                if (!ok || contentLength_ < 0 || contentLength_ > maxAnswerBytes) return false;
            } else if (name == "transfer-encoding") {
                return false; // receivers answer with a length; anything else is not one of them
            }
        }
        return true;
    }

    void finish(std::optional<QString> answer) {
        if (step_ == Step::done) return;
        step_ = Step::done;
        if (timer_) timer_->cancel();
        socket_.abort();
        auto done = std::move(done_);
        done(std::move(answer));
    }

    QString host_;
    quint16 port_;
    std::chrono::milliseconds stepTimeout_;
    platform::Clock &clock_;
    std::function<void(std::optional<QString>)> done_;
    QSslSocket socket_;
    std::shared_ptr<platform::TimerHandle> timer_;
    Step step_ = Step::opening;
    QString fingerprint_;
    QByteArray buffer_;
    int status_ = 0;
    qint64 contentLength_ = -1;
};

} // namespace

QStringList localSubnetHosts(const platform::NetworkInterfaces &interfaces) {
    QStringList hosts;
    QSet<QString> seenNetworks;
    for (const auto &address : interfaces.ipv4Addresses()) {
        if (address.loopback || address.address.startsWith(QLatin1String("127.")) || isLinkLocal(address.address)) continue;
        const QStringList parts = address.address.split(QLatin1Char('.'));
        if (parts.size() != 4) continue;
        const QString network = parts.mid(0, 3).join(QLatin1Char('.'));
        if (seenNetworks.contains(network)) continue;
        seenNetworks.insert(network);
        for (int last = 1; last <= 254; ++last) hosts.append(network + QLatin1Char('.') + QString::number(last));
    }
    return hosts;
}

QCoro::Task<QStringList> scanLanReceivers(TransferContext context, const platform::NetworkInterfaces &interfaces,
                                          LanSweepOptions options) {
    const QStringList hosts = options.probeHosts.isEmpty() ? localSubnetHosts(interfaces) : options.probeHosts;
    if (hosts.isEmpty()) co_return QStringList{};

    platform::Clock &clock = context.clock ? *context.clock : platform::systemClock();
    auto answers = std::make_shared<QStringList>();
    auto pending = std::make_shared<int>(static_cast<int>(hosts.size()));
    platform::VoidCompleter allEnded;
    std::vector<std::unique_ptr<Probe>> probes;
    probes.reserve(hosts.size());
    for (const QString &host : hosts) {
        probes.push_back(std::make_unique<Probe>(host, options.port, options.stepTimeout, clock,
                                                 [answers, pending, allEnded](std::optional<QString> answer) mutable {
                                                     if (answer) answers->append(*answer);
                                                     if (--*pending == 0) allEnded.complete({});
                                                 }));
    }
    co_await allEnded;
    co_return *answers;
}

} // namespace quaylet
