/*
 * Holds the home screen's two arrangements in one stacked layout and shows the one the layout
 * controller asks for. Each arrangement is built on first need and then kept. State changes only
 * mark the frame dirty. stateChanged refreshes at once when a frame interval has passed since the
 * last refresh, else it sets one timer for the rest of the interval. showEvent catches up on
 * changes missed while hidden.
 */
#include "app/home/home_layout.h"

#include "app/home/desk_home.h"
#include "app/home/home_state.h"
#include "app/home/layout_controller.h"
#include "app/home/narrow_home.h"
#include "app/screens/screen_scope.h"
#include "platform/clock.h"

#include <QStackedLayout>

namespace quaylet {

HomeLayout::HomeLayout(const detail::HomeControllers &controllers, HomePaneFactory panes, QWidget *parent)
    : QWidget(parent), controllers_(controllers), panes_(std::move(panes)), arrangements_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("homeLayout"));
    connect(controllers_.state.get(), &detail::QuayletHomeState::changed, this, &HomeLayout::stateChanged);
}

HomeLayout::~HomeLayout() {
    // The timer's callback captures this, so it must not fire after destruction.
    if (frameTimer_) frameTimer_->cancel();
}

bool HomeLayout::isNarrow() const { return controllers_.layout->narrow(); }

platform::Clock &HomeLayout::clock() const {
    const ScreenScope *scope = ScreenScope::maybeOf(this);
    return scope ? scope->clock() : *controllers_.state->services().clock;
}

void HomeLayout::stateChanged() {
    dirty_ = true;
    // Hidden (the splash, a page over the home screen): caught up when shown.
    if (!isVisible() || frameTimer_) return;
    const qint64 frame = std::chrono::duration_cast<std::chrono::microseconds>(frameInterval).count();
    const qint64 now = clock().microsecondsSinceEpoch();
    // Before the first refresh, since counts as a whole frame, so the first change refreshes at
    // once. A negative since means the clock went back, and that also refreshes at once.
    const qint64 since = lastRefreshMicros_ ? now - *lastRefreshMicros_ : frame;
    if (since >= frame || since < 0) {
        refreshNow();
        return;
    }
    // Rounds the remaining microseconds up to whole milliseconds: with a 16000 µs frame and 5200
    // µs since, (10800 + 999) / 1000 gives a wait of 11 ms, never less than the frame requires.
    const auto wait = std::chrono::milliseconds((frame - since + 999) / 1000);
    frameTimer_ = clock().schedule(wait, [this] {
        // Cleared first, so a change arriving during or after this refresh can schedule the next
        // one.
        frameTimer_.reset();
        if (dirty_ && isVisible()) refreshNow();
    });
}

void HomeLayout::refreshNow() {
    dirty_ = false;
    ++refreshes_;
    lastRefreshMicros_ = clock().microsecondsSinceEpoch();
    if (isNarrow()) {
        if (!narrow_) {
            narrow_ = new NarrowHome(controllers_, panes_, this);
            arrangements_->addWidget(narrow_);
        }
        arrangements_->setCurrentWidget(narrow_);
        narrow_->refresh();
    } else {
        if (!desk_) {
            desk_ = new DeskHome(controllers_, panes_, this);
            arrangements_->addWidget(desk_);
        }
        arrangements_->setCurrentWidget(desk_);
        desk_->refresh();
    }
}

void HomeLayout::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (dirty_) refreshNow();
}

void HomeLayout::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QWidget *shown = arrangements_->currentWidget();
    const bool wantNarrow = isNarrow();
    // The other arrangement at once: a frame of the wrong one would be wrong.
    if (isVisible() && shown && (shown == narrow_) != wantNarrow) refreshNow();
}

} // namespace quaylet
