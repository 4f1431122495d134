// The received-files browser: folder views, its own open folder, the tools
// and the keyboard, and what it shows when there is nothing.
#include "app/screens/received_browser.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/busy_spinner.h"
#include "app/screens/compact_action_button.h"
#include "app/screens/elided_label.h"
#include "app/screens/filter_chip_row.h"
#include "app/screens/received_items_model.h"
#include "app/screens/screen_scope.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace quaylet;

namespace {

// For "Trip/day2/c.mov" the name is "c.mov", the path "/r/Trip/day2/c.mov" and the relative path
// the argument itself; size and time are the same for every file.
LocalFile file(const QString &relativePath) {
    return LocalFile{relativePath.section(QLatin1Char('/'), -1), QStringLiteral("/r/") + relativePath, relativePath, 100,
                     QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC)};
}

QList<LocalFile> files(std::initializer_list<const char *> paths) {
    QList<LocalFile> list;
    for (const char *path : paths) list << file(QString::fromUtf8(path));
    return list;
}

QStringList names(const QList<LocalFile> &list) {
    QStringList out;
    for (const auto &f : list) out << f.name;
    return out;
}

// Lets a refresh callback return a task that ends only when the test completes `done`.
QCoro::Task<void> awaitDone(platform::VoidCompleter done) { co_await done; }

// Only files directly in the folder are listed; a folder's count takes every file below it, so
// Trip counts b.jpg and day2/c.mov as 2.
TEST(ReceivedFolderView, ShowsDirectFilesAndSubFoldersWithTheirCounts) {
    const QList<LocalFile> tree = files({"a.jpg", "Trip/b.jpg", "Trip/day2/c.mov", "beta/x", "Alpha/y"});
    const ReceivedFolderView top = receivedFolderView(tree, QString());
    EXPECT_EQ(names(top.files), QStringList{"a.jpg"});
    // Alpha, beta, Trip: the case of a name does not change its place.
    EXPECT_EQ(top.folders, (QList<ReceivedFolder>{{"Alpha", "Alpha", 1}, {"beta", "beta", 1}, {"Trip", "Trip", 2}}))
        << "by name in lower case";
    const ReceivedFolderView trip = receivedFolderView(tree, QStringLiteral("Trip"));
    EXPECT_EQ(names(trip.files), QStringList{"b.jpg"});
    EXPECT_EQ(trip.folders, (QList<ReceivedFolder>{{"day2", "Trip/day2", 1}}));
    EXPECT_EQ(receivedParentFolder(QStringLiteral("Trip/day2")), QStringLiteral("Trip"));
    EXPECT_EQ(receivedParentFolder(QStringLiteral("Trip")), QString());
    // A folder exists only as a whole path: "Tri", a prefix of Trip, does not.
    EXPECT_TRUE(receivedFolderExists(tree, QStringLiteral("Trip/day2")));
    EXPECT_FALSE(receivedFolderExists(tree, QStringLiteral("Tri")));
}

