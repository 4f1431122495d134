/*
 * Keeps per-host counts of served and 503-answered connections, keyed by hostShareKey, and decides
 * from them what each newcomer gets. admit() only reads the counts, apart from resetting the
 * refusal window. The caller must then report opened() with the same answeredBusy flag, and
 * ended() when the connection closes. ended() erases a host's entry once both counts reach zero.
 */
#include "platform/host_connections.h"

#include "platform/host_share.h"

#include <algorithm>

namespace platform::detail {

HostConnections::HostConnections(int perHost, int all, qint64 refusalWindowMicros)
    : perHost_(perHost), all_(all), refusalWindowMicros_(refusalWindowMicros) {}

int HostConnections::shareOf(const QHostAddress &peer) const {
    const auto own = counts_.constFind(hostShareKey(peer));
    // The peer counts as one more host unless it is already served, so hosts is never zero. For
    // example, with all 60, two other hosts served and a new peer, the share is 60/3 = 20, floored
    // at perHost.
    int hosts = own != counts_.cend() && own->served > 0 ? 0 : 1;
    for (const Count &count : counts_) hosts += count.served > 0 ? 1 : 0;
    return std::max(perHost_, all_ / hosts);
}

bool HostConnections::isOverItsShare(const QHostAddress &address, const QHostAddress &newcomer) const {
    const QHostAddress host = hostShareKey(address);
    // A host is never over its share against a newcomer of its own.
    if (host == hostShareKey(newcomer)) return false;
    return counts_.value(host).served > shareOf(newcomer);
}

HostConnections::Admission HostConnections::admit(const QHostAddress &peer, qint64 nowMicros) {
    const QHostAddress host = hostShareKey(peer);
    const auto found = counts_.constFind(host);
    if (found == counts_.cend() || found->served < shareOf(peer)) return Admission::serve;
    // Answering 503 costs a handshake: a host gets as many of those at a time,
    // and in every few seconds, as it may hold connections; beyond that its
    // connections are closed at once.
    Count &count = counts_[host];
    // Once a window has passed since the last reset, the count of recent refusals starts again.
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
