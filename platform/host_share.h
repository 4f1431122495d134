#pragma once

#include <QHostAddress>

namespace platform {

// The key under which a server counts what one host holds of what it shares
// between hosts: connections, body room, sessions, its turned-away requests of
// late. An IPv6 host takes whatever addresses it likes in its /64, so an IPv6
// address counts by its /64; an IPv4-mapped address counts as its IPv4
// address; an IPv4 address and the IPv6 loopback address count one by one.
QHostAddress hostShareKey(const QHostAddress &address);

} // namespace platform
