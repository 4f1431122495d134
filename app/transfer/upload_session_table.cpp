#include "app/transfer/upload_session_table.h"

#include "platform/clock.h"

#include <QSet>

#include <algorithm>

namespace quaylet::detail {

SessionTable::SessionTable(const platform::Clock *clock, Bounds bounds)
    : clock_(clock ? clock : &platform::systemClock()), bounds_(bounds) {}

qint64 SessionTable::nowUs() const { return clock_->microsecondsSinceEpoch(); }

QHash<QHostAddress, SessionTable::Holding> SessionTable::holdings() const {
    QHash<QHostAddress, Holding> byOwner;
    for (const Entry &entry : entries_) {
        Holding &holding = byOwner[entry.owner];
        holding.sessions += 1;
        holding.records += qsizetype(entry.session->files.size());
        holding.bytes += entry.session->heldBytes;
    }
    return byOwner;
}

bool SessionTable::inUse(const Entry &entry, qint64 nowUs) const {
    const bool held = entry.session.use_count() > 1;
    const qint64 protectedForUs = qint64(bounds_.protectedFor.count()) * 1000;
    return held || (!entry.session->allCompleted() && nowUs - entry.usedAtUs < protectedForUs);
}

std::shared_ptr<Session> SessionTable::use(const QString &id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return nullptr;
    found->usedAtUs = nowUs();
    order_.splice(order_.begin(), order_, found->place);
    return found->session;
}

std::shared_ptr<Session> SessionTable::peek(const QString &id) const {
    const auto found = entries_.constFind(id);
    return found == entries_.cend() ? nullptr : found->session;
}

std::optional<std::vector<QString>> SessionTable::placeFor(const QString &id, qsizetype records, qint64 bytes,
                                                           const QHostAddress &owner) const {
    const qint64 now = nowUs();
    // What each host holds once the session of the same id, if any, is
    // replaced and the new one is in.
    QHash<QHostAddress, Holding> held = holdings();
    Holding all{qsizetype(entries_.size()), records_, bytes_};
    auto drop = [&](const Entry &entry) {
        for (Holding *holding : {&held[entry.owner], &all}) {
            holding->sessions -= 1;
            holding->records -= qsizetype(entry.session->files.size());
            holding->bytes -= entry.session->heldBytes;
        }
    };
    if (const auto same = entries_.constFind(id); same != entries_.cend()) drop(*same);
    for (Holding *holding : {&held[owner], &all}) {
        holding->sessions += 1;
        holding->records += records;
        holding->bytes += bytes;
    }
    auto over = [&] {
        return all.sessions > bounds_.sessions || all.records > bounds_.records || all.bytes > bounds_.bytes;
    };
    std::vector<QString> victims;
    if (!over()) return victims;

    // Shares among the hosts present, the one asking included.
    qsizetype hosts = 0;
    for (const Holding &holding : held) hosts += holding.sessions > 0 ? 1 : 0;
    hosts = std::max<qsizetype>(hosts, 1);
    auto overShare = [&](const Holding &holding) {
        return holding.sessions > bounds_.sessions / hosts || holding.records > bounds_.records / hosts ||
               holding.bytes > bounds_.bytes / hosts;
    };
    QSet<QString> taken{id};
    auto take = [&](const QString &victim, const Entry &entry) {
        victims.push_back(victim);
        taken.insert(victim);
        drop(entry);
    };
    // Its own idle sessions, then those of hosts over their share: idle ones
    // before those in use, each host only until it is back within its share.
    auto takeWhere = [&](auto may) {
        for (auto it = order_.rbegin(); it != order_.rend() && over(); ++it) {
            const Entry &entry = *entries_.constFind(*it);
            if (!taken.contains(*it) && may(entry)) take(*it, entry);
        }
    };
    takeWhere([&](const Entry &entry) { return entry.owner == owner && !inUse(entry, now); });
    if (!overShare(held[owner])) {
        auto ofHostOverShare = [&](const Entry &entry) { return entry.owner != owner && overShare(held[entry.owner]); };
        takeWhere([&](const Entry &entry) { return ofHostOverShare(entry) && !inUse(entry, now); });
        takeWhere(ofHostOverShare);
    }
    if (over() && all.sessions > 1) return std::nullopt;
    return victims;
}

bool SessionTable::hasRoomFor(const QString &id, qsizetype records, qint64 bytes, const QHostAddress &owner) const {
    return placeFor(id, records, bytes, owner).has_value();
}

bool SessionTable::insert(const QString &id, std::shared_ptr<Session> session, const QHostAddress &owner) {
    const std::optional<std::vector<QString>> victims =
        placeFor(id, qsizetype(session->files.size()), session->heldBytes, owner);
    if (!victims) return false;
    for (const QString &victim : *victims) remove(victim);
    remove(id);
    records_ += qsizetype(session->files.size());
    bytes_ += session->heldBytes;
    order_.push_front(id);
    entries_.insert(id, Entry{std::move(session), owner, nowUs(), order_.begin()});
    return true;
}

void SessionTable::remove(const QString &id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    records_ -= qsizetype(found->session->files.size());
    bytes_ -= found->session->heldBytes;
    order_.erase(found->place);
    entries_.erase(found);
}

} // namespace quaylet::detail
