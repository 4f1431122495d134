// The send flow over fakes of the sending client, the dialogs and the library.
#include "home_fakes.h"
#include "send_fakes.h"

#include "app/home/sending_controller.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace quaylet;
using namespace hometest;
using quaylet::detail::UploadOptions;

namespace {

// The expiry is far ahead, so the peers made with it do not expire during a test.
const QDateTime farFuture(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC);

// Runs the sending controller over the fake uploader, dialogs and library; office is the one known
// peer at the start.
class Sending : public ::testing::Test {
protected:
    void SetUp() override {
        h.uploader = uploader;
        h.sendDialogs = dialogs;
        h.media = media;
        h.make();
        h.home.state->update([this](HomeFields &f) { f.peers = {office}; });
    }

    // settle() at the end lets held work and pool jobs finish before the fixture goes.
    void TearDown() override { settle(); }

    // Runs the event loop and the workers it hands reads to until both are idle.
    void settle() {
        // Up to 20 rounds; it returns once the pool is idle both before and after a round of
        // events, since delivering an event can start new pool work.
        for (int round = 0; round < 20; ++round) {
            h.settle();
            if (QThreadPool::globalInstance()->activeThreadCount() == 0) {
                h.settle();
                if (QThreadPool::globalInstance()->activeThreadCount() == 0) return;
            }
            QThreadPool::globalInstance()->waitForDone();
        }
    }
    void advance(std::chrono::milliseconds duration) {
        // Settling before the clock moves arms any retry timer the last step set; settling after
        // it runs the attempt that fired.
        settle();
        h.clock.advance(duration);
        settle();
    }

    detail::SendingController &sending() { return *h.home.sending; }
    const TransferItem &row(int i = 0) { return *h.fields().transfers.at(i); }

    // Replaces the whole picked list.
    void queue(QList<PickedFile> entries) {
        h.home.state->update([&entries](HomeFields &f) { f.picked = entries; });
    }
    // A queued file on disk holding `bytes`.
    PickedFile onDisk(const QString &id, const QString &name, const QByteArray &bytes) {
        // Each entry gets its own id folder, so equal names of different entries do not collide on
        // disk.
        const QString path = dir.file(id + QLatin1Char('/') + name);
        testsupport::writeFile(path, bytes);
        PickedFile entry;
        entry.id = id;
        entry.file.path = path;
        entry.file.name = name;
        entry.file.size = bytes.size();
        entry.queued = true;
        return entry;
    }
    // No path is set: at send time the content is found through the library by mediaAssetId.
    PickedFile libraryItem(const QString &id, const QString &assetId, const QString &name) {
        PickedFile entry;
        entry.id = id;
        entry.file.name = name;
        entry.queued = true;
        entry.mediaAssetId = assetId;
        return entry;
    }
    QStringList sentNames(int call = 0) {
        QStringList names;
        for (const UploadFile &file : uploader->calls.at(call).files) names << file.fileName;
        return names;
    }
    QStringList pickedIds() {
        QStringList ids;
        for (const PickedFile &entry : h.fields().picked) ids << entry.id;
        return ids;
    }
    // Runs the retry waits of a send that keeps failing.
    void runOutRetries() {
        // The first attempt plus these four waits make five attempts: 2 s before the second, then
        // 6 s before each later one.
        for (auto wait : {2s, 6s, 6s, 6s}) advance(wait);
    }

