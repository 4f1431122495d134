// The received browser as the home screen's pane: it shows the home state when
// refreshed and its taps reach the receiving controller.
#include "home_fakes.h"

#include "app/home/home_panes.h"
#include "app/screens/received_browser.h"
#include "app/screens/screen_scope.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QListView>
#include <QTest>

using namespace hometest;
using namespace quaylet;

namespace {

// Same shape as the received-files tests: the name is the last path segment, the path sits under
// /r/, every size is 10 and every time is the epoch.
LocalFile receivedFile(const QString &relativePath) {
    return LocalFile{relativePath.section(QLatin1Char('/'), -1), QStringLiteral("/r/") + relativePath, relativePath, 10,
                     QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
}

// Starts the harness with one top-level file and one in Trip, lets the listing load, then shows a
// browser over the home state and refreshes it once so the first rows reflect that state.
struct Pane : Harness {
    explicit Pane(bool compact) {
        transfer->files = {receivedFile("a.jpg"), receivedFile("Trip/b.jpg")};
        start();
        clock.advance(3s);
        settle();
        widget = makeReceivedBrowser(home, compact, nullptr);
        scope = std::make_unique<ScreenScope>(widget, clock, QStringList{QStringLiteral("en")});
        scope->resize(1000, 700);
        scope->show();
        refreshPane(widget);
    }
    ~Pane() { scope.reset(); }
    // The cast assumes makeReceivedBrowser returns a MobileReceivedHome in both compact and wide
    // form.
    MobileReceivedHome *browser() const { return static_cast<MobileReceivedHome *>(widget); }
    // Finds the row whose display text matches and clicks the centre of its rect. It then settles
    // and refreshes the pane so the widget shows the state change the click caused; a missing row
    // is reported as a failure.
    void clickRow(const QString &name) {
        QListView *view = browser()->itemView();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (index.data().toString() == name) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                settle();
                refreshPane(widget);
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    QWidget *widget = nullptr;
    std::unique_ptr<ScreenScope> scope;
};

// The tap on a.jpg selects it in the home state; opening Trip reports the subfolder and shows its
// single direct file, so the open-folder button opens Trip's full path.
TEST(ReceivedPane, ShowsTheHomeStateAndReportsToTheReceivingController) {
    Pane p(false);
    EXPECT_EQ(p.widget->objectName(), QStringLiteral("receivedBrowser"));
    EXPECT_EQ(p.widget->findChild<QLabel *>(QStringLiteral("folderPath"))->text(), QStringLiteral("/home/user/Documents/Quaylet"));
    p.clickRow("a.jpg");
    EXPECT_EQ(p.fields().picked.size(), 1) << "the tap selected the file in the home state";
    EXPECT_EQ(p.widget->findChild<QLabel *>(QStringLiteral("selectionLine"))->text(), QStringLiteral("1 selected"));
    p.clickRow("Trip");
    EXPECT_EQ(p.fields().receivedSubfolder, QStringLiteral("Trip")) << "the open folder is reported";
    EXPECT_EQ(p.browser()->shownFiles().size(), 1);
    QTest::mouseClick(p.widget->findChild<QWidget *>(QStringLiteral("openFolder")), Qt::LeftButton);
    p.settle();
    EXPECT_EQ(p.folderOpener->opened, QStringList{"/home/user/Documents/Quaylet/Trip"});
}

// In compact form the folder path label exists but is hidden, and the open and move buttons are
// not created at all.
TEST(ReceivedPane, NarrowFormLeavesTheFolderAndItsToolsToTheAppBar) {
    Pane p(true);
    EXPECT_FALSE(p.widget->findChild<QLabel *>(QStringLiteral("folderPath"))->isVisible());
    EXPECT_EQ(p.widget->findChild<QWidget *>(QStringLiteral("openFolder")), nullptr);
    EXPECT_EQ(p.widget->findChild<QWidget *>(QStringLiteral("moveToFolder")), nullptr);
}

} // namespace