// Builds a browser in a shown window and records every callback. The browser never changes its own
// selection: onToggle plays the home state, flipping the path in `picked` and sending the whole
// state back, and onRefresh returns a task that ends only when the test completes refreshDone.
class Browser : public ::testing::Test {
protected:
    Browser() {
        callbacks.onFolderChanged = [this](const QString &folder) { folders << folder; };
        callbacks.onToggle = [this](const LocalFile &f) {
            toggled << f.name;
            if (state.picked.contains(f.path)) state.picked.remove(f.path);
            else state.picked.insert(f.path);
            browser->setState(state);
        };
        callbacks.onSelectAll = [this](const QList<LocalFile> &shown) { selectedAll << names(shown); };
        callbacks.onDelete = [this] { ++deletes; };
        callbacks.onMove = [this] { ++moves; };
        callbacks.onOpenFolder = [this](const QString &folder) { opened << folder; };
        callbacks.onRefresh = [this] {
            ++refreshes;
            return awaitDone(refreshDone);
        };
        callbacks.onListModeChanged = [this](bool listMode) { listModes << listMode; };
        callbacks.onCategoryChanged = [this](FileCategory category) { categories << int(category); };
    }
    // The browser gets no trailing menu; the window is shown and made active so that focus and key
    // clicks reach it.
    void make(bool compact = false) {
        browser = new MobileReceivedHome(callbacks, compact, nullptr, home);
        browser->resize(1000, 700);
        state.title = QStringLiteral("Received files");
        browser->setState(state);
        scope.resize(1000, 700);
        scope.show();
        QApplication::setActiveWindow(&scope);
        QApplication::processEvents();
    }
    void set(QList<LocalFile> list) {
        state.files = std::move(list);
        browser->setState(state);
    }
    QListView *view() const { return browser->itemView(); }
    // Finds an entry, folder or file, by its shown text; -1 when absent, which click() turns into
    // a failed assertion.
    int rowNamed(const QString &name) const {
        for (int row = 0; row < view()->model()->rowCount(); ++row) {
            if (view()->model()->index(row, 0).data().toString() == name) return row;
        }
        return -1;
    }
    void click(const QString &name) {
        const int row = rowNamed(name);
        ASSERT_GE(row, 0) << name.toStdString();
        const QRect rect = view()->visualRect(view()->model()->index(row, 0));
        // Clicks the centre of the entry's rectangle on the viewport, where the view takes mouse
        // input.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    template <typename T>
    T *child(const char *name) const {
        return browser->findChild<T *>(QString::fromLatin1(name));
    }
    // Isolate marks are stripped so that the breadcrumb compares with plain text.
    QString crumbs() const { return withoutIsolates(child<ElidedLabel>("crumbs")->text()); }
    bool toolEnabled(const char *name) const { return child<QWidget>(name)->isEnabled(); }

    platform::FakeClock clock;
    QWidget *home = new QWidget;
    // The scope wraps `home`, the browser's parent, with the fake clock and English.
    ScreenScope scope{home, clock, {QStringLiteral("en")}};
    ReceivedBrowserCallbacks callbacks;
    ReceivedBrowserState state;
    MobileReceivedHome *browser = nullptr;
    platform::VoidCompleter refreshDone;
    QStringList folders, toggled, opened;
    QList<QStringList> selectedAll;
    QList<bool> listModes;
    QList<int> categories;
    // Calls made to onDelete, onMove and onRefresh.
    int deletes = 0, moves = 0, refreshes = 0;
};

TEST_F(Browser, TapsOpenFoldersAndToggleFilesAndTheBreadcrumbLeadsBack) {
    state.files = files({"a.jpg", "Trip/b.jpg", "Trip/day2/c.mov"});
    make();
    // At the top folder there is no breadcrumb.
    EXPECT_FALSE(child<QWidget>("breadcrumb")->isVisible());
    click("Trip");
    click("day2");
    EXPECT_EQ(folders, (QStringList{"Trip", "Trip/day2"}));
    // The breadcrumb joins the path's segments with " / ".
    EXPECT_EQ(crumbs(), QStringLiteral("Trip / day2"));
    click("c.mov");
    EXPECT_EQ(toggled, QStringList{"c.mov"});
    // The back button goes up one level, from Trip/day2 to Trip; Backspace in the list then goes
    // up to the top, reported as an empty folder.
    QTest::mouseClick(child<QWidget>("back"), Qt::LeftButton);
    EXPECT_EQ(folders.last(), QStringLiteral("Trip"));
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Backspace);
    EXPECT_EQ(folders.last(), QString());
    EXPECT_EQ(browser->folder(), QString());
}

