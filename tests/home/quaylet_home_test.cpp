#include "home_fakes.h"

#include "app/home/quaylet_home.h"
#include "app/home/splash_screen.h"
#include "app/screens/screen_scope.h"

#include <QLabel>
#include <QStackedLayout>
#include <gtest/gtest.h>

using namespace hometest;
using namespace quaylet;

namespace {

QWidget *currentPage(QuayletHome &home) {
    return static_cast<QStackedLayout *>(home.layout())->currentWidget();
}

} // namespace

TEST(QuayletHomeScreen, ShowsTheSplashUntilItsTimeThenTheHomeArea) {
    Harness h;
    auto *home = new QuayletHome(h.services());
    ScreenScope scope(home, h.clock, {QStringLiteral("en")});
    h.settle();
    EXPECT_TRUE(qobject_cast<SplashScreen *>(currentPage(*home)));
    h.clock.advance(1800ms);
    h.settle();
    EXPECT_EQ(currentPage(*home)->objectName(), QStringLiteral("homeArea"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(home->findChild<SplashScreen *>()) << "the splash never comes back";
    auto *name = home->findChild<QLabel *>(QStringLiteral("deviceName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Device local-device"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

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
