/*
 * Draws the start-up backdrop and keeps the brand mark centred and turning. Resizing recomputes
 * the mark's side and position. Showing attaches to the enclosing ScreenScope's reduce-motion
 * signal and starts a ticker on the scope's clock; hiding and destruction cancel that ticker. Each
 * tick sets the rotation from the clock time elapsed since the first turn began, so the phase
 * follows the clock rather than a frame count and carries over a hide.
 */
#include "app/home/splash_screen.h"

#include "app/screens/brand_mark.h"
#include "app/screens/screen_scope.h"
#include "platform/clock.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace quaylet {

namespace {

constexpr QRgb centreColour = 0xFF1C2A4C;
constexpr QRgb outerColour = 0xFF0A1220;

} // namespace

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent), mark_(new BrandMark(0, 0, this)) {
    setObjectName(QStringLiteral("splashScreen"));
    placeMark();
}

SplashScreen::~SplashScreen() { stopTurning(); }

int SplashScreen::markSideFor(QSize size) {
    // Example: 800×600 gives min(480, 300, 260) = 260, and 300×200 gives 100. An invalid size such
    // as −1×−1 floors to −1 and is clamped to 0.
    const double side = std::min({0.6 * size.width(), 0.5 * size.height(), double(largestMark)});
    return std::max(0, static_cast<int>(std::floor(side)));
}

void SplashScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Centred on the top edge, a fifth of the width from the left.
    QRadialGradient gradient(QPointF(0.2 * width(), 0), 1.4 * std::min(width(), height()));
    gradient.setColorAt(0, QColor::fromRgba(centreColour));
    // Past 62% of the radius the colour is flat. For a 400×800 widget the radius is 560, so
    // everything further than about 347 px from (80, 0) is the outer colour.
    gradient.setColorAt(0.62, QColor::fromRgba(outerColour));
    gradient.setColorAt(1, QColor::fromRgba(outerColour));
    painter.fillRect(rect(), gradient);
}

void SplashScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeMark();
}

void SplashScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followMotionSetting();
    startTurning();
}

void SplashScreen::followMotionSetting() {
    ScreenScope *scope = ScreenScope::maybeOf(this);
    // An unchanged scope keeps its one connection, so repeated shows don't stack duplicate
    // handlers.
    if (scope == followedScope_) return;
    if (followedScope_) disconnect(followedScope_, nullptr, this, nullptr);
    followedScope_ = scope;
    if (!scope) return;
    connect(scope, &ScreenScope::reduceMotionChanged, this, [this] {
        if (isVisible()) startTurning();
    });
}

void SplashScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    stopTurning();
}

void SplashScreen::placeMark() {
    const int side = markSideFor(size());
    mark_->setMarkSize(side);
    mark_->move((width() - side) / 2, (height() - side) / 2);
}

void SplashScreen::startTurning() {
    const ScreenScope *scope = ScreenScope::maybeOf(this);
    if (!scope || scope->reduceMotion()) {
        stopTurning();
        mark_->setRotation(0);
        return;
    }
    if (ticker_) return;
    // Set only once, so a show after a hide resumes at the phase the clock gives rather than at
    // zero.
    if (!turnStartMicros_) turnStartMicros_ = scope->clock().microsecondsSinceEpoch();
    ticker_ = scope->clock().schedule(frameInterval, [this] { showTurn(); }, true);
    showTurn();
}

void SplashScreen::stopTurning() {
    if (!ticker_) return;
    ticker_->cancel();
    ticker_.reset();
}

void SplashScreen::showTurn() {
    const ScreenScope *scope = ScreenScope::maybeOf(this);
    if (!scope || !turnStartMicros_) return;
    const qint64 period = std::chrono::duration_cast<std::chrono::microseconds>(turnPeriod).count();
    // The wall clock may step back; the phase stays within one turn all the same.
    const qint64 elapsed = scope->clock().microsecondsSinceEpoch() - *turnStartMicros_;
    // Example: elapsed −300000 µs with a period of 1800000 gives −300000 % period = −300000.
    // Adding the period gives 1500000, which stays 1500000 after the modulo, so the mark sits at
    // 5/6 of a turn.
    const qint64 phase = ((elapsed % period) + period) % period;
    mark_->setRotation(static_cast<double>(phase) / static_cast<double>(period) * 2 * std::numbers::pi);
}

} // namespace quaylet
