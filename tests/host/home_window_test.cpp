// The real window on loopback, as a user meets it: the splash, then the desk
// with its receiving pill, and the privacy page from the banner menu.
#include "app/build_settings.h"
#include "app/home/desk_home.h"
#include "app/home/home_layout.h"
#include "app/screens/app_banner_menu.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/legal.h"
#include "app/screens/receiving_pill.h"
#include "host/main_window.h"
#include "tests/host/host_fixture.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace std::chrono_literals;

namespace {

TEST(HomeWindow, AfterTheSplashShowsTheDeskAndThePrivacyPageFromTheMenu) {
    testsupport::HostFixture fixture;
    host::MainWindow window(fixture.services);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));

    // The splash waits 1.8 s on the fake clock; the identity (a real key and
    // certificate, the server on loopback) takes what it takes.
    const auto pill = [&window]() -> quaylet::ReceivingPill * {
        auto *layout = window.findChild<quaylet::HomeLayout *>();
        if (!layout || !layout->isVisible() || !layout->deskHome()) return nullptr;
        return layout->deskHome()->receivingPill();
    };
    for (int step = 0; step < 600 && !(pill() && pill()->shownText().startsWith(QLatin1String("box"))); ++step) {
        fixture.clock.advance(50ms);
        QTest::qWait(5);
    }
    ASSERT_NE(pill(), nullptr) << "the desk shows after the splash";
    EXPECT_EQ(quaylet::withoutIsolates(pill()->shownText()), QStringLiteral("box \u00b7 receiving on"));
    EXPECT_EQ(window.windowIcon().isNull(), false);

    quaylet::AppBannerMenu *menu = window.findChild<quaylet::HomeLayout *>()->deskHome()->libraryMenu(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton);
    ASSERT_TRUE(menu->entries()->isVisible());
    QAction *privacy = nullptr;
    for (QAction *entry : menu->entries()->actions()) {
        if (entry->text() == QLatin1String("Privacy and disclaimer")) privacy = entry;
    }
    ASSERT_NE(privacy, nullptr);
    QTest::mouseClick(menu->entries(), Qt::LeftButton, {}, menu->entries()->actionGeometry(privacy).center());
    QTest::qWait(10);
    EXPECT_FALSE(menu->entries()->isVisible()) << "choosing closes the menu";

    auto *page = window.findChild<quaylet::LegalPage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    auto *version = page->findChild<QLabel *>(QStringLiteral("legalVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Quaylet %1 (build %2)").arg(quaylet::appVersion(), quaylet::appBuildNumber()));

    // The offscreen platform leaves the closed menu active, where a desktop
    // gives the activation back to the window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
    QTest::keyClick(page->focusWidget() ? page->focusWidget() : page, Qt::Key_Escape);
    QTest::qWait(10);
    ASSERT_NE(pill(), nullptr);
    EXPECT_TRUE(pill()->isVisible()) << "Escape returns to the desk";
    EXPECT_TRUE(fixture.urlOpener.opened.isEmpty());
}

} // namespace
