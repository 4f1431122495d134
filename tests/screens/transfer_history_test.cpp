/*
 * Tests the history screen's text helpers and its list widget. The free tests build rows with
 * row(), change a few fields, and compare the output of transferRowTitle, transferMessage,
 * transferProgressLines and the sync status helpers after withoutIsolates removes the bidi isolate
 * marks. The HistoryView fixture places a History widget in a home widget shown through a
 * ScreenScope with a fake clock and English. It records the ids passed to the resume and remove
 * callbacks. The view tests hand a TransferHistory to setItems and then check model signals,
 * heights, mouse and key handling, mirroring and tooltips.
 */
#include "plain_text_check.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/screen_scope.h"
#include "app/screens/transfer_history.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quaylet;

namespace {

using Status = TransferStatus;

// Every row has the same file name, device name and size of 12,500,000 bytes, so the expected
// strings rest on these values: 12,500,000 / 1024 / 1024 ≈ 11.92, shown as "11.9 MB".
std::shared_ptr<TransferItem> row(const QString &id, Status status, TransferItemOptions options = {}) {
    auto item = std::make_shared<TransferItem>(id, QStringLiteral("report.pdf"), QStringLiteral("Office Mac"),
                                               12'500'000, std::move(options));
    item->status = status;
    return item;
}

// Options for a sync row, which hides the file total. The sync cases and the percent and line
// checks use it.
TransferItemOptions syncRow() {
    TransferItemOptions options;
    options.hideFileTotal = true;
    return options;
}

TEST(HistoryTexts, TitlesAndSummariesFollowTheRowsState) {
    // Each case starts from a queued row built with its options, and set changes fields before any
    // text is read. Progress shows as a rounded percent: 0.125 gives "13%" and 0.4 gives "40%".
    struct Case {
        const char *name;
        std::function<void(TransferItem &)> set;
        TransferItemOptions options;
        const char *title;
        const char *message; // for rows that are not transferring
    };
    const Case cases[] = {
        {"single file failed at 0.4", [](TransferItem &r) { r.status = Status::failed; r.progress = 0.4; r.fileCount = 1; },
         {}, "report.pdf", "Failed at 40% \u00B7 Office Mac"},
        {"batch failed", [](TransferItem &r) { r.status = Status::failed; r.progress = 0.125; r.filesDone = 1; r.fileCount = 3; },
         {}, "report.pdf", "Failed at 13% \u00B7 1/3 files \u00B7 Office Mac"},
        {"batch running", [](TransferItem &r) { r.status = Status::transferring; r.filesDone = 2; r.fileCount = 3; },
         {}, "2/3 files", ""},
        {"batch complete", [](TransferItem &r) { r.status = Status::complete; r.filesDone = 3; r.fileCount = 3; },
         {}, "report.pdf", "Sent to Office Mac \u00B7 3/3 files \u00B7 11.9 MB"},
        {"incoming complete", [](TransferItem &r) { r.status = Status::complete; r.totalBytes = 2 * 1024 * 1024; },
         TransferItemOptions{true}, "report.pdf", "Received from Office Mac \u00B7 2.0 MB"},
        {"sync running", [](TransferItem &r) { r.status = Status::transferring; r.title = "Sync"; },
         syncRow(), "Sync \u00B7 Office Mac", ""},
        {"sync complete", [](TransferItem &r) { r.status = Status::complete; r.title = "Sync"; r.filesDone = 5; r.transferredBytes = 1024 * 1024; },
         syncRow(), "Sync", "Sent to Office Mac \u00B7 5 files transferred \u00B7 1.0 MB"},
        {"queued", [](TransferItem &r) { r.status = Status::queued; r.fileCount = 4; },
         {}, "report.pdf", "Sent to Office Mac \u00B7 0/4 files \u00B7 11.9 MB"},
    };
    // SCOPED_TRACE tags each failure with the case name, so one loop reports which row state
    // broke.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = row("r", Status::queued, c.options);
        c.set(*item);
        EXPECT_EQ(withoutIsolates(transferRowTitle(*item)), QString::fromUtf8(c.title));
        // The message is compared only for rows that are not transferring, so the empty message in
        // the running cases is never checked.
        if (item->status != Status::transferring) {
            EXPECT_EQ(withoutIsolates(transferMessage(*item)), QString::fromUtf8(c.message));
        }
    }
}

