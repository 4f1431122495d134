/*
 * Checks the error dialog, the result of moving received files, the delete question and the note
 * overlay. A table checks which suggestion each kind of failure gets. The build* functions return
 * dialogs that the tests inspect by object name. The show* and confirm* functions return tasks:
 * the test opens the dialog, answers it, then runs the task to completion with testsupport::run
 * and checks its result and any queued notes.
 */
#include "app/screens/app_dialog.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/error_dialog.h"
#include "app/screens/note_overlay.h"
#include "app/screens/screen_scope.h"
#include "app/transfer/receipt_export.h"
#include "app/transfer/received_files.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace quaylet;

namespace {

// The expected suggestions, compared word for word with what suggestedActionForError returns.
const QString kNetwork = QStringLiteral(
    "Check that both devices are online and on the same network, then try again. If the problem continues, "
    "reconnect the device.");
const QString kFiles =
    QStringLiteral("Check that the selected folder is connected and accessible, or choose another folder.");
const QString kPermission = QStringLiteral("Check that Quaylet may read and write that folder, then try again.");
const QString kOther = QStringLiteral("Try the action again. If it keeps failing, restart Quaylet and try once more.");
const QString kRefused = QStringLiteral(
    "The other device said why it did not take the files. Change what it names, then send them again.");

// Wraps any value, including non-exceptions such as an int, so the table can check the fallback
// for each.
template <typename E>
std::exception_ptr errorOf(E e) { return std::make_exception_ptr(std::move(e)); }

TEST(SuggestedAction, ChosenByTheKindOfFailure) {
    // A ChannelError is sorted by its code and not its message: "PERMISSION_DENIED" and
    // "photos_permission" get the permission hint, while "receiving_folder" with "permission
    // refused" gets the general one. A standard filesystem_error counts as a file problem; an int
    // and an empty exception_ptr fall back to kOther.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {errorOf(platform::NetworkError("Connection refused")), kNetwork},
        {errorOf(platform::NetworkError("Timed out", true)), kNetwork},
        {errorOf(platform::PeerRefusedError("Desk refused the transfer: too deep")), kRefused},
        {errorOf(platform::FileSystemError("Cannot delete x", "/x")), kFiles},
        {errorOf(std::filesystem::filesystem_error("gone", std::make_error_code(std::errc::no_such_file_or_directory))), kFiles},
        {errorOf(platform::ChannelError("PERMISSION_DENIED", "no")), kPermission},
        {errorOf(platform::ChannelError("photos_permission", "no")), kPermission},
        {errorOf(platform::ChannelError("receiving_folder", "permission refused")), kOther}, // the code decides, not the text
        {errorOf(platform::MissingHandlerError("quaylet/photos", "status")), kOther},
        {errorOf(platform::StateError("closed")), kOther},
        {errorOf(std::runtime_error("boom")), kOther},
        {errorOf(42), kOther},
        {std::exception_ptr(), kOther},
    };
    int row = 0;
    // The row index tells which case failed.
    for (const auto &[error, expected] : cases) EXPECT_EQ(suggestedActionForError(error), expected) << "row " << row++;
}

// A main window content with English texts, the way the screens see it.
class DialogFixture : public ::testing::Test {
protected:
    platform::FakeClock clock;
    QWidget *home = new QWidget;
    ScreenScope scope{home, clock, {QStringLiteral("en")}};

    void SetUp() override {
        scope.resize(800, 600);
        scope.show();
    }
    template <typename T>
    T *child(QWidget *dialog, const char *name) { return dialog->findChild<T *>(QString::fromLatin1(name)); }
    QString text(QWidget *dialog, const char *name) {
        auto *label = child<QLabel>(dialog, name);
        return label ? withoutIsolates(label->text()) : QStringLiteral("<none>");
    }
    // Any QDialog under home counts, visible or not, so a nullptr here means the dialog was
    // destroyed and not only hidden.
    QDialog *openDialog() { return home->findChild<QDialog *>(); }
};

