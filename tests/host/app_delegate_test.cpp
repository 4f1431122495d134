#include "host/app_delegate.h"
#include "host/main_window.h"
#include "tests/host/host_fixture.h"

#include <QApplication>
#include <QTest>

using host::AppDelegate;

// A later copy's request (here from this process: the local socket does not
// care) shows a hidden or minimised window, raises it and gives it the focus,
// and leaves a maximised window maximised.
TEST(AppDelegate, ActivationRequestBringsTheWindowForward) {
    testsupport::HostFixture fixture;
    AppDelegate delegate(fixture.dir.file("Quaylet"));
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    host::MainWindow window(fixture.services);
    delegate.attach(window);
    const platform::SingleInstance laterCopy(fixture.dir.file("Quaylet"));
    QWidget otherWindow; // holds the focus before each request
    otherWindow.show();

    struct Case {
        const char *name;
        std::function<void()> arrange;
        Qt::WindowStates expected;
    };
    const std::vector<Case> cases = {
        {"hidden", [&] { window.hide(); }, Qt::WindowNoState},
        {"minimised", [&] { window.showMinimized(); }, Qt::WindowNoState},
        {"maximised and minimised", [&] { window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized); }, Qt::WindowMaximized},
    };
    for (const auto &c : cases) {
        otherWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&otherWindow, 5000)) << c.name;
        c.arrange();
        ASSERT_TRUE(laterCopy.activateRunningInstance()) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible() && !window.isMinimized(); }, 5000)) << c.name;
        EXPECT_EQ(window.windowState() & ~Qt::WindowActive, c.expected) << c.name;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 5000)) << c.name;
        window.setWindowState(Qt::WindowNoState);
    }
}
