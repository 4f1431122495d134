/*
 * Reads the size limit and the overflow count of the kernel's IPv4 neighbour table over rtnetlink,
 * behind systemNeighbourTable. SystemNeighbourTable::read opens a NETLINK_ROUTE socket, sends one
 * dump request for neighbour tables and walks the kernel's replies message by message. readingOf
 * parses a table message's attributes and gives a reading only when both NDTA_THRESH3 and
 * NDTA_STATS are present. The first reading found ends the call. The end of the dump, an error
 * message, a malformed length, or a receive failure or time-out gives nothing.
 */
#include "app/transfer/lan_sweep_neighbours.h"

#include "app/transfer/file_descriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quaylet {

namespace {

// Copies into a zeroed value with memcpy, so headers and attributes can be read at any offset of
// the buffer whatever its alignment; the caller must make sure that sizeof(T) bytes are there.
template <typename T>
T copyOf(const char *bytes) {
    T value{};
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The IPv4 table's own message of a dump (`payload` follows its netlink
// header), or nothing for another message: a per-interface one, which has no
// statistics, or another family's table.
std::optional<NeighbourTableReading> readingOf(const char *payload, size_t size) {
    if (size < sizeof(ndtmsg) || copyOf<ndtmsg>(payload).ndtm_family != AF_INET) return std::nullopt;
    std::optional<int> limit;
    std::optional<quint64> overflows;
    // Attributes start after the aligned ndtmsg, and each one's rta_len covers its own header and
    // value. A length shorter than a header, or one that runs past `size`, ends the walk instead
    // of reading beyond the payload.
    for (size_t offset = NLMSG_ALIGN(sizeof(ndtmsg)); offset + sizeof(rtattr) <= size;) {
        const auto attribute = copyOf<rtattr>(payload + offset);
        if (attribute.rta_len < sizeof(rtattr) || offset + attribute.rta_len > size) break;
        const char *value = payload + offset + RTA_LENGTH(0);
        const size_t length = attribute.rta_len - RTA_LENGTH(0);
        if (attribute.rta_type == NDTA_THRESH3 && length >= sizeof(__u32)) {
            // The threshold is a __u32; anything above INT_MAX is clamped, so the int limit never
            // turns negative.
            limit = static_cast<int>(std::min<__u32>(copyOf<__u32>(value), INT_MAX));
        } else if (attribute.rta_type == NDTA_STATS && length >= offsetof(ndt_stats, ndts_table_fulls) + sizeof(__u64)) {
            overflows = copyOf<__u64>(value + offsetof(ndt_stats, ndts_table_fulls));
        }
        offset += RTA_ALIGN(attribute.rta_len);
    }
    // A table message that lacks either value gives nothing, and the caller goes on to the next
    // message.
    if (!limit || !overflows) return std::nullopt;
    return NeighbourTableReading{*overflows, *limit};
}

class SystemNeighbourTable final : public NeighbourTable {
public:
    std::optional<NeighbourTableReading> read() const override {
        const FileDescriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
        if (socket.get() < 0) return std::nullopt;
        // The kernel answers at once; the limit only guards against one that never does.
        const timeval patience{0, 200'000};
        ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        struct {
            nlmsghdr header;
            ndtmsg table;
        } request{};
        // The family is asked for here, but readingOf checks it again on every message it gets.
        request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndtmsg));
        request.header.nlmsg_type = RTM_GETNEIGHTBL;
        request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        request.header.nlmsg_seq = 1;
        request.table.ndtm_family = AF_INET;
        // A zeroed sockaddr_nl with nl_pid 0 addresses the kernel.
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(socket.get(), &request, request.header.nlmsg_len, 0, reinterpret_cast<const sockaddr *>(&kernel),
                     sizeof kernel) < 0) {
            return std::nullopt;
        }
        // Room for the largest part of a dump that the kernel sends at once.
        static thread_local std::array<char, 32 * 1024> buffer;
        for (;;) {
            sockaddr_nl sender{};
            socklen_t senderSize = sizeof sender;
            const ssize_t received = ::recvfrom(socket.get(), buffer.data(), buffer.size(), 0,
                                                reinterpret_cast<sockaddr *>(&sender), &senderSize);
            // An interrupted receive is retried. Any other error, the 200 ms time-out or an empty
            // read gives nothing.
            if (received < 0 && errno == EINTR) continue;
            if (received <= 0) return std::nullopt;
            if (sender.nl_pid != 0) continue; // only the kernel's answer counts
            const auto size = static_cast<size_t>(received);
            for (size_t offset = 0; offset + sizeof(nlmsghdr) <= size;) {
                const auto header = copyOf<nlmsghdr>(buffer.data() + offset);
                // A header whose length cannot be right ends the reading instead of skipping
                // ahead.
                if (header.nlmsg_len < sizeof(nlmsghdr) || offset + header.nlmsg_len > size) return std::nullopt;
                if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) return std::nullopt;
                if (header.nlmsg_type == RTM_NEWNEIGHTBL) {
                    // The rest of the dump goes with the socket.
                    if (auto reading = readingOf(buffer.data() + offset + NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN))
                        return reading;
                }
                // At the end of this datagram the outer loop receives the next part of the dump.
                offset += NLMSG_ALIGN(header.nlmsg_len);
            }
        }
    }
};

} // namespace

// One instance, built on the first call; read keeps no state apart from the thread-local buffer.
const NeighbourTable &systemNeighbourTable() {
    static const SystemNeighbourTable table;
    return table;
}

} // namespace quaylet