TEST(HistoryTexts, ASecondLineShowsOnceTheCurrentFileHasASize) {
    auto item = row("r", Status::transferring);
    item->progress = 0.5;
    item->transferredBytes = 1024;
    item->fileCount = 3;
    // With 1024 of 12,500,000 bytes sent and no current file size, there is only the overall line,
    // "1.0 KB / 11.9 MB".
    ASSERT_EQ(transferProgressLines(*item).size(), 1);
    EXPECT_EQ(withoutIsolates(transferProgressLines(*item)[0].label), QStringLiteral("1.0 KB / 11.9 MB"));
    // Giving the current file a size of 2048 with 512 sent adds a per-file line at 512 / 2048 =
    // 0.25.
    item->currentFileName = QStringLiteral("b.mov");
    item->currentFileSize = 2048;
    item->currentFileSent = 512;
    const auto lines = transferProgressLines(*item);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[1].progress, 0.25);
    EXPECT_EQ(withoutIsolates(lines[1].label), QStringLiteral("512 B / 2.0 KB \u00B7 b.mov"));
    // With a single file the second line goes away, even though the current file still has a size.
    item->fileCount = 1;
    EXPECT_EQ(transferProgressLines(*item).size(), 1);
}

TEST(HistoryTexts, SyncStatusTakesTheFirstThatApplies) {
    struct Case {
        const char *name;
        std::function<void(TransferItem &)> set;
        const char *status;
    };
    // The cases are in order of precedence. "file active" also sets resuming but still shows the
    // file name. "verifying" shows 3 of the 7 previously synced files. "otherwise" has
    // reconfirmedCount equal to 7, so it falls through to the session count.
    const Case cases[] = {
        {"file active", [](TransferItem &r) { r.fileActive = true; r.currentFileName = "a.jpg"; r.currentFileSent = 10; r.currentFileSize = 2048; r.resuming = true; },
         "a.jpg \u00B7 10 B / 2.0 KB"},
        {"resuming, no name", [](TransferItem &r) { r.resuming = true; }, "Checking file \u00B7 0 B / 0 B"},
        {"verifying", [](TransferItem &r) { r.reconfirmedCount = 3; }, "3 of 7 saved files verified"},
        {"otherwise", [](TransferItem &r) { r.reconfirmedCount = 7; r.filesDone = 2; }, "2 this session \u00B7 7 before"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferItemOptions options = syncRow();
        // filesPreviouslySynced of 7 supplies the "of 7" and "7 before" figures in the expected
        // texts.
        options.filesPreviouslySynced = 7;
        auto item = row("s", Status::transferring, options);
        c.set(*item);
        EXPECT_EQ(withoutIsolates(syncProgressStatus(*item)), QString::fromUtf8(c.status));
    }
    // The file count comes from syncProcessed and syncTotal, so 4 and 250 read "4 / 250 files".
    auto item = row("s", Status::transferring, syncRow());
    item->syncProcessed = 4;
    item->syncTotal = 250;
    EXPECT_EQ(withoutIsolates(syncProgressFileCount(*item)), QStringLiteral("4 / 250 files"));
}

// Each test gets a fresh History inside home, shown at 390 by 844 through the scope. The callbacks
// only record ids and never change items, so rows stay in place after a click.
class HistoryView : public ::testing::Test {
protected:
    void SetUp() override {
        history = new History(home);
        auto *layout = new QVBoxLayout(home);
        layout->addWidget(history);
        layout->addStretch();
        scope.resize(390, 844);
        scope.show();
        // The resume and remove callbacks append the row id, and the tests compare these lists.
        history->setOnResume([this](std::shared_ptr<TransferItem> r) { resumed << r->id; });
        history->setOnRemove([this](std::shared_ptr<TransferItem> r) { removed << r->id; });
    }
    // Returns the centre of a control's rect in the given row. The tests click list->viewport() at
    // this point, so it is taken in viewport coordinates.
    QPoint centreOf(int row, HistoryList::Control control) {
        return history->list()->controlRect(history->list()->model()->index(row, 0), control).center();
    }

    platform::FakeClock clock;
    // Declared after clock and before scope because members are initialised in declaration order,
    // and scope is built from home and clock.
    QWidget *home = new QWidget;
    ScreenScope scope{home, clock, {QStringLiteral("en")}};
    History *history = nullptr;
    TransferHistory items;
    QStringList resumed, removed;
};

TEST_F(HistoryView, AnEmptyHistoryIsTheEmptyCard) {
    history->setItems({});
    EXPECT_TRUE(history->showsEmptyCard());
    items = {row("a", Status::complete)};
    history->setItems(items);
    EXPECT_FALSE(history->showsEmptyCard());
}

TEST_F(HistoryView, EachStateHasItsOwnControls) {
    struct Case {
        Status status;
        bool sync;
        bool percent, resume, remove;
        bool incoming = false;
    };
    for (const Case &c : {Case{Status::queued, false, false, false, false}, Case{Status::transferring, false, true, false, false},
                          Case{Status::transferring, true, false, false, false}, Case{Status::complete, false, false, false, true},
                          Case{Status::failed, false, false, true, true},
                          // Only the sender can send again.
                          Case{Status::failed, false, false, false, true, true},
                          Case{Status::complete, false, false, false, true, true}}) {
        // Combines status, sync and incoming into one number so each case can be told apart in a
        // failure.
        SCOPED_TRACE(int(c.status) * 100 + c.sync * 10 + c.incoming);
        TransferItemOptions options = c.sync ? syncRow() : TransferItemOptions{};
        options.incoming = c.incoming;
        auto item = row("x", c.status, options);
        // Progress 0.125 is expected to show as "13%", and only on a running row that is not a
        // sync row.
        item->progress = 0.125;
        const HistoryRowLook l = HistoryRowLook::of(*item, AppLocalizations::of(history));
        EXPECT_EQ(!l.percent.isEmpty(), c.percent);
        if (c.percent) {
            EXPECT_EQ(l.percent, QStringLiteral("13%"));
        }
        EXPECT_EQ(l.canResume, c.resume);
        EXPECT_EQ(l.canRemove, c.remove);
        // Progress lines exist only for a running row that is not a sync row.
        EXPECT_EQ(l.lines.isEmpty(), !(c.status == Status::transferring && !c.sync));
    }
}

TEST_F(HistoryView, RowsChangeInPlaceByIdAndOnlyAChangedRowRepaints) {
    items = {row("a", Status::transferring), row("b", Status::transferring), row("c", Status::complete)};
    history->setItems(items);
    QAbstractItemModel *model = history->list()->model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedRows(model, &QAbstractItemModel::rowsRemoved);

    // Only row 1 changed, so exactly one dataChanged is expected, for row 1.
    items[1]->progress = 0.5;
    history->setItems(items);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);

    history->setItems(items); // nothing changed: nothing repaints
    EXPECT_EQ(changed.size(), 1);

    // The list is now new, a, b, c, and removeAt(2) drops "b". The model must report one insert at
    // row 0 and one removal at row 1, b's old position, with no reset, which leaves 3 rows.
    items.insert(0, row("new", Status::queued));
    items.removeAt(2); // "b"
    history->setItems(items);
    EXPECT_EQ(reset.size(), 0);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    ASSERT_EQ(removedRows.size(), 1);
    EXPECT_EQ(removedRows[0][1].toInt(), 1);
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(HistoryView, TheListIsAsTallAsItsRowsAndGrowsWithARunningRow) {
    items = {row("a", Status::complete), row("b", Status::complete)};
    history->setItems(items);
    const int finished = history->list()->height();
    // The list is sized to its content, so it does not scroll.
    EXPECT_EQ(finished, history->list()->contentHeight());
    items[0]->status = Status::transferring;
    items[0]->fileCount = 2;
    // A running row with two files and a current file size gets extra progress lines, so the list
    // must grow.
    items[0]->currentFileSize = 10;
    history->setItems(items);
    EXPECT_GT(history->list()->height(), finished);
}

TEST_F(HistoryView, ControlsWorkByMouseAndByKeyboard) {
    items = {row("failed", Status::failed), row("done", Status::complete), row("running", Status::transferring)};
    history->setItems(items);
    QApplication::processEvents();
    HistoryList *list = history->list();
    // The line edit holds focus so the test can check that clicks on row controls do not move
    // focus into the list.
    auto *elsewhere = new QLineEdit(home);
    home->layout()->addWidget(elsewhere);
    elsewhere->show();
    scope.activateWindow();
    // Focus only takes effect in an active window, so the test waits for activation before setting
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scope, 2000));
    elsewhere->setFocus();
    ASSERT_TRUE(elsewhere->hasFocus());
    // Row 0 is failed and can resume. Row 1 is complete and can only be removed.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(0, HistoryList::Control::resume));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(1, HistoryList::Control::remove));
    EXPECT_EQ(resumed, QStringList{"failed"});
    EXPECT_EQ(removed, QStringList{"done"});
    // A click leaves no focus frame behind on the row that takes the clicked one's place.
    EXPECT_TRUE(elsewhere->hasFocus());

    // The rows stay, because the callbacks change nothing. Delete removes the failed row 0, Return
    // on the complete row does nothing, and Delete on the running row does nothing, so only
    // "failed" is added to removed.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return); // a complete row has no Resume
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Delete); // a running row cannot be removed
    EXPECT_EQ(removed, (QStringList{"done", "failed"}));
    EXPECT_EQ(resumed, QStringList{"failed"});
}

