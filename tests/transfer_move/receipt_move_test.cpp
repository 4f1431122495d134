/*
 * Tests moveReceiptsToFolder, which moves received files out of the "Quaylet Receipts" folder
 * under the documents path into a folder picked in a dialog. The fixture writes real files there,
 * describes them as LocalFile entries, and supplies in-memory preferences, method channels and a
 * fake folder picker. Each listed file becomes either a moved path or a failure line, and later
 * files still go after a failure. Other tests cover a cancelled or empty pick, refusing links, an
 * all-or-nothing copy that keeps the modification time, dialog errors reaching the caller, and the
 * plural summary.
 */
#include "app/l10n/app_localizations.h"
#include "app/transfer/receipt_export.h"
#include "app/transfer/received_files.h"
#include "platform/channels.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace quaylet;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Stands in for the folder dialog: answer is what it returns (an empty optional by default, which
// the cancel test treats as a cancel), fail makes it throw a ChannelError, and calls counts how
// often the dialog was asked for.
class FakeFolderPicker : public platform::FolderPicker {
public:
    std::optional<QString> answer;
    bool fail = false;
    int calls = 0;

    QCoro::Task<std::optional<QString>> chooseFolder() override {
        ++calls;
        // The throw is inside the coroutine, so it surfaces when the task is awaited;
        // AFailingFolderDialogReachesTheCaller relies on it getting out of move().
        if (fail) throw platform::ChannelError(QStringLiteral("folder_dialog"), QStringLiteral("no dialog"));
        // A copy: QCoro 0.8 moves from an lvalue given to co_return.
        std::optional<QString> copy = answer;
        co_return copy;
    }
};

class ReceiptMove : public ::testing::Test {
protected:
    testsupport::TempDir documents;
    testsupport::TempDir target;
    platform::MemoryPreferences preferences;
    platform::MethodChannels channels;
    FakeFolderPicker picker;

    // Builds a fresh context on each call, pointing at the fixture's preferences and channels, so
    // a host handler set on channels partway through a test applies to the next move.
    TransferContext ctx() {
        TransferContext c;
        c.preferences = &preferences;
        c.channels = &channels;
        c.documentsPath = documents.path();
        return c;
    }
    QString root() const { return documents.path() + QStringLiteral("/Quaylet Receipts"); }

    // Writes the bytes at root/relativePath and returns a LocalFile whose name, size and
    // modification time are read back from the file on disk.
    LocalFile received(const QString &relativePath, const QByteArray &bytes) {
        const QString path = root() + QLatin1Char('/') + relativePath;
        writeFile(path, bytes);
        return LocalFile{QFileInfo(path).fileName(), path, relativePath, bytes.size(), QFileInfo(path).lastModified()};
    }

    // Runs the move to completion; each call asks the picker once unless the list is empty.
    ReceiptExportResult move(const QList<LocalFile> &files) {
        return testsupport::run(moveReceiptsToFolder(ctx(), files, picker));
    }
};

// Both senders have an a.jpg. Alice's is listed first and takes the name in the target, so Bob's
// clashes, stays put and becomes a failure line, while notes.txt moves.
TEST_F(ReceiptMove, MovesFilesAndKeepsANameClashInTheReceivedFolder) {
    const LocalFile fromAlice = received(QStringLiteral("Alice/a.jpg"), "alice's photo");
    const LocalFile fromBob = received(QStringLiteral("Bob/a.jpg"), "bob's photo");
    const LocalFile notes = received(QStringLiteral("Bob/notes.txt"), "notes");
    // Only entries whose files moved drop from the saved-receipts list: Alice/a.jpg goes,
    // Bob/a.jpg (failed) and Other/x.jpg (not selected) stay.
    preferences.setStringList(QStringLiteral("gallery_saved_receipts"),
                              {QStringLiteral("Alice/a.jpg"), QStringLiteral("Bob/a.jpg"), QStringLiteral("Other/x.jpg")});
    picker.answer = target.path();

    const ReceiptExportResult result = move({fromAlice, fromBob, notes});

    EXPECT_EQ(picker.calls, 1);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.moved, (QStringList{fromAlice.path, notes.path}));
    EXPECT_EQ(result.failures, QStringList{"a.jpg: Bad state: A file with this name already exists."});
    EXPECT_EQ(readFile(target.file("a.jpg")), "alice's photo");
    EXPECT_EQ(readFile(target.file("notes.txt")), "notes");
    EXPECT_FALSE(QFileInfo::exists(fromAlice.path));
    EXPECT_FALSE(QFileInfo::exists(root() + "/Alice")) << "the emptied sender folder goes";
    EXPECT_EQ(readFile(fromBob.path), "bob's photo") << "the clashing file stays where it was";
    EXPECT_FALSE(QFileInfo::exists(notes.path));
    EXPECT_EQ(preferences.getStringList(QStringLiteral("gallery_saved_receipts")),
              (QStringList{"Bob/a.jpg", "Other/x.jpg"}));
}

