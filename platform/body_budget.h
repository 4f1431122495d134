#pragma once

// The memory a server lends to request bodies that are read whole, shared by
// all its connections. Internal to the HTTPS server.

#include <QHash>
#include <QHostAddress>
#include <memory>
#include <mutex>

namespace platform::detail {

// Thread-safe: a body read whole may be dropped on a worker.
class BodyBudget {
public:
    // `total` across all connections, of which one remote address may hold
    // `perAddress` (or one body alone of any size that fits).
    BodyBudget(qint64 total, qint64 perAddress);

    // False, taking nothing, when there is no room for `bytes` more for a body
    // that holds `bodyHolds` already.
    bool take(const QHostAddress &address, qint64 bytes, qint64 bodyHolds);
    void giveBack(const QHostAddress &address, qint64 bytes);
    qint64 inUse() const;

private:
    mutable std::mutex lock_;
    const qint64 total_;
    const qint64 perAddress_;
    qint64 used_ = 0;
    QHash<QHostAddress, qint64> byAddress_;
};

// One body's part of the budget, given back when the share goes.
class BudgetShare {
public:
    BudgetShare(std::shared_ptr<BodyBudget> budget, QHostAddress address);
    ~BudgetShare();
    BudgetShare(const BudgetShare &) = delete;
    BudgetShare &operator=(const BudgetShare &) = delete;

    // Holds at least `bytes`; false when the budget has no room for them.
    bool growTo(qint64 bytes);
    qint64 held() const { return held_; }

private:
    std::shared_ptr<BodyBudget> budget_;
    QHostAddress address_;
    qint64 held_ = 0;
};

} // namespace platform::detail
