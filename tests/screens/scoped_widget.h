#pragma once

// A widget shown inside a screen scope on a fake clock, as the chrome tests
// need it: the scope gives the clock and the reduce-motion setting.
#include "app/screens/screen_scope.h"
#include "platform/clock.h"

#include <QTest>
#include <gtest/gtest.h>
#include <QVBoxLayout>
#include <optional>

namespace screentest {

struct Scoped {
    explicit Scoped(std::optional<bool> reduceMotion = std::nullopt)
        : reduce(reduceMotion), home(new QWidget),
          scope(home, clock, {QStringLiteral("en")}, {.reduceMotion = [this] { return reduce; }}) {
        column = new QVBoxLayout(home);
    }

    template <typename W>
    W *add(W *widget) {
        column->addWidget(widget);
        return widget;
    }

    // Shown and active, so that focus and keys work as for a user.
    void show(QSize size = {420, 300}) {
        scope.resize(size);
        scope.show();
        scope.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&scope, 2000));
        platform::drainEvents();
    }

    void advance(std::chrono::milliseconds by) {
        clock.advance(by);
        platform::drainEvents();
    }

    std::optional<bool> reduce;
    platform::FakeClock clock;
    QWidget *home;
    quaylet::ScreenScope scope;
    QVBoxLayout *column;
};

} // namespace screentest
