/*
 * Turns a peer address into the key for its per-host counts: mapped IPv4 becomes plain IPv4, and
 * other non-loopback IPv6 is cut to its /64.
 */
#include "platform/host_share.h"

#include <algorithm>
#include <iterator>

namespace platform {

QHostAddress hostShareKey(const QHostAddress &address) {
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4) return QHostAddress(ipv4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol || address.isLoopback()) return address;
    Q_IPV6ADDR bytes = address.toIPv6Address();
    // Zeroing bytes 8–15 keeps only the /64 prefix, so 2001:db8::1 and 2001:db8::2 share one key.
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    return QHostAddress(bytes);
}

} // namespace platform