TEST_F(Browser, KeyboardMovesTogglesOpensSelectsDeletesAndRefreshes) {
    state.files = files({"Trip/b.jpg", "a.jpg", "c.pdf"});
    make();
    view()->setFocus();
    view()->setCurrentIndex(view()->model()->index(rowNamed("a.jpg"), 0));
    QTest::keyClick(view(), Qt::Key_Space);
    EXPECT_EQ(toggled, QStringList{"a.jpg"});
    QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A passes only the files of the open folder: the Trip folder and its b.jpg are left out.
    EXPECT_EQ(selectedAll, (QList<QStringList>{{"a.jpg", "c.pdf"}})) << "the shown files of the open folder";
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
    QTest::keyClick(view(), Qt::Key_F5);
    EXPECT_EQ(refreshes, 1);
    // A refresh in progress disables its tool, and the second F5 below is ignored until
    // refreshDone completes.
    EXPECT_FALSE(toolEnabled("refresh")) << "while the list is read again";
    QTest::keyClick(view(), Qt::Key_F5);
    EXPECT_EQ(refreshes, 1);
    refreshDone.complete({});
    platform::drainEvents();
    EXPECT_TRUE(toolEnabled("refresh"));
    view()->setCurrentIndex(view()->model()->index(rowNamed("Trip"), 0));
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(browser->folder(), QStringLiteral("Trip"));
    QTest::keyClick(view(), Qt::Key_Backspace);
    EXPECT_EQ(browser->folder(), QString());
    // The current entry returns to the folder just left, here Trip, rather than to the first row.
    EXPECT_EQ(view()->currentIndex().row(), rowNamed("Trip")) << "back up, the keyboard carries on from the folder left";
}

