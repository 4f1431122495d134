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
// records and in the memory those take, and shared fairly between the addresses that open them: any host
// on the network may open sessions, and none may take a sender's session
// away while it is sending.
//
// - An address holds at most `perAddress` sessions: its next one takes the
//   place of its own least recently used.
// - Beyond the table's bounds, the least recently used session that may go
//   goes: one of the same address, or another address's that no request holds
//   right now (an upload writing into it holds it) and that was not used in
//   the last `protectedFor`.
// - When only sessions that may not go stand in the way, the new session is
//   refused (the server answers 503 server_busy, and the sender waits and asks
//   again); the sessions being sent to stay. A session alone over the bounds
//   is kept.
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
        // same id: eight leave it room for a few sends at once.
        qsizetype perAddress = 8;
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

    qint64 nowUs() const;
    // Whether a session of another address may not be taken now.
    bool isProtected(const Entry &entry, qint64 nowUs) const;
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
