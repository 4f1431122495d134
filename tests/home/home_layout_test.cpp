/*
 * Drives the home frame as real widgets in a shown window on the harness's fake clock. The tests
 * check which arrangement each window width gets, that panes are built lazily and only once with
 * their arrangement's arguments, and that state changes are coalesced into one refresh per frame.
 * Frame builds the controllers, seeds the fields the frame shows, wraps a HomeLayout in a
 * ScreenScope and waits for the window to be active. Panes hands the layout a factory of counting
 * panes that record how they were made. Tests change state through Frame::set or nextFrame, which
 * advance the clock one frame interval between event drains.
 */
#include "home_fakes.h"

#include "app/home/desk_home.h"
#include "app/home/home_layout.h"
#include "app/home/layout_controller.h"
#include "app/home/narrow_home.h"
#include "app/home/navigation_bar.h"
#include "app/screens/app_banner_menu.h"
#include "app/screens/blinking.h"
#include "app/screens/compact_action_button.h"
#include "app/screens/elided_label.h"
#include "app/screens/pane_tab_bar.h"
#include "app/screens/receiving_pill.h"
#include "app/screens/screen_scope.h"
#include "app/screens/tab_button.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace hometest;
using namespace quaylet;

namespace {

// A pane that counts its refreshes and remembers how it was made.
class CountingPane : public QWidget, public HomePane {
public:
    // Reparenting the trailing widget makes the pane its Qt parent. The object name lets
    // Panes::count and the standard-pane test tell the four kinds apart.
    CountingPane(const char *name, QWidget *trailing) {
        setObjectName(QString::fromLatin1(name));
        if (trailing) trailing->setParent(this);
    }
    // The frame-batching test reads this counter to see how often the layout refreshed this pane.
    void refresh() override { ++refreshes; }
    int refreshes = 0;
    bool flag = false; // desk or compact
    // Only the devices pane is given a margin; the other kinds keep 0.
    double margin = 0;
    // The widget the factory was handed, or null for the panes made without one. Tests compare it
    // with the arrangement's menu.
    QWidget *trailing = nullptr;
};

// Keeps weak pointers to every pane the factory made, so panes the layout has destroyed drop out
// of count() instead of dangling.
struct Panes {
    QList<QPointer<CountingPane>> made;

    CountingPane *record(CountingPane *pane) {
        made << pane;
        return pane;
    }
    // The four lambdas build, in order, panes named sendPane, receivedBrowser, devicesPane and
    // transfersPane. The first two keep their arrangement's flag and trailing widget, and the
    // devices pane keeps its margin. Each lambda captures this, so the Panes object must outlive
    // the layout that holds the factory.
    HomePaneFactory factory() {
        return {[this](const detail::HomeControllers &, bool desk, QWidget *trailing) {
                    auto *pane = record(new CountingPane("sendPane", trailing));
                    pane->flag = desk;
                    pane->trailing = trailing;
                    return pane;
                },
                [this](const detail::HomeControllers &, bool compact, QWidget *trailing) {
                    auto *pane = record(new CountingPane("receivedBrowser", trailing));
                    pane->flag = compact;
                    pane->trailing = trailing;
                    return pane;
                },
                [this](const detail::HomeControllers &, double margin) {
                    auto *pane = record(new CountingPane("devicesPane", nullptr));
                    pane->margin = margin;
                    return pane;
                },
                [this](const detail::HomeControllers &) { return record(new CountingPane("transfersPane", nullptr)); }};
    }
    // Counts the panes that are still alive with the given object name. A destroyed pane's
    // QPointer reads null and is skipped.
    int count(const char *name) const {
        return static_cast<int>(std::count_if(made.begin(), made.end(), [name](const auto &p) {
            return p && p->objectName() == QLatin1String(name);
        }));
    }
};

// The frame shown in a window of the given width, on the harness's fakes.
struct Frame : Harness {
    // windowWidth is set before make() because it is the width the layout rule sees. The fields
    // seeded next (splash done, a device name, a received folder) are what the frame shows before
    // any test step. With standard set, the application's own panes replace the counting ones.
    explicit Frame(int width, bool standard = false) {
        windowWidth = width;
        make();
        home.state->update([](HomeFields &f) {
            f.splashDone = true;
            f.deviceName = QStringLiteral("Desk");
            f.receivedFolder = QStringLiteral("/home/user/Received");
        });
        layout = new HomeLayout(home, standard ? standardHomePanes() : panes.factory());
        scope = std::make_unique<ScreenScope>(layout, clock, QStringList{QStringLiteral("en")});
        scope->resize(width, 820);
        scope->show();
        scope->activateWindow();
        // Waiting for activation before settle makes the first layout run against a shown, active
        // window. The second argument is the wait limit in milliseconds.
        EXPECT_TRUE(QTest::qWaitForWindowActive(scope.get(), 2000));
        settle();
    }
    // The scope is released first, while panes and the harness's fakes still exist.
    ~Frame() { scope.reset(); }

