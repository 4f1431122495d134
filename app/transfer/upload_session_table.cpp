#include "app/transfer/upload_session_table.h"

#include "platform/clock.h"

#include <algorithm>

namespace quaylet::detail {

SessionTable::SessionTable(const platform::Clock *clock, Bounds bounds)
    : clock_(clock ? clock : &platform::systemClock()), bounds_(bounds) {}

qint64 SessionTable::nowUs() const { return clock_->microsecondsSinceEpoch(); }

QHash<QHostAddress, SessionTable::Holding> SessionTable::holdings() const {
    QHash<QHostAddress, Holding> byOwner;
    for (const Entry &entry : entries_) {
        Holding &holding = byOwner[entry.owner];
        holding.records += qsizetype(entry.session->files.size());
        holding.bytes += entry.session->heldBytes;
    }
    return byOwner;
}

bool SessionTable::isProtected(const Entry &entry, const Holding &holding, qint64 nowUs) const {
    const int hosts = std::max(bounds_.fairHosts, 1);
    if (holding.records > bounds_.records / hosts || holding.bytes > bounds_.bytes / hosts) return false;
    const bool held = entry.session.use_count() > 1;
    const qint64 protectedForUs = qint64(bounds_.protectedFor.count()) * 1000;
    return held || nowUs - entry.usedAtUs < protectedForUs;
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
    // What the table holds once the session of the same id, if any, is replaced.
    qsizetype sessions = entries_.size() + 1;
    qsizetype held = records_ + records;
    qint64 heldBytes = bytes_ + bytes;
    qsizetype ofOwner = 1;
    for (const Entry &entry : entries_) ofOwner += entry.owner == owner ? 1 : 0;
    if (const auto same = entries_.constFind(id); same != entries_.cend()) {
        --sessions;
        held -= qsizetype(same->session->files.size());
        heldBytes -= same->session->heldBytes;
        if (same->owner == owner) --ofOwner;
    }

    std::vector<QString> victims;
    auto take = [&](const QString &victim, const Entry &entry) {
        victims.push_back(victim);
        --sessions;
        held -= qsizetype(entry.session->files.size());
        heldBytes -= entry.session->heldBytes;
        if (entry.owner == owner) --ofOwner;
    };
    // The owner's own share first, then the table's bounds; least recently used first.
    for (auto it = order_.rbegin(); it != order_.rend() && ofOwner > bounds_.perAddress; ++it) {
        const Entry &entry = *entries_.constFind(*it);
        if (*it != id && entry.owner == owner) take(*it, entry);
    }
    auto over = [&] { return sessions > bounds_.sessions || held > bounds_.records || heldBytes > bounds_.bytes; };
    if (!over()) return victims;
    // Shares as they stand before anything goes: an address over its share
    // stays open to others until it is back within it at the next session.
    const QHash<QHostAddress, Holding> shares = holdings();
    for (auto it = order_.rbegin(); it != order_.rend() && over(); ++it) {
        if (*it == id || std::find(victims.cbegin(), victims.cend(), *it) != victims.cend()) continue;
        const Entry &entry = *entries_.constFind(*it);
        if (entry.owner == owner || !isProtected(entry, shares.value(entry.owner), now)) take(*it, entry);
    }
    if (over() && sessions > 1) return std::nullopt;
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
