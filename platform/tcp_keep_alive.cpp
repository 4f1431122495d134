/*
 * Turns on TCP keep-alive with the header's timings, setting the options in order and stopping at
 * the first one the kernel refuses. Options set before that one stay in force.
 */
#include "platform/tcp_keep_alive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace platform {

namespace {

bool setOption(int fd, int level, int name, int value) {
    return ::setsockopt(fd, level, name, &value, sizeof(value)) == 0;
}

} // namespace

bool enableKeepAlive(qintptr descriptor) {
    if (descriptor < 0) return false;
    const int fd = int(descriptor);
    return setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, int(keepAliveIdle.count())) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, int(keepAliveInterval.count())) &&
           setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, keepAliveProbes) &&
           setOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT,
                     int(std::chrono::duration_cast<std::chrono::milliseconds>(unacknowledgedLimit).count()));
}

} // namespace platform
