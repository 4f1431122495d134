#pragma once

#include "app/home/restored_list.h"
#include "app/transfer/qr_identity_io.h"

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

class QuayletHomeState;
class SyncController;

// The paired devices: their stored list, the last device sent to, pairing by
// Bluetooth, by network sweep and by accepted requests, introductions, tests
// and removal, and the removal of devices whose identity expired.
class PairingController : public std::enable_shared_from_this<PairingController> {
public:
    // At most this many unknown devices wait to be asked about; announcements
    // of further ones are dropped.
    static constexpr int maxPendingRequests = 16;

    PairingController(std::shared_ptr<QuayletHomeState> state, std::shared_ptr<SyncController> sync)
        : state_(std::move(state)), sync_(std::move(sync)) {}

    // Restores "saved_peers" ahead of devices added meanwhile. Never fails.
    QCoro::Task<void> loadSavedPeers();
    // Restores the device last sent to. Never fails.
    QCoro::Task<void> loadLastDevice();
    // Drops the devices whose identity expired, with their sync profiles; the
    // profiles' checkpoints stay stored.
    void pruneExpiredPeers();
    // Stores the paired devices. Until the stored list was read nothing is
    // written, so an early pairing cannot overwrite it; a save asked for
    // meanwhile is made right after the restore. Stored text that could not be
    // read as the list is kept under "saved_peers_unreadable" by the next
    // save. Never fails.
    QCoro::Task<void> savePeers();

    // Pairs with the identity `text`: it goes to the front of the list (in
    // place of an entry with its id), expired devices leave the list, and,
    // with `reciprocal`, this device announces itself to it. An identity that
    // is invalid, expired or this device's own is told in a note and changes
    // nothing. Answers whether the device was added; other failures are
    // passed on.
    bool addPeer(const QString &text, bool reciprocal = true);
    // Announces `payload` to the peer and forgets the outcome.
    void announceQuietly(QrPeer peer, nlohmann::ordered_json payload);
    // One pairing announcement the receiving server took. An unknown device
    // becomes a request that the user is asked about; a known one changes
    // nothing, but when it comes as an introduction this device announces
    // itself to the stored, pinned identity.
    void requestConnection(const nlohmann::ordered_json &announcement);
    // Asks about the waiting requests one dialog at a time, oldest first.
    QCoro::Task<void> askPendingRequests();
    // Sweeps the local networks and pairs with the device the user takes. One
    // sweep at a time: a press while one runs does nothing.
    QCoro::Task<void> scanNetwork();
    // The Bluetooth scanner page, then pairing with the device picked there.
    QCoro::Task<void> scanBle();
    void selectPeer(const QrPeer &peer);
    // Introduces two paired devices to each other, in one direction or, when
    // that fails, the other.
    QCoro::Task<void> connectPair(QrPeer first, QrPeer second);
    // Forgets the device and its sync profiles, without asking; the profiles'
    // checkpoints stay stored.
    void removePeer(const QrPeer &peer);
    // Tests the connection to the device. One test at a time, as the device
    // list shows: a test asked for while one runs does nothing.
    QCoro::Task<void> testPeer(QrPeer peer);

    bool sweeping() const { return sweeping_; }

private:
    // Reads the stored list and puts it ahead of the devices added meanwhile;
    // throws when it cannot.
    void restoreSavedPeers();

    std::shared_ptr<QuayletHomeState> state_;
    std::shared_ptr<SyncController> sync_;
    RestoredList savedPeers_{QStringLiteral("saved_peers"), QStringLiteral("saved_peers_unreadable")};
    bool saveWanted_ = false;
    bool sweeping_ = false;
};

} // namespace quaylet::detail
