#include "platform/memory_account.h"

#include "platform/host_share.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// How long a body's recent rate remembers, and the shortest span a rate is
// taken over (a body whose first bytes just came is judged as if they took
// this long).
constexpr double recentSeconds = 2.0;
constexpr double shortestSpanSeconds = 0.25;
// How long what a host sent in bodies it did not finish counts in the cost of
// its next ones.
constexpr double droppedSeconds = 4.0;

double secondsBetween(qint64 fromMicros, qint64 toMicros) {
    return double(std::max<qint64>(toMicros - fromMicros, 0)) / 1e6;
}

} // namespace

MemoryAccount::MemoryAccount(qint64 total) : total_(total) {}

qint64 MemoryAccount::used() const {
    std::lock_guard lock(lock_);
    return used_;
}

qint64 MemoryAccount::mostUsed() const {
    std::lock_guard lock(lock_);
    return mostUsed_;
}

qint64 MemoryAccount::heldBy(const QHostAddress &address) const {
    std::lock_guard lock(lock_);
    return byHost_.value(hostShareKey(address));
}

qint64 MemoryAccount::heldAs(std::initializer_list<MemoryKind> kinds) const {
    std::lock_guard lock(lock_);
    qint64 held = 0;
    for (const MemoryKind kind : kinds) held += byKind_[size_t(kind)];
    return held;
}

qint64 MemoryAccount::shareOf(const QHostAddress &address) const {
    std::lock_guard lock(lock_);
    return shareLocked(hostShareKey(address));
}

void MemoryAccount::noteTime(qint64 nowMicros) {
    std::lock_guard lock(lock_);
    nowMicros_ = std::max(nowMicros_, nowMicros);
}

qint64 MemoryAccount::shareLocked(const QHostAddress &host) const {
    qint64 hosts = byHost_.contains(host) ? 0 : 1;
    hosts += byHost_.size();
    return total_ / std::max<qint64>(hosts, 1);
}

double MemoryAccount::droppedLocked(const QHostAddress &host) const {
    const auto it = dropped_.constFind(host);
    if (it == dropped_.cend()) return 0;
    return it->bytes * std::exp(-secondsBetween(it->atMicros, nowMicros_) / droppedSeconds);
}

void MemoryAccount::noteDroppedLocked(const QHostAddress &host, qint64 bytes) {
    if (bytes <= 0) return;
    Dropped &dropped = dropped_[host];
    dropped.bytes = droppedLocked(host) + double(bytes);
    dropped.atMicros = nowMicros_;
    // What has faded away is forgotten, so that the table keeps to the hosts of late.
    for (auto it = dropped_.begin(); it != dropped_.end();) {
        const bool faded = it->bytes * std::exp(-secondsBetween(it->atMicros, nowMicros_) / droppedSeconds) < 1024;
        it = faded ? dropped_.erase(it) : std::next(it);
    }
}

bool MemoryAccount::growLocked(MemoryHold &hold, qint64 bytes) {
    if (hold.taken_) return false;
    const qint64 more = bytes - hold.held_;
    if (more <= 0) {
        chargeLocked(hold, more);
        return true;
    }
    std::vector<MemoryHold *> victims;
    if (used_ + more > total_ && !findRoomLocked(hold, more, victims)) return false;
    for (MemoryHold *victim : victims) {
        takeLocked(*victim);
        if (auto tell = std::exchange(victim->onTaken_, nullptr)) tell();
    }
    chargeLocked(hold, more);
    return true;
}

// Plays the taking through on copies first, so that nothing is taken for
// room that could not be made after all.
bool MemoryAccount::findRoomLocked(const MemoryHold &grower, qint64 more, std::vector<MemoryHold *> &victims) const {
    const qint64 share = shareLocked(grower.host_);
    const bool growerIsBody = grower.kind_ == MemoryHold::Kind::body;
    const double growerCost = growerIsBody ? grower.costLocked(nowMicros_) : 0;

    struct Candidate {
        MemoryHold *hold;
        int tier;     // lower gives way first
        double order; // within a tier, higher gives way first
    };
    std::vector<Candidate> own, others;
    for (MemoryHold *hold : holds_) {
        if (hold == &grower || hold->taken_ || hold->held_ <= 0) continue;
        const bool ofGrower = hold->host_ == grower.host_;
        if (!ofGrower && byHost_.value(hold->host_) <= share) continue;
        if (hold->kind_ == MemoryHold::Kind::session) {
            const MemoryHold::Use use = hold->useProbe_ ? hold->useProbe_(nowMicros_) : MemoryHold::Use{};
            // A host's own sessions give way to its own needs only while idle.
            if (ofGrower && use.inUse) continue;
            (ofGrower ? own : others).push_back({hold, use.inUse ? 2 : 0, -double(use.lastUsedMicros)});
        } else if (hold->kind_ == MemoryHold::Kind::body && !ofGrower) {
            const double cost = hold->costLocked(nowMicros_);
            if (growerIsBody && !(cost > growerCost)) continue;
            others.push_back({hold, 1, cost});
        }
    }
    auto first = [](const Candidate &a, const Candidate &b) {
        if (a.tier != b.tier) return a.tier < b.tier;
        if (a.order != b.order) return a.order > b.order;
        return a.hold->held_ > b.hold->held_;
    };
    std::sort(own.begin(), own.end(), first);
    std::sort(others.begin(), others.end(), first);

    qint64 used = used_;
    QHash<QHostAddress, qint64> holdings; // as they would be
    auto holdingOf = [&](const QHostAddress &host) -> qint64 & {
        auto it = holdings.find(host);
        if (it == holdings.end()) it = holdings.insert(host, byHost_.value(host));
        return *it;
    };
    auto take = [&](const Candidate &candidate) {
        holdingOf(candidate.hold->host_) -= candidate.hold->held_;
        used -= candidate.hold->held_;
        victims.push_back(candidate.hold);
    };
    for (const Candidate &candidate : own) {
        if (used + more <= total_) break;
        take(candidate);
    }
    // Beyond its own idle sessions, only a host within its share takes.
    if (used + more > total_ && holdingOf(grower.host_) + more <= share) {
        for (const Candidate &candidate : others) {
            if (used + more <= total_) break;
            if (holdingOf(candidate.hold->host_) > share) take(candidate);
        }
    }
    if (used + more <= total_) return true;
    victims.clear();
    return false;
}

