/*
 * Keeps upload sessions by id within a count bound that is shared among the hosts owning them, and
 * charges each session's records to a memory account. Each entry holds a session with its owner,
 * last-use time and memory hold, and the order list keeps ids most recently used first, so
 * eviction walks it from the back. insert asks placeFor which sessions must go, moves memory room
 * from them to the newcomer, and only then removes them. The account may later take a session back
 * through a queued call to dropTaken.
 */
#include "app/transfer/upload_session_table.h"

#include "platform/clock.h"
#include "platform/memory_account.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <limits>

namespace quaylet::detail {

// A null clock means the system clock, and a null account means an account bounded at half the
// largest qint64. self_ is a handle that queued callbacks lock to learn whether the table still
// exists.
SessionTable::SessionTable(const platform::Clock *clock, std::shared_ptr<platform::MemoryAccount> account,
                           Bounds bounds)
    : clock_(clock ? clock : &platform::systemClock()),
      account_(account ? std::move(account)
                       : std::make_shared<platform::MemoryAccount>(std::numeric_limits<qint64>::max() / 2)),
      bounds_(bounds), self_(std::make_shared<SessionTable *>(this)) {}

SessionTable::~SessionTable() = default;

qint64 SessionTable::nowUs() const { return clock_->microsecondsSinceEpoch(); }

QHash<QHostAddress, qsizetype> SessionTable::sessionsByOwner() const {
    QHash<QHostAddress, qsizetype> byOwner;
    for (const Entry &entry : entries_) byOwner[entry.owner] += 1;
    return byOwner;
}

namespace {

// `copies` of the session beyond the table's own are held by requests.
bool sessionInUse(const Session &session, bool copies, qint64 usedAtUs, qint64 nowUs, qint64 protectedForUs) {
    // A session is in use while a request holds a copy of it, or while it is unfinished and was
    // used less than protectedForUs ago.
    return copies || (!session.allCompleted() && nowUs - usedAtUs < protectedForUs);
}

} // namespace

bool SessionTable::inUse(const Entry &entry, qint64 nowUs) const {
    // protectedFor is counted in milliseconds, so it is scaled to microseconds to match the clock.
    return sessionInUse(*entry.session, entry.session.use_count() > 1, entry.use->usedAtUs, nowUs,
                        qint64(bounds_.protectedFor.count()) * 1000);
}

std::shared_ptr<Session> SessionTable::use(const QString &id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return nullptr;
    // Unlike peek, a use refreshes the session's time and moves it to the front of the order,
    // which puts it last in line for eviction.
    found->use->usedAtUs = nowUs();
    order_.splice(order_.begin(), order_, found->place);
    return found->session;
}

std::shared_ptr<Session> SessionTable::peek(const QString &id) const {
    const auto found = entries_.constFind(id);
    return found == entries_.cend() ? nullptr : found->session;
}

// Answers the ids to evict so that `id` from `owner` fits: an empty list when it already fits, or
// nothing when it cannot. An entry already under the same id is counted as replaced.
std::optional<std::vector<QString>> SessionTable::placeFor(const QString &id, const QHostAddress &owner) const {
    std::vector<QString> victims;
    QHash<QHostAddress, qsizetype> held = sessionsByOwner();
    qsizetype all = entries_.size();
    if (const auto same = entries_.constFind(id); same != entries_.cend()) {
        held[same->owner] -= 1;
        all -= 1;
    }
    held[owner] += 1;
    all += 1;
    if (all <= bounds_.sessions) return victims;

    // Shares among the hosts present, the one asking included.
    qsizetype hosts = 0;
    for (const qsizetype sessions : held) hosts += sessions > 0 ? 1 : 0;
    // With 8 sessions allowed and 3 hosts holding some, each host's share is 2, since the division
    // rounds down.
    const qsizetype share = bounds_.sessions / std::max<qsizetype>(hosts, 1);
    const qint64 now = nowUs();
    QSet<QString> taken{id};
    // Its own idle sessions, then those of hosts over their share: idle ones
    // before those in use, each host only until it is back within its share.
    auto takeWhere = [&](auto may) {
        for (auto it = order_.rbegin(); it != order_.rend() && all > bounds_.sessions; ++it) {
            const Entry &entry = *entries_.constFind(*it);
            if (taken.contains(*it) || !may(entry)) continue;
            victims.push_back(*it);
            taken.insert(*it);
            held[entry.owner] -= 1;
            all -= 1;
        }
    };
    takeWhere([&](const Entry &entry) { return entry.owner == owner && !inUse(entry, now); });
    // A host still over its share after giving up its own idle sessions may not push out anyone
    // else's.
    if (held[owner] <= share) {
        auto ofHostOverShare = [&](const Entry &entry) { return entry.owner != owner && held[entry.owner] > share; };
        takeWhere([&](const Entry &entry) { return ofHostOverShare(entry) && !inUse(entry, now); });
        takeWhere(ofHostOverShare);
    }
    if (all > bounds_.sessions) return std::nullopt;
    return victims;
}

bool SessionTable::hasRoomFor(const QString &id, const QHostAddress &owner) const {
    return placeFor(id, owner).has_value();
}

bool SessionTable::insert(const QString &id, std::shared_ptr<Session> session, const QHostAddress &owner) {
    const std::optional<std::vector<QString>> victims = placeFor(id, owner);
    if (!victims) return false;

    auto use = std::make_shared<Use>();
    use->usedAtUs = nowUs();
    use->session = session;
    account_->noteTime(use->usedAtUs);
    auto memory = std::make_shared<platform::MemoryHold>(account_, owner, platform::MemoryKind::session);
    const qint64 protectedForUs = qint64(bounds_.protectedFor.count()) * 1000;
    memory->setUseProbe([use, protectedForUs](qint64 nowMicros) {
        const std::shared_ptr<const Session> session = use->session.lock();
        const qint64 usedAt = use->usedAtUs;
        // Beyond the table's own copy and this one.
        const bool inUse = session && sessionInUse(*session, session.use_count() > 2, usedAt, nowMicros, protectedForUs);
        return platform::MemoryHold::Use{inUse, usedAt};
    });
    // The sessions it takes the place of give their records' room back
    // first, and have it again when the session is refused after all.
    std::vector<std::pair<platform::MemoryHold *, qint64>> givenBack;
    std::vector<QString> going = *victims;
    going.push_back(id);
    for (const QString &gone : going) {
        const auto found = entries_.constFind(gone);
        if (found == entries_.cend()) continue;
        givenBack.emplace_back(found->memory.get(), found->memory->held());
        found->memory->hold(0);
    }
    if (!memory->hold(session->heldBytes())) {
        for (const auto &[hold, bytes] : givenBack) hold->hold(bytes);
        return false;
    }
    std::weak_ptr<SessionTable *> table = self_;
    std::weak_ptr<const Session> taken = session;
    memory->setOnTaken([table, id, taken] {
        // The removal is queued to the application object's thread rather than run inside the
        // hold's callback, and it is skipped once the table is destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [table, id, taken] {
                const std::shared_ptr<SessionTable *> alive = table.lock();
                if (alive) (*alive)->dropTaken(id, taken.lock());
            },
            Qt::QueuedConnection);
    });

    for (const QString &victim : *victims) remove(victim);
    // Removing the old entry under `id` before inserting keeps records_ counting each session
    // once.
    remove(id);
    records_ += session->size();
    order_.push_front(id);
    entries_.insert(id, Entry{std::move(session), owner, std::move(use), std::move(memory), order_.begin()});
    return true;
}

void SessionTable::dropTaken(const QString &id, const std::shared_ptr<const Session> &session) {
    const auto found = entries_.constFind(id);
    // Only the session the account took is dropped; a newer session inserted under the same id in
    // the meantime is kept.
    if (found != entries_.cend() && session && found->session == session) remove(id);
}

void SessionTable::remove(const QString &id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    records_ -= found->session->size();
    order_.erase(found->place);
    entries_.erase(found);
}

} // namespace quaylet::detail
