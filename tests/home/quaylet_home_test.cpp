/*
 * Shows the whole home screen inside a screen scope over the test harness, driven by the harness's
 * fake clock and fakes. The tests cover the splash giving way to the home layout once the clock
 * has moved 1800ms, receiving being renewed only when the app returns to the foreground, and the
 * controllers being disposed when the screen is destroyed, so that late work has no effect.
 */
#include "home_fakes.h"

#include "app/home/desk_home.h"
#include "app/home/home_layout.h"
#include "app/home/quaylet_home.h"
#include "app/home/splash_screen.h"
#include "app/screens/receiving_pill.h"
#include "app/screens/screen_scope.h"

#include <QStackedLayout>
#include <gtest/gtest.h>

using namespace hometest;
using namespace quaylet;

namespace {

// The cast assumes the home's layout is a QStackedLayout whose current widget is the page on show.
QWidget *currentPage(QuayletHome &home) {
    return static_cast<QStackedLayout *>(home.layout())->currentWidget();
}

} // namespace

TEST(QuayletHomeScreen, ShowsTheSplashUntilItsTimeThenTheHomeLayout) {
    Harness h;
    auto *home = new QuayletHome(h.services());
    ScreenScope scope(home, h.clock, {QStringLiteral("en")});
    scope.resize(1280, 820);
    scope.show();
    h.settle();
    EXPECT_TRUE(qobject_cast<SplashScreen *>(currentPage(*home)));
    h.clock.advance(1800ms);
    h.settle();
    EXPECT_EQ(currentPage(*home), home->homeLayout());
    // Flushing deferred deletes makes any deleteLater on the splash take effect before the check
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(home->findChild<SplashScreen *>()) << "the splash never comes back";
    ASSERT_TRUE(home->homeLayout()->deskHome());
    const ReceivingPill *pill = home->homeLayout()->deskHome()->receivingPill();
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("Device local-device \u00b7 receiving on"));
}

// The first activation counts as start-up and loads the identity once. An inactive then active
// pair loads it again but does not restart the listener.
TEST(QuayletHomeScreen, OnlyAReturnToTheForegroundRenewsReceiving) {
    Harness h;
    auto *home = new QuayletHome(h.services());
    ScreenScope scope(home, h.clock, {QStringLiteral("en")});
    h.settle();
    home->applicationStateChanged(Qt::ApplicationActive);
    h.settle();
    EXPECT_EQ(h.transfer->identityLoads.size(), 1) << "the first activation is the start itself";
    home->applicationStateChanged(Qt::ApplicationInactive);
    home->applicationStateChanged(Qt::ApplicationActive);
    h.settle();
    EXPECT_EQ(h.transfer->identityLoads.size(), 2);
    EXPECT_EQ(h.transfer->restarts, 0) << "the listener is up";
}

// The identity load is delayed 500ms, so it is still pending when the screen is destroyed at the
// end of the block. Advancing 4s afterwards shows that the late answer raises no popup and never
// starts advertising.
TEST(QuayletHomeScreen, GoingAwayDisposesTheControllers) {
    Harness h;
    h.transfer->identityDelay = 500ms;
    {
        auto *home = new QuayletHome(h.services());
        ScreenScope scope(home, h.clock, {QStringLiteral("en")});
        h.settle();
    }
    EXPECT_TRUE(h.advertiser->calls.contains(QStringLiteral("dispose")));
    h.clock.advance(4s);
    h.settle();
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
    EXPECT_FALSE(h.advertiser->calls.contains(QStringLiteral("start local-device")));
}
