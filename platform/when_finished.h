#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <utility>

namespace platform {

// Calls `done(future)` on this thread's event loop once `future` has ended,
// unless `context` (on this thread; may be null) is gone by then. For a future
// that another thread finishes: a watcher learns of the end by an event,
// while a continuation (then, onFailed) attached as the future ends can be run
// by Qt 6.4 with an empty promise.
template <typename T, typename Done>
void whenFinished(const QFuture<T> &future, QObject *context, Done done) {
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->future());
    });
    watcher->setFuture(future);
}

} // namespace platform