TEST_F(HistoryView, ARightToLeftRowIsMirroredAndItsControlsAnswerWhereTheyAreDrawn) {
    history->setLayoutDirection(Qt::RightToLeft);
    items = {row("failed", Status::failed)};
    history->setItems(items);
    QApplication::processEvents();
    HistoryList *list = history->list();
    // In right-to-left layout both controls must lie in the left half. Remove is further left than
    // resume, and clicks at the drawn spots must hit them.
    const QRect rowRect = list->visualRect(list->model()->index(0, 0));
    const QPoint resume = centreOf(0, HistoryList::Control::resume);
    const QPoint remove = centreOf(0, HistoryList::Control::remove);
    EXPECT_LT(remove.x(), resume.x()) << "remove at the row's end, the left";
    EXPECT_LT(resume.x(), rowRect.center().x());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, resume);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, remove);
    EXPECT_EQ(resumed, QStringList{"failed"});
    EXPECT_EQ(removed, QStringList{"failed"});
}

TEST_F(HistoryView, AFailedIncomingRowOffersOnlyRemoval) {
    TransferItemOptions incoming;
    incoming.incoming = true;
    items = {row("cut", Status::failed, incoming)};
    history->setItems(items);
    QApplication::processEvents();
    HistoryList *list = history->list();
    const QModelIndex index = list->model()->index(0, 0);
    // An incoming failed row draws no Resume, so its rect is null.
    EXPECT_TRUE(list->controlRect(index, HistoryList::Control::resume).isNull()) << "no Resume drawn";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    list->setFocus();
    list->setCurrentIndex(index);
    // Neither a click on the row's centre nor Return or Space may resume this row.
    for (const auto key : {Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(list, key);
    EXPECT_TRUE(resumed.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(0, HistoryList::Control::remove));
    EXPECT_EQ(removed, QStringList{"cut"});
}

TEST_F(HistoryView, AResumedSendIsFollowedToItsNewRowNotToTheRowThatMovedUp) {
    items = {row("first", Status::failed), row("second", Status::failed)};
    history->setItems(items);
    QApplication::processEvents();
    HistoryList *list = history->list();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_EQ(resumed, QStringList{"first"});
    // The home state drops the row and sends again in a new one at the top.
    items = {row("again", Status::transferring), row("second", Status::failed)};
    history->setItems(items);
    // After the failed row is replaced by a new running row at the top, the current index must be
    // on that running row at 0 rather than on "second". A second Space then finds nothing to
    // resume.
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(resumed, QStringList{"first"}) << "a second Space resumes nothing more";
}

TEST_F(HistoryView, ACutSummaryIsReadInFullFromItsTooltip) {
    items = {row("short", Status::complete), row("cut", Status::failed)};
    items[1]->deviceName = QStringLiteral("The office computer by the window");
    items[1]->progress = 0.4;
    history->setItems(items);
    QApplication::processEvents();
    HistoryList *list = history->list();
    const auto tooltipAt = [list](int row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // The tooltip is asked for 60 pixels into the row at its vertical centre. The event goes
        // to the viewport, and the shown text is read back in plain form.
        const QPoint point(rect.left() + 60, rect.center().y());
        QHelpEvent event(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
        QApplication::sendEvent(list->viewport(), &event);
        return QToolTip::isVisible() ? plaintext::shownToolTip(QToolTip::text()) : QString();
    };
    EXPECT_EQ(tooltipAt(0), QString()) << "a row that fits has no tooltip";
    // The long device name cuts the summary, so the tooltip carries the whole title and message on
    // two lines.
    EXPECT_EQ(tooltipAt(1), QStringLiteral("report.pdf\nFailed at 40% · The office computer by the window"));
}

} // namespace
