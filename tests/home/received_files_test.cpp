// The received-files selection and what is done with it: move, delete, show.
#include "home_fakes.h"

#include "app/home/received_files_controller.h"
#include "app/home/receiving_controller.h"
#include "tests/support/test_support.h"

using namespace hometest;
using namespace quaylet;
using quaylet::detail::ReceivingController;

namespace {

// The name is the last path segment and the path sits under /r/; every file has size 10 and an
// epoch time, so only paths tell the files apart.
LocalFile receivedFile(const QString &relativePath) {
    const QString name = relativePath.section(QLatin1Char('/'), -1);
    return LocalFile{name, QStringLiteral("/r/") + relativePath, relativePath, 10, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
}

// Collects relative paths rather than names, so files with the same name in different folders stay
// distinct.
QStringList namesOf(const QList<LocalFile> &files) {
    QStringList names;
    for (const auto &file : files) names << file.relativePath;
    return names;
}

class ReceivedFiles : public ::testing::Test {
protected:
    // Advancing 3s and settling lets the start-up listing fill receivedFiles, which file(i)
    // indexes in listing order.
    ReceivedFiles() {
        h.transfer->files = {receivedFile("a.jpg"), receivedFile("Trip/b.jpg"), receivedFile("Trip/c.pdf"),
                             receivedFile("Trip/d.jpg"), receivedFile("Trip/day2/e.mov")};
        h.start();
        h.clock.advance(3s);
        h.settle();
    }
    ReceivingController &receiving() { return *h.home.receiving; }
    const LocalFile &file(int i) const { return h.fields().receivedFiles[i]; }
    QStringList selected() const { return namesOf(detail::selectedReceivedFiles(h.fields())); }
    Harness h;
};

// Only the open folder's direct files show: day2/e.mov stays hidden under Trip, and the photos
// category also drops c.pdf.
TEST_F(ReceivedFiles, VisibleFilesAreTheOpenFoldersDirectFilesOfTheCategory) {
    EXPECT_EQ(namesOf(detail::visibleReceivedFiles(h.fields())), QStringList{"a.jpg"});
    h.home.state->update([](HomeFields &f) { f.receivedSubfolder = QStringLiteral("Trip"); });
    EXPECT_EQ(namesOf(detail::visibleReceivedFiles(h.fields())), (QStringList{"Trip/b.jpg", "Trip/c.pdf", "Trip/d.jpg"}));
    h.home.state->update([](HomeFields &f) { f.receivedCategory = FileCategory::photos; });
    EXPECT_EQ(namesOf(detail::visibleReceivedFiles(h.fields())), (QStringList{"Trip/b.jpg", "Trip/d.jpg"}));
}

// When some given files are not selected, select-all adds only those, so the already selected
// b.jpg is not added twice; once all are selected it removes them. An empty list counts as all
// selected and removes nothing. Entries for received files are never queued.
TEST_F(ReceivedFiles, SelectingAllSelectsTheRestThenNothingAndCountsEveryFolder) {
    receiving().toggleQueued(file(0)); // a.jpg, at the top
    receiving().toggleQueued(file(1)); // Trip/b.jpg
    const QList<LocalFile> trip = {file(1), file(2), file(3)};
    receiving().selectAllReceipts(trip);
    EXPECT_EQ(selected(), (QStringList{"a.jpg", "Trip/b.jpg", "Trip/c.pdf", "Trip/d.jpg"}));
    EXPECT_EQ(h.fields().picked.size(), 4) << "a file already selected is not added twice";
    EXPECT_EQ(detail::selectedReceivedCount(h.fields()), 4);
    for (const PickedFile &entry : h.fields().picked) EXPECT_FALSE(entry.queued);

    receiving().selectAllReceipts(trip);
    EXPECT_EQ(selected(), QStringList{"a.jpg"});
    receiving().selectAllReceipts({});
    EXPECT_EQ(selected(), QStringList{"a.jpg"}) << "an empty list counts as all selected and removes nothing";
}

// A queued entry whose path matches a received file counts as selecting it, so toggling that file
// removes the queued entry.
TEST_F(ReceivedFiles, QueuedFileWithTheSamePathCountsAsSelectedAndTogglingRemovesIt) {
    h.home.state->update([this](HomeFields &f) {
        PickedFile queued;
        queued.id = QStringLiteral("q");
        queued.queued = true;
        queued.file.path = file(2).path;
        queued.file.name = file(2).name;
        f.picked = {queued};
    });
    EXPECT_TRUE(detail::isReceivedSelected(h.fields(), file(2)));
    EXPECT_EQ(detail::selectedReceivedCount(h.fields()), 1);
    receiving().toggleQueued(file(2));
    EXPECT_TRUE(h.fields().picked.isEmpty());
}

// One question covers all 3 files. Deletion goes in list order and stops at b.jpg, the first
// failure, so c.pdf is untouched. The list is read again, a.jpg leaves both the list and the
// selection, the busy flag clears, and only the error popup is shown.
TEST_F(ReceivedFiles, DeleteFailingPartWayKeepsWhatIsGoneOutOfTheListAndSelection) {
    for (int i : {0, 1, 2}) receiving().toggleQueued(file(i));
    h.transfer->undeletable = {file(1).path};
    const int listings = h.transfer->listings;
    receiving().deleteSelectedReceipts();
    h.settle();
    EXPECT_EQ(h.receivingDialogs->deleteQuestions, QList<qsizetype>{3});
    EXPECT_EQ(h.transfer->deleted, QStringList{"/r/a.jpg"}) << "the files after the failing one are not touched";
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not delete files: Cannot delete /r/Trip/b.jpg"});
    EXPECT_EQ(h.transfer->listings, listings + 1) << "listed again before the popup";
    EXPECT_FALSE(namesOf(h.fields().receivedFiles).contains("a.jpg"));
    EXPECT_EQ(selected(), (QStringList{"Trip/b.jpg", "Trip/c.pdf"}));
    EXPECT_FALSE(h.fields().receiptsBusy);
    EXPECT_TRUE(h.dialogs->notes.isEmpty());
}

// Nothing is asked when nothing is selected, and a no answer deletes nothing. A yes deletes both
// files, notes the count, clears the selection and leaves 3 of the 5 files.
TEST_F(ReceivedFiles, DeleteAsksFirstAndNotesTheCount) {
    receiving().deleteSelectedReceipts();
    h.settle();
    EXPECT_TRUE(h.receivingDialogs->deleteQuestions.isEmpty()) << "nothing selected: nothing asked";

    for (int i : {0, 3}) receiving().toggleQueued(file(i));
    h.receivingDialogs->deleteAnswer = false;
    receiving().deleteSelectedReceipts();
    h.settle();
    EXPECT_TRUE(h.transfer->deleted.isEmpty());

    h.receivingDialogs->deleteAnswer = true;
    receiving().deleteSelectedReceipts();
    h.settle();
    EXPECT_EQ(h.transfer->deleted, (QStringList{"/r/a.jpg", "/r/Trip/d.jpg"}));
    EXPECT_EQ(h.dialogs->notes, QStringList{"2 files deleted."});
    EXPECT_TRUE(h.fields().picked.isEmpty());
    EXPECT_EQ(h.fields().receivedFiles.size(), 3);
}

// The busy flag makes both actions return before asking or moving anything.
TEST_F(ReceivedFiles, WhileBusyMovesAndDeletesDoNothing) {
    receiving().toggleQueued(file(0));
    h.home.state->update([](HomeFields &f) { f.receiptsBusy = true; });
    receiving().deleteSelectedReceipts();
    receiving().moveSelectedReceipts();
    h.settle();
    EXPECT_TRUE(h.receivingDialogs->deleteQuestions.isEmpty());
    EXPECT_TRUE(h.transfer->moves.isEmpty());
}

// One row per move scenario: the export result the fake returns, the selection expected
// afterwards, how many result dialogs appear and which popups show.
struct MoveCase {
    const char *name;
    std::optional<ReceiptExportResult> result; // none: the folder dialog fails
    QStringList selectedAfter;
    int resultsShown;
    QStringList popups;
};

class Move : public ReceivedFiles, public ::testing::WithParamInterface<MoveCase> {};

// b.jpg is toggled before a.jpg, yet the move gets them in list order.
TEST_P(Move, MovedFilesLeaveTheSelectionAndTheResultIsShown) {
    const MoveCase c = GetParam();
    receiving().toggleQueued(file(1));
    receiving().toggleQueued(file(0));
    h.transfer->moveResult = c.result;
    receiving().moveSelectedReceipts(false);
    h.settle();
    EXPECT_EQ(h.transfer->moves, (QList<QStringList>{{"/r/a.jpg", "/r/Trip/b.jpg"}})) << "in list order";
    EXPECT_EQ(selected(), c.selectedAfter);
    EXPECT_EQ(h.receivingDialogs->moveResults.size(), c.resultsShown);
    EXPECT_EQ(h.dialogs->popups, c.popups);
    EXPECT_FALSE(h.fields().receiptsBusy);
}

ReceiptExportResult moveResult(QStringList moved, QStringList failures, bool cancelled) {
    ReceiptExportResult result;
    result.moved = std::move(moved);
    result.failures = std::move(failures);
    result.cancelled = cancelled;
    return result;
}

// The name lambda gives each case a readable test name. A clash leaves only the failed file
// selected and shows the result once; cancelling or a failed folder dialog keeps both selected,
// and only the failed dialog raises a popup.
INSTANTIATE_TEST_SUITE_P(
    Home, Move,
    ::testing::Values(
        MoveCase{"oneMovedOneClashing",
                 moveResult({"/r/a.jpg"}, {"b.jpg: Bad state: A file with this name already exists."}, false),
                 {"Trip/b.jpg"}, 1, {}},
        MoveCase{"cancelled", moveResult({}, {}, true), {"a.jpg", "Trip/b.jpg"}, 0, {}},
        MoveCase{"dialogFails", std::nullopt, {"a.jpg", "Trip/b.jpg"}, 0,
                 {"Could not move files: Bad state: the folder dialog could not open"}}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty path opens the top folder and creates it if missing. A subfolder is opened without
// being created. When the opener fails, a note gives the full path it tried.
TEST_F(ReceivedFiles, OpeningMakesAMissingTopAndReportsWhatCannotBeShown) {
    testsupport::run(receiving().openReceivedFolder(QString()));
    testsupport::run(receiving().openReceivedFolder(QStringLiteral("Trip/day2")));
    EXPECT_EQ(h.transfer->madeFolders, QStringList{"/home/user/Documents/Quaylet"}) << "only the top is made";
    EXPECT_EQ(h.folderOpener->opened,
              (QStringList{"/home/user/Documents/Quaylet", "/home/user/Documents/Quaylet/Trip/day2"}));
    EXPECT_TRUE(h.dialogs->notes.isEmpty());

    h.folderOpener->answer = false;
    testsupport::run(receiving().openReceivedFolder(QStringLiteral("Gone")));
    EXPECT_EQ(h.dialogs->notes, QStringList{"Could not open the folder: /home/user/Documents/Quaylet/Gone"});
}

} // namespace
