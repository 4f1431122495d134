/*
 * Tests the home layout controller: the narrow/wide breakpoint, narrow tab titles and their
 * reloads, the list/grid banner entry, banner blinking, transfer blink states, the side-column tab
 * during sync runs, the six banner actions and select/deselect state. Layout wraps the Harness: it
 * builds controllers with make(), and set() applies a field change and settles so the layout reads
 * the new state. The controller's operations are plain callbacks that tests replace to count calls
 * or supply answers.
 */
#include "home_fakes.h"

#include "app/build_settings.h"
#include "app/home/layout_controller.h"
#include "app/home/receiving_controller.h"

#include <gtest/gtest.h>

using namespace hometest;
using namespace quaylet;

namespace {

struct Layout : Harness {
    Layout() { make(); }
    detail::LayoutController &layout() { return *home.layout; }
    // Applies one field change and settles before the caller reads the layout.
    void set(const std::function<void(HomeFields &)> &change) {
        home.state->update(change);
        settle();
    }
    // Banner action labels in the order bannerActions returns them.
    QStringList labels() {
        QStringList all;
        for (const AppMenuAction &action : layout().bannerActions()) all << action.label;
        return all;
    }
};

// A transfer row with fixed id, name, device and size 10, in the given status.
std::shared_ptr<TransferItem> row(TransferStatus status) {
    auto item = std::make_shared<TransferItem>(QStringLiteral("r"), QStringLiteral("a.txt"), QStringLiteral("Mac"), 10);
    item->status = status;
    return item;
}

// The breakpoint is a compile-time rule, widths up to 720 are narrow, and the controller follows
// windowWidth without a settle.
TEST(HomeLayoutRule, SevenHundredTwentyIsNarrowAndOneMoreIsWide) {
    static_assert(isNarrowLayout(720) && !isNarrowLayout(721));
    Layout h;
    const std::pair<int, bool> widths[] = {{390, true}, {720, true}, {721, false}, {1000, false}, {1280, false}};
    for (const auto &[width, narrow] : widths) {
        h.windowWidth = width;
        EXPECT_EQ(h.layout().narrow(), narrow) << width;
    }
}

// Each tab sets mobileTab and its title; only Received (1) lists the received files, once, and
// only My Files (0) calls loadMedia, once.
TEST(LayoutController, NarrowTabsHaveTheirTitlesAndReloadWhatTheyShow) {
    Layout h;
    int mediaLoads = 0;
    h.layout().operations.loadMedia = [&mediaLoads] { ++mediaLoads; };
    const std::pair<int, QString> tabs[] = {{1, QStringLiteral("Received files")}, {0, QStringLiteral("My Files")},
                                            {2, QStringLiteral("Devices")}, {3, QStringLiteral("Transfers")}};
    for (const auto &[tab, title] : tabs) {
        h.layout().selectMobileTab(tab);
        h.settle();
        EXPECT_EQ(h.fields().mobileTab, tab);
        EXPECT_EQ(h.layout().mobileTitle(), title);
    }
    EXPECT_EQ(h.transfer->listings, 1) << "Received lists the received files again";
    EXPECT_EQ(mediaLoads, 1) << "My Files reloads the photo library";
}

// The second entry acts on the view that shows: wide it follows deskSource, narrow it follows the
// tab, so tab 1 means received even with deskSource files. Selecting it turns list mode on for
// that view only, and the entry then reads Grid view.
TEST(LayoutController, TheListEntrySwitchesTheViewThatShowsAndNamesTheModeItSwitchesTo) {
    Layout h;
    struct Case {
        int width;
        int mobileTab;
        DeskSource source;
        bool switchesReceived;
    };
    const Case cases[] = {{1280, 0, DeskSource::files, false},
                          {1280, 1, DeskSource::received, true},
                          {390, 1, DeskSource::files, true},
                          {390, 0, DeskSource::received, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " tab " << c.mobileTab);
        h.windowWidth = c.width;
        h.set([&c](HomeFields &f) {
            f.mobileTab = c.mobileTab;
            f.deskSource = c.source;
            f.sendListMode = false;
            f.receivedListMode = false;
        });
        EXPECT_EQ(h.layout().showingReceived(), c.switchesReceived);
        AppMenuAction entry = h.layout().bannerActions().at(1);
        EXPECT_EQ(entry.label, QStringLiteral("List view"));
        EXPECT_EQ(entry.icon, icons::Icon::viewList);
        entry.onSelected();
        h.settle();
        EXPECT_EQ(h.fields().receivedListMode, c.switchesReceived);
        EXPECT_EQ(h.fields().sendListMode, !c.switchesReceived);
        entry = h.layout().bannerActions().at(1);
        EXPECT_EQ(entry.label, QStringLiteral("Grid view"));
        EXPECT_EQ(entry.icon, icons::Icon::gridView);
    }
}

// Only narrow widths, 720 included, on tab 0 with no paired peers make the banner blink.
TEST(LayoutController, BannerMenuBlinksOnlyOnNarrowMyFilesWithoutPairedDevices) {
    Layout h;
    struct Case {
        int width;
        int tab;
        bool paired;
        bool blinks;
    };
    const Case cases[] = {{390, 0, false, true}, {390, 0, true, false}, {390, 1, false, false},
                          {720, 0, false, true}, {1280, 0, false, false}};
    for (const Case &c : cases) {
        h.windowWidth = c.width;
        h.set([&c](HomeFields &f) {
            f.mobileTab = c.tab;
            f.peers.clear();
            if (c.paired) f.peers << peerNamed(QStringLiteral("p"), QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
        });
        EXPECT_EQ(h.layout().bannerBlinks(), c.blinks) << c.width << " " << c.tab << " " << c.paired;
    }
}

// No blink with nothing running, inFlight while a row transfers, and finished for exactly 2000 ms
// after it completes.
TEST(LayoutController, TransfersBlinkWhileInFlightAndTwoSecondsAfter) {
    Layout h;
    EXPECT_EQ(h.layout().transferBlink(), std::nullopt);
    auto running = row(TransferStatus::transferring);
    h.set([&running](HomeFields &f) { f.transfers.prepend(running); });
    h.home.state->syncTransferService();
    EXPECT_EQ(h.layout().transferBlink(), TransferBlink::inFlight);
    running->status = TransferStatus::complete;
    h.home.state->syncTransferService();
    EXPECT_EQ(h.layout().transferBlink(), TransferBlink::finished);
    h.clock.advance(1999ms);
    EXPECT_EQ(h.layout().transferBlink(), TransferBlink::finished);
    h.clock.advance(1ms);
    EXPECT_EQ(h.layout().transferBlink(), std::nullopt);
}

// A starting run switches the side column to Transfers; picking Devices during the run holds while
// the run goes on and after it ends.
TEST(LayoutController, ASyncRunTakesTheSideColumnOnceAndTheUsersChoiceHolds) {
    Layout h;
    EXPECT_EQ(h.layout().shownAsideTab(), AsideTab::devices);
    h.set([](HomeFields &f) { f.runningSyncId = QStringLiteral("profile-1"); });
    EXPECT_EQ(h.layout().shownAsideTab(), AsideTab::transfers) << "a run that starts shows its progress";
    h.layout().selectAsideTab(AsideTab::devices);
    h.settle();
    EXPECT_EQ(h.layout().shownAsideTab(), AsideTab::devices) << "Devices stays reachable during a run";
    h.set([](HomeFields &f) { f.syncFileInFlight = true; }); // the run goes on
    EXPECT_EQ(h.layout().shownAsideTab(), AsideTab::devices);
    h.set([](HomeFields &f) { f.runningSyncId.reset(); });
    EXPECT_EQ(h.layout().shownAsideTab(), AsideTab::devices);

    // A run the user leaves alone: Transfers while it runs, the user's tab after.
    h.set([](HomeFields &f) { f.runningSyncId = QStringLiteral("profile-2"); });
    EXPECT_EQ(h.layout().shownAsideTab(), AsideTab::transfers);
    h.set([](HomeFields &f) { f.runningSyncId.reset(); });
    EXPECT_EQ(h.layout().shownAsideTab(), AsideTab::devices);
}

// The six entries in order; sending, receive code and rename have handlers from the start, and the
// legal pages and website open through the harness dialogs and URL opener.
TEST(LayoutController, BannerActionsAreTheSixEntriesDisabledUntilTheirOperationExists) {
    Layout h;
    EXPECT_EQ(h.labels(), (QStringList{QStringLiteral("Send to a device"), QStringLiteral("List view"),
                                       QStringLiteral("Show receive code"), QStringLiteral("Edit device name"),
                                       QStringLiteral("Privacy and disclaimer"), QStringLiteral("quaylet.example")}));
    QList<AppMenuAction> entries = h.layout().bannerActions();
    EXPECT_TRUE(entries[0].onSelected) << "sending is connected";
    ASSERT_TRUE(entries[2].onSelected);
    ASSERT_TRUE(entries[3].onSelected);
    entries[3].onSelected();
    h.settle();
    EXPECT_EQ(h.receivingDialogs->askedNames.size(), 1) << "the device-name dialog opens";
    entries[4].onSelected();
    EXPECT_EQ(h.dialogs->legalPagesOpened, 1);
    entries[5].onSelected();
    EXPECT_EQ(h.urlOpener.opened, QList<QUrl>{appWebsite()});

    // Nothing queued: "Send to a device" on the desk gives its hint.
    entries[0].onSelected();
    h.settle();
    EXPECT_EQ(h.dialogs->notes, QStringList{QStringLiteral("Choose at least one file first.")});

    QStringList called;
    // Entries are read again after the callbacks are replaced, and selecting entries 2 and 3 calls
    // the new ones in that order.
    h.layout().operations.showReceive = [&called] { called << QStringLiteral("receive"); };
    h.layout().operations.editDeviceName = [&called] { called << QStringLiteral("rename"); };
    entries = h.layout().bannerActions();
    for (int i : {2, 3}) entries[i].onSelected();
    EXPECT_EQ(called, (QStringList{QStringLiteral("receive"), QStringLiteral("rename")}));

    // Controllers built from services without a URL opener leave the website entry with no
    // handler.
    HomeServices withoutOpener = h.services();
    withoutOpener.urlOpener = nullptr;
    const auto bare = detail::HomeControllers::make(withoutOpener);
    EXPECT_FALSE(bare.layout->bannerActions().at(5).onSelected) << "no opener: the website entry is disabled";
}

// Deselect shows only when every visible item is chosen: the photos filter leaves one of two
// assets visible; without isMediaAssetQueued the answer is false; with a queued it is true;
// showing all brings in unqueued b; an empty list also reads false.
TEST(LayoutController, SelectButtonsTurnToDeselectOnlyWhenEverythingVisibleIsChosen) {
    Layout h;
    MediaAsset photo;
    photo.id = QStringLiteral("a");
    photo.kind = MediaKind::image;
    MediaAsset video = photo;
    video.id = QStringLiteral("b");
    video.kind = MediaKind::video;
    h.set([&](HomeFields &f) {
        f.assets = {photo, video};
        f.mediaFilter = MediaFilter::photos;
    });
    EXPECT_EQ(h.layout().visibleMedia().size(), 1);
    EXPECT_FALSE(h.layout().allVisibleMediaQueued()) << "no way to tell yet: select all";
    QSet<QString> queued{QStringLiteral("a")};
    h.layout().operations.isMediaAssetQueued = [&queued](const MediaAsset &a) { return queued.contains(a.id); };
    EXPECT_TRUE(h.layout().allVisibleMediaQueued());
    h.set([](HomeFields &f) { f.mediaFilter = MediaFilter::all; });
    EXPECT_FALSE(h.layout().allVisibleMediaQueued());
    h.set([](HomeFields &f) { f.assets.clear(); });
    EXPECT_FALSE(h.layout().allVisibleMediaQueued()) << "nothing visible reads select all";

    // Received files follow the same rule through visibleReceivedFiles and isReceivedSelected, and
    // the selected count starts at 0.
    EXPECT_EQ(h.layout().selectedReceivedCount(), 0);
    const LocalFile file{QStringLiteral("a.jpg"), QStringLiteral("/r/a.jpg"), QStringLiteral("a.jpg"), 1, {}};
    h.layout().operations.visibleReceivedFiles = [&file] { return QList<LocalFile>{file}; };
    h.layout().operations.isReceivedSelected = [](const LocalFile &) { return true; };
    EXPECT_TRUE(h.layout().allVisibleReceivedSelected());
}

} // namespace