    Harness h;
    std::shared_ptr<FakeUploader> uploader = std::make_shared<FakeUploader>();
    std::shared_ptr<FakeSendDialogs> dialogs = std::make_shared<FakeSendDialogs>();
    std::shared_ptr<FakeMediaLibrary> media = std::make_shared<FakeMediaLibrary>();
    testsupport::TempDir dir;
    QrPeer office = peerNamed(QStringLiteral("office"), farFuture);
};

TEST_F(Sending, ASendGoesSmallestFirstAndClearsWhatItDelivered) {
    // At 10 bytes and 2 bytes, the 2-byte photo.JPG is sent first.
    queue({onDisk("a", "big.bin", QByteArray(10, 'x')), onDisk("b", "photo.JPG", "12")});
    sending().send(office);
    settle();

    ASSERT_EQ(uploader->calls.size(), 1);
    EXPECT_EQ(sentNames(), (QStringList{"photo.JPG", "big.bin"}));
    EXPECT_EQ(uploader->calls[0].files[0].mimeType, QStringLiteral("application/jpg"));
    EXPECT_EQ(uploader->calls[0].senderName, QStringLiteral("Quaylet"));
    EXPECT_EQ(uploader->calls[0].files[0].sha256, QStringLiteral("sha-b-2"));
    // With both files delivered, picked is emptied and the device is remembered in state and in
    // preferences.
    EXPECT_EQ(row().title, QStringLiteral("2 files"));
    EXPECT_EQ(row().status, TransferStatus::complete);
    EXPECT_DOUBLE_EQ(row().progress, 1.0);
    EXPECT_EQ(row().filesDone, 2);
    EXPECT_TRUE(h.fields().picked.isEmpty());
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Transfer complete \u2014 2 files is on Device office."));
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("office"));
    EXPECT_EQ(h.preferences.getString("last_send_device"), QStringLiteral("office"));
    EXPECT_EQ(h.transfer->listings, 1); // the received files are read again
    EXPECT_FALSE(transfersInFlight(h.fields().transfers));
}

TEST_F(Sending, EntriesQueuedDuringAnUploadStayForTheNextSend) {
    // hold keeps the upload open until release(), so an entry can be added mid-upload; only
    // delivered entries are cleared, so "late" stays.
    uploader->then.hold = true;
    queue({onDisk("a", "a.txt", "a")});
    sending().send(office);
    settle();
    EXPECT_EQ(row().status, TransferStatus::transferring);
    h.home.state->update([this](HomeFields &f) { f.picked.append(onDisk("late", "late.txt", "l")); });
    uploader->release();
    settle();
    EXPECT_EQ(row().status, TransferStatus::complete);
    EXPECT_EQ(pickedIds(), QStringList{"late"});
}

TEST_F(Sending, EveryAttemptFailingEndsTheRowFailedWithOnePopup) {
    // Each attempt is refused; the second is kept open until release(), so retrying can be checked
    // while it runs.
    const FakeUploader::Outcome refused{QStringLiteral("connection refused"), QStringList{}, false};
    uploader->then = refused;
    uploader->outcomes = {refused, {refused.failWith, QStringList{}, true}};
    queue({onDisk("a", "a.txt", "abc")});
    sending().send(office);
    settle();
    EXPECT_EQ(uploader->calls.size(), 1);
    EXPECT_TRUE(row().retrying);
    // The first retry waits exactly 2 s: 1999 ms leaves one call, and 1 ms more starts the second.
    advance(1999ms);
    EXPECT_EQ(uploader->calls.size(), 1);
    advance(1ms);
    EXPECT_EQ(uploader->calls.size(), 2);
    EXPECT_FALSE(row().retrying); // only between a failed attempt and the next
    uploader->release();
    // Three 6 s waits bring the attempts to five, after which the row fails with one popup and its
    // error.
    for (auto wait : {6s, 6s, 6s}) advance(wait);

    EXPECT_EQ(uploader->calls.size(), 5);
    EXPECT_EQ(uploader->hashed, QStringList{"a.txt"}); // hashed once, reused by every retry
    EXPECT_EQ(row().status, TransferStatus::failed);
    EXPECT_EQ(h.dialogs->popups, QStringList{"Transfer to Device office failed after 5 attempts."});
    EXPECT_EQ(h.dialogs->popupErrors, QStringList{"connection refused"});
    EXPECT_TRUE(h.dialogs->suggestions.at(0).startsWith("Make sure the other device is online"));
    EXPECT_EQ(pickedIds(), QStringList{"a"}); // kept for Resume
}