void MemoryAccount::chargeLocked(MemoryHold &hold, qint64 bytes) {
    if (bytes == 0) return;
    hold.held_ += bytes;
    byKind_[size_t(hold.kind_)] += bytes;
    used_ += bytes;
    mostUsed_ = std::max(mostUsed_, used_);
    qint64 &ofHost = byHost_[hold.host_];
    ofHost += bytes;
    if (ofHost <= 0) byHost_.remove(hold.host_);
}

void MemoryAccount::takeLocked(MemoryHold &hold) {
    if (hold.kind_ == MemoryHold::Kind::body) noteDroppedLocked(hold.host_, hold.held_);
    chargeLocked(hold, -hold.held_);
    hold.taken_ = true;
}

MemoryHold::MemoryHold(std::shared_ptr<MemoryAccount> account, const QHostAddress &address, Kind kind)
    : account_(std::move(account)), host_(hostShareKey(address)), kind_(kind) {
    std::lock_guard lock(account_->lock_);
    account_->holds_.push_back(this);
}

MemoryHold::~MemoryHold() {
    std::lock_guard lock(account_->lock_);
    // A body that ends before all of it is in was dropped by its sender, or
    // for another: a sender that opens new ones in its place pays for it.
    if (kind_ == Kind::body && !taken_) account_->noteDroppedLocked(host_, held_);
    account_->chargeLocked(*this, -held_);
    auto &holds = account_->holds_;
    holds.erase(std::find(holds.begin(), holds.end(), this));
}

bool MemoryHold::hold(qint64 bytes) {
    std::lock_guard lock(account_->lock_);
    return account_->growLocked(*this, std::max<qint64>(bytes, 0));
}

bool MemoryHold::holdAtLeast(qint64 bytes) {
    std::lock_guard lock(account_->lock_);
    if (taken_) return false;
    return bytes <= held_ || account_->growLocked(*this, bytes);
}

void MemoryHold::setOnTaken(std::function<void()> onTaken) {
    std::lock_guard lock(account_->lock_);
    onTaken_ = taken_ ? nullptr : std::move(onTaken);
}

void MemoryHold::setUseProbe(UseProbe probe) {
    std::lock_guard lock(account_->lock_);
    useProbe_ = std::move(probe);
}

void MemoryHold::startArriving(qint64 nowMicros, qint64 expected) {
    std::lock_guard lock(account_->lock_);
    account_->nowMicros_ = std::max(account_->nowMicros_, nowMicros);
    account_->byKind_[size_t(kind_)] -= held_;
    kind_ = Kind::body;
    account_->byKind_[size_t(kind_)] += held_;
    expected_ = expected;
    arrivingSinceMicros_ = nowMicros;
    recentAtMicros_ = nowMicros;
    recentBytes_ = 0;
}

bool MemoryHold::arrived(qint64 total, qint64 nowMicros) {
    std::lock_guard lock(account_->lock_);
    account_->nowMicros_ = std::max(account_->nowMicros_, nowMicros);
    if (taken_) return false;
    if (total <= held_) return true;
    noteArrivalLocked(total - held_, nowMicros);
    if (account_->growLocked(*this, total)) return true;
    // No room: the body is closed, and its bytes count as dropped.
    account_->takeLocked(*this);
    onTaken_ = nullptr;
    return false;
}

bool MemoryHold::stopArriving(qint64 nowMicros) {
    std::lock_guard lock(account_->lock_);
    account_->nowMicros_ = std::max(account_->nowMicros_, nowMicros);
    onTaken_ = nullptr;
    if (taken_) return false;
    account_->byKind_[size_t(kind_)] -= held_;
    kind_ = Kind::decoding;
    account_->byKind_[size_t(kind_)] += held_;
    return true;
}

bool MemoryHold::taken() const {
    std::lock_guard lock(account_->lock_);
    return taken_;
}

qint64 MemoryHold::held() const {
    std::lock_guard lock(account_->lock_);
    return held_;
}

double MemoryHold::costLocked(qint64 nowMicros) const {
    const double toCome = double(std::max<qint64>(expected_ - held_, 0)) + account_->droppedLocked(host_);
    if (toCome <= 0) return 0;
    const double recent = recentBytes_ * std::exp(-secondsBetween(recentAtMicros_, nowMicros) / recentSeconds);
    if (!(recent > 0)) return std::numeric_limits<double>::infinity();
    // The weight of all arrivals since arriving began, were they steady: so a
    // steady body's cost is its age, however young it is.
    const double span = std::max(secondsBetween(arrivingSinceMicros_, nowMicros), shortestSpanSeconds);
    const double weight = recentSeconds * (1 - std::exp(-span / recentSeconds));
    return toCome * weight / recent;
}

void MemoryHold::noteArrivalLocked(qint64 bytes, qint64 nowMicros) {
    recentBytes_ = recentBytes_ * std::exp(-secondsBetween(recentAtMicros_, nowMicros) / recentSeconds) + double(bytes);
    recentAtMicros_ = std::max(recentAtMicros_, nowMicros);
}

} // namespace platform
