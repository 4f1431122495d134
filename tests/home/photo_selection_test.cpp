// Browsing the photo library and queuing its items, over a fake library.
#include "home_fakes.h"
#include "send_fakes.h"

#include "app/home/photo_selection_controller.h"
#include "app/home/receiving_controller.h"
#include "tests/support/test_support.h"

#include <QThreadPool>
#include <gtest/gtest.h>

using namespace quaylet;
using namespace hometest;
using quaylet::detail::MediaReload;

namespace {

// Each test builds a harness around a shared fake media library, then drives the photo selection
// controller and reads the results back from the home state fields and the fake's call records.
class PhotoSelection : public ::testing::Test {
protected:
    // The fake must be handed to the harness before make(), so that the controllers built there
    // use it.
    void SetUp() override {
        h.media = media;
        h.make();
    }
    // Settling on teardown lets pending pool work and posted follow-ups finish before the harness
    // and fake are destroyed.
    void TearDown() override { settle(); }

    // Each round drains the harness and then waits for the global thread pool, because work
    // finished on the pool can post more work that starts new pool jobs; ten rounds cover chains
    // of that depth, and a last drain delivers anything the final pool round posted.
    void settle() {
        for (int round = 0; round < 10; ++round) {
            h.settle();
            QThreadPool::globalInstance()->waitForDone();
        }
        h.settle();
    }
    detail::PhotoSelectionController &photos() { return *h.home.photos; }
    void load(MediaReload reload = MediaReload::startOver) {
        photos().loadMedia(false, reload);
        settle();
    }
    // Reads asset ids in the order they sit in the home state, so the comparisons also check
    // ordering and duplicates.
    QStringList loadedIds() {
        QStringList ids;
        for (const MediaAsset &item : h.fields().assets) ids << item.id;
        return ids;
    }
    // The range is half-open: ids(0, 3) gives m0, m1, m2, which matches the ids the fake's items
    // carry.
    static QStringList ids(int from, int to) {
        QStringList result;
        for (int i = from; i < to; ++i) result << QStringLiteral("m%1").arg(i);
        return result;
    }

