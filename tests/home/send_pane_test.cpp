// The send pane and its media grid over the home controllers and fakes.
#include "home_fakes.h"
#include "send_fakes.h"

#include "app/home/photo_selection_controller.h"
#include "app/screens/filter_chip_row.h"
#include "app/screens/media_grid.h"
#include "app/screens/screen_scope.h"
#include "app/screens/send_pane.h"
#include "app/screens/theme.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quaylet;
using namespace hometest;

namespace {

// Each test builds a SendPane over a Harness whose media library, send dialogs and uploader are
// fakes, then drives it by changing the shared home state and reading back its widgets.
class SendPaneTest : public ::testing::Test {
protected:
    // The fakes are handed to the harness before make() so the home it builds uses them; 1280 by
    // 820 gives the window room for the desk layout.
    void SetUp() override {
        h.media = media;
        h.sendDialogs = dialogs;
        h.uploader = std::make_shared<FakeUploader>();
        h.make();
        scope.resize(1280, 820);
    }
    // The pane is deleted first, then settle() lets queued events and pool jobs finish before the
    // fixture's members are destroyed.
    void TearDown() override {
        delete pane;
        settle();
    }

    // Desk or narrow is fixed when the pane is made, so switching means building a new one; the
    // old pane is deleted first and home's existing layout is reused, since Qt lets a widget hold
    // only one layout.
    void build(bool desk) {
        delete pane;
        pane = new SendPane(h.home, desk, nullptr, home);
        auto *layout = home->layout() ? home->layout() : new QVBoxLayout(home);
        layout->addWidget(pane);
        scope.show();
        // refresh() then settle() so the first state, and any loads it starts, are shown before a
        // test reads the widgets.
        pane->refresh();
        settle();
    }
    // Applies a change to the shared home state, then calls refresh() so the pane reads it, and
    // settle() so any work that starts has run.
    void set(const std::function<void(HomeFields &)> &change) {
        h.home.state->update(change);
        pane->refresh();
        settle();
    }
    void settle() {
        // Six rounds because decoding in the global pool posts results to the event loop, which
        // can start more pool work; the last h.settle() delivers what the final wait finished.
        for (int round = 0; round < 6; ++round) {
            h.settle();
            QThreadPool::globalInstance()->waitForDone();
        }
        h.settle();
    }
    // Puts the pane in the granted, loaded state with these assets; in counts the nullopt key is
    // the total over all kinds, shown on the first chip.
    void loaded(const QList<MediaAsset> &items, std::map<std::optional<MediaKind>, qint64> counts = {}) {
        set([&](HomeFields &f) {
            f.mediaLoaded = true;
            f.mediaAccess = MediaAccess::granted;
            f.assets = items;
            f.assetCounts = counts;
        });
    }
    const AppLocalizations &l10n() { return h.home.state->l10n(); }
    QStringList chipTexts() {
        QStringList texts;
        for (int i = 0; i < pane->chips()->count(); ++i) texts << pane->chips()->chip(i)->text();
        return texts;
    }

