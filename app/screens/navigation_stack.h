#pragma once

#include <QStackedWidget>
#include <QVariant>
#include <vector>

#include <qcoro/qcorotask.h>

#include "platform/async.h"

namespace quaylet {

// Full-window pages (the legal page, the scanner page) pushed over the home
// screen inside the main window. push() completes with the value the page was
// popped with; a page is deleted once it leaves the stack.
class NavigationStack : public QStackedWidget {
    Q_OBJECT
public:
    // `home` is the bottom page; it is never popped.
    explicit NavigationStack(QWidget *home, QWidget *parent = nullptr);

    QCoro::Task<QVariant> push(QWidget *page);
    // Pops the top page (not the home page) with `result`; false when only the
    // home page is left.
    bool pop(const QVariant &result = {});

    int depth() const { return count(); }
    QWidget *top() const { return currentWidget(); }

    // The stack of the main window that `context` lies in; null when none.
    static NavigationStack *of(const QWidget *context);

private:
    struct Entry {
        QWidget *page;
        platform::Completer<QVariant> popped;
    };
    std::vector<Entry> pushed_;
};

} // namespace quaylet