TEST_F(Sending, ARefusalForGoodEndsTheRowFailedAtOnceWithTheDevicesReason) {
    // The fourth field marks the refusal as final: there is no retry, and the device's reason is
    // shown as it came.
    uploader->then = {QStringLiteral("Device office refused the transfer: Could not store x.bin."), QStringList{}, false, true};
    queue({onDisk("a", "a.txt", "abc")});
    sending().send(office);
    settle();
    EXPECT_EQ(uploader->calls.size(), 1);
    EXPECT_FALSE(row().retrying);
    EXPECT_EQ(row().status, TransferStatus::failed);
    EXPECT_EQ(h.dialogs->popups, QStringList{"Transfer to Device office failed."});
    EXPECT_EQ(h.dialogs->popupErrors, QStringList{"Device office refused the transfer: Could not store x.bin."});
    EXPECT_EQ(h.dialogs->suggestions, QStringList{QString()}) << "the dialog picks the advice for a refusal";
    EXPECT_EQ(pickedIds(), QStringList{"a"});
}

TEST_F(Sending, SuccessNeedsEveryFileAndAPartialSendKeepsWhatDidNotArrive) {
    // The fake confirms only two names, so every attempt is partial; after five the row keeps
    // filesDone at 2 of 3 and only "three.txt" stays queued.
    uploader->then.confirmOnly = QStringList{"one.txt", "two.txt"};
    queue({onDisk("1", "one.txt", "1"), onDisk("2", "two.txt", "22"), onDisk("3", "three.txt", "333")});
    sending().send(office);
    runOutRetries();

    EXPECT_EQ(uploader->calls.size(), 5);
    EXPECT_EQ(h.dialogs->popupErrors, QStringList{"Only 2 of 3 files arrived."});
    EXPECT_EQ(row().status, TransferStatus::failed);
    EXPECT_EQ(row().filesDone, 2);
    EXPECT_EQ(row().fileCount, 3);
    EXPECT_EQ(pickedIds(), QStringList{"3"});
}

TEST_F(Sending, AFileIsSentAsItIsWhenTheSendStartsAndRehashedOnlyWhenItChanged) {
    PickedFile entry = onDisk("a", "notes.txt", "12345");
    queue({entry});
    // The first outcome is a failure, which gives a second attempt for checking the rehash.
    uploader->outcomes.push_back({QStringLiteral("reset"), std::nullopt, false});
    // Growing the file from 5 to 8 bytes after picking shows that the size is read when the send
    // starts.
    QFile grow(*entry.file.path);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write("678");
    grow.close();
    sending().send(office);
    settle();
    EXPECT_EQ(uploader->calls[0].files[0].sizeBytes, 8);
    EXPECT_EQ(row().totalBytes, 8);

    ASSERT_TRUE(grow.open(QIODevice::Append));
    // A ninth byte before the retry changes the file, so it is hashed again.
    grow.write("9");
    grow.close();
    advance(2s);
    settle();
    EXPECT_EQ(uploader->calls[1].files[0].sizeBytes, 9);
    EXPECT_EQ(uploader->calls[1].files[0].sha256, QStringLiteral("sha-a-9"));
    EXPECT_EQ(uploader->hashed, (QStringList{"notes.txt", "notes.txt"}));
    EXPECT_EQ(row().status, TransferStatus::complete);
}

TEST_F(Sending, AFileGoneSincePickingFailsEveryAttemptNamingIt) {
    // Removing the file after picking makes every attempt fail before reaching the uploader, with
    // the path in the error.
    PickedFile entry = onDisk("a", "gone.txt", "x");
    QFile::remove(*entry.file.path);
    queue({entry});
    sending().send(office);
    runOutRetries();
    EXPECT_TRUE(uploader->calls.isEmpty());
    EXPECT_EQ(row().status, TransferStatus::failed);
    EXPECT_TRUE(h.dialogs->popupErrors.at(0).contains(*entry.file.path));
}

