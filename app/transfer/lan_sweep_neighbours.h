#pragma once

#include <QtGlobal>
#include <optional>

namespace quaylet {

// What the kernel's table of IPv4 neighbours (the link addresses it looked up)
// says. There is one such table for the whole machine, shared by every network
// namespace, so other programs fill it too.
struct NeighbourTableReading {
    // How often since the machine started a new entry was refused because the
    // table was full. The packet that needed it is dropped without an error
    // reaching its sender: a connection attempt then just never gets through.
    quint64 overflows = 0;
    // The entries that the table holds at most.
    int limit = 0;
};

// Injected so that tests can make the table overflow at will.
class NeighbourTable {
public:
    virtual ~NeighbourTable() = default;
    // Nothing when the table cannot be read.
    virtual std::optional<NeighbourTableReading> read() const = 0;
};

// The kernel's table, asked over rtnetlink, which answers in any network namespace.
const NeighbourTable &systemNeighbourTable();

} // namespace quaylet
