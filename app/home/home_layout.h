#pragma once

#include "app/home/home_panes.h"

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

class QStackedLayout;

namespace platform {
class Clock;
class TimerHandle;
} // namespace platform

namespace quaylet {

class DeskHome;
class NarrowHome;

// The home screen after the splash: the narrow arrangement for a window 720
// logical pixels wide or less, the wide one otherwise, chosen again whenever
// the window's width changes (each keeps its own tabs, so switching loses
// nothing). Built once and updated in place: state changes arrive by the
// thousand (one per received chunk), so the frame refreshes at most once per
// 16 ms on the screen scope's clock, and only while it shows.
class HomeLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds frameInterval{16};

    explicit HomeLayout(const detail::HomeControllers &controllers, HomePaneFactory panes = standardHomePanes(),
                        QWidget *parent = nullptr);
    ~HomeLayout() override;

    bool isNarrow() const;
    NarrowHome *narrowHome() const { return narrow_; }
    DeskHome *deskHome() const { return desk_; }
    // How many times the frame has been brought up to the state.
    int refreshes() const { return refreshes_; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stateChanged();
    void refreshNow();
    platform::Clock &clock() const;

    detail::HomeControllers controllers_;
    HomePaneFactory panes_;
    QStackedLayout *arrangements_;
    NarrowHome *narrow_ = nullptr;
    DeskHome *desk_ = nullptr;
    bool dirty_ = true;
    int refreshes_ = 0;
    std::optional<qint64> lastRefreshMicros_;
    std::shared_ptr<platform::TimerHandle> frameTimer_;
};

} // namespace quaylet