TEST_F(Sending, LibraryItemsGoUnderUniqueNamesFromTheirLocalCopies) {
    // Local copies for m1 and m2, 4 bytes each.
    testsupport::writeFile(dir.file("lib/1.JPG"), "1111");
    testsupport::writeFile(dir.file("lib/2.JPG"), "2222");
    media->localPaths = {{"m1", dir.file("lib/1.JPG")}, {"m2", dir.file("lib/2.JPG")}};
    PickedFile inFolder = onDisk("f", "IMG_0001.JPG", "folder");
    inFolder.relativePath = QStringLiteral("Trip/IMG_0001.JPG");
    // Both library items and the folder file are named IMG_0001.JPG; only library item b is
    // renamed, since the folder file keeps its name.
    queue({libraryItem("a", "m1", "IMG_0001.JPG"), libraryItem("b", "m2", "IMG_0001.JPG"), inFolder});
    sending().send(office);
    settle();

    ASSERT_EQ(uploader->calls.size(), 1);
    QHash<QString, UploadFile> byId;
    for (const UploadFile &file : uploader->calls[0].files) byId.insert(file.fileId, file);
    EXPECT_EQ(byId["a"].fileName, QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(byId["b"].fileName, QStringLiteral("IMG_0001 (2).JPG"));
    EXPECT_EQ(byId["f"].fileName, QStringLiteral("IMG_0001.JPG"));
    // b's path and size come from its local copy, not from the picked entry.
    EXPECT_EQ(byId["b"].path, dir.file("lib/2.JPG"));
    EXPECT_EQ(byId["b"].sizeBytes, 4);
}

TEST_F(Sending, ALibraryItemWithoutALocalCopyFailsEveryAttempt) {
    // "missing" has no local copy, so each attempt fails naming the item.
    queue({libraryItem("a", "missing", "photo-5.jpg")});
    sending().send(office);
    runOutRetries();
    EXPECT_TRUE(uploader->calls.isEmpty());
    EXPECT_EQ(row().status, TransferStatus::failed);
    EXPECT_EQ(h.dialogs->popupErrors,
              QStringList{"Could not read \u201cphoto-5.jpg\u201d from the photo library."});
}

TEST_F(Sending, AnExpiredIdentityIsRefusedAtItsExpiryInstant) {
    // An expiry equal to now counts as expired.
    const QrPeer expired = peerNamed(QStringLiteral("old"), h.clock.now());
    h.home.state->update([&expired](HomeFields &f) { f.peers.append(expired); });
    queue({onDisk("a", "a.txt", "a")});
    bool settled = false;
    // The callback runs before send() returns; no row is made and the peer is pruned.
    sending().send(expired, std::nullopt, false, [&settled] { settled = true; });
    EXPECT_TRUE(settled);
    EXPECT_TRUE(h.fields().transfers.isEmpty());
    EXPECT_EQ(h.fields().peers.size(), 1); // pruned
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("This device identity expired. Scan its new QR code."));
}

TEST_F(Sending, TheWindowWidthDecidesWhereAnEmptyOrStartedSendLeadsTo) {
    struct Case {
        int width;
        int tabAfterEmptyChooser;
        int tabAfterSend;
        bool hint;
    };
    // At 720 the narrow layout moves tabs: to 2 for an empty choose and to 3 after sending; at 721
    // the tabs stay at 0 and an empty choose shows a hint.
    for (const Case &c : {Case{720, 2, 3, false}, Case{721, 0, 0, true}}) {
        SCOPED_TRACE(c.width);
        h.windowWidth = c.width;
        h.dialogs->notes.clear();
        h.home.state->update([](HomeFields &f) { f.mobileTab = 0; f.picked.clear(); });
        testsupport::run(sending().openChooseDevice());
        EXPECT_EQ(h.fields().mobileTab, c.tabAfterEmptyChooser);
        EXPECT_EQ(h.dialogs->notes.contains("Choose at least one file first."), c.hint);
        // With nothing picked, no chooser opens.
        EXPECT_TRUE(dialogs->chooserOpened.isEmpty());

        queue({onDisk("a", "a.txt", "a")});
        sending().send(office);
        settle();
        EXPECT_EQ(h.fields().mobileTab, c.tabAfterSend);
    }
}

