#pragma once

#include "app/transfer/lan_sweep_neighbours.h"
#include "app/transfer/peer_client.h"
#include "app/transfer/transfer_context.h"

#include <QStringList>
#include <chrono>

#include <qcoro/qcorotask.h>

namespace platform {
class NetworkInterfaces;
}

namespace quaylet {

struct LanSweepOptions {
    // Addresses to probe; empty means every address of the local /24 networks.
    QStringList probeHosts;
    quint16 port = 42443;
    // Limit of each step of a probe: opening, the answer's head, the whole body.
    std::chrono::milliseconds stepTimeout = sweepStepTimeout;
    // The neighbour table that the probes fill; null where they take no entry
    // in it (loopback addresses).
    const NeighbourTable *neighbours = &systemNeighbourTable();
};

// For every local IPv4 address (loopback, link-local and the addresses of
// sidelined interfaces left out, see detail::isSidelinedInterface) the
// addresses .1 to .254 of its /24 network, in first-seen order, each once.
QStringList localSubnetHosts(const platform::NetworkInterfaces &interfaces);

// Asks every address for GET /api/info, 256 at a time, and gives the JSON
// texts of the valid answers in the order they completed. An answer counts only
// when its "fingerprint" is the hash of the certificate its own connection
// presented. A probe that fails for a reason of this machine (no buffer space,
// no free file descriptor, a full neighbour table) is tried again once the
// probes in flight have ended. Probes start no faster than the neighbour table
// makes room for their entries, so many networks take longer than a few.
QCoro::Task<QStringList> scanLanReceivers(TransferContext context, const platform::NetworkInterfaces &interfaces,
                                          LanSweepOptions options = {});

} // namespace quaylet
