#include "platform/body_budget.h"

namespace platform::detail {

BodyBudget::BodyBudget(qint64 total, qint64 perAddress) : total_(total), perAddress_(perAddress) {}

bool BodyBudget::take(const QHostAddress &address, qint64 bytes, qint64 bodyHolds) {
    std::lock_guard lock(lock_);
    qint64 &ofAddress = byAddress_[address];
    // A body alone is bounded by its handler's own limit and the total; the
    // share stops an address from piling up more bodies beside it.
    const bool alone = ofAddress == bodyHolds;
    if (bytes > total_ - used_ || (!alone && bytes > perAddress_ - ofAddress)) {
        if (ofAddress == 0) byAddress_.remove(address);
        return false;
    }
    used_ += bytes;
    ofAddress += bytes;
    return true;
}

void BodyBudget::giveBack(const QHostAddress &address, qint64 bytes) {
    std::lock_guard lock(lock_);
    used_ -= bytes;
    auto it = byAddress_.find(address);
    if (it == byAddress_.end()) return;
    *it -= bytes;
    if (*it <= 0) byAddress_.erase(it);
}

qint64 BodyBudget::inUse() const {
    std::lock_guard lock(lock_);
    return used_;
}

BudgetShare::BudgetShare(std::shared_ptr<BodyBudget> budget, QHostAddress address)
    : budget_(std::move(budget)), address_(std::move(address)) {}

BudgetShare::~BudgetShare() {
    if (budget_ && held_ > 0) budget_->giveBack(address_, held_);
}

bool BudgetShare::growTo(qint64 bytes) {
    if (bytes <= held_) return true;
    if (!budget_ || !budget_->take(address_, bytes - held_, held_)) return false;
    held_ = bytes;
    return true;
}

} // namespace platform::detail