    Harness h;
    std::shared_ptr<FakeMediaLibrary> media = std::make_shared<FakeMediaLibrary>();
    std::shared_ptr<FakeSendDialogs> dialogs = std::make_shared<FakeSendDialogs>();
    platform::FakeClock clock;
    QWidget *home = new QWidget;
    ScreenScope scope{home, clock, {QStringLiteral("en")}};
    SendPane *pane = nullptr;
};

// Until access is known the tool row stays hidden; once access is granted but nothing has loaded,
// the row shows with refresh disabled.
TEST_F(SendPaneTest, BeforeAccessIsKnownTheBodyIsASpinner) {
    build(true);
    EXPECT_EQ(pane->bodyShown(), QStringLiteral("spinner"));
    EXPECT_FALSE(pane->toolRow()->isVisibleTo(pane));
    set([](HomeFields &f) { f.mediaAccess = MediaAccess::granted; });
    EXPECT_TRUE(pane->toolRow()->isVisibleTo(pane));
    EXPECT_FALSE(pane->refreshButton()->isEnabled());
}

TEST_F(SendPaneTest, EveryAccessStateWithoutItemsHasItsNoticeAndNoToolRow) {
    struct Case {
        MediaAccess access;
        bool desk;
        QString title, message, action, secondary;
    };
    const AppLocalizations &t = l10n();
    // A case whose secondary is empty expects the notice to hide its second button.
    const Case cases[] = {
        {MediaAccess::unsupported, true, t.photoUnavailableTitle(), t.photoUnavailableDesk(), t.actionSelectFiles(), {}},
        {MediaAccess::unsupported, false, t.photoUnavailableTitle(), t.photoUnavailableMessage(), t.actionFiles(), {}},
        {MediaAccess::unknown, true, t.photoAskTitle(), t.photoAskMessage(), t.photoAllow(), t.actionSelectFiles()},
        {MediaAccess::unknown, false, t.photoAskTitle(), t.photoAskMessage(), t.photoAllow(), t.actionFilesInstead()},
        {MediaAccess::blocked, false, t.photoOffTitle(), t.photoOffMessage(), t.actionOpenSettings(), t.actionFilesInstead()},
    };
    for (const Case &c : cases) {
        // Traces the access value times ten, plus one on desk, so a failing case names its row.
        SCOPED_TRACE(int(c.access) * 10 + c.desk);
        build(c.desk);
        set([&c](HomeFields &f) {
            f.mediaLoaded = true;
            f.mediaAccess = c.access;
        });
        EXPECT_EQ(pane->bodyShown(), QStringLiteral("notice"));
        EXPECT_FALSE(pane->toolRow()->isVisibleTo(pane));
        EXPECT_EQ(pane->notice()->title()->text(), c.title);
        EXPECT_EQ(pane->notice()->message()->text(), c.message);
        EXPECT_EQ(pane->notice()->action()->text(), c.action);
        EXPECT_EQ(pane->notice()->secondary()->isVisibleTo(pane->notice()), !c.secondary.isEmpty());
        if (!c.secondary.isEmpty()) {
            EXPECT_EQ(pane->notice()->secondary()->text(), c.secondary);
        }
        // Only the narrow layout has its own title.
        EXPECT_EQ(pane->narrowTitle() != nullptr, !c.desk);
    }
}

TEST_F(SendPaneTest, NoticeActionsCallTheirOperations) {
    build(true);
    media->accessNow = MediaAccess::unknown;
    set([](HomeFields &f) {
        f.mediaLoaded = true;
        f.mediaAccess = MediaAccess::unknown;
    });
    // With access unknown the secondary opens the file picker and the action asks the library for
    // access; once access is blocked, the action opens the system settings.
    pane->notice()->secondary()->click();
    settle();
    EXPECT_EQ(dialogs->filePickers, 1);
    pane->notice()->action()->click();
    settle();
    EXPECT_EQ(media->requestCalls, 1);

    set([](HomeFields &f) { f.mediaAccess = MediaAccess::blocked; });
    pane->notice()->action()->click();
    settle();
    EXPECT_EQ(media->settingsOpened, 1);
}

TEST_F(SendPaneTest, ChipsCountByKindAndTheAlbumChipNeedsTheAlbum) {
    build(true);
    // Worked: 1234 in all shows as "1.23K", 1000 images stay "1000", and videos, absent from the
    // map, show "0".
    const std::map<std::optional<MediaKind>, qint64> counts{{std::nullopt, 1234}, {MediaKind::image, 1000}};
    loaded(mediaItems(3), counts);
    EXPECT_EQ(chipTexts(), (QStringList{"1.23K", "1000", "0"}));
    set([](HomeFields &f) {
        f.hasAlbum = true;
        f.albumCount = 12;
        f.mediaFilter = MediaFilter::album;
    });
    EXPECT_EQ(chipTexts(), (QStringList{"1.23K", "1000", "0", "12"}));
    EXPECT_TRUE(pane->chips()->chip(3)->isChecked());
    pane->chips()->chip(1)->click();
    EXPECT_EQ(h.fields().mediaFilter, MediaFilter::photos);
}

TEST_F(SendPaneTest, TheLoadedCountShowsWhileMorePagesMayCome) {
    build(true);
    loaded(mediaItems(100), {{std::nullopt, 1234}, {MediaKind::image, 1234}});
    set([](HomeFields &f) {
        f.moreMedia = true;
        f.mediaFilter = MediaFilter::photos;
    });
    EXPECT_TRUE(pane->countLine()->isVisibleTo(pane));
    // 100 assets are loaded of 1234 photos; the line shows only while moreMedia says further pages
    // may come.
    EXPECT_EQ(pane->countLine()->text(), QStringLiteral("100 of 1.23K"));
    set([](HomeFields &f) { f.moreMedia = false; });
    EXPECT_FALSE(pane->countLine()->isVisibleTo(pane));
}

TEST_F(SendPaneTest, AnEmptyViewStillLoadingShowsItsFooterNotTheEmptyNotice) {
    build(true);
    loaded({});
    EXPECT_EQ(pane->bodyShown(), QStringLiteral("notice"));
    EXPECT_EQ(pane->notice()->title()->text(), l10n().photoNoneTitle());
    set([](HomeFields &f) { f.moreMedia = true; });
    EXPECT_EQ(pane->bodyShown(), QStringLiteral("items"));
    set([](HomeFields &f) {
        f.moreMedia = false;
        f.mediaFilter = MediaFilter::videos;
    });
    EXPECT_EQ(pane->notice()->title()->text(), l10n().photoNoneVideos());
}

TEST_F(SendPaneTest, SelectAllNamesWhatItWillDo) {
    build(true);
    loaded({});
    EXPECT_EQ(pane->selectAllButton()->text(), l10n().actionSelectAll());
    const QList<MediaAsset> items = mediaItems(3);
    loaded(items);
    pane->selectAllButton()->click();
    // refresh() makes the pane read the state the click changed before the label is checked; a
    // second click then empties picked.
    pane->refresh();
    EXPECT_EQ(pane->selectAllButton()->text(), l10n().actionDeselectAll());
    EXPECT_EQ(pane->grid()->queued().size(), 3);
    pane->selectAllButton()->click();
    EXPECT_TRUE(h.fields().picked.isEmpty());
}

TEST_F(SendPaneTest, TheSendButtonSaysWhatGoes) {
    build(true);
    loaded({});
    PaneButton *send = pane->sendBar()->sendButton();
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(send->mainLine(), QStringLiteral("Send"));
    PickedFile empty;
    empty.id = QStringLiteral("e");
    empty.queued = true;
    set([&empty](HomeFields &f) { f.picked = {empty}; });
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->mainLine(), QStringLiteral("Send 1 file"));

