#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

namespace platform {
class TimerHandle;
}

namespace quaylet {

class BrandMark;
class ScreenScope;

// The start-up screen: a dark radial gradient with the brand mark in its
// centre, whose arcs turn once every 1.8 s unless the platform asks for
// reduced motion. It takes its clock and motion setting from the enclosing
// ScreenScope, and follows a change of the setting at once; outside a scope it
// stands still.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds turnPeriod{1800};
    // About 60 frames a second; a divisor of the turn so every turn has the same frames.
    static constexpr std::chrono::milliseconds frameInterval{15};
    static constexpr int largestMark = 260;

    explicit SplashScreen(QWidget *parent = nullptr);
    ~SplashScreen() override;

    // The mark's side for a splash of `size`: the smallest of 0.6 of the
    // width, half the height and 260.
    static int markSideFor(QSize size);

    BrandMark *mark() const { return mark_; }
    bool isTurning() const { return ticker_ != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followMotionSetting();
    void startTurning();
    void stopTurning();
    void showTurn();
    void placeMark();

    BrandMark *mark_;
    QPointer<ScreenScope> followedScope_;
    std::shared_ptr<platform::TimerHandle> ticker_;
    // The clock time at which the first turn began; the turn keeps its phase across hides.
    std::optional<qint64> turnStartMicros_;
};

} // namespace quaylet
