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
// records and in the memory those take, and shared fairly between the
// addresses that open them: any host on the network may open sessions, and
// none may take a sender's session away while it is sending, nor keep a
// sender from opening one.
//
// - An address holds at most `perAddress` sessions: its next one takes the
//   place of its own least recently used.
// - Every address has a fair share of the table's bounds, room for
//   `fairHosts` hosts at once. While an address holds no more than its share,
//   its sessions that a request holds right now (an upload writing into one
//   holds it) or that were used in the last `protectedFor` are its own: no
//   other address's new session takes them.
// - Beyond the table's bounds, the least recently used session that may go
//   goes: one of the same address, or another address's that is not kept as
//   above. So up to `fairHosts - 1` hosts that keep their sessions busy never
//   leave a sender without room for a session within its share, and a host
//   that holds more than its share can lose its sessions to others.
// - When only kept sessions stand in the way, the new session is refused (the
//   server answers 503 server_busy, and the sender waits and asks again); the
//   sessions being sent to stay. A session alone over the bounds is kept.
// - Opening a session again under its id replaces it, from any address: the id
//   is the sender's own (it holds 128 random bits), not a name anyone can guess.
//
// A dropped session's files stay on disk, so a later session of the same id
// finds them again as it would after a restart.
class SessionTable {
public:
    struct Bounds {
        // A folder send of 100,000 files fits twice over; 64 senders at once
        // are more than a network of devices holds.
        qsizetype sessions = 64;
        qsizetype records = maxSessionFiles;
        // Records hold texts of any length: a send of 200,000 files takes
        // about 115 MB, but as few sessions with long names could take far
        // more than their count says.
        qint64 bytes = 128LL * 1024 * 1024;
        // A device sends one set of files at a time and retries under the
        // same id: four leave it room for a few sends at once, and sixteen
        // hosts' worth of them fit the table.
        qsizetype perAddress = 4;
        // Ten hosts on the network besides the sender that must find room.
        int fairHosts = 11;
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

    // What one address holds in the table.
    struct Holding {
        qsizetype records = 0;
        qint64 bytes = 0;
    };

    qint64 nowUs() const;
    QHash<QHostAddress, Holding> holdings() const;
    // Whether a session of another address may not be taken now, its address
    // holding `holding`.
    bool isProtected(const Entry &entry, const Holding &holding, qint64 nowUs) const;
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
