/*
 * Keeps a widget stack whose bottom page is the home page and whose upper pages each carry a
 * completer. push() adds and shows a page, then awaits that completer. pop() or the page's own
 * destruction completes it. pushed_ mirrors the pages above home in order, so pop() takes the last
 * entry.
 */
#include "app/screens/navigation_stack.h"

#include "app/screens/screen_scope.h"

namespace quaylet {

NavigationStack::NavigationStack(QWidget *home, QWidget *parent) : QStackedWidget(parent) {
    addWidget(home);
}

QCoro::Task<QVariant> NavigationStack::push(QWidget *page) {
    platform::Completer<QVariant> popped;
    pushed_.push_back({page, popped});
    addWidget(page);
    setCurrentWidget(page);
    // A page that deletes itself counts as popped without a value.
    connect(page, &QObject::destroyed, this, [this, page] {
        for (auto it = pushed_.begin(); it != pushed_.end(); ++it) {
            if (it->page == page) {
                // The entry leaves pushed_ before completion, so code resumed by the completion
                // sees the stack without this page.
                auto done = it->popped;
                pushed_.erase(it);
                done.complete({});
                return;
            }
        }
    });
    co_return co_await popped;
}

bool NavigationStack::pop(const QVariant &result) {
    if (pushed_.empty()) return false;
    Entry entry = pushed_.back();
    pushed_.pop_back();
    removeWidget(entry.page);
    // Disconnected first so that the later deletion does not run the destroyed handler and
    // complete the same entry a second time.
    entry.page->disconnect(this);
    entry.page->hide();
    entry.page->deleteLater();
    setCurrentIndex(count() - 1);
    entry.popped.complete(result);
    return true;
}

NavigationStack *NavigationStack::of(const QWidget *context) {
    ScreenScope *scope = ScreenScope::maybeOf(context);
    return scope ? &scope->navigation() : nullptr;
}

} // namespace quaylet
