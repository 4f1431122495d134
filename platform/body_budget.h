#pragma once

// The memory a server lends to request bodies that are read whole, shared by
// all its connections. Internal to the HTTPS server.
//
// A body is charged what it holds, as its bytes arrive, never what it
// declares. When bytes that just arrived find no room, room is made by closing
// bodies that are still being read, the costliest first:
//   1. bodies of a host that holds more than its share with several bodies (a
//      host is what hostShareKey makes of its address: one IPv6 /64 is one);
//   2. then the body that holds the most for the fewest bytes per second of late:
//      its bytes divided by its recent rate (a rate that forgets with a time
//      constant of two seconds). For a body that keeps coming this is about its
//      age; for one that stalled it grows e-fold every two seconds.
// When no other body costs more than the one growing, that one is closed
// instead, and nobody is closed when closing all that may be closed would not
// make the room. A trickling body holds only what it was sent, and one that was
// sent fast and then stalled soon costs more than any body still coming; to keep
// a new request out, hosts would have to send the whole budget anew every
// second or so.

#include <QHash>
#include <QHostAddress>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::detail {

class BudgetShare;

// Thread-safe: a body read whole may grow, or be dropped, on a worker.
class BodyBudget {
public:
    // `total` across all connections; beyond `perAddress`, a host that holds
    // several bodies is the first to give room.
    BodyBudget(qint64 total, qint64 perAddress);
    qint64 inUse() const;

private:
    friend class BudgetShare;

    struct Holding {
        qint64 bytes = 0;
        int bodies = 0; // shares of the address that hold bytes
    };

    bool growLocked(BudgetShare &share, qint64 bytes, double cost, qint64 nowMicros);
    bool findRoomLocked(const BudgetShare &grower, qint64 more, double growerCost, qint64 nowMicros,
                        std::vector<BudgetShare *> &victims) const;
    void chargeLocked(BudgetShare &share, qint64 bytes);
    void closeLocked(BudgetShare &share);
    bool overShare(const Holding &holding) const;

    mutable std::mutex lock_;
    const qint64 total_;
    const qint64 perAddress_;
    qint64 used_ = 0;
    // The latest time a body reported from the server's thread; growth on a
    // worker is judged by it, as a worker does not read the server's clock.
    qint64 lastSeenMicros_ = 0;
    QHash<QHostAddress, Holding> byAddress_; // by host
    std::vector<BudgetShare *> shares_;
};

// One body's part of the budget, given back when the share goes.
class BudgetShare {
public:
    // Counted under the host of `address`.
    BudgetShare(std::shared_ptr<BodyBudget> budget, const QHostAddress &address);
    ~BudgetShare();
    BudgetShare(const BudgetShare &) = delete;
    BudgetShare &operator=(const BudgetShare &) = delete;

    // From now on the body's bytes arrive through arrived(), and it may be
    // closed to make room for others: `onClosed` is then called once, from the
    // thread that made the room, with the budget locked (so it only posts).
    void startReading(qint64 nowMicros, std::function<void()> onClosed);
    // The body holds `total` bytes now, more having arrived at `nowMicros`;
    // false when no room could be made for them, or when the body was closed
    // for another: it is closed then and holds nothing.
    bool arrived(qint64 total, qint64 nowMicros);
    // All of the body is in: from now on it is never closed for others, and
    // it keeps the cost it came with. False when it was closed before that
    // (from another thread).
    bool stopReading(qint64 nowMicros);
    // Holds at least `bytes` in all; false, holding no more, when no room can be
    // made. May be called on any thread.
    bool holdAtLeast(qint64 bytes);
    bool closed() const;
    qint64 held() const;

private:
    friend class BodyBudget;

    // `held` bytes per byte a second of late; infinite for a body whose recent
    // rate has died away.
    double costLocked(qint64 held, qint64 nowMicros) const;
    void noteArrivalLocked(qint64 bytes, qint64 nowMicros);

    std::shared_ptr<BodyBudget> budget_;
    const QHostAddress address_; // its host's key
    // All below are guarded by the budget's lock.
    qint64 held_ = 0;
    bool reading_ = false;
    bool closed_ = false;
    std::function<void()> onClosed_;
    qint64 readingSinceMicros_ = 0;
    double recentBytes_ = 0; // arrivals, each weighed down by its age
    qint64 recentAtMicros_ = 0;
    double keptCost_ = 0; // once read: the cost it came with
};

} // namespace platform::detail
