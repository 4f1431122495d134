/*
 * Checks how the splash screen sizes and centres its brand mark, paints its radial gradient and
 * turns the mark by the time on a platform::FakeClock. Each test shows a SplashScreen inside a
 * ScreenScope through ShownSplash, whose reduce-motion callback decides whether the mark turns.
 * The angle is read from the mark's rotation after the fake clock advances. The clock's
 * pending-timer count tells whether a ticker runs after hiding, showing, deleting or a change of
 * the setting.
 */
#include "app/home/splash_screen.h"

#include "app/screens/brand_mark.h"
#include "app/screens/screen_scope.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace quaylet;
using namespace std::chrono;

namespace {

constexpr double pi = std::numbers::pi;

// A splash as the home screen of a main-window content, on a fake clock.
struct ShownSplash {
    // clock is declared before scope, so it is built before the scope that takes it and destroyed
    // after it. std::nullopt gives the case where the platform reports no reduce-motion setting.
    explicit ShownSplash(std::optional<bool> reduceMotion, QSize size = {1000, 700})
        : splash(new SplashScreen),
          scope(splash, clock, {QStringLiteral("en")}, {.reduceMotion = [reduceMotion] { return reduceMotion; }}) {
        scope.resize(size);
        scope.show();
        platform::drainEvents();
    }
    double rotation() const { return splash->mark()->rotation(); }

    platform::FakeClock clock;
    SplashScreen *splash;
    ScreenScope scope;
};

TEST(SplashScreen, MarkTakesTheSmallestOfTheThreeBoundsAndStaysCentred) {
    struct Case {
        QSize size;
        int side;
    };
    // The expected sides match the smallest of 260, half the height and 0.6 of the width, rounded
    // down: 400x300 gives min(260, 150, 240) = 150, and 333x1000 gives 199 from 199.8.
    const Case cases[] = {{{1000, 700}, 260}, {{400, 300}, 150}, {{300, 800}, 180}, {{1280, 820}, 260}, {{100, 50}, 25}, {{333, 1000}, 199}};
    ShownSplash shown(true);
    // One splash resized from case to case: the mark follows.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        EXPECT_EQ(SplashScreen::markSideFor(c.size), c.side);
        shown.scope.resize(c.size);
        platform::drainEvents();
        ASSERT_EQ(shown.splash->size(), c.size);
        EXPECT_EQ(shown.splash->mark()->markSize(), c.side);
        EXPECT_EQ(shown.splash->mark()->size(), QSize(c.side, c.side));
        // One pixel of slack, since a free space such as 1000 - 199 = 801 cannot split evenly on
        // both sides.
        EXPECT_LE(std::abs(shown.splash->mark()->geometry().center().x() - shown.splash->rect().center().x()), 1);
        EXPECT_LE(std::abs(shown.splash->mark()->geometry().center().y() - shown.splash->rect().center().y()), 1);
    }
}

TEST(SplashScreen, PaintsTheGradientFromTheTopEdgeAFifthFromTheLeft) {
    ShownSplash shown(true, {1000, 700});
    const QImage image = shown.splash->grab().toImage();
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    // Radius 1.4 x 700 = 980; the outer colour from 0.62 of it (607.6 px) on.
    EXPECT_TRUE(near(image.pixel(200, 0), 0xFF1C2A4C)) << Qt::hex << image.pixel(200, 0);
    // (200, 0) is the centre and so has the inner colour; (820, 0) is 620 px out and (999, 699)
    // about 1061 px out, both past 607.6, so both have the outer colour.
    EXPECT_TRUE(near(image.pixel(999, 699), 0xFF0A1220)) << Qt::hex << image.pixel(999, 699);
    EXPECT_TRUE(near(image.pixel(200 + 620, 0), 0xFF0A1220)) << Qt::hex << image.pixel(820, 0);
    // Halfway to the outer stop the colour is halfway between the two.
    const QRgb mid = image.pixel(200, 304);
    // 304 px is about half of 607.6, so each channel should be near the integer mean, e.g. red
    // (0x1C + 0x0A) / 2 = 0x13.
    EXPECT_TRUE(near(mid, qRgb((0x1C + 0x0A) / 2, (0x2A + 0x12) / 2, (0x4C + 0x20) / 2))) << Qt::hex << mid;
    // Left and right of the centre are not alike: the centre is not in the middle.
    EXPECT_FALSE(near(image.pixel(0, 0), image.pixel(999, 0)));
}

