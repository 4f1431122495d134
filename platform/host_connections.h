#pragma once

// How many connections each host holds on the HTTPS server, and what a new
// one of it gets. Internal to https_server.cpp.

#include <QHash>
#include <QHostAddress>

namespace platform::detail {

// Counts under hostShareKey, so a host's many addresses are one host: those it
// is served on, those being answered 503 because it had too many, and its 503
// answers of late.
//
// A host is served its share of the server's connections: `all` over the
// hosts connected (itself counted), and never fewer than `perHost`. A device
// alone may send as much at once as the server serves; beside others, each
// keeps its part.
class HostConnections {
public:
    // Beyond its share, as many as `perHost` connections of a host may be
    // answered 503 at a time, and in every `refusalWindowMicros`.
    HostConnections(int perHost, int all, qint64 refusalWindowMicros);

    enum class Admission { serve, answerBusy, close };
    // What a new connection from `peer` gets at `nowMicros`; it counts once
    // opened() is told.
    Admission admit(const QHostAddress &peer, qint64 nowMicros);
    int shareOf(const QHostAddress &peer) const;
    // Whether the host of `address` is served more connections than its share
    // once `newcomer` is counted among the hosts.
    bool isOverItsShare(const QHostAddress &address, const QHostAddress &newcomer) const;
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
    int all_;
    qint64 refusalWindowMicros_;
    QHash<QHostAddress, Count> counts_;
};

} // namespace platform::detail