    // Width is 8 units per character: "Send 3 files (4.2 MB)" needs 168 and fits 1000 on one line;
    // at 100 the size moves to the small line, since "Send 3 files" needs 96; an infinite width
    // keeps one line. 4,404,019 bytes read as 4.2 MB, that is, divided by 1,048,576.
    const auto measure = [](const QString &text) { return double(text.size() * 8); };
    struct Case {
        double width;
        const char *main;
        const char *small;
    };
    for (const Case &c : {Case{1000, "Send 3 files (4.2 MB)", ""}, Case{100, "Send 3 files", "(4.2 MB)"},
                          Case{std::numeric_limits<double>::infinity(), "Send 3 files (4.2 MB)", ""}}) {
        const SendLabel label = SendLabel::of(3, 4'404'019, true, l10n(), measure, c.width);
        EXPECT_EQ(label.main, QString::fromUtf8(c.main));
        EXPECT_EQ(label.small, QString::fromUtf8(c.small));
    }
    // One file of zero bytes gets no small line even at width 10.
    EXPECT_EQ(SendLabel::of(1, 0, true, l10n(), measure, 10).small, QString());
}

TEST_F(SendPaneTest, ALargeLibraryIsPaintedNotBuiltAndAsksOnlyForTheTilesShown) {
    media->items = mediaItems(20'000);
    // The fake library serves this small JPEG as thumbnail data.
    QImage picture(22, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QBuffer buffer(&media->picture);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    build(true);
    testsupport::run(h.home.photos->loadMedia());
    // Pages hold 100 items, so the first load plus 199 more reach all 20,000.
    for (int page = 0; page < 199; ++page) testsupport::run(h.home.photos->loadMoreMedia());
    pane->refresh();
    settle();
    ASSERT_EQ(h.fields().assets.size(), 20'000);

    MediaGrid *grid = pane->grid();
    EXPECT_LT(grid->findChildren<QWidget *>().size(), 10); // no widget per item
    const QSize cell = grid->gridSize();
    // Visible tiles are the columns times the rows plus one part row; for example, a 1000 by 700
    // viewport of 100 by 100 cells gives 10 × 8 = 80. The count asked for may fall to half of this
    // or exceed it by 20.
    const int shown = (grid->viewport()->width() / cell.width()) * (grid->viewport()->height() / cell.height() + 1);
    const qsizetype asked = media->thumbnailCalls.size();
    EXPECT_GE(asked, shown / 2);
    EXPECT_LE(asked, shown + 20);
    // The first tile has been decoded into an image.
    EXPECT_TRUE(grid->tileImage(QStringLiteral("m0")));

    // Scrolled to the end: the tiles there are asked for, those scrolled past not.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    settle();
    // m10000 sits mid-list, so it is scrolled past without being asked for; the total stays within
    // two screens plus slack.
    EXPECT_TRUE(media->thumbnailCalls.contains(QStringLiteral("m19999")));
    EXPECT_FALSE(media->thumbnailCalls.contains(QStringLiteral("m10000")));
    EXPECT_LE(media->thumbnailCalls.size(), 2 * (shown + 20));
}

TEST_F(SendPaneTest, ReachingTheEndOfTheListAsksForTheNextPage) {
    // 250 items in pages of 100: the first load gives 100, and reaching the bottom loads the
    // second page, making 200.
    media->items = mediaItems(250);
    build(true);
    testsupport::run(h.home.photos->loadMedia());
    pane->refresh();
    settle();
    ASSERT_EQ(h.fields().assets.size(), 100);
    MediaGrid *grid = pane->grid();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    settle();
    pane->refresh();
    settle();
    EXPECT_EQ(h.fields().assets.size(), 200);
}

TEST_F(SendPaneTest, TheGridWorksByKeyboard) {
    build(true);
    const QList<MediaAsset> items = mediaItems(6);
    loaded(items);
    MediaGrid *grid = pane->grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // From m0, Right moves to m1 and Space toggles it into the queue; Ctrl+A then queues all six.
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(h.home.photos->queuedMediaIds(), QSet<QString>{"m1"});
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(h.home.photos->queuedMediaIds().size(), 6);
}

} // namespace

namespace {

// Tiles fill the rows: the first row holds as many tiles as its width takes,
// once the scroll bar has come.
TEST_F(SendPaneTest, TilesFillEveryRowOfTheWidth) {
    scope.setStyleSheet(theme::styleSheet()); // the scroll bar as the application draws it
    // Every remainder of the width by the number of columns, narrow and wide.
    for (const int width : {360, 375, 390, 391, 392, 393, 414, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1280}) {
        SCOPED_TRACE(width);
        scope.resize(width, 820);
        // Items there before the pane is first shown, as at start-up.
        h.home.state->update([](HomeFields &f) {
            f.mediaLoaded = true;
            f.mediaAccess = MediaAccess::granted;
            f.assets = mediaItems(60);
        });
        // A width above 720 builds the desk layout.
        build(width > 720);
        // Zero margins so the grid's viewport width follows the window width being tried.
        home->layout()->setContentsMargins(0, 0, 0, 0);
        settle();
        MediaGrid *grid = pane->grid();
        // Sixty items overflow the height, so the scroll bar has taken its width before the tiles
        // are counted.
        ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
        const int top = grid->visualRect(grid->model()->index(0, 0)).top();
        int perRow = 0;
        while (grid->visualRect(grid->model()->index(perRow, 0)).top() == top) ++perRow;
        const int lastRight = grid->visualRect(grid->model()->index(perRow - 1, 0)).right();
        // The space left must be narrower than one cell, or one more tile would fit; for example,
        // 8 tiles of 120 in a 1000 wide viewport leave 40.
        EXPECT_LT(grid->viewport()->width() - lastRight, grid->gridSize().width())
            << perRow << " tiles leave room for another";
        // The last tile also ends inside the viewport.
        EXPECT_LE(lastRight, grid->viewport()->width());
    }
}

} // namespace