TEST_F(ReceiptMove, CancelledDialogAndEmptySelectionMoveNothing) {
    const LocalFile file = received(QStringLiteral("Bob/a.jpg"), "x");
    const ReceiptExportResult cancelled = move({file});
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.moved.isEmpty());
    EXPECT_TRUE(cancelled.failures.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file.path));
    EXPECT_EQ(picker.calls, 1);

    // An empty path is treated like no answer at all; the call count rising to 2 shows the dialog
    // was still shown.
    picker.answer = QString(); // an empty path must never mean the file-system root
    EXPECT_TRUE(move({file}).cancelled);
    EXPECT_TRUE(QFileInfo::exists(file.path));
    EXPECT_EQ(picker.calls, 2);

    // An empty selection gives a result that is not cancelled and is empty, and no dialog is
    // opened.
    const ReceiptExportResult empty = move({});
    EXPECT_FALSE(empty.cancelled);
    EXPECT_TRUE(empty.moved.isEmpty() && empty.failures.isEmpty());
    EXPECT_EQ(picker.calls, 2) << "no dialog for an empty selection";
}

TEST_F(ReceiptMove, ACopyOrDeleteFailureIsALineAndTheNextFileFollows) {
    // This LocalFile names a file that was never written, so its copy fails; the failure line
    // leads with its name and kept.txt still moves.
    const LocalFile gone{QStringLiteral("gone.pdf"), root() + "/Bob/gone.pdf", QStringLiteral("Bob/gone.pdf"), 5, {}};
    const LocalFile kept = received(QStringLiteral("Bob/kept.txt"), "kept");
    picker.answer = target.path();
    const ReceiptExportResult copyFailed = move({gone, kept});
    ASSERT_EQ(copyFailed.failures.size(), 1);
    EXPECT_TRUE(copyFailed.failures[0].startsWith("gone.pdf: ")) << copyFailed.failures[0].toStdString();
    EXPECT_EQ(copyFailed.moved, QStringList{kept.path});
    EXPECT_FALSE(QFileInfo::exists(target.file("gone.pdf")));

    // The host cannot say where the received folder is: the copy is made but
    // the received file cannot be deleted, so both stay.
    const LocalFile stuck = received(QStringLiteral("Bob/stuck.txt"), "stuck");
    // An error reply on the receiving-folder channel makes the delete step fail. The failure line
    // is the file name followed by the reply's message, and the finished copy stays in the target
    // beside the original.
    channels.setHostHandler(QStringLiteral("quaylet/receiving-folder"), [](const platform::MethodCall &, platform::ReplySink reply) {
        reply(platform::ChannelReply::error(QStringLiteral("receiving_folder"), QStringLiteral("volume unavailable")));
    });
    const ReceiptExportResult deleteFailed = move({stuck});
    EXPECT_TRUE(deleteFailed.moved.isEmpty());
    EXPECT_EQ(deleteFailed.failures, QStringList{"stuck.txt: volume unavailable"});
    EXPECT_EQ(readFile(target.file("stuck.txt")), "stuck");
    EXPECT_EQ(readFile(stuck.path), "stuck");
}

