#pragma once

// How many connections each host holds on the HTTPS server, and what a new
// one of it gets. Internal to https_server.cpp.

#include <QHash>
#include <QHostAddress>

namespace platform::detail {

// Counts under hostShareKey, so a host's many addresses are one host: those it
// is served on, those being answered 503 because it had too many, and its 503
// answers of late.
class HostConnections {
public:
    // `perHost` connections are served at a time; as many beyond them may be
    // answered 503 at a time, and in every `refusalWindowMicros`.
    HostConnections(int perHost, qint64 refusalWindowMicros);

    enum class Admission { serve, answerBusy, close };
    // What a new connection from `peer` gets at `nowMicros`; it counts once
    // opened() is told.
    Admission admit(const QHostAddress &peer, qint64 nowMicros);
    void opened(const QHostAddress &peer, bool answeredBusy);
    void ended(const QHostAddress &peer, bool answeredBusy);
    void clear() { counts_.clear(); }

private:
    struct Count {
        int served = 0;
        int refused = 0;
        int recentRefusals = 0;
        qint64 refusalsSinceMicros = 0;
    };

    int perHost_;
    qint64 refusalWindowMicros_;
    QHash<QHostAddress, Count> counts_;
};

} // namespace platform::detail
