#pragma once

#include "platform/async.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

// One request per key, memoised: thumbnails by item id, preview frames by
// path. Requests go out a few at a time, the one asked for last first, so
// the tiles the user looks at now come before those scrolled past; a request
// not sent yet is dropped when its tile leaves the view. At most `keep`
// answers are kept, those asked for least recently going first.
template <typename T>
class LatestFirstRequests : public std::enable_shared_from_this<LatestFirstRequests<T>> {
public:
    using Fetch = std::function<QCoro::Task<T>(QString key)>;

    LatestFirstRequests(Fetch fetch, int maxInFlight, int keep)
        : fetch_(std::move(fetch)), maxInFlight_(maxInFlight), keep_(keep) {}

    // The pending answer for `key`, asking for it unless it was asked already.
    platform::Completer<T> request(const QString &key) {
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            it->lastUse = ++uses_;
            if (!it->sent) {
                // Asked again: it moves to the front of the line.
                waiting_.removeOne(key);
                waiting_.append(key);
            }
            return it->answer;
        }
        Entry entry;
        entry.lastUse = ++uses_;
        entries_.insert(key, entry);
        waiting_.append(key);
        pump();
        return entry.answer;
    }

    // The answer for `key` once it is in.
    std::optional<T> ready(const QString &key) const {
        auto it = entries_.constFind(key);
        if (it == entries_.cend() || !it->value) return std::nullopt;
        return it->value;
    }

    // Forgets the request for `key` when it has not been sent yet.
    void drop(const QString &key) {
        auto it = entries_.find(key);
        if (it == entries_.end() || it->sent) return;
        waiting_.removeOne(key);
        entries_.erase(it);
    }

    // Forgets every request and answer; answers still on their way complete
    // their own waiters but are not kept.
    void clear() {
        ++generation_;
        entries_.clear();
        waiting_.clear();
        const auto listeners = listeners_;
        for (const Listener &listener : listeners) {
            if (listener.onCleared) listener.onCleared();
        }
    }

    // Tells `onReady` of each answer as it comes in (with the key asked), and
    // `onCleared` when every request was forgotten, until unlisten() with the
    // token answered here.
    int listen(std::function<void(const QString &key)> onReady, std::function<void()> onCleared = {}) {
        listeners_.insert(++lastToken_, Listener{std::move(onReady), std::move(onCleared)});
        return lastToken_;
    }
    void unlisten(int token) { listeners_.remove(token); }

    int sent() const { return sent_; }
    int inFlight() const { return inFlight_; }
    qsizetype waiting() const { return waiting_.size(); }

private:
    struct Entry {
        platform::Completer<T> answer;
        std::optional<T> value;
        bool sent = false;
        quint64 lastUse = 0;
    };

    void pump() {
        while (inFlight_ < maxInFlight_ && !waiting_.isEmpty()) {
            const QString key = waiting_.takeLast();
            auto it = entries_.find(key);
            if (it == entries_.end()) continue;
            it->sent = true;
            ++inFlight_;
            ++sent_;
            fetchOne(this->shared_from_this(), key, generation_, it->answer);
        }
    }

    static QCoro::Task<void> fetchOne(std::shared_ptr<LatestFirstRequests> self, QString key, quint64 generation,
                                      platform::Completer<T> answer) {
        T value{};
        try {
            QCoro::Task<T> fetching = self->fetch_(key);
            value = co_await std::move(fetching);
        } catch (...) {
            // The library's own calls never fail; anything else counts as no answer.
        }
        --self->inFlight_;
        answer.complete(value);
        if (generation == self->generation_) {
            auto it = self->entries_.find(key);
            if (it != self->entries_.end()) {
                it->value = value;
                self->evict();
                const auto listeners = self->listeners_;
                for (const Listener &listener : listeners) {
                    if (listener.onReady) listener.onReady(key);
                }
            }
        }
        self->pump();
    }

    // Keeps at most keep_ answers, dropping the least recently asked first.
    void evict() {
        qsizetype answered = 0;
        for (const Entry &entry : std::as_const(entries_)) answered += entry.value ? 1 : 0;
        if (answered <= keep_) return;
        QList<std::pair<quint64, QString>> byUse;
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
            if (it->value) byUse.append({it->lastUse, it.key()});
        }
        std::sort(byUse.begin(), byUse.end());
        // Drop a tenth more than needed, so the sort runs once per many answers.
        const qsizetype excess = answered - keep_ + keep_ / 10;
        for (qsizetype i = 0; i < excess && i < byUse.size(); ++i) entries_.remove(byUse[i].second);
    }

    Fetch fetch_;
    int maxInFlight_;
    int keep_;
    QHash<QString, Entry> entries_;
    QStringList waiting_; // oldest first; the last goes out first
    struct Listener {
        std::function<void(const QString &)> onReady;
        std::function<void()> onCleared;
    };
    QHash<int, Listener> listeners_;
    int lastToken_ = 0;
    quint64 uses_ = 0;
    quint64 generation_ = 0;
    int inFlight_ = 0;
    int sent_ = 0;
};

} // namespace quaylet::detail
