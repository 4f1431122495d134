#pragma once

#include "app/transfer/upload_sessions.h"

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Clock;
}

namespace quaylet::detail {

// The upload sessions of a running server, bounded in sessions, in file
// records and in the memory those take, and shared fairly between the hosts
// that open them: any host on the network may open sessions, and none may
// take a sender's session away while it is sending, nor keep a sender from
// opening one.
//
// - Room the table has free is anyone's: a device that sends many sets of
//   files at once holds as many sessions as it sends.
// - A session is in use while a request holds it (an upload writing into one
//   holds it), and for `protectedFor` after it was last used while it has
//   files left to receive; else it is idle. A device that sends one file per
//   session (a sync run) thus never fills the table with sessions it is done
//   with.
// - Every host present (those holding sessions, and the one asking) has an
//   equal share of each bound. Beyond the bounds, room is made from, least
//   recently used first: the asking host's own idle sessions; then, for a
//   host that stays within its share, sessions of hosts over theirs, idle ones
//   before those in use, each host only until it is back within its share. A
//   host never takes its own sessions that are in use, so sends of one device
//   never push out each other, nor another host's that keeps within its share.
// - When that makes no room, the new session is refused (the server answers
//   503 server_busy, and the sender waits and asks again); the sessions being
//   sent to stay. A session alone over the bounds is kept.
// - Opening a session again under its id replaces it, from any host: the id
//   is the sender's own (it holds 128 random bits), not a name anyone can guess.
//
// A dropped session's files stay on disk, so a later session of the same id
// finds them again as it would after a restart.
class SessionTable {
public:
    struct Bounds {
        // Sessions are small beside their records: many hosts with a few
        // sessions each, or one device with many sends, all fit.
        qsizetype sessions = 1024;
        qsizetype records = maxSessionFiles;
        // Records hold texts of any length: a send of 200,000 files takes
        // about 115 MB, but as few sessions with long names could take far
        // more than their count says.
        qint64 bytes = 128LL * 1024 * 1024;
        std::chrono::milliseconds protectedFor = std::chrono::seconds(60);
    };

    // Time is read from `clock` (the system's when null).
    explicit SessionTable(const platform::Clock *clock, Bounds bounds);
    explicit SessionTable(const platform::Clock *clock = nullptr) : SessionTable(clock, Bounds()) {}

    // The session, marked as used now; null when there is none.
    std::shared_ptr<Session> use(const QString &id);
    // The session, without marking it.
    std::shared_ptr<Session> peek(const QString &id) const;
    // Whether a session of `records` files taking `bytes` (its records'
    // heldBytes) that `owner` opens under `id` would be stored now.
    bool hasRoomFor(const QString &id, qsizetype records, qint64 bytes, const QHostAddress &owner) const;
    // Stores the session under its id for `owner`, dropping the sessions it
    // takes the place of; false, changing nothing, when it is refused.
    bool insert(const QString &id, std::shared_ptr<Session> session, const QHostAddress &owner);
    void remove(const QString &id);

    qsizetype size() const { return entries_.size(); }
    qsizetype records() const { return records_; }
    qint64 bytes() const { return bytes_; }

private:
    struct Entry {
        std::shared_ptr<Session> session;
        QHostAddress owner;
        qint64 usedAtUs = 0;
        std::list<QString>::iterator place; // in order_
    };

    // What one host holds in the table.
    struct Holding {
        qsizetype sessions = 0;
        qsizetype records = 0;
        qint64 bytes = 0;
    };

    qint64 nowUs() const;
    QHash<QHostAddress, Holding> holdings() const;
    bool inUse(const Entry &entry, qint64 nowUs) const;
    // The sessions a new one would take the place of, least recently used
    // first; none when it would be refused.
    std::optional<std::vector<QString>> placeFor(const QString &id, qsizetype records, qint64 bytes,
                                                 const QHostAddress &owner) const;

    const platform::Clock *clock_;
    Bounds bounds_;
    std::list<QString> order_; // most recently used first
    QHash<QString, Entry> entries_;
    qsizetype records_ = 0;
    qint64 bytes_ = 0;
};

} // namespace quaylet::detail
