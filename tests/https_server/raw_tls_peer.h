#pragma once

// Blocking OpenSSL peers on threads of their own, for what a Qt socket cannot
// do or tell: offer chosen suites, renegotiate, and see whether the other side
// ended with an alert or a close notify. The test's own thread keeps running
// the event loop meanwhile.

#include "tests/https_server/https_test_support.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

namespace httptest {

struct RawTlsSettings {
    bool tls12Only = false;
    QByteArray tls12Suites; // the TLS 1.2 suites offered or accepted; empty: OpenSSL's own choice
};

// What a raw peer saw, readable once done() holds.
struct RawTlsOutcome {
    bool handshook = false;
    qint64 bytesRead = 0;
    QByteArray received;
    bool closeNotify = false; // the stream ended with the other side's close notify
    QString failure;          // OpenSSL's reason for the first failure, empty when none
};

// Connects to 127.0.0.1:`port`, shakes hands, writes `send`, then reads until
// the stream ends (or, with `renegotiate`, asks for a renegotiation first).
class RawTlsClient {
public:
    RawTlsClient(quint16 port, RawTlsSettings settings, QByteArray send = {}, bool renegotiate = false);
    ~RawTlsClient();
    bool handshook() const { return handshook_; }
    bool done() const { return done_; }
    const RawTlsOutcome &outcome() const { return outcome_; }

private:
    void run(quint16 port, RawTlsSettings settings, QByteArray send, bool renegotiate);

    RawTlsOutcome outcome_;
    std::atomic<bool> handshook_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Listens on 127.0.0.1 and serves one connection with `identity`: reads until
// the stream ends; with `renegotiateAfter` >= 0 it asks for a renegotiation once
// that many bytes have arrived, and reads on.
class RawTlsServer {
public:
    RawTlsServer(const TlsIdentity &identity, RawTlsSettings settings, qint64 renegotiateAfter = -1);
    ~RawTlsServer();
    quint16 port() const { return port_; }
    bool done() const { return done_; }
    const RawTlsOutcome &outcome() const { return outcome_; }

private:
    void run(TlsIdentity identity, RawTlsSettings settings, qint64 renegotiateAfter);

    int listener_ = -1;
    quint16 port_ = 0;
    RawTlsOutcome outcome_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace httptest
