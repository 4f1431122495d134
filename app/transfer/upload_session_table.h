#pragma once

#include "app/transfer/upload_sessions.h"

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Clock;
class MemoryAccount;
class MemoryHold;
} // namespace platform

namespace quaylet::detail {

// The upload sessions of a running server, bounded in sessions here and in
// the memory their records take by the server's memory account, and shared
// fairly between the hosts that open them: any host on the network may open
// sessions, and none may take a sender's session away while it is sending,
// nor keep a sender from opening one.
//
// - Room the table has free is anyone's: a device that sends many sets of
//   files at once holds as many sessions as it sends.
// - A session is in use while a request holds it (an upload writing into one
//   holds it), and for `protectedFor` after it was last used while it has
//   files left to receive; else it is idle. A device that sends one file per
//   session (a sync run) thus never fills the table with sessions it is done
//   with.
// - Every host present (those holding sessions, and the one asking) has an
//   equal share of the sessions. Beyond the bound, room is made from, least
//   recently used first: the asking host's own idle sessions; then, for a
//   host that stays within its share, sessions of hosts over theirs, idle ones
//   before those in use, each host only until it is back within its share. A
//   host never takes its own sessions that are in use, so sends of one device
//   never push out each other, nor another host's that keeps within its share.
// - A session's records are charged to its host in the memory account, where
//   the same rule holds between hosts (platform/memory_account.h): a session
//   the account takes for another host's need is dropped from the table.
// - When no room can be made, the new session is refused (the server answers
//   503 server_busy, and the sender waits and asks again); the sessions being
//   sent to stay.
// - Opening a session again under its id replaces it, from any host: the id
//   is the sender's own (it holds 128 random bits), not a name anyone can guess.
//
// A dropped session's files stay on disk, so a later session of the same id
// finds them again as it would after a restart. Hosts are given as their
// share's key (platform::hostShareKey).
class SessionTable {
public:
    struct Bounds {
        // Sessions are small beside their records: many hosts with a few
        // sessions each, or one device with many sends, all fit.
        qsizetype sessions = 1024;
        std::chrono::milliseconds protectedFor = std::chrono::seconds(60);
    };

    // Time is read from `clock` (the system's when null); records are charged
    // to `account` (one of the table's own, without bound, when null).
    SessionTable(const platform::Clock *clock, std::shared_ptr<platform::MemoryAccount> account, Bounds bounds);
    SessionTable(const platform::Clock *clock, std::shared_ptr<platform::MemoryAccount> account)
        : SessionTable(clock, std::move(account), Bounds()) {}
    explicit SessionTable(const platform::Clock *clock = nullptr) : SessionTable(clock, nullptr) {}
    ~SessionTable();
    SessionTable(const SessionTable &) = delete;
    SessionTable &operator=(const SessionTable &) = delete;

    // The session, marked as used now; null when there is none.
    std::shared_ptr<Session> use(const QString &id);
    // The session, without marking it.
    std::shared_ptr<Session> peek(const QString &id) const;
    // Whether the table has a place for a session that `owner` opens under
    // `id` now (its memory is asked for when it is stored).
    bool hasRoomFor(const QString &id, const QHostAddress &owner) const;
    // Stores the session under its id for `owner`, dropping the sessions it
    // takes the place of; false, changing nothing, when it is refused.
    bool insert(const QString &id, std::shared_ptr<Session> session, const QHostAddress &owner);
    void remove(const QString &id);

    qsizetype size() const { return entries_.size(); }
    qsizetype records() const { return records_; }

private:
    // What the account's lock may read of a session while the event loop
    // goes on: when it was last used, and the session itself, weakly.
    struct Use {
        std::atomic<qint64> usedAtUs{0};
        std::weak_ptr<const Session> session;
    };
    struct Entry {
        std::shared_ptr<Session> session;
        QHostAddress owner;
        std::shared_ptr<Use> use;
        std::shared_ptr<platform::MemoryHold> memory;
        std::list<QString>::iterator place; // in order_
    };

    qint64 nowUs() const;
    QHash<QHostAddress, qsizetype> sessionsByOwner() const;
    bool inUse(const Entry &entry, qint64 nowUs) const;
    // The sessions a new one would take the place of, least recently used
    // first; none when it would be refused.
    std::optional<std::vector<QString>> placeFor(const QString &id, const QHostAddress &owner) const;
    // Drops the session the account took, unless it was replaced meanwhile.
    void dropTaken(const QString &id, const std::shared_ptr<const Session> &session);

    const platform::Clock *clock_;
    std::shared_ptr<platform::MemoryAccount> account_;
    Bounds bounds_;
    std::list<QString> order_; // most recently used first
    QHash<QString, Entry> entries_;
    qsizetype records_ = 0;
    // Lets a drop posted from another thread find the table gone.
    std::shared_ptr<SessionTable *> self_;
};

} // namespace quaylet::detail
