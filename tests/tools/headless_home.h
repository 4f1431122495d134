#pragma once

// Services of a home screen run without a window by a harness: nothing is
// advertised, and no network is swept or called for pairing.
#include "app/home/home_services.h"

namespace tools {

class SilentAdvertiser final : public quaylet::IdentityAdvertiser {
public:
    QCoro::Task<void> startAdvertising(quaylet::QrPeer) override { co_return; }
    QCoro::Task<void> stopAdvertising() override { co_return; }
    QCoro::Task<void> dispose() override { co_return; }
};

// A lost device stays lost: nothing sweeps for it.
class NoNetwork final : public quaylet::PeerNetwork {
public:
    QCoro::Task<void> announcePeer(nlohmann::ordered_json, quaylet::QrPeer) override { co_return; }
    QCoro::Task<void> testPeerConnection(quaylet::QrPeer) override { co_return; }
    QCoro::Task<QStringList> scanLanReceivers() override { co_return QStringList(); }
};

} // namespace tools
