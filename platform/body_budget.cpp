/*
 * BudgetShare reports a body's growth, and BodyBudget charges it to the share and to its host's
 * Holding, all under the budget's one mutex. A share registers itself on construction and starts
 * reading. It reports totals through arrived and stops reading once whole, after which it may
 * still grow through holdAtLeast. It gives everything back when destroyed. Room is made in two
 * steps: findRoomLocked picks victims on copies without changing any state, then growLocked closes
 * them, calls their callbacks and charges the grower.
 */
#include "platform/body_budget.h"

#include "platform/host_share.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::detail {

namespace {

// How long the recent rate remembers, and the shortest span a rate is taken
// over (a body whose first bytes just came is judged as if they took this long).
constexpr double recentSeconds = 2.0;
constexpr double shortestSpanSeconds = 0.25;

// Clamped at zero, so clock readings out of order never make a decay factor exceed one.
double secondsBetween(qint64 fromMicros, qint64 toMicros) {
    return double(std::max<qint64>(toMicros - fromMicros, 0)) / 1e6;
}

} // namespace

BodyBudget::BodyBudget(qint64 total, qint64 perAddress) : total_(total), perAddress_(perAddress) {}

qint64 BodyBudget::inUse() const {
    std::lock_guard lock(lock_);
    return used_;
}

// A single body is never over its share, however large. With perAddress at 1 MB, one body of 5 MB
// is not over, but two bodies holding 1.5 MB together are.
bool BodyBudget::overShare(const Holding &holding) const { return holding.bodies > 1 && holding.bytes > perAddress_; }

// bytes is the new total, so only the difference is charged, and a total at or below what is held
// needs nothing. Each victim's callback is exchanged for null, so it is called at most once.
bool BodyBudget::growLocked(BudgetShare &share, qint64 bytes, double cost, qint64 nowMicros) {
    const qint64 more = bytes - share.held_;
    if (more <= 0) return true;
    std::vector<BudgetShare *> victims;
    if (used_ + more > total_ && !findRoomLocked(share, more, cost, nowMicros, victims)) return false;
    for (BudgetShare *victim : victims) {
        closeLocked(*victim);
        if (auto tell = std::exchange(victim->onClosed_, nullptr)) tell();
    }
    chargeLocked(share, more);
    return true;
}

// Plays the closing through on a copy first, so that nobody is closed for room
// that could not be made after all.
bool BodyBudget::findRoomLocked(const BudgetShare &grower, qint64 more, double growerCost, qint64 nowMicros,
                                std::vector<BudgetShare *> &victims) const {
    // Only other bodies still being read and holding bytes can be closed; finished bodies and the
    // grower are never candidates. Each cost is taken once, at nowMicros.
    struct Candidate {
        BudgetShare *share;
        double cost;
    };
    std::vector<Candidate> candidates;
    for (BudgetShare *share : shares_) {
        if (share != &grower && share->reading_ && !share->closed_ && share->held_ > 0) {
            candidates.push_back({share, share->costLocked(share->held_, nowMicros)});
        }
    }
    QHash<QHostAddress, Holding> holdings; // as they would be, for the addresses looked at
    auto holdingOf = [&](const QHostAddress &address) -> Holding & {
        auto it = holdings.find(address);
        if (it == holdings.end()) it = holdings.insert(address, byAddress_.value(address));
        return *it;
    };
    qint64 used = used_;
    // Each round works out the grower's host as it would be, since closing a body of the same host
    // may bring it back under its share. It then picks the costliest candidate: over-share first,
    // cost next, bytes held last. With no candidates, best stays end(). A victim must cost more
    // than the grower: over-share outranks cost, and a tie leaves the grower to be closed.
    while (used + more > total_) {
        Holding grown = holdingOf(grower.address_);
        grown.bytes += more;
        if (grower.held_ == 0) ++grown.bodies;
        const bool growerOver = overShare(grown);

        auto costlier = [&](const Candidate &a, const Candidate &b) {
            const bool aOver = overShare(holdingOf(a.share->address_));
            const bool bOver = overShare(holdingOf(b.share->address_));
            if (aOver != bOver) return aOver;
            if (a.cost != b.cost) return a.cost > b.cost;
            return a.share->held_ > b.share->held_;
        };
        auto best = candidates.begin();
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            if (costlier(*it, *best)) best = it;
        }
        if (best == candidates.end()) return false;
        const bool bestOver = overShare(holdingOf(best->share->address_));
        const bool costsMore = bestOver != growerOver ? bestOver : best->cost > growerCost;
        if (!costsMore) return false;

        Holding &holding = holdingOf(best->share->address_);
        holding.bytes -= best->share->held_;
        --holding.bodies;
        used -= best->share->held_;
        victims.push_back(best->share);
        *best = candidates.back();
        candidates.pop_back();
    }
    return true;
}

