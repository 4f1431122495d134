#include "app/transfer/upload_session_table.h"

namespace quaylet::detail {

SessionTable::SessionTable(qsizetype maxSessions, qsizetype maxRecords)
    : maxSessions_(maxSessions), maxRecords_(maxRecords) {}

std::shared_ptr<Session> SessionTable::use(const QString &id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->place);
    return found->session;
}

std::shared_ptr<Session> SessionTable::peek(const QString &id) const {
    const auto found = entries_.constFind(id);
    return found == entries_.cend() ? nullptr : found->session;
}

void SessionTable::insert(const QString &id, std::shared_ptr<Session> session) {
    remove(id);
    records_ += qsizetype(session->files.size());
    order_.push_front(id);
    entries_.insert(id, Entry{std::move(session), order_.begin()});
    while (order_.size() > 1 && (qsizetype(order_.size()) > maxSessions_ || records_ > maxRecords_)) {
        remove(order_.back());
    }
}

void SessionTable::remove(const QString &id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    records_ -= qsizetype(found->session->files.size());
    order_.erase(found->place);
    entries_.erase(found);
}

} // namespace quaylet::detail