TEST_F(DialogFixture, ErrorDialogShowsTheErrorTextOnlyWhenTheMessageDoesNotHoldIt) {
    // Error text is trimmed ("  Connection refused \n" shows as "Connection refused"), and blank
    // text shows no errorText label. Text already inside the message is left out, but that match
    // is case-sensitive, so "Disk Full" is still shown. Markup appears literally because every
    // label must use plain text.
    const struct {
        const char *error;
        const char *message;
        const char *shown; // nullptr: no separate error text
    } cases[] = {
        {"  Connection refused \n", "Could not send.", "Connection refused"},
        {"", "Could not send.", nullptr},
        {" \t\n", "Could not send.", nullptr},
        {"disk full", "Could not start receiving: disk full", nullptr},
        {"Disk Full", "Could not start receiving: disk full", "Disk Full"},
        {"<b>bold</b>", "Could not send.", "<b>bold</b>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        QPointer<AppDialog> dialog = buildActionableErrorDialog(
            home, errorOf(platform::NetworkError(QString::fromUtf8(c.error))), QString::fromUtf8(c.message));
        EXPECT_EQ(text(dialog, "message"), QString::fromUtf8(c.message));
        EXPECT_EQ(text(dialog, "errorText"), c.shown ? QString::fromUtf8(c.shown) : QStringLiteral("<none>"));
        EXPECT_EQ(text(dialog, "suggestionHeading"), "Suggested action");
        EXPECT_EQ(text(dialog, "suggestion"), kNetwork);
        EXPECT_EQ(text(dialog, "title"), "Alert");
        EXPECT_EQ(child<QPushButton>(dialog, "ok")->text(), "OK");
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
        if (auto *error = child<QLabel>(dialog, "errorText")) {
            EXPECT_TRUE(error->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
        // Deleting each dialog keeps the next case's lookups from finding the previous one.
        delete dialog;
    }
}

// A suggestion passed by the caller replaces the one the table would choose for a network error.
TEST_F(DialogFixture, ACallersSuggestionWinsOverTheTable) {
    std::unique_ptr<AppDialog> dialog(buildActionableErrorDialog(
        home, errorOf(platform::NetworkError("Timed out", true)), "Could not pair.", QStringLiteral("Scan again.")));
    EXPECT_EQ(text(dialog.get(), "suggestion"), "Scan again.");
}

TEST_F(DialogFixture, ShowActionableErrorCompletesOnOkAndOnDismissal) {
    // The dialog must close on OK, on Escape and on a click on the scope's window at (10, 10).
    for (const std::string how : {"ok", "escape", "a click outside"}) {
        SCOPED_TRACE(how);
        auto task = showActionableError(home, errorOf(platform::StateError("closed")), "Could not send.");
        QPointer<QDialog> dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        if (how == "escape") QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how == "ok") child<QPushButton>(dialog, "ok")->click();
        else QTest::mouseClick(scope.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        // The dialog has to be hidden or gone before the task is run, which shows that closing,
        // not the task, ends the wait.
        ASSERT_FALSE(dialog && dialog->isVisible());
        testsupport::run(std::move(task));
        platform::drainEvents();
        // After the task finishes and events are drained, the dialog no longer exists.
        EXPECT_EQ(openDialog(), nullptr);
    }
}

TEST_F(DialogFixture, AMoveWithoutFailuresIsANoteAndOneWithFailuresADialog) {
    // With no failures the result is a note counting the moved files and no dialog. With failures,
    // a dialog lists the moved count and then each failure, separated by blank lines, and no note
    // is queued.
    ReceiptExportResult clean;
    clean.moved = {"/r/Bob/a.jpg", "/r/Bob/b.jpg"};
    testsupport::run(showReceiptMoveResult(home, clean));
    EXPECT_EQ(scope.notes().current(), "2 files moved.");
    EXPECT_EQ(openDialog(), nullptr);

    ReceiptExportResult failed;
    failed.moved = {"/r/Bob/b.jpg"};
    failed.failures = {"a.jpg: Bad state: A file with this name already exists.", "c.txt: Could not copy"};
    auto task = showReceiptMoveResult(home, failed);
    QDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, "title"), "Some files could not be moved");
    EXPECT_EQ(text(dialog, "failures"),
              "1 file moved.\n\na.jpg: Bad state: A file with this name already exists.\n\nc.txt: Could not copy");
    child<QPushButton>(dialog, "ok")->click();
    testsupport::run(std::move(task));
    EXPECT_EQ(scope.notes().queued(), QStringList()) << "a failed move shows no note";
}

TEST_F(DialogFixture, DeleteQuestionNamesOneFileAndAnswersOnlyDeleteWithTrue) {
    // The file name holds markup, so the question must quote it literally.
    const LocalFile one{"<i>a</i>.jpg", "/r/Bob/<i>a</i>.jpg", "Bob/<i>a</i>.jpg", 1, {}};
    const LocalFile two{"b.jpg", "/r/Bob/b.jpg", "Bob/b.jpg", 1, {}};
    {
        std::unique_ptr<AppDialog> dialog(buildDeleteReceiptsDialog(home, {one}));
        EXPECT_EQ(text(dialog.get(), "title"), "Delete received file?");
        EXPECT_EQ(text(dialog.get(), "question"), QString::fromUtf8("“<i>a</i>.jpg” will be permanently removed from Quaylet receipts."));
        const auto buttons = dialog->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(), "Cancel");
        EXPECT_EQ(buttons[1]->text(), "Delete");
        // The Delete button is expected to carry the "tonal" variant property.
        EXPECT_EQ(buttons[1]->property("variant").toString(), "tonal");
    }
    {
        std::unique_ptr<AppDialog> dialog(buildDeleteReceiptsDialog(home, {one, two}));
        EXPECT_EQ(text(dialog.get(), "title"), "Delete 2 received files?");
        EXPECT_EQ(text(dialog.get(), "question"), "These files will be permanently removed from Quaylet receipts.");
    }
    // Only Delete answers true; Cancel, Escape and closing the window all answer false.
    for (const char *how : {"delete", "cancel", "escape", "close"}) {
        SCOPED_TRACE(how);
        auto task = confirmDeleteReceipts(home, {one, two});
        QDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        const std::string action = how;
        if (action == "delete") child<QPushButton>(dialog, "delete")->click();
        if (action == "cancel") child<QPushButton>(dialog, "cancel")->click();
        if (action == "escape") QTest::keyClick(dialog, Qt::Key_Escape);
        if (action == "close") dialog->close();
        EXPECT_EQ(testsupport::run(std::move(task)), action == "delete");
        platform::drainEvents();
    }
}

// Notes queue in order: the first one is current and later ones wait in the queue.
TEST_F(DialogFixture, ShowNoteQueuesOnTheWindowsOverlay) {
    showNote(home, QStringLiteral("one"));
    showNote(home, QStringLiteral("two"));
    EXPECT_EQ(scope.notes().current(), "one");
    EXPECT_EQ(scope.notes().queued(), QStringList{"two"});
}

} // namespace
