#pragma once

#include "app/transfer/upload_sessions.h"

#include <QHash>
#include <QString>
#include <list>
#include <memory>

namespace quaylet::detail {

// The upload sessions of a running server, bounded: beyond `maxSessions`
// sessions or `maxRecords` file records in all, the session used least
// recently is dropped. Its files stay on disk, so a later session of the same
// id finds them again as it would after a restart.
class SessionTable {
public:
    // A folder send of 100,000 files fits twice over; 64 senders at once are
    // more than a network of devices holds.
    static constexpr qsizetype defaultMaxSessions = 64;
    static constexpr qsizetype defaultMaxRecords = 200'000;

    explicit SessionTable(qsizetype maxSessions = defaultMaxSessions, qsizetype maxRecords = defaultMaxRecords);

    // The session, marked as used now; null when there is none.
    std::shared_ptr<Session> use(const QString &id);
    // The session, without marking it.
    std::shared_ptr<Session> peek(const QString &id) const;
    // Stores a session under its id, replacing one of that id, then drops the
    // least recently used others while the table is over its bounds (the one
    // stored stays, however many records it holds).
    void insert(const QString &id, std::shared_ptr<Session> session);
    void remove(const QString &id);

    qsizetype size() const { return entries_.size(); }
    qsizetype records() const { return records_; }

private:
    struct Entry {
        std::shared_ptr<Session> session;
        std::list<QString>::iterator place; // in order_
    };

    qsizetype maxSessions_;
    qsizetype maxRecords_;
    std::list<QString> order_; // most recently used first
    QHash<QString, Entry> entries_;
    qsizetype records_ = 0;
};

} // namespace quaylet::detail