TEST(SplashScreen, TurnsOnceEveryPeriodFromTheClock) {
    ShownSplash shown(false);
    EXPECT_TRUE(shown.splash->isTurning());
    EXPECT_EQ(shown.rotation(), 0);
    // A turn takes 1800 ms, so each 450 ms adds a quarter: at 1800 ms the angle wraps to 0, the
    // 1800 ms step to 4050 ms leaves pi/2, and 5400 ms, three whole turns, gives 0.
    const std::pair<int, double> steps[] = {
        {450, pi / 2}, {450, pi}, {450, 3 * pi / 2}, {450, 0}, {450, pi / 2}, {1800, pi / 2}, {1350, 0},
    };
    int at = 0;
    for (const auto &[advance, expected] : steps) {
        at += advance;
        shown.clock.advance(milliseconds(advance));
        EXPECT_NEAR(shown.rotation(), expected, 1e-9) << "at " << at << " ms";
    }
    // Every frame in between lies on the same turn, clockwise.
    shown.clock.advance(SplashScreen::frameInterval);
    // One frameInterval past a whole turn gives 2pi·15/1800, so the test takes frameInterval to be
    // 15 ms.
    EXPECT_NEAR(shown.rotation(), 2 * pi * 15 / 1800, 1e-9);
}

TEST(SplashScreen, ReducedMotionKeepsTheMarkStillWithNoTicker) {
    ShownSplash shown(true);
    EXPECT_FALSE(shown.splash->isTurning());
    // No pending timer means no ticker was ever started, not just a mark held still.
    EXPECT_EQ(shown.clock.pendingTimers(), 0);
    for (int i = 0; i < 4; ++i) {
        shown.clock.advance(milliseconds(450));
        EXPECT_EQ(shown.rotation(), 0);
    }
}

TEST(SplashScreen, FollowsAChangeOfTheSettingAtOnce) {
    ShownSplash shown(std::nullopt);
    shown.clock.advance(milliseconds(450));
    ASSERT_NEAR(shown.rotation(), pi / 2, 1e-9);

    shown.scope.setReduceMotion(true);
    EXPECT_FALSE(shown.splash->isTurning());
    // Switching motion off puts the mark back to 0 rather than leaving it at pi/2.
    EXPECT_EQ(shown.rotation(), 0);
    EXPECT_EQ(shown.clock.pendingTimers(), 0);

    shown.scope.setReduceMotion(false);
    EXPECT_TRUE(shown.splash->isTurning());
    EXPECT_EQ(shown.clock.pendingTimers(), 1);
    // The clock is now at 900 ms, so pi means the angle follows the clock time, not the time since
    // turning resumed.
    shown.clock.advance(milliseconds(450));
    EXPECT_NEAR(shown.rotation(), pi, 1e-9) << "on the same turn as before";
}

TEST(ScreenScope, ReportsOnlyRealChangesOfTheMotionSetting) {
    platform::FakeClock clock;
    ScreenScope scope(new QWidget, clock, {QStringLiteral("en")}, {.reduceMotion = [] { return std::optional(true); }});
    QSignalSpy changes(&scope, &ScreenScope::reduceMotionChanged);
    scope.setReduceMotion(true); // the environment already said so
    EXPECT_EQ(changes.count(), 0);
    scope.setReduceMotion(false);
    scope.setReduceMotion(false);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0), QVariant(false));
    EXPECT_FALSE(scope.reduceMotion());
}

TEST(SplashScreen, NoSettingFromThePlatformMeansMotion) {
    ShownSplash shown(std::nullopt);
    shown.clock.advance(milliseconds(900));
    EXPECT_NEAR(shown.rotation(), pi, 1e-9);
}

TEST(SplashScreen, TickerStopsWhenHiddenOrDestroyed) {
    ShownSplash shown(false);
    EXPECT_EQ(shown.clock.pendingTimers(), 1);
    shown.clock.advance(milliseconds(450));

    shown.scope.hide();
    EXPECT_FALSE(shown.splash->isTurning());
    EXPECT_EQ(shown.clock.pendingTimers(), 0);
    shown.clock.advance(milliseconds(450));
    // While hidden the angle keeps its 450 ms value although the clock reaches 900 ms.
    EXPECT_NEAR(shown.rotation(), pi / 2, 1e-9);

    // Shown again it turns on from the clock, without a second ticker.
    shown.scope.show();
    platform::drainEvents();
    EXPECT_EQ(shown.clock.pendingTimers(), 1);
    // On showing, the angle already matches the clock's 900 ms before any tick.
    EXPECT_NEAR(shown.rotation(), pi, 1e-9);
    shown.clock.advance(milliseconds(450));
    EXPECT_NEAR(shown.rotation(), 3 * pi / 2, 1e-9);

    delete shown.splash;
    EXPECT_EQ(shown.clock.pendingTimers(), 0);
    shown.clock.advance(milliseconds(450)); // no tick reaches the destroyed splash
}

} // namespace