TEST_F(Browser, TabGoesThroughChipsAndToolsToTheItems) {
    state.files = files({"a.jpg", "c.pdf"});
    state.title = QStringLiteral("Received files");
    // As the frame does it: the pane and its trailing menu are made apart,
    // put in a shown window between other controls, and only then refreshed.
    auto *tabs = new QPushButton(QStringLiteral("tab bar"), home);
    // The menu is handed over without a parent, yet must land in the tab order between the tools
    // and the items.
    auto *menu = new QPushButton(QStringLiteral("menu"));
    menu->setObjectName(QStringLiteral("bannerMenu"));
    browser = new MobileReceivedHome(callbacks, false, menu);
    auto *column = new QVBoxLayout(home);
    column->addWidget(tabs);
    column->addWidget(browser);
    auto *other = new QPushButton(QStringLiteral("next pane"), home);
    other->setObjectName(QStringLiteral("nextPane"));
    column->addWidget(other);
    scope.resize(1000, 700);
    scope.show();
    QApplication::setActiveWindow(&scope);
    QApplication::processEvents();
    // The state arrives only after the window is shown, and the expected order must still hold.
    browser->setState(state);
    QApplication::processEvents();
    auto *chips = browser->findChild<FilterChipRow *>();
    // Chips get names so that the recorded stops can tell them apart.
    for (int i = 0; i < chips->count(); ++i) chips->chip(i)->setObjectName(QStringLiteral("chip%1").arg(i));
    tabs->setObjectName(QStringLiteral("tabBar"));
    tabs->setFocus(Qt::TabFocusReason);
    QStringList stops;
    // Twelve Tab presses, recording where focus is before each; the chip row itself would show as
    // "chip row", and the expected list has no such stop.
    for (int i = 0; i < 12; ++i) {
        QWidget *focus = QApplication::focusWidget();
        stops << (focus == chips ? QStringLiteral("chip row") : focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // The enabled tools only: with nothing selected there is no delete or move.
    EXPECT_EQ(stops, (QStringList{"tabBar", "chip0", "chip1", "chip2", "chip3", "chip4", "selectAll", "viewMode",
                                  "openFolder", "refresh", "bannerMenu", "receivedItems"}));
}

TEST_F(Browser, ToolsFollowTheSelectionInEveryFolder) {
    state.files = files({"a.jpg", "Trip/b.jpg"});
    make();
    EXPECT_FALSE(toolEnabled("delete"));
    EXPECT_FALSE(toolEnabled("moveToFolder"));
    EXPECT_EQ(child<QLabel>("selectionLine")->text(), QStringLiteral("0 selected"));
    state.picked = {QStringLiteral("/r/Trip/b.jpg")};
    browser->setState(state);
    // The count covers every picked file, here Trip/b.jpg while the top folder is open; any pick
    // enables delete and move.
    EXPECT_EQ(child<QLabel>("selectionLine")->text(), QStringLiteral("1 selected")) << "counted outside the open folder";
    EXPECT_TRUE(toolEnabled("delete"));
    EXPECT_TRUE(toolEnabled("moveToFolder"));
    EXPECT_EQ(child<QWidget>("selectAll")->toolTip(), QStringLiteral("Select all"));
    state.picked.insert(QStringLiteral("/r/a.jpg"));
    browser->setState(state);
    // With both files of the tree picked, the tool offers to deselect.
    EXPECT_EQ(child<QWidget>("selectAll")->toolTip(), QStringLiteral("Deselect all"));
    QTest::mouseClick(child<QWidget>("moveToFolder"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>("openFolder"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>("viewMode"), Qt::LeftButton);
    EXPECT_EQ(moves, 1);
    // At the top the open folder is the empty string; the first view-mode click reports list mode.
    EXPECT_EQ(opened, QStringList{""});
    EXPECT_EQ(listModes, QList<bool>{true});
}

TEST_F(Browser, CompactFormHasOnlyChipsAndRefresh) {
    state.files = files({"a.jpg"});
    make(true);
    EXPECT_EQ(child<QWidget>("delete"), nullptr);
    EXPECT_EQ(child<QWidget>("openFolder"), nullptr);
    EXPECT_NE(child<QWidget>("refresh"), nullptr);
    EXPECT_FALSE(child<QWidget>("folderPath")->isVisible());
}

TEST_F(Browser, WhileBusyTapsAndToolsDoNothingAndASpinnerShows) {
    state.files = files({"a.jpg", "Trip/b.jpg"});
    state.picked = {QStringLiteral("/r/a.jpg")};
    make();
    state.busy = true;
    browser->setState(state);
    // While busy none of these reach the callbacks: no toggle and no delete.
    click("a.jpg");
    QTest::mouseClick(child<QWidget>("delete"), Qt::LeftButton);
    QTest::keyClick(view(), Qt::Key_Delete);
    QTest::keyClick(view(), Qt::Key_Space);
    EXPECT_TRUE(toggled.isEmpty());
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(child<QWidget>("busySpinner")->isVisible());
}

TEST_F(Browser, FoldersStayInEveryCategoryAndAVanishedFolderLeadsToTheTop) {
    state.files = files({"Trip/b.jpg", "Trip/sub/c.jpg", "x.pdf"});
    state.category = FileCategory::docs;
    make();
    click("Trip");
    // In Trip under the docs category b.jpg is filtered out but the sub-folder stays, leaving one
    // row.
    ASSERT_EQ(view()->model()->rowCount(), 1) << "only photos here, but the sub-folder shows";
    EXPECT_TRUE(view()->model()->index(0, 0).data(ReceivedItemsModel::IsFolderRole).toBool());

    set(files({"x.pdf"})); // the next listing: Trip's files are gone
    // Trip has vanished from the listing, so the browser goes back to the top and reports it as an
    // empty folder.
    EXPECT_EQ(browser->folder(), QString());
    EXPECT_EQ(folders.last(), QString());
}

struct EmptyCase {
    const char *name;
    std::initializer_list<const char *> paths;
    FileCategory category;
    const char *title;
    const char *message;
};

// An empty tree says nothing was received yet; files outside the chosen category ask for another
// category. One browser serves every case, with category and files changed each time.
TEST_F(Browser, EmptyStateSaysWhyNothingShows) {
    const EmptyCase cases[] = {
        {"nothing received", {}, FileCategory::all, "Nothing here yet", "Files you receive land here, ready to forward on."},
        {"no photos", {"notes.md"}, FileCategory::photos, "No photos found", "Pick another category to see the rest of your library."},
        {"no videos", {"notes.md"}, FileCategory::videos, "No videos found", "Pick another category to see the rest of your library."},
    };
    make();
    for (const EmptyCase &c : cases) {
        SCOPED_TRACE(c.name);
        state.category = c.category;
        set(files(c.paths));
        EXPECT_TRUE(child<QWidget>("receivedEmpty")->isVisible());
        EXPECT_EQ(child<QLabel>("emptyTitle")->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(child<QLabel>("emptyMessage")->text(), QString::fromUtf8(c.message));
    }
}

// 300 files make the list long enough to scroll; picking one resends the whole state, and the view
// must keep its scroll value and current row and show that row as selected.
TEST_F(Browser, NewSelectionKeepsTheScrollPositionAndCurrentItem) {
    QList<LocalFile> many;
    for (int i = 0; i < 300; ++i) many << file(QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0')));
    state.files = many;
    make();
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum() / 2);
    const int scroll = view()->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    view()->setCurrentIndex(view()->model()->index(150, 0));
    state.picked = {many[150].path};
    browser->setState(state);
    EXPECT_EQ(view()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(view()->currentIndex().row(), 150);
    EXPECT_TRUE(view()->model()->index(150, 0).data(ReceivedItemsModel::SelectedRole).toBool());
}

TEST_F(Browser, GridRowsUseTheWholeWidth) {
    QList<LocalFile> many;
    for (int i = 0; i < 40; ++i) many << file(QStringLiteral("f%1.bin").arg(i));
    state.files = many;
    make();
    for (const int width : {350, 390, 640, 1000, 1240}) {
        browser->resize(width, 700);
        QApplication::processEvents();
        const int top = view()->visualRect(view()->model()->index(0, 0)).top();
        int columns = 0;
        while (view()->visualRect(view()->model()->index(columns, 0)).top() == top) ++columns;
        const int cell = view()->gridSize().width();
        ASSERT_GT(cell, 0);
        // What is left over is less than one cell, so no further column would fit: with 130-pixel
        // cells in a 1000-pixel viewport, 7 columns leave 90 and pass, while 6 would leave 220 and
        // fail.
        EXPECT_LT(view()->viewport()->width() - columns * cell, cell)
            << "width " << width << ": " << columns << " columns leave room for another";
        // However wide the browser, a cell grows no wider than 128 + 12.
        EXPECT_LE(view()->gridSize().width(), 128 + 12) << "width " << width;
    }
}

// A folder and a file whose names look like markup: the breadcrumb and the entry show them as
// typed.
TEST_F(Browser, NamesFromPeersAreShownAsTyped) {
    state.files = files({"<b>Bob/<i>x.txt"});
    make();
    click("<b>Bob");
    EXPECT_EQ(crumbs(), QStringLiteral("<b>Bob"));
    EXPECT_EQ(view()->model()->index(0, 0).data().toString(), QStringLiteral("<i>x.txt"));
}

// Counts cover the whole tree, not the open folder: the first chip counts all 4 files, and the
// photos chip counts both a.jpg and Trip/b.jpg.
TEST_F(Browser, ChipsCountTheWholeTree) {
    state.files = files({"a.jpg", "Trip/b.jpg", "Trip/c.mov", "d.pdf"});
    make();
    auto *chips = browser->findChild<FilterChipRow *>();
    ASSERT_EQ(chips->count(), 5);
    QStringList counts;
    for (int i = 0; i < 5; ++i) counts << chips->chip(i)->text();
    EXPECT_EQ(counts, (QStringList{"4", "2", "1", "1", "0"}));
    QTest::mouseClick(chips->chip(1), Qt::LeftButton);
    EXPECT_EQ(categories, QList<int>{int(FileCategory::photos)});
    // A chip click only reports the category; the checked chip changes when a new state carries
    // it.
    EXPECT_TRUE(chips->chip(0)->isChecked()) << "the browser waits for the home state to change the category";
}

} // namespace
