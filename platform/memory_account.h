#pragma once

// The memory a receiver lends to what the hosts of its network make it hold:
// connections' buffers, request bodies read whole as their bytes arrive and
// what is decoded from them, and upload sessions' records. One account with
// one bound, so that no mix of hosts, however each spreads itself, takes the
// receiver past it.
//
// - Room the account has free is anyone's.
// - Every host present (one holding anything, and the one asking) has an
//   equal share of the bound. A host that holds no more than its share loses
//   nothing to another's needs.
// - When a host within its share needs room, it is made from the hosts over
//   theirs, each only until it is back within its share: first sessions that
//   nobody uses, then bodies still arriving, the costliest first, then
//   sessions in use, least recently used first. A body's cost is how long it
//   would take to end at its recent pace: what is still to come of it, with
//   what its host sent of late in bodies it did not finish, over how fast its
//   bytes come. A body that stalled, or a host that drops bodies and opens new
//   ones, costs much; one near its end, or arriving at a sender's pace,
//   little. A body is never closed for one that costs more.
// - A host's own sessions that nobody uses give way to its own needs first.
//   Beyond them, a host over its share only uses free room: what finds none
//   is refused (a body is answered 503, a session is refused, a connection
//   reads in smaller pieces).
// Nothing held whole while it is worked on (a body all in and its decoding, a
// connection's buffers) is taken. Thread-safe: bodies are decoded on workers.

#include <QHash>
#include <QHostAddress>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class MemoryHold;

// What a hold is, for what gives way first when the account is full.
enum class MemoryKind {
    connection, // a connection's buffers: never taken
    body,       // a request body while its bytes arrive: may be closed
    decoding,   // a body all in and what is decoded from it: never taken
    session,    // an upload session's records: may be dropped
};

class MemoryAccount {
public:
    explicit MemoryAccount(qint64 total);
    MemoryAccount(const MemoryAccount &) = delete;
    MemoryAccount &operator=(const MemoryAccount &) = delete;

    qint64 total() const { return total_; }
    qint64 used() const;
    // The most the account held at once since it was made.
    qint64 mostUsed() const;
    // What the host of `address` holds, and may hold before others may take
    // from it: the bound over the hosts present, it counted.
    qint64 heldBy(const QHostAddress &address) const;
    // What holds of these kinds hold in all.
    qint64 heldAs(std::initializer_list<MemoryKind> kinds) const;
    qint64 shareOf(const QHostAddress &address) const;
    // The time holds are judged by on threads that read no clock; the
    // server's thread tells it as it goes.
    void noteTime(qint64 nowMicros);

private:
    friend class MemoryHold;

    struct Dropped {
        double bytes = 0; // weighed down by their age
        qint64 atMicros = 0;
    };

    qint64 shareLocked(const QHostAddress &host) const;
    double droppedLocked(const QHostAddress &host) const;
    void noteDroppedLocked(const QHostAddress &host, qint64 bytes);
    bool growLocked(MemoryHold &hold, qint64 bytes);
    bool findRoomLocked(const MemoryHold &grower, qint64 more, std::vector<MemoryHold *> &victims) const;
    void chargeLocked(MemoryHold &hold, qint64 bytes);
    void takeLocked(MemoryHold &hold);

    mutable std::mutex lock_;
    const qint64 total_;
    qint64 used_ = 0;
    qint64 mostUsed_ = 0;
    qint64 nowMicros_ = 0;
    QHash<QHostAddress, qint64> byHost_;
    std::array<qint64, 4> byKind_{};
    QHash<QHostAddress, Dropped> dropped_;
    std::vector<MemoryHold *> holds_;
};

// One holder's part of the account, given back when it goes.
class MemoryHold {
public:
    using Kind = MemoryKind;
    // Whether a session is in use now, and when it was last used.
    struct Use {
        bool inUse = false;
        qint64 lastUsedMicros = 0;
    };
    // Asked with the account locked, from any thread.
    using UseProbe = std::function<Use(qint64 nowMicros)>;

    // Counted under the host of `address` (hostShareKey).
    MemoryHold(std::shared_ptr<MemoryAccount> account, const QHostAddress &address, Kind kind);
    ~MemoryHold();
    MemoryHold(const MemoryHold &) = delete;
    MemoryHold &operator=(const MemoryHold &) = delete;

    // Holds `bytes` in all from now on: fewer at once, more when there is room
    // or room can be made for them; false, holding what it held, otherwise, or
    // when the hold was taken for another.
    bool hold(qint64 bytes);
    // The same, only ever growing.
    bool holdAtLeast(qint64 bytes);
    // Called once, with the account locked, from the thread that made room,
    // when the hold is taken for another: it only posts.
    void setOnTaken(std::function<void()> onTaken);
    // For a session: how it is used, for which sessions give way first.
    void setUseProbe(UseProbe probe);

    // For a body: its bytes start arriving, `expected` in all at the most (its
    // declared length, or its limit), `total` have arrived by now (false when
    // there was no room for them, or the body was taken), and all of it is in
    // (false when it was taken before): from then on it is never taken.
    void startArriving(qint64 nowMicros, qint64 expected);
    bool arrived(qint64 total, qint64 nowMicros);
    bool stopArriving(qint64 nowMicros);

    bool taken() const;
    qint64 held() const;
    const QHostAddress &host() const { return host_; }

private:
    friend class MemoryAccount;

    // For a body: the seconds it would take to end at its recent pace, with
    // what its host dropped of late; infinite for one whose pace died away.
    double costLocked(qint64 nowMicros) const;
    void noteArrivalLocked(qint64 bytes, qint64 nowMicros);

    std::shared_ptr<MemoryAccount> account_;
    const QHostAddress host_;
    // All below are guarded by the account's lock.
    Kind kind_;
    qint64 held_ = 0;
    bool taken_ = false;
    std::function<void()> onTaken_;
    UseProbe useProbe_;
    qint64 arrivingSinceMicros_ = 0;
    qint64 expected_ = 0;
    double recentBytes_ = 0; // arrivals, each weighed down by its age
    qint64 recentAtMicros_ = 0;
};

} // namespace platform