    // windowWidth follows the real resize so the layout rule and the window agree. The tests check
    // the switched arrangement straight after this settle, with no frame step.
    void resize(int width) {
        windowWidth = width;
        scope->resize(width, 820);
        settle();
    }
    // A change as the controllers make it, then the next frame.
    void set(const std::function<void(HomeFields &)> &change) {
        home.state->update(change);
        settle();
        clock.advance(HomeLayout::frameInterval);
        settle();
    }
    // The same frame step as set, for changes made by clicks or by the clock rather than by a
    // state update.
    void nextFrame() {
        settle();
        clock.advance(HomeLayout::frameInterval);
        settle();
    }
    // Each arrangement stays null until the layout first needs it; a window that was never wide
    // has no desk home.
    DeskHome *desk() const { return layout->deskHome(); }
    NarrowHome *narrow() const { return layout->narrowHome(); }

    Panes panes;
    HomeLayout *layout;
    std::unique_ptr<ScreenScope> scope;
};

// The cases pin the width boundary: 720 still gets the narrow arrangement and 721 the desk one.
// Desk cases also check the column's width of 348 and that its right edge is the window's last
// pixel column, width - 1.
TEST(HomeLayoutFrame, ChoosesTheArrangementByTheWindowWidth) {
    struct Case {
        int width;
        bool narrow;
    };
    for (const Case c : {Case{720, true}, Case{721, false}, Case{1000, false}, Case{1280, false}}) {
        SCOPED_TRACE(c.width);
        Frame f(c.width);
        EXPECT_EQ(f.layout->isNarrow(), c.narrow);
        if (c.narrow) {
            ASSERT_TRUE(f.narrow());
            EXPECT_TRUE(f.narrow()->isVisible());
            EXPECT_FALSE(f.desk()) << "the other arrangement is made only when needed";
        } else {
            ASSERT_TRUE(f.desk());
            EXPECT_TRUE(f.desk()->isVisible());
            EXPECT_EQ(f.desk()->column()->width(), 348);
            EXPECT_EQ(f.desk()->column()->geometry().right(), c.width - 1) << "the column stands at the right";
        }
    }
}

// Tab choices made in one arrangement survive a round trip through the other. Panes are kept by
// identity rather than rebuilt. The narrow navigation starts at tab 0 because it keeps its own
// selection apart from the desk tab bars.
TEST(HomeLayoutFrame, ResizingThereAndBackKeepsEveryTabAndEveryPane) {
    Frame f(1280);
    QTest::mouseClick(f.desk()->libraryTabBar()->tab(1), Qt::LeftButton);
    QTest::mouseClick(f.desk()->asideTabBar()->tab(1), Qt::LeftButton);
    f.nextFrame();
    QWidget *browser = f.desk()->libraryPage(1);
    QWidget *transfers = f.desk()->asidePage(1);
    ASSERT_TRUE(browser && browser->isVisible());
    ASSERT_TRUE(transfers && transfers->isVisible());

    f.resize(700);
    ASSERT_TRUE(f.layout->isNarrow());
    EXPECT_TRUE(f.narrow()->isVisible());
    EXPECT_EQ(f.narrow()->navigation()->selected(), 0) << "the narrow tab is kept apart from the wide ones";
    QTest::mouseClick(f.narrow()->navigation()->destination(2), Qt::LeftButton);
    f.nextFrame();
    QWidget *devices = f.narrow()->page(2);
    ASSERT_TRUE(devices && devices->isVisible());

    f.resize(1280);
    EXPECT_TRUE(f.desk()->isVisible());
    EXPECT_EQ(f.desk()->libraryTabBar()->selected(), 1);
    EXPECT_EQ(f.desk()->asideTabBar()->selected(), 1);
    EXPECT_EQ(f.desk()->libraryPage(1), browser);
    EXPECT_EQ(f.desk()->asidePage(1), transfers);
    EXPECT_TRUE(browser->isVisible());
    f.resize(700);
    EXPECT_EQ(f.narrow()->page(2), devices);
    EXPECT_TRUE(devices->isVisible());
    // The received browser was made for desk library tab 1, and narrow tab 1 was never chosen, so
    // a rebuild on either resize would show up as a second one.
    EXPECT_EQ(f.panes.count("receivedBrowser"), 1) << "none made twice, none for a tab never chosen";
}

// The desk send pane gets flag true and the library menu as its trailing widget; the narrow one
// gets false and none. The browser's flag means compact, so it is true only when narrow. The
// devices margin is 32/3 on the desk and 16 when narrow.
TEST(HomeLayoutFrame, PanesAreMadeWithTheirArrangementsArguments) {
    Frame f(1280);
    auto *send = static_cast<CountingPane *>(f.desk()->libraryPage(0));
    EXPECT_TRUE(send->flag) << "desk";
    EXPECT_EQ(send->trailing, f.desk()->libraryMenu(0));
    auto *devices = static_cast<CountingPane *>(f.desk()->asidePage(0));
    EXPECT_DOUBLE_EQ(devices->margin, 32.0 / 3.0);
    EXPECT_EQ(f.panes.count("receivedBrowser"), 0) << "made when its tab is first chosen";

    f.resize(390);
    auto *narrowSend = static_cast<CountingPane *>(f.narrow()->page(0));
    EXPECT_FALSE(narrowSend->flag);
    EXPECT_EQ(narrowSend->trailing, nullptr);
    f.set([](HomeFields &h) { h.mobileTab = 1; });
    auto *received = static_cast<CountingPane *>(f.narrow()->page(1));
    EXPECT_TRUE(received->flag) << "compact: the app bar carries its tools";
    EXPECT_EQ(received->trailing, nullptr);
    f.set([](HomeFields &h) { h.mobileTab = 2; });
    EXPECT_DOUBLE_EQ(static_cast<CountingPane *>(f.narrow()->page(2))->margin, 16);
}

// Every narrow tab names itself in the title row. Only the received tab, 1, hides the product
// name, hence the expectation tab != 1.
TEST(HomeLayoutFrame, NarrowTitleRowNamesTheTabAndLeavesTheProductNameOffReceived) {
    Frame f(390);
    const std::pair<int, QString> tabs[] = {{0, QStringLiteral("My Files")}, {1, QStringLiteral("Received files")},
                                            {2, QStringLiteral("Devices")}, {3, QStringLiteral("Transfers")}};
    for (const auto &[tab, title] : tabs) {
        f.set([tab](HomeFields &h) { h.mobileTab = tab; });
        EXPECT_EQ(f.narrow()->title()->text(), title);
        EXPECT_EQ(f.narrow()->productName()->isVisible(), tab != 1) << tab;
        EXPECT_EQ(f.narrow()->navigation()->selected(), tab);
    }
}

// The layout reads the selection through LayoutOperations callbacks, which the test replaces with
// lambdas over local counters. The empty change passed to set only triggers a frame that re-reads
// selectedReceivedCount. With 0 selected, delete is disabled and the move entry is a no-op. With 2
// selected, one click and one trigger give one delete and one move with false.
TEST(HomeLayoutFrame, NarrowReceivedToolsActOnlyOnASelection) {
    Frame f(390);
    f.set([](HomeFields &h) { h.mobileTab = 1; });
    NarrowHome *n = f.narrow();
    EXPECT_TRUE(n->deleteButton()->isVisible());
    EXPECT_FALSE(n->deleteButton()->isEnabled()) << "nothing received, nothing selected";
    EXPECT_FALSE(n->mediaSelectButton()->isVisible());

    int selected = 0;
    QList<bool> moves;
    int deletes = 0;
    detail::LayoutOperations &ops = f.home.layout->operations;
    ops.selectedReceivedCount = [&selected] { return selected; };
    ops.deleteSelectedReceipts = [&deletes] { ++deletes; };
    ops.moveSelectedReceipts = [&moves](bool value) { moves << value; };
    f.set([](HomeFields &) {});
    EXPECT_FALSE(n->deleteButton()->isEnabled()) << "nothing selected";
    EXPECT_TRUE(n->moveButton()->isEnabled());
    n->moveMenu()->actions().first()->trigger();
    EXPECT_TRUE(moves.isEmpty()) << "the move entry does nothing with nothing selected";
    EXPECT_EQ(n->moveMenu()->actions().first()->text(), QStringLiteral("Move to folder"));

    selected = 2;
    f.set([](HomeFields &) {});
    ASSERT_TRUE(n->deleteButton()->isEnabled());
    n->deleteButton()->click();
    n->moveMenu()->actions().first()->trigger();
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(moves, QList<bool>{false});
}

// The select button appears only once library access is at least limited. Clicking the view button
// sets sendListMode in the fields, and after the next frame the tooltip names the other view.
TEST(HomeLayoutFrame, NarrowMyFilesToolsShowOnlyWithLibraryAccess) {
    Frame f(390);
    NarrowHome *n = f.narrow();
    EXPECT_FALSE(n->mediaSelectButton()->isVisible());
    f.set([](HomeFields &h) { h.mediaAccess = MediaAccess::limited; });
    EXPECT_TRUE(n->mediaSelectButton()->isVisible());
    EXPECT_TRUE(n->mediaSelectButton()->isEnabled());
    ASSERT_TRUE(n->mediaViewButton()->isEnabled());
    EXPECT_EQ(n->mediaViewButton()->toolTip(), QStringLiteral("Detail view"));
    n->mediaViewButton()->click();
    f.nextFrame();
    EXPECT_TRUE(f.fields().sendListMode);
    EXPECT_EQ(n->mediaViewButton()->toolTip(), QStringLiteral("Thumbnail view"));
}

// The banner menu's popup is opened first so the test can check that refreshes neither close it
// nor rebuild its actions. The baselines are taken after one frame, and set then runs one more
// frame, so the thousand updates that follow all fall inside the next frame interval.
TEST(HomeLayoutFrame, AThousandChangesInOneFrameRefreshEachPaneOnceAndLeaveTheMenuOpen) {
    Frame f(1280);
    auto *send = static_cast<CountingPane *>(f.desk()->libraryPage(0));
    auto *devices = static_cast<CountingPane *>(f.desk()->asidePage(0));
    AppBannerMenu *menu = f.desk()->libraryMenu(0);
    menu->entries()->popup(menu->mapToGlobal(QPoint(0, menu->height())));
    const QList<QAction *> entries = menu->entries()->actions();
    f.nextFrame();
    const int sendBefore = send->refreshes;
    const int devicesBefore = devices->refreshes;
    f.set([](HomeFields &) {}); // the frame just ran: the next one waits its 16 ms
    const int sendFirst = send->refreshes;

    // Each chunk gives receivedSubfolder a new value, so every update is a real change, and none
    // advances the clock.
    for (int chunk = 0; chunk < 1000; ++chunk) {
        f.home.state->update([chunk](HomeFields &h) { h.receivedSubfolder = QString::number(chunk); });
        f.settle();
    }
    EXPECT_EQ(send->refreshes, sendFirst) << "nothing before the frame";
    f.clock.advance(HomeLayout::frameInterval);
    f.settle();
    EXPECT_EQ(send->refreshes, sendFirst + 1);
    // Comparing the deltas over both frames checks that the devices pane refreshed exactly as
    // often as the send pane.
    EXPECT_EQ(devices->refreshes - devicesBefore, send->refreshes - sendBefore) << "each shown pane once per frame";
    EXPECT_TRUE(menu->entries()->isVisible()) << "the open menu stays open";
    EXPECT_EQ(menu->entries()->actions(), entries);
    // A whole second with no change must bring no refresh, so frames run only after state changes.
    f.clock.advance(std::chrono::seconds(1));
    f.settle();
    EXPECT_EQ(send->refreshes, sendFirst + 1) << "no frames without changes";
}

// Changing only the subfolder keeps the browser, while a new receivedFolder replaces it. The old
// browser is deleted later, so DeferredDelete events are flushed before its QPointer is checked.
// The count stays 1 because the dead pane is skipped.
TEST(HomeLayoutFrame, ANewReceivedFolderGivesANewBrowserAtItsTop) {
    Frame f(1280);
    f.set([](HomeFields &h) { h.deskSource = DeskSource::received; });
    QPointer<QWidget> first = f.desk()->libraryPage(1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(static_cast<CountingPane *>(first.data())->flag) << "the wide browser is not compact";
    EXPECT_NE(static_cast<CountingPane *>(first.data())->trailing, nullptr) << "it ends its tool row with the menu";
    f.set([](HomeFields &h) { h.receivedSubfolder = QStringLiteral("Bob"); });
    EXPECT_EQ(f.desk()->libraryPage(1), first.data()) << "the same folder keeps its browser";

    f.set([](HomeFields &h) { h.receivedFolder = QStringLiteral("/media/usb/Received"); });
    QWidget *second = f.desk()->libraryPage(1);
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(second->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the old browser goes";
    EXPECT_EQ(f.panes.count("receivedBrowser"), 1);
}

// The item is edited through the shared pointer, and syncTransferService is then called by hand.
// After completion the transfers glyph stays lit for a finished blink, and it goes dark once two
// seconds pass on the fake clock. With no paired device, the narrow banner menu blinks on My Files
// and the desk menu does not.
TEST(HomeLayoutFrame, TransfersGlyphsBlinkAndTheDeskMenuNever) {
    Frame f(1280);
    auto running = std::make_shared<TransferItem>(QStringLiteral("r"), QStringLiteral("a"), QStringLiteral("Mac"), 1);
    running->status = TransferStatus::transferring;
    f.set([&running](HomeFields &h) { h.transfers.prepend(running); });
    f.home.state->syncTransferService();
    EXPECT_TRUE(f.desk()->asideTabBar()->glyph(1)->look().active);
    EXPECT_FALSE(f.desk()->asideTabBar()->glyph(0)->look().active) << "the devices tab never blinks";
    EXPECT_FALSE(f.desk()->libraryTabBar()->glyph(0)->look().active);
    EXPECT_FALSE(f.desk()->libraryMenu(0)->blinking()) << "no paired device, but the desk menu never blinks";

    f.resize(390);
    EXPECT_TRUE(f.narrow()->navigation()->glyph(3)->look().active);
    EXPECT_FALSE(f.narrow()->navigation()->glyph(0)->look().active);
    EXPECT_TRUE(f.narrow()->bannerMenu()->blinking()) << "My Files without a paired device";
    running->status = TransferStatus::complete;
    f.home.state->syncTransferService();
    f.set([](HomeFields &) {});
    EXPECT_TRUE(f.narrow()->navigation()->glyph(3)->look().active) << "the finished blink";
    f.clock.advance(std::chrono::seconds(2));
    f.nextFrame();
    EXPECT_FALSE(f.narrow()->navigation()->glyph(3)->look().active);
}

// With the application's panes, the library menu stays hidden until mediaAccess is granted. It
// then sits in the send pane's tool row inside the scope's window. The pill's accessible name
// combines the seeded device name with the receiving state.
TEST(HomeLayoutFrame, StandardPanesHoldTheirSlotsWithThePanesObjectNames) {
    Frame f(1280, true);
    EXPECT_EQ(f.desk()->libraryPage(0)->objectName(), QStringLiteral("sendPane"));
    EXPECT_EQ(f.desk()->asidePage(0)->objectName(), QStringLiteral("devicesPane"));
    EXPECT_FALSE(f.desk()->libraryMenu(0)->isVisible()) << "no tool row, and no menu, before the library is readable";
    f.set([](HomeFields &h) { h.mediaAccess = MediaAccess::granted; });
    EXPECT_TRUE(f.desk()->libraryMenu(0)->isVisible()) << "the send pane ends its tool row with the banner menu";
    EXPECT_EQ(f.desk()->libraryMenu(0)->parentWidget()->window(), f.scope.get());
    QTest::mouseClick(f.desk()->libraryTabBar()->tab(1), Qt::LeftButton);
    QTest::mouseClick(f.desk()->asideTabBar()->tab(1), Qt::LeftButton);
    f.nextFrame();
    EXPECT_EQ(f.desk()->libraryPage(1)->objectName(), QStringLiteral("receivedBrowser"));
    EXPECT_EQ(f.desk()->asidePage(1)->objectName(), QStringLiteral("transfersPane"));
    EXPECT_TRUE(f.desk()->libraryMenu(1)->isVisible());
    EXPECT_EQ(f.desk()->receivingPill()->accessibleName(), QStringLiteral("Desk \u00b7 receiving on"));
}

} // namespace