    Harness h;
    std::shared_ptr<FakeMediaLibrary> media = std::make_shared<FakeMediaLibrary>();
};

// The fixture is reused across the loop, so each access value is loaded on top of the previous
// one; each pass checks that access is recorded and the library is never counted or paged.
TEST_F(PhotoSelection, WithoutAccessOnlyTheAccessIsRead) {
    for (MediaAccess access : {MediaAccess::blocked, MediaAccess::unknown, MediaAccess::unsupported}) {
        media->accessNow = access;
        media->items = mediaItems(5);
        load();
        EXPECT_TRUE(h.fields().mediaLoaded);
        EXPECT_EQ(h.fields().mediaAccess, access);
        EXPECT_EQ(media->countCalls, 0);
        EXPECT_TRUE(media->pageCalls.isEmpty());
    }
}

// Passing true to loadMedia asks for access; the fake grants it, so one request is made and the
// three items load in the same pass.
TEST_F(PhotoSelection, AllowingAccessAsksTheUserAndLoads) {
    media->accessNow = MediaAccess::unknown;
    media->items = mediaItems(3);
    photos().loadMedia(true);
    settle();
    EXPECT_EQ(media->requestCalls, 1);
    EXPECT_EQ(h.fields().mediaAccess, MediaAccess::granted);
    EXPECT_EQ(loadedIds(), ids(0, 3));
}

// The counts are keyed by an optional kind, where nullopt means all items; six fake items give 4
// images and 2 videos.
TEST_F(PhotoSelection, CountsAndTheAlbumFilterFollowTheLibrary) {
    media->items = mediaItems(6);
    media->album = true;
    media->albumIds = {"m1", "m4"};
    load();
    EXPECT_EQ(h.fields().assetCounts.at(std::nullopt), 6);
    EXPECT_EQ(h.fields().assetCounts.at(MediaKind::image), 4);
    EXPECT_EQ(h.fields().assetCounts.at(MediaKind::video), 2);
    EXPECT_EQ(h.fields().albumCount, 2);
    photos().selectMediaFilter(MediaFilter::album);
    settle();
    EXPECT_EQ(loadedIds(), (QStringList{"m1", "m4"}));

    // Once the album is gone, a reload drops the album filter back to all and zeroes its count
    // instead of keeping a filter that shows nothing.
    media->album = false; // the app's album went
    load();
    EXPECT_EQ(h.fields().mediaFilter, MediaFilter::all);
    EXPECT_EQ(h.fields().albumCount, 0);
    EXPECT_EQ(loadedIds(), ids(0, 6));
}

// The counts are taken while the fake is still empty, but the held first page returns 41 items.
// That mismatch makes the controller read the counts once more, giving 6 count calls (two reads of
// three each) and 13 videos among the 41.
TEST_F(PhotoSelection, CountsThatContradictTheFirstPageAreReadAgain) {
    // The library's walk ends between the counts and the first page.
    media->holdPages = true;
    load();
    ASSERT_EQ(media->pageCalls.size(), 1);
    media->items = mediaItems(41);
    media->releasePage();
    settle();
    EXPECT_EQ(h.fields().assets.size(), 41);
    EXPECT_EQ(h.fields().assetCounts.at(std::nullopt), 41);
    EXPECT_EQ(h.fields().assetCounts.at(MediaKind::video), 13);
    EXPECT_EQ(media->countCalls, 6) << "read once more, not again and again";

    // Counts that agree with the page are read once.
    media->holdPages = false;
    media->countCalls = 0;
    load();
    EXPECT_EQ(media->countCalls, 3);
}

// A first page of 40 is short of the 100-item page, so moreMedia stays true and one follow-up
// request for page 1 fires when 100ms have passed, not at 99ms. That page comes back empty, which
// clears moreMedia, and later loadMoreMedia calls ask for nothing.
TEST_F(PhotoSelection, AShortFirstPageIsFollowedByOneMoreRequestAfter100Ms) {
    media->items = mediaItems(40);
    load();
    EXPECT_EQ(h.fields().assets.size(), 40);
    EXPECT_TRUE(h.fields().moreMedia);
    h.clock.advance(99ms);
    EXPECT_EQ(media->pageCalls.size(), 1);
    h.clock.advance(1ms);
    settle();
    ASSERT_EQ(media->pageCalls.size(), 2);
    EXPECT_EQ(media->pageCalls[1].page, 1);
    EXPECT_FALSE(h.fields().moreMedia);
    photos().loadMoreMedia();
    settle();
    EXPECT_EQ(media->pageCalls.size(), 2); // nothing more to ask
}

// A full first page of 100 out of 250 starts no timer, even after a second. The next page comes
// only from loadMoreMedia, which brings the list to 200 and mediaPage to 2.
TEST_F(PhotoSelection, AFullFirstPageWaitsForTheFooter) {
    media->items = mediaItems(250);
    load();
    h.clock.advance(1s);
    EXPECT_EQ(media->pageCalls.size(), 1);
    photos().loadMoreMedia();
    settle();
    EXPECT_EQ(loadedIds(), ids(0, 200));
    EXPECT_EQ(h.fields().mediaPage, 2);
}

// Switching to photos and back to all while page 0 is held clears the list but keeps moreMedia
// true. When the stale page is released it is thrown away, and a fresh page-0 request with no kind
// goes out right away, before any settle; the second release then loads m0 to m99.
TEST_F(PhotoSelection, AFilterChangedAndBackWhileAPageIsOnItsWayAsksAgainAtOnce) {
    media->items = mediaItems(150);
    media->holdPages = true;
    photos().loadMedia();
    settle();
    ASSERT_EQ(media->pageCalls.size(), 1);
    photos().selectMediaFilter(MediaFilter::photos);
    photos().selectMediaFilter(MediaFilter::all);
    EXPECT_TRUE(h.fields().assets.isEmpty());
    EXPECT_TRUE(h.fields().moreMedia); // the pane shows the loading footer, not the empty notice
    media->releasePage();
    ASSERT_EQ(media->pageCalls.size(), 2);
    EXPECT_FALSE(media->pageCalls[1].kind);
    EXPECT_EQ(media->pageCalls[1].page, 0);
    media->releasePage();
    settle();
    EXPECT_EQ(loadedIds(), ids(0, 100));
}

// Page 1 is still on its way when a reload starts. The first release delivers that stale page 1,
// which is dropped while page 0 is requested again; the second release delivers page 0. The later
// loadMoreMedia then gives exactly m0 to m199.
TEST_F(PhotoSelection, AReloadDuringAPageLeavesNeitherDuplicatesNorHoles) {
    media->items = mediaItems(250);
    load();
    media->holdPages = true;
    photos().loadMoreMedia(); // page 1 on its way
    settle();
    photos().loadMedia();
    settle();
    media->releasePage(); // the old page 1: dropped, page 0 asked at once
    media->releasePage();
    settle();
    EXPECT_EQ(loadedIds(), ids(0, 100));
    photos().loadMoreMedia();
    settle();
    media->releasePage();
    settle();
    EXPECT_EQ(loadedIds(), ids(0, 200));
}

// With keepWhenUnchanged and an unchanged library, both pages (200 assets), the cached m0
// thumbnail and the single thumbnail call all stay as they were.
TEST_F(PhotoSelection, AnAutomaticReloadKeepsAnUnchangedLibraryAsItIs) {
    media->items = mediaItems(250);
    load();
    photos().loadMoreMedia();
    settle();
    photos().thumbnailFor("m0");
    settle();
    ASSERT_TRUE(photos().thumbnails().ready("m0"));

    load(MediaReload::keepWhenUnchanged);
    EXPECT_EQ(h.fields().mediaPage, 2);
    EXPECT_EQ(h.fields().assets.size(), 200);
    EXPECT_TRUE(photos().thumbnails().ready("m0"));
    EXPECT_EQ(media->thumbnailCalls.size(), 1);

    // A new picture at the top changes the first page: the list starts over.
    media->items.prepend(mediaItems(1, "new", 1'800'000'000'000).first());
    load(MediaReload::keepWhenUnchanged);
    EXPECT_EQ(h.fields().mediaPage, 1);
    EXPECT_EQ(h.fields().assets.first().id, QStringLiteral("new0"));
    EXPECT_FALSE(photos().thumbnails().ready("m0"));

    load(MediaReload::startOver);
    EXPECT_EQ(h.fields().mediaPage, 1);
}

// The first refresh finds the same received files and leaves the library unread, so the count
// calls stay at their earlier number. The second refresh finds a changed list, so the library is
// read again and the received names are recorded for that load.
TEST_F(PhotoSelection, AChangedReceivedListReloadsTheLibrary) {
    media->items = mediaItems(3);
    load();
    const int counted = media->countCalls;
    testsupport::run(h.home.receiving->refreshLibrary());
    settle();
    EXPECT_EQ(media->countCalls, counted) << "the same received files";
    h.transfer->files = {LocalFile{"new.jpg", "/r/new.jpg", "new.jpg", 1, {}}};
    testsupport::run(h.home.receiving->refreshLibrary());
    settle();
    EXPECT_GT(media->countCalls, counted);
    EXPECT_EQ(h.fields().receivedNamesAtMediaLoad, QSet<QString>{"new.jpg"});
}

// Start-up reads access and loads once; each resumed lifecycle change reads access again.
TEST_F(PhotoSelection, StartUpAndEveryReturnToTheForegroundReadTheLibrary) {
    media->items = mediaItems(3);
    h.home.startup->initState();
    settle();
    EXPECT_EQ(media->accessCalls, 1);
    EXPECT_EQ(loadedIds(), ids(0, 3));
    h.home.startup->didChangeAppLifecycleState(detail::AppLifecycleState::resumed);
    settle();
    EXPECT_EQ(media->accessCalls, 2);
}

// A queued media item is named by kind and creation time in milliseconds: video gives
// video-<ms>.mov and image gives photo-<ms>.jpg. A negative time keeps its sign, so -1 becomes
// photo--1.jpg. Its size is 0 until it is resolved.
TEST_F(PhotoSelection, QueuedItemsAreNamedAfterTheirCreationTime) {
    struct Case {
        MediaKind kind;
        qint64 createdMs;
        const char *name;
    };
    for (const Case &c : {Case{MediaKind::video, 12'345, "video-12345.mov"}, Case{MediaKind::image, -1, "photo--1.jpg"},
                          Case{MediaKind::image, 0, "photo-0.jpg"}}) {
        MediaAsset item;
        item.id = QStringLiteral("x");
        item.kind = c.kind;
        item.created = QDateTime::fromMSecsSinceEpoch(c.createdMs);
        const PickedFile entry = photos().pickedFileForMediaAsset(item);
        EXPECT_EQ(entry.file.name, QString::fromLatin1(c.name));
        EXPECT_TRUE(entry.queued);
        EXPECT_EQ(entry.mediaAssetId, QStringLiteral("x"));
        EXPECT_EQ(entry.size(), 0);
    }
}

// A non-media entry named plain is already picked. Toggling 0, 2 and 4, then 4 off and 3 on,
// leaves 0, 2 and 3 queued. The first select-all adds 1 and 4 (5 media entries plus plain makes
// 6); the second finds every visible item queued and removes them all, leaving only plain.
TEST_F(PhotoSelection, SelectingAllAddsTheRestThenTakesAllOut) {
    const QList<MediaAsset> visible = mediaItems(5);
    PickedFile plain;
    plain.id = QStringLiteral("plain");
    plain.queued = true;
    h.home.state->update([&plain](HomeFields &f) { f.picked = {plain}; });
    for (int i : {0, 2, 4}) photos().toggleMediaAsset(visible[i]);
    EXPECT_TRUE(photos().isMediaAssetQueued(visible[4]));
    // One out and another in: the same number of entries, other ids.
    photos().toggleMediaAsset(visible[4]);
    photos().toggleMediaAsset(visible[3]);
    EXPECT_FALSE(photos().isMediaAssetQueued(visible[4]));
    EXPECT_TRUE(photos().isMediaAssetQueued(visible[3]));
    photos().selectVisibleMedia(visible);
    EXPECT_EQ(photos().queuedMediaIds(), (QSet<QString>{"m0", "m1", "m2", "m3", "m4"}));
    EXPECT_EQ(h.fields().picked.size(), 6);
    photos().selectVisibleMedia(visible);
    ASSERT_EQ(h.fields().picked.size(), 1);
    EXPECT_EQ(h.fields().picked[0].id, QStringLiteral("plain"));
}

TEST_F(PhotoSelection, AResolutionFillsInNameAndSizeOfItsOwnEntryOnly) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("IMG_1.HEIC"), "12345");
    const MediaAsset item = mediaItems(1).first();
    media->localPaths = {{"m0", dir.file("IMG_1.HEIC")}};
    media->names = {{"m0", "IMG_1.HEIC"}};
    photos().toggleMediaAsset(item);
    settle();
    ASSERT_EQ(h.fields().picked.size(), 1);
    EXPECT_EQ(h.fields().picked[0].name(), QStringLiteral("IMG_1.HEIC"));
    EXPECT_EQ(h.fields().picked[0].size(), 5);

