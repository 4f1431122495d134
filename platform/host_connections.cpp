#include "platform/host_connections.h"

#include "platform/host_share.h"

namespace platform::detail {

HostConnections::HostConnections(int perHost, qint64 refusalWindowMicros)
    : perHost_(perHost), refusalWindowMicros_(refusalWindowMicros) {}

HostConnections::Admission HostConnections::admit(const QHostAddress &peer, qint64 nowMicros) {
    const QHostAddress host = hostShareKey(peer);
    const auto found = counts_.constFind(host);
    if (found == counts_.cend() || found->served < perHost_) return Admission::serve;
    // Answering 503 costs a handshake: a host gets as many of those at a time,
    // and in every few seconds, as it may hold connections; beyond that its
    // connections are closed at once.
    Count &count = counts_[host];
    if (nowMicros - count.refusalsSinceMicros >= refusalWindowMicros_) {
        count.refusalsSinceMicros = nowMicros;
        count.recentRefusals = 0;
    }
    const bool mayAnswer = count.refused < perHost_ && count.recentRefusals < perHost_;
    return mayAnswer ? Admission::answerBusy : Admission::close;
}

void HostConnections::opened(const QHostAddress &peer, bool answeredBusy) {
    Count &count = counts_[hostShareKey(peer)];
    if (answeredBusy) {
        ++count.refused;
        ++count.recentRefusals;
    } else {
        ++count.served;
    }
}

void HostConnections::ended(const QHostAddress &peer, bool answeredBusy) {
    const auto found = counts_.find(hostShareKey(peer));
    if (found == counts_.end()) return;
    (answeredBusy ? found->refused : found->served) -= 1;
    if (found->served <= 0 && found->refused <= 0) counts_.erase(found);
}

} // namespace platform::detail
