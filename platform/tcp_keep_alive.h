#pragma once

#include <QtGlobal>
#include <chrono>

namespace platform {

// Keep-alive probes on a connection that carries no bytes: a peer that is
// gone (powered off, out of range) is found this long after the last byte,
// however long the wait for an answer may otherwise last. A peer that is alive
// but busy answers the probes from its kernel and is never cut by them.
inline constexpr std::chrono::seconds keepAliveIdle{30};
inline constexpr std::chrono::seconds keepAliveInterval{10};
inline constexpr int keepAliveProbes = 3;
// Probes are sent only while nothing is on its way: bytes left unacknowledged
// (a request's last ones when its answer's wait began) end the connection
// after as long, instead of after the kernel's quarter of an hour of
// retransmissions.
inline constexpr std::chrono::seconds unacknowledgedLimit = keepAliveIdle + keepAliveInterval * keepAliveProbes;

// Turns keep-alive on for the TCP socket `descriptor` with the timings above;
// false when the kernel refused one of them.
bool enableKeepAlive(qintptr descriptor);

} // namespace platform