// The listed path is replaced by a symlink to a file outside the received folder. The move reports
// "not a regular file", copies nothing and leaves both the link and its target untouched.
TEST_F(ReceiptMove, ALinkInPlaceOfAListedFileIsNeitherCopiedNorDeleted) {
    const LocalFile file = received(QStringLiteral("Bob/a.jpg"), "received");
    testsupport::TempDir outside;
    writeFile(outside.file("secret.txt"), "secret");
    QFile::remove(file.path);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.file("secret.txt")).constData(), QFile::encodeName(file.path).constData()), 0);
    picker.answer = target.path();
    const ReceiptExportResult result = move({file});
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].contains("not a regular file")) << result.failures[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target.file("a.jpg")));
    EXPECT_EQ(readFile(outside.file("secret.txt")), "secret");
    EXPECT_TRUE(QFileInfo(file.path).isSymLink());
}

// The received file's modification time is set to a fixed past instant before the move; the copy
// must carry the same instant, compared in UTC.
TEST_F(ReceiptMove, TheCopyKeepsTheModificationTime) {
    LocalFile file = received(QStringLiteral("Bob/old.jpg"), "old");
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1'500'000'000, Qt::UTC);
    QFile handle(file.path);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    ASSERT_TRUE(handle.setFileTime(past, QFileDevice::FileModificationTime));
    handle.close();
    picker.answer = target.path();
    ASSERT_EQ(move({file}).moved.size(), 1);
    EXPECT_EQ(QFileInfo(target.file("old.jpg")).lastModified().toUTC(), past);
}

// detail::moveReceiptsToFolder accepts the function that copies between file descriptors. This one
// writes the first 150,000 of 300,000 bytes and then fails with EIO.
TEST_F(ReceiptMove, ACopyCutHalfWayLeavesNothingUnderTheNameAndTheReceivedFileStays) {
    const LocalFile file = received(QStringLiteral("Bob/big.bin"), QByteArray(300'000, 'b'));
    picker.answer = target.path();
    // Starts true, so the check below passes only if the copy function ran and found nothing yet
    // under the final name.
    bool nameSeenDuringCopy = true;
    auto stopsHalfWay = [this, &nameSeenDuringCopy](int from, int to) {
        nameSeenDuringCopy = QFileInfo::exists(target.file("big.bin"));
        char buffer[150'000];
        if (::read(from, buffer, sizeof buffer) != ssize_t(sizeof buffer) ||
            ::write(to, buffer, sizeof buffer) != ssize_t(sizeof buffer))
            return false;
        errno = EIO; // the drive went away, or the process is about to be killed
        return false;
    };
    const ReceiptExportResult result =
        testsupport::run(detail::moveReceiptsToFolder(ctx(), {file}, picker, stopsHalfWay));

    EXPECT_FALSE(nameSeenDuringCopy) << "the copy takes its name only once it is whole";
    EXPECT_TRUE(result.moved.isEmpty());
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].startsWith("big.bin: Could not copy ")) << result.failures[0].toStdString();
    // Hidden entries are listed too, so a leftover partial or temporary file would fail this
    // check.
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(readFile(file.path), QByteArray(300'000, 'b'));

    // Once the copy can finish, the move does, under the file's own name.
    EXPECT_EQ(move({file}).moved, QStringList{file.path});
    EXPECT_EQ(readFile(target.file("big.bin")), QByteArray(300'000, 'b'));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"big.bin"});
}

// A dialog error is neither turned into a cancelled result nor into a failure line; it propagates,
// and the file is left in place.
TEST_F(ReceiptMove, AFailingFolderDialogReachesTheCaller) {
    const LocalFile file = received(QStringLiteral("Bob/a.jpg"), "x");
    picker.fail = true;
    EXPECT_THROW(move({file}), platform::ChannelError);
    EXPECT_TRUE(QFileInfo::exists(file.path));
}

// summary counts only the moved paths: three moved with one failure reads "3 files moved.", and
// one moved takes the singular.
TEST(ReceiptExportResult, SummaryIsThePluralOfTheMovedCount) {
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    ReceiptExportResult result;
    result.moved = {"/r/a", "/r/b", "/r/c"};
    result.failures = {"x: failed"};
    EXPECT_EQ(result.summary(*english), "3 files moved.");
    result.moved = {"/r/a"};
    EXPECT_EQ(result.summary(*english), "1 file moved.");
}

} // namespace