void BodyBudget::chargeLocked(BudgetShare &share, qint64 bytes) {
    Holding &holding = byAddress_[share.address_];
    // bodies counts a share once, when it gets its first bytes.
    if (share.held_ == 0) ++holding.bodies;
    holding.bytes += bytes;
    used_ += bytes;
    share.held_ += bytes;
}

// Marks the share closed even when it holds nothing; the host's entry is erased along with its
// last body.
void BodyBudget::closeLocked(BudgetShare &share) {
    share.closed_ = true;
    share.reading_ = false;
    if (share.held_ == 0) return;
    used_ -= share.held_;
    auto it = byAddress_.find(share.address_);
    if (it != byAddress_.end()) {
        it->bytes -= share.held_;
        if (--it->bodies <= 0) byAddress_.erase(it);
    }
    share.held_ = 0;
}

BudgetShare::BudgetShare(std::shared_ptr<BodyBudget> budget, const QHostAddress &address)
    : budget_(std::move(budget)), address_(hostShareKey(address)) {
    std::lock_guard lock(budget_->lock_);
    budget_->shares_.push_back(this);
}

// Gives the bytes back without calling onClosed_.
BudgetShare::~BudgetShare() {
    std::lock_guard lock(budget_->lock_);
    budget_->closeLocked(*this);
    auto &shares = budget_->shares_;
    shares.erase(std::find(shares.begin(), shares.end(), this));
}

void BudgetShare::startReading(qint64 nowMicros, std::function<void()> onClosed) {
    std::lock_guard lock(budget_->lock_);
    budget_->lastSeenMicros_ = std::max(budget_->lastSeenMicros_, nowMicros);
    if (closed_) return;
    reading_ = true;
    onClosed_ = std::move(onClosed);
    readingSinceMicros_ = nowMicros;
    recentAtMicros_ = nowMicros;
    recentBytes_ = 0;
}

// The arrival is noted before growing, so the cost used to judge the growth includes these bytes.
// On failure the body closes itself and drops its callback, which is only for closing by others.
bool BudgetShare::arrived(qint64 total, qint64 nowMicros) {
    std::lock_guard lock(budget_->lock_);
    budget_->lastSeenMicros_ = std::max(budget_->lastSeenMicros_, nowMicros);
    if (closed_) return false;
    if (total <= held_) return true;
    noteArrivalLocked(total - held_, nowMicros);
    if (budget_->growLocked(*this, total, costLocked(total, nowMicros), nowMicros)) return true;
    budget_->closeLocked(*this);
    onClosed_ = nullptr;
    return false;
}

// The cost is fixed here. Only reading bodies are candidates, so this body is never closed for
// others from now on.
bool BudgetShare::stopReading(qint64 nowMicros) {
    std::lock_guard lock(budget_->lock_);
    budget_->lastSeenMicros_ = std::max(budget_->lastSeenMicros_, nowMicros);
    keptCost_ = costLocked(held_, nowMicros);
    reading_ = false;
    onClosed_ = nullptr;
    return !closed_;
}

// Uses lastSeenMicros_ as the time; a body no longer reading is judged by keptCost_.
bool BudgetShare::holdAtLeast(qint64 bytes) {
    std::lock_guard lock(budget_->lock_);
    if (closed_) return false;
    const qint64 now = budget_->lastSeenMicros_;
    return budget_->growLocked(*this, bytes, reading_ ? costLocked(bytes, now) : keptCost_, now);
}

bool BudgetShare::closed() const {
    std::lock_guard lock(budget_->lock_);
    return closed_;
}

qint64 BudgetShare::held() const {
    std::lock_guard lock(budget_->lock_);
    return held_;
}

// For a steady rate r since reading began, recent ≈ r × weight and held ≈ r × span, so cost ≈
// span. Example: held 1,000,000, span 1 s gives weight = 2(1 − e^−0.5) ≈ 0.787, and with recent at
// 500,000 the cost is 1,000,000 × 0.787 / 500,000 ≈ 1.57. A recent of zero, as before any arrival,
// gives infinity.
double BudgetShare::costLocked(qint64 held, qint64 nowMicros) const {
    if (held <= 0) return 0;
    const double recent = recentBytes_ * std::exp(-secondsBetween(recentAtMicros_, nowMicros) / recentSeconds);
    if (!(recent > 0)) return std::numeric_limits<double>::infinity();
    // The weight of all arrivals since reading began, were they steady: so a
    // steady body's cost is its age, however young it is.
    const double span = std::max(secondsBetween(readingSinceMicros_, nowMicros), shortestSpanSeconds);
    const double weight = recentSeconds * (1 - std::exp(-span / recentSeconds));
    return double(held) * weight / recent;
}

// Decays the old sum to nowMicros before adding, and the stored time never moves back.
void BudgetShare::noteArrivalLocked(qint64 bytes, qint64 nowMicros) {
    recentBytes_ = recentBytes_ * std::exp(-secondsBetween(recentAtMicros_, nowMicros) / recentSeconds) + double(bytes);
    recentAtMicros_ = std::max(recentAtMicros_, nowMicros);
}

} // namespace platform::detail