TEST_F(Sending, TheDeviceDialogSendsTheQueueAndRemembersTheChoice) {
    queue({onDisk("a", "a.txt", "a")});
    testsupport::run(sending().openChooseDevice());
    ASSERT_EQ(dialogs->chooserOpened.size(), 1);
    // The inputs hold the known peers and the queue; onSelected only remembers the device, while
    // onSend sends and remembers it too.
    ChooseDeviceInputs &inputs = dialogs->chooserOpened[0];
    EXPECT_EQ(inputs.peers(), QList<QrPeer>{office});
    EXPECT_EQ(inputs.queue().size(), 1);
    const QrPeer other = peerNamed(QStringLiteral("other"), farFuture);
    inputs.onSelected(other);
    settle();
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("other"));
    inputs.onSend(office);
    settle();
    EXPECT_EQ(row().status, TransferStatus::complete);
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("office"));
}

TEST_F(Sending, ALastDeviceThatCannotBeStoredIsSaid) {
    // Preferences refuse writes: state still takes the id, and a popup says it could not be saved.
    h.preferences.setRefuseWrites(true);
    sending().rememberLastDevice(QStringLiteral("office"));
    settle();
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("office"));
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not save the last-used device."});
}

TEST_F(Sending, ResumeSendsTheQueueToTheDeviceAsPairedNow) {
    uploader->then = {QStringLiteral("down"), QStringList{}, false};
    queue({onDisk("a", "a.txt", "a")});
    sending().send(office);
    runOutRetries();
    h.dialogs->closePopup();
    const auto failedRow = h.fields().transfers.at(0);
    uploader->then = {};

    // The device moved to another address since.
    const QrPeer moved(office.deviceId(), office.deviceName(), office.platform(), "10.0.0.9", office.fingerprint(),
                       {"10.0.0.9"}, office.port(), office.expiresAt());
    h.home.state->update([&moved](HomeFields &f) { f.peers = {moved}; });
    sending().resumeTransfer(failedRow);
    settle();
    ASSERT_EQ(h.fields().transfers.size(), 1);
    // The resumed send takes a new row in place of the failed one, so there is still one row.
    EXPECT_NE(row().id, failedRow->id);
    EXPECT_EQ(row().target->host(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(row().status, TransferStatus::complete);
}

TEST_F(Sending, ResumeRefusesWhatItCannotSend) {
    auto sent = std::make_shared<TransferItem>("s", "a.txt", "Device office", 1, TransferItemOptions{false, office});
    sent->status = TransferStatus::failed;
    auto incoming = std::make_shared<TransferItem>("r", "b.txt", "Nearby device", 1, TransferItemOptions{true});
    h.home.state->update([&](HomeFields &f) { f.transfers = {sent, incoming}; });

    // An incoming row cannot be resumed.
    sending().resumeTransfer(incoming);
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Pair with that device again, then send."));
    // Only a selected received file, nothing flagged for sending.
    PickedFile received = onDisk("r1", "b.txt", "b");
    // A received entry not flagged as queued counts as nothing to send.
    received.queued = false;
    queue({received});
    sending().resumeTransfer(sent);
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Choose those files again, then send to resume."));
    queue({onDisk("a", "a.txt", "a")});
    // With no peers the device cannot be found, so pairing is asked for.
    h.home.state->update([](HomeFields &f) { f.peers.clear(); });
    sending().resumeTransfer(sent);
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Pair with that device again, then send."));
    // Each refusal leaves both rows and makes no upload call.
    EXPECT_EQ(h.fields().transfers.size(), 2);
    EXPECT_TRUE(uploader->calls.isEmpty());
}

TEST_F(Sending, AReplacementPeerIsAskedForOnceAndItsFailureNamesIt) {
    uploader->then.failWith = QStringLiteral("unreachable");
    const QrPeer replacement = peerNamed(QStringLiteral("renamed"), farFuture);
    int asked = 0;
    UploadOptions options;
    // Asked once the retries run out; it returns the replacement at once through a coroutine.
    options.onRetriesExhausted = [&asked, replacement](std::exception_ptr) -> QCoro::Task<std::optional<QrPeer>> {
        ++asked;
        return [](QrPeer peer) -> QCoro::Task<std::optional<QrPeer>> { co_return peer; }(replacement);
    };
    auto syncRow = std::make_shared<TransferItem>("sync", "Sync", "Device office", 0, TransferItemOptions{});
    sending().upload(office, syncRow, {onDisk("a", "a.txt", "a")}, options);
    runOutRetries();
    // After the first five failures the replacement is taken, so the row is still transferring.
    EXPECT_EQ(syncRow->status, TransferStatus::transferring);
    runOutRetries();

    // Five attempts each to office and to the replacement make ten in all; the second exhaustion
    // does not ask again and fails naming the replacement.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(uploader->calls.size(), 10);
    EXPECT_EQ(uploader->calls.last().peerName, QStringLiteral("Device renamed"));
    EXPECT_EQ(syncRow->status, TransferStatus::failed);
    EXPECT_EQ(h.dialogs->popups, QStringList{"Transfer to Device renamed failed after 5 attempts."});
}

TEST_F(Sending, ProgressIsWrittenAsTheOptionsSay) {
    struct Case {
        const char *name;
        bool hideFileTotal;
        UploadOptions options;
        double progress;
        qint64 transferred;
        int filesDone;
    };
    // Sync options: not completing, not counting the file among done files, starting from 1000
    // bytes and 7 files, and skipping checksums.
    UploadOptions sync;
    sync.complete = false;
    sync.countSyncProgress = false;
    sync.syncBaseBytes = 1000;
    sync.syncBaseFiles = 7;
    sync.verifyChecksum = false;
    // Worked: the 3-byte file gives 3 bytes and 1 file for a send, and 1000 + 3 = 1003 bytes with
    // files still at 7 for sync; progress ends at 1 in both.
    for (const Case &c : {Case{"send", false, {}, 1.0, 3, 1}, Case{"sync", true, sync, 1.0, 1003, 7}}) {
        SCOPED_TRACE(c.name);
        uploader->hashed.clear();
        auto row = std::make_shared<TransferItem>("r", "t", "d", 0, TransferItemOptions{false, office, c.hideFileTotal});
        testsupport::run(sending().upload(office, row, {onDisk("a", "a.txt", "abc")}, c.options));
        EXPECT_DOUBLE_EQ(row->progress, c.progress);
        EXPECT_EQ(row->transferredBytes, c.transferred);
        EXPECT_EQ(row->filesDone, c.filesDone);
        EXPECT_EQ(row->currentFileName, QStringLiteral("a.txt"));
        // A row left uncompleted stays transferring.
        EXPECT_EQ(row->status, c.options.complete ? TransferStatus::complete : TransferStatus::transferring);
        // Without verifyChecksum nothing is hashed.
        EXPECT_EQ(uploader->hashed.isEmpty(), !c.options.verifyChecksum);
        EXPECT_EQ(uploader->calls.last().verifyChecksum, c.options.verifyChecksum);
    }
}

TEST_F(Sending, EmptyFilesCompleteWithProgressAtZero) {
    // With zero bytes in all, progress stays at 0 even though the row completes.
    queue({onDisk("a", "a.txt", ""), onDisk("b", "b.txt", "")});
    sending().send(office);
    settle();
    EXPECT_EQ(row().status, TransferStatus::complete);
    EXPECT_DOUBLE_EQ(row().progress, 0.0);
}

TEST_F(Sending, PickedFilesAreAppendedAndAFailingDialogIsSaid) {
    queue({onDisk("old", "old.txt", "o")});
    const ChosenFile chosen{dir.file("x.txt"), "x.txt", 3, std::nullopt};
    // The same file chosen twice becomes two queued entries with their own ids, appended after
    // "old".
    dialogs->files = QList<ChosenFile>{chosen, chosen};
    testsupport::run(sending().pickFiles());
    ASSERT_EQ(h.fields().picked.size(), 3);
    EXPECT_EQ(h.fields().picked[1].file.name, QStringLiteral("x.txt"));
    EXPECT_TRUE(h.fields().picked[2].queued);
    EXPECT_NE(h.fields().picked[1].id, h.fields().picked[2].id);

    // A picker returning no list leaves picked as it was.
    dialogs->files.reset();
    testsupport::run(sending().pickFiles());
    EXPECT_EQ(h.fields().picked.size(), 3);
    dialogs->filesFail = true;
    // Not awaited: the failure reaches the popup during settle().
    sending().pickFiles();
    settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not open the file picker: no portal"});
}

TEST_F(Sending, AFolderReplacesThePickedListWithItsFiles) {
    const QString root = dir.file("Holiday");
    testsupport::writeFile(root + "/a.txt", "a");
    // .DS_Store is dropped at any depth while .git/config is kept.
    testsupport::writeFile(root + "/.DS_Store", "x");
    testsupport::writeFile(root + "/.git/config", "[core]");
    testsupport::writeFile(root + "/deep/er/.DS_Store", "x");
    testsupport::writeFile(root + "/deep/empty.txt", "");
    // The symlink does not appear among the picked paths.
    ASSERT_TRUE(QFile::link(root + "/a.txt", root + "/link.txt"));
    PickedFile received = onDisk("r", "received.txt", "r");
    received.queued = false;
    // The folder replaces the whole list, received and queued entries alike.
    queue({received, onDisk("q", "queued.txt", "q")});
    // A trailing slash still gives the folder name Holiday in the paths and in the note.
    dialogs->folder = root + "/";
    testsupport::run(sending().pickFolder());

    EXPECT_EQ(dialogs->folderTitles, QStringList{"Choose a folder to send"});
    QStringList paths;
    for (const PickedFile &entry : h.fields().picked) {
        EXPECT_TRUE(entry.queued);
        paths << *entry.relativePath;
    }
    EXPECT_EQ(paths, (QStringList{"Holiday/.git/config", "Holiday/a.txt", "Holiday/deep/empty.txt"}));
    // The sorted paths put deep/empty.txt third; its size is read as 0.
    EXPECT_EQ(h.fields().picked[2].file.size, 0);
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Folder \u201cHoliday\u201d ready \u2014 3 files."));
}

TEST_F(Sending, AFolderWithNothingToSendOrThatCannotBeReadChangesNothing) {
    queue({onDisk("q", "queued.txt", "q")});
    testsupport::writeFile(dir.file("hidden/.profile"), "x");
    // A folder holding only .profile counts as having nothing to send.
    dialogs->folder = dir.file("hidden");
    testsupport::run(sending().pickFolder());
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("That folder has no files to send."));

    // A missing folder and the filesystem root each end in a popup; the first names the path it
    // could not read.
    for (const QString &folder : {dir.file("missing"), QStringLiteral("/")}) {
        dialogs->folder = folder;
        sending().pickFolder();
        settle();
        h.dialogs->closePopup();
    }
    ASSERT_EQ(h.dialogs->popups.size(), 2);
    EXPECT_TRUE(h.dialogs->popups[0].startsWith("Could not read that folder: Cannot read " + dir.file("missing")));
    EXPECT_TRUE(h.dialogs->popups[1].startsWith("Could not read that folder: "));
    // None of these folders changes the queue.
    EXPECT_EQ(pickedIds(), QStringList{"q"});
}

} // namespace