    // Taken out and queued again before the first resolution ends: its late
    // answer changes nothing.
    photos().toggleMediaAsset(item);
    // The gate holds the next resolution open. The item is re-queued under the gate and then taken
    // out again, so when the gate completes its answer has no entry to fill and must not add one
    // back.
    media->exportGate = platform::VoidCompleter();
    photos().toggleMediaAsset(item);
    settle();
    photos().toggleMediaAsset(item);
    EXPECT_TRUE(h.fields().picked.isEmpty());
    media->exportGate->complete({});
    settle();
    EXPECT_TRUE(h.fields().picked.isEmpty());
}

// Seven requests are made while the fake holds replies; only t1 to t4 go out, so at most four are
// in flight. Asking for t4 again makes no second call. After the release the waiting t5 to t7 go
// out newest first (t7, then t5), and t6 is skipped because it was dropped, so it never gets a
// cached thumbnail.
TEST_F(PhotoSelection, ThumbnailsGoOutAFewAtATimeNewestAskedFirst) {
    media->holdThumbnails = true;
    for (int i = 1; i <= 7; ++i) photos().thumbnailFor(QStringLiteral("t%1").arg(i));
    EXPECT_EQ(media->thumbnailCalls, (QStringList{"t1", "t2", "t3", "t4"}));
    photos().thumbnails().drop(QStringLiteral("t6")); // scrolled out of view before it went out
    photos().thumbnailFor(QStringLiteral("t4"));     // memoised
    media->releaseThumbnails();
    EXPECT_EQ(media->thumbnailCalls, (QStringList{"t1", "t2", "t3", "t4", "t7", "t5"}));
    EXPECT_EQ(media->mostThumbnailsAtOnce, 4);
    EXPECT_EQ(photos().thumbnails().ready("t7"), std::optional<QByteArray>("jpeg-t7"));
    EXPECT_FALSE(photos().thumbnails().ready("t6"));
}

} // namespace
