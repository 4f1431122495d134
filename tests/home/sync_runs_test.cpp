// The run of a sync profile: its batches and checkpoint over whole runs and
// resumed ones, pause, resume, delete and disposal at its checks, files that
// change under it, and runs that must not end complete.
#include "sync_fixture.h"

#include "app/home/pairing_controller.h"
#include "app/screens/formatters.h"
#include "app/screens/transfer_history.h"

#include <QFile>
#include <QRegularExpression>

using namespace quaylet;
using namespace hometest;

namespace {

// The positions each verification asked about, as (first, count).
QList<std::pair<int, int>> ranges(const QList<QStringList> &verifies) {
    // Captures the digits before the first dot of the first key. "Pics/f137.txt" and
    // "IMG_0137.jpg" both give 137, so folder and library runs are compared alike.
    static const QRegularExpression number(QStringLiteral("(\\d+)\\."));
    QList<std::pair<int, int>> out;
    for (const QStringList &keys : verifies) {
        // The count is the number of keys in the request, so (137, 100) means positions 137 to
        // 236.
        out.append({number.match(keys.first()).captured(1).toInt(), int(keys.size())});
    }
    return out;
}

// A checkpoint left by an interrupted run, with the next position at nextOffset.
SyncCheckpoint stoppedAt(qint64 nextOffset, const std::function<QString(int)> &key, int confirmed) {
    SyncCheckpoint c;
    c.state = QStringLiteral("stopped");
    c.nextOffset = nextOffset;
    c.currentFile = QStringLiteral("f136.txt");
    // The first `confirmed` keys are recorded with size i + 1, the size makeFolder and makeLibrary
    // give position i.
    for (int i = 0; i < confirmed; ++i) c.confirmedFiles.emplace_back(key(i), i + 1);
    return c;
}

QString libraryKey(int i) { return QStringLiteral("m%1").arg(i); }
QString libraryName(int i) { return QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')); }

// One whole run, described by what the device holds beforehand and what the run is expected to do.
struct RunShape {
    const char *name;
    bool library;
    std::optional<SyncCheckpoint> checkpoint;
    std::pair<int, int> deviceHolds;   // positions [from, to)
    std::pair<int, int> deviceLacks;   // holes in them
    // The expected (first, count) of each verification request, in order, as ranges() reads them.
    QList<std::pair<int, int>> verifies;
    int uploads;
    int checkpointWrites;
    // The row's syncProcessed when the first verification has been answered.
    int processedAtFirstVerify;
    // The expected reconfirmedCount on the row at the end.
    int reconfirmed;
};

class SyncRunShapes : public SyncFixture, public ::testing::WithParamInterface<RunShape> {};

TEST_P(SyncRunShapes, BatchesUploadsAndCheckpointWrites) {
    const RunShape &shape = GetParam();
    SyncConfig profile;
    if (shape.library) {
        makeLibrary(250);
        profile = galleryProfile();
        // A library item goes out with the item's own modification time.
        for (int i = shape.deviceHolds.first; i < shape.deviceHolds.second; ++i) {
            // Held with the i + 1 bytes makeLibrary wrote and the item's own time, under
            // libraryName(i).
            device->files.insert(libraryName(i), {i + 1, media->items[i].modified.toMSecsSinceEpoch()});
        }
    } else {
        profile = folderProfile(makeFolder(250));
        deviceHoldsFolder(shape.deviceHolds.first, shape.deviceHolds.second);
    }
    // Holes are removed after the held range is filled, so a lacking position is sent again even
    // inside that range.
    for (int i = shape.deviceLacks.first; i < shape.deviceLacks.second; ++i) {
        device->files.remove(shape.library ? libraryName(i) : keyAt(i));
    }
    // Saved before the profile is added, so the run starts from it.
    if (shape.checkpoint) store(profile.id, *shape.checkpoint);
    addProfiles({profile});
    std::optional<int> processed;
    // Only the first answer is recorded; `processed` stays empty if no verification happens.
    device->afterVerify = [this, &processed](const QList<UploadFile> &) {
        if (!processed) processed = syncRow()->syncProcessed;
    };

    runToEnd(profile);

    EXPECT_EQ(ranges(device->verifies), shape.verifies);
    EXPECT_EQ(device->uploads.size(), shape.uploads);
    EXPECT_EQ(prefs.checkpointWrites, shape.checkpointWrites);
    // Compares the optional, so a run with no verification would fail against any number.
    EXPECT_EQ(processed, shape.processedAtFirstVerify);
    const auto row = syncRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, TransferStatus::complete);
    EXPECT_EQ(row->reconfirmedCount, shape.reconfirmed);
    const SyncCheckpoint after = stored(profile.id);
    EXPECT_EQ(after.state, QStringLiteral("complete"));
    // Every case ends with all 250 files confirmed, the position reset to 0 and no prefix
    // verification pending.
    EXPECT_EQ(after.confirmedFiles.size(), 250u);
    EXPECT_EQ(after.nextOffset, 0);
    EXPECT_FALSE(after.verifyingPrefix);
    EXPECT_TRUE(after.stoppedAt);
    qint64 sent = 0;
    for (const auto &upload : device->uploads) sent += upload.size;
    // The closing note reports the number of uploads and the sum of their recorded sizes,
    // formatted by formatBytes.
    EXPECT_EQ(h.dialogs->notes.last(),
              QStringLiteral("Sync complete: %1 files transferred \u00b7 %2 transferred \u00b7 250 files in sync.")
                  .arg(shape.uploads)
                  .arg(formatBytes(sent)));
    EXPECT_FALSE(fields().runningSyncId);
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
}

// All 250 are confirmed, and the run resumes while verifying the part before position 137, from
// position 40.
SyncCheckpoint verifyingAt40() {
    // The earlier run confirmed everything after 137 before it turned to what came before.
    SyncCheckpoint c = stoppedAt(137, [](int i) { return QStringLiteral("Pics/f%1.txt").arg(i, 3, 10, QLatin1Char('0')); }, 250);
    c.verifyingPrefix = true;
    c.verificationOffset = 40;
    c.resumeBoundary = 137;
    return c;
}

// FreshFolder verifies 250 new files as 100, 100 and 50 and sends all of them, with only the start
// and end writes. ResumeAt137 first covers 137–249 as (137,100),(237,13), sending those 113 files.
// It then covers 0–136 as (0,100),(100,37), which the device holds, giving 137 reconfirmed.
// VerifyingPrefixAt40 covers 40–136 in one request of 97 and sends the 20 lacking at 40–59.
INSTANTIATE_TEST_SUITE_P(
    Runs, SyncRunShapes,
    ::testing::Values(
        RunShape{"FreshFolder", false, std::nullopt, {0, 0}, {0, 0}, {{0, 100}, {100, 100}, {200, 50}}, 250, 2, 0, 0},
        // The part after the saved position, then the part before it (37 at the end).
        RunShape{"ResumeAt137", false,
                 stoppedAt(137, [](int i) { return QStringLiteral("Pics/f%1.txt").arg(i, 3, 10, QLatin1Char('0')); }, 137),
                 {0, 137}, {0, 0}, {{137, 100}, {237, 13}, {0, 100}, {100, 37}}, 113, 3, 137, 137},
        RunShape{"VerifyingPrefixAt40", false, verifyingAt40(), {0, 250}, {40, 60}, {{40, 97}}, 20, 2, 250, 97},
        RunShape{"LibraryResumeAt137", true, stoppedAt(137, libraryKey, 137), {0, 137}, {0, 0},
                 {{137, 100}, {237, 13}, {0, 100}, {100, 37}}, 113, 3, 137, 137}),
    [](const auto &info) { return std::string(info.param.name); });

// 250 uploads of 400 ms give 100 s on the fake clock, so a once-a-second limit allows about 100
// saves between files.
TEST_F(SyncFixture, BetweenFilesTheCheckpointIsWrittenAtMostOnceASecond) {
    const SyncConfig profile = folderProfile(makeFolder(250));
    addProfiles({profile});
    device->uploadTakes = std::chrono::milliseconds(400); // 100 s in all
    runToEnd(profile);
    EXPECT_EQ(device->uploads.size(), 250);
    // The upper bound is 100 saves plus the start and end writes; the lower one lets about half
    // the seconds go unsaved.
    EXPECT_LE(prefs.checkpointWrites, 100 + 2) << "one a second, plus the start and the end";
    EXPECT_GE(prefs.checkpointWrites, 50) << "a kill loses at most about a second";
    EXPECT_EQ(stored(profile.id).state, QStringLiteral("complete"));
}

// A store whose writes take `fixedMs` plus `msPerKiB` of the checkpoint's
// text: between files the checkpoint is saved at most once a second and at
// most once per 50 times the last save took, so saves spread out as they grow
// slower and their share of the run stays near 2 %.
struct SlowStoreCase {
    const char *name;
    int fixedMs;
    int msPerKiB;
    int fewestWrites;
    int mostWrites;
};

class CheckpointPace : public SyncFixture, public ::testing::WithParamInterface<SlowStoreCase> {};

TEST_P(CheckpointPace, SavesSpreadOutAsTheyGrowSlower) {
    const SlowStoreCase &c = GetParam();
    prefs.clock = &h.clock;
    // The cost in microseconds is (fixedMs × 1024 + msPerKiB × characters) × 1000 / 1024. For the
    // slow case that is 102,400 × 1000 / 1024 = 100,000 µs. For 2,048 characters at 40 ms per KiB
    // it is 80,000 µs.
    prefs.checkpointTakes = [&c](const QString &stored) {
        return std::chrono::microseconds((c.fixedMs * 1024 + c.msPerKiB * stored.size()) * 1000 / 1024);
    };
    const SyncConfig profile = folderProfile(makeFolder(250));
    addProfiles({profile});
    device->uploadTakes = std::chrono::milliseconds(400); // 100 s of uploads
    runToEnd(profile);
    ASSERT_EQ(device->uploads.size(), 250);
    EXPECT_EQ(stored(profile.id).state, QStringLiteral("complete")) << "the end is written whatever the pace";

    const auto &writes = prefs.checkpointTimes;
    // At least the start write, the end write and one save between.
    ASSERT_GE(writes.size(), 3u);
    EXPECT_GE(int(writes.size()), c.fewestWrites);
    EXPECT_LE(int(writes.size()), c.mostWrites);
    qint64 saving = 0;
    // The first write starts the run and the last ends it; those between are
    // the saves at file boundaries.
    for (std::size_t i = 1; i + 1 < writes.size(); ++i) {
        // For write 1 the previous write is the start one. A save that follows one taking 100 ms
        // must wait at least 5 s; after one taking 10 ms, the 1 s floor rules.
        const qint64 previous = writes[i - 1].endMicros - writes[i - 1].startMicros;
        const qint64 gap = writes[i].startMicros - writes[i - 1].endMicros;
        EXPECT_GE(gap, std::max<qint64>(1'000'000, 50 * previous)) << "write " << i;
        saving += writes[i].endMicros - writes[i].startMicros;
    }
    // Runs from the end of the start write to the end of the last save between files; the end
    // write is left out.
    const qint64 run = writes[writes.size() - 2].endMicros - writes[0].endMicros;
    // Just above the 2 % that the pace of one save per 50 save-lengths allows.
    EXPECT_LT(double(saving) / double(run), 0.021);
    if (c.msPerKiB > 0) {
        const auto gapBefore = [&writes](std::size_t i) { return writes[i].startMicros - writes[i - 1].endMicros; };
        // The gap before the last save must be more than three times the gap before the first.
        EXPECT_GT(gapBefore(writes.size() - 2), 3 * gapBefore(1)) << "the saves spread out as the text grows";
    }
}

// With no cost, the 1 s floor alone paces the saves: about one per second of the 100 s run.
INSTANTIATE_TEST_SUITE_P(
    Sync, CheckpointPace,
    ::testing::Values(SlowStoreCase{"instant", 0, 0, 70, 102},
                      // 100 ms a save: one every 5 s.
                      SlowStoreCase{"slow", 100, 0, 18, 23},
                      // 40 ms per KiB: from under 20 ms to about 200 ms a save.
                      SlowStoreCase{"growingWithTheFiles", 0, 40, 20, 50}),
    [](const auto &info) { return std::string(info.param.name); });

// The first run finds all three held as they are and sends nothing. The rewrite gives file 1 the 8
// bytes of "changed!", so only it goes out.
TEST_F(SyncFixture, AFileChangedSinceTheLastRunIsSentAgainAndTheRestOnlyVerified) {
    const SyncConfig profile = folderProfile(makeFolder(3));
    deviceHoldsFolder(0, 3);
    addProfiles({profile});
    runToEnd(profile);
    EXPECT_TRUE(device->uploads.isEmpty());

    testsupport::writeFile(fileAt(1), "changed!");
    runToEnd(profile);
    ASSERT_EQ(device->uploads.size(), 1);
    EXPECT_EQ(device->uploads[0].key, keyAt(1));
    EXPECT_EQ(device->uploads[0].size, 8);
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
}

// The row counts every file the run wrote: new ones, changed ones sent again,
// and ones the device no longer holds (its received folder is new), but
// never one that went while it was sent.
enum class SecondRun { twoChanged, deviceFolderIsNew, aChangedOneGoesWhileSent };

struct CountCase {
    const char *name;
    SecondRun second;
    int written;
};

class SyncCounts : public SyncFixture, public ::testing::WithParamInterface<CountCase> {};

// The device starts empty, so the first run writes all four files.
TEST_P(SyncCounts, TheRowCountsEveryFileTheRunWrote) {
    const CountCase &c = GetParam();
    const SyncConfig profile = folderProfile(makeFolder(4));
    addProfiles({profile});
    runToEnd(profile);
    EXPECT_EQ(syncRow()->filesDone, 4) << "the first run";

    switch (c.second) {
    case SecondRun::twoChanged:
        testsupport::writeFile(fileAt(1), "changed!");
        testsupport::writeFile(fileAt(2), "changed!");
        break;
    case SecondRun::deviceFolderIsNew:
        device->files.clear();
        break;
    case SecondRun::aChangedOneGoesWhileSent:
        testsupport::writeFile(fileAt(1), "changed!");
        testsupport::writeFile(fileAt(2), "changed!");
        // The file is removed inside its own upload, before the fake reads it, so that upload
        // throws and only file 1 counts.
        device->duringUpload = [this](const UploadFile &file) {
            if (file.relativePath == keyAt(2)) QFile::remove(fileAt(2));
        };
        break;
    }
    device->uploads.clear();
    runToEnd(profile);
    const auto row = syncRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->filesDone, c.written);
    EXPECT_TRUE(transferMessage(*row).contains(QStringLiteral("%1 files transferred").arg(c.written)))
        << transferMessage(*row).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Counts, SyncCounts,
                         ::testing::Values(CountCase{"TwoChanged", SecondRun::twoChanged, 2},
                                           CountCase{"DeviceFolderIsNew", SecondRun::deviceFolderIsNew, 4},
                                           CountCase{"AChangedOneGoesWhileSent", SecondRun::aChangedOneGoesWhileSent, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Files that change during a run -------------------------------------------

enum class Change { remove, shrink, grow, rewrite };
enum class When { beforeItsTurn, duringItsUpload };

struct ChangeCase {
    const char *name;
    Change change;
    When when;
    bool sentAgain;  // an upload of the changed file with its current size and time
    bool confirmed;  // ends in confirmedFiles
};

class SyncChanges : public SyncFixture, public ::testing::WithParamInterface<ChangeCase> {
protected:
    // Every change is made to position 1, whose file holds 2 bytes.
    void apply(Change change) {
        const QString path = fileAt(1);
        switch (change) {
        case Change::remove:
            QFile::remove(path);
            break;
        case Change::shrink:
            testsupport::writeFile(path, "");
            break;
        case Change::grow:
            testsupport::writeFile(path, QByteArray(40, 'y'));
            break;
        case Change::rewrite: {
            // "zz" keeps the 2-byte size, and the time set an hour back makes the modification
            // time the only thing that differs.
            testsupport::writeFile(path, "zz");
            QFile file(path);
            // Opened for writing so that setFileTime can be applied.
            file.open(QIODevice::ReadWrite);
            file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
            break;
        }
        }
    }
};

TEST_P(SyncChanges, OnlyAFileAsItIsNowIsConfirmed) {
    const ChangeCase &c = GetParam();
    const SyncConfig profile = folderProfile(makeFolder(3));
    addProfiles({profile});
    if (c.when == When::beforeItsTurn) {
        deviceHoldsFolder(0, 3); // the device's answer is about the file as it was listed
        // The change lands after the device has called file 1 current, before its turn to be sent.
        device->afterVerify = [this, &c](const QList<UploadFile> &) { apply(c.change); };
    } else {
        // Runs inside the upload of file 1 only, before the fake checks the file on disk. For
        // grown and rewritten files the fake accepts the upload, yet these cases still expect the
        // file to stay unconfirmed.
        device->duringUpload = [this, &c](const UploadFile &file) {
            if (file.relativePath == keyAt(1)) apply(c.change);
        };
    }

    runToEnd(profile);

    QList<FakeSyncDevice::Upload> ofTheFile;
    for (const auto &upload : device->uploads) {
        if (upload.key == keyAt(1)) ofTheFile << upload;
    }
    // Dereferenced only in the sent-again cases, none of which removes the file.
    const auto now = statFiles({fileAt(1)}).value(0);
    if (c.sentAgain) {
        ASSERT_EQ(ofTheFile.size(), 1);
        EXPECT_EQ(ofTheFile[0].size, now->size);
        EXPECT_EQ(ofTheFile[0].modified, now->modifiedMilliseconds);
    } else {
        // At most one upload of the file.
        EXPECT_LE(ofTheFile.size(), 1) << "a failure of the file itself is not retried";
    }
    const SyncCheckpoint after = stored(profile.id);
    const bool inCheckpoint = std::any_of(after.confirmedFiles.cbegin(), after.confirmedFiles.cend(),
                                          [this](const auto &entry) { return entry.first == keyAt(1); });
    EXPECT_EQ(inCheckpoint, c.confirmed);
    EXPECT_EQ(after.state, QStringLiteral("complete")) << "the next run starts over and tries the file again";
    EXPECT_EQ(h.network->sweeps, 0) << "no retries, no rescan";
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
    if (c.confirmed) {
        EXPECT_EQ(syncRow()->status, TransferStatus::complete);
        EXPECT_TRUE(h.dialogs->notes.last().startsWith(QStringLiteral("Sync complete: ")));
    } else {
        EXPECT_EQ(syncRow()->status, TransferStatus::failed);
        // Two of three are confirmed; the changed file counts as unread.
        EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Sync finished: 2 of 3 files in sync \u00b7 1 could not be "
                                                          "read and will be tried next time."));
    }
}

// Before its turn, a file that still exists is sent again as it is now and confirmed; a removed
// one is neither. During its own upload, every change leaves the file unconfirmed.
INSTANTIATE_TEST_SUITE_P(
    Changes, SyncChanges,
    ::testing::Values(ChangeCase{"RemovedBefore", Change::remove, When::beforeItsTurn, false, false},
                      ChangeCase{"ShrunkBefore", Change::shrink, When::beforeItsTurn, true, true},
                      ChangeCase{"GrownBefore", Change::grow, When::beforeItsTurn, true, true},
                      ChangeCase{"RewrittenBefore", Change::rewrite, When::beforeItsTurn, true, true},
                      ChangeCase{"RemovedDuring", Change::remove, When::duringItsUpload, false, false},
                      ChangeCase{"ShrunkDuring", Change::shrink, When::duringItsUpload, false, false},
                      ChangeCase{"GrownDuring", Change::grow, When::duringItsUpload, false, false},
                      ChangeCase{"RewrittenDuring", Change::rewrite, When::duringItsUpload, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Runs that did not sync ---------------------------------------------------

struct FailedRun {
    const char *name;
    bool library;
    std::optional<MediaAccess> accessAfterAsking; // access unknown until asked
    qint64 version;
    bool unreachable;
    bool row; // a row was made, and ended failed
    QString popupError;
    QString note;
};

class SyncFailures : public SyncFixture, public ::testing::WithParamInterface<FailedRun> {};

// Each case starts from a stopped checkpoint at offset 5 and must leave it that way, with no
// upload and no run marked as running.
TEST_P(SyncFailures, NeverEndComplete) {
    const FailedRun &c = GetParam();
    // A folder path that is never created.
    SyncConfig profile = c.library ? galleryProfile() : folderProfile(dir.file(QStringLiteral("Unmounted/Pics")));
    SyncCheckpoint before;
    before.state = QStringLiteral("stopped");
    before.nextOffset = 5;
    store(profile.id, before);
    addProfiles({profile});
    if (c.accessAfterAsking) {
        // Access starts unknown so the library is asked, and it then answers with
        // accessAfterAsking.
        h.home.state->update([](HomeFields &f) { f.mediaAccess = MediaAccess::unknown; });
        media->afterRequest = *c.accessAfterAsking;
        makeLibrary(3);
    }
    device->version = c.version;
    device->unreachable = c.unreachable;

    QCoro::Task<void> running = sync().syncConfig(profile);
    // Up to twelve settled 6 s steps cover every retry wait. The loop stops once the run ends.
    for (int i = 0; i < 12 && !running.isReady(); ++i) advance(std::chrono::seconds(6)); // every retry wait
    // A case that raises a popup has it closed before the test waits for the end.
    if (!h.dialogs->popups.isEmpty()) h.dialogs->closePopup();
    settleUntil([&running] { return running.isReady(); });

    const auto row = syncRow();
    EXPECT_EQ(static_cast<bool>(row), c.row);
    if (row) {
        EXPECT_EQ(row->status, TransferStatus::failed);
    }
    if (c.popupError.isEmpty()) {
        EXPECT_TRUE(h.dialogs->popups.isEmpty());
    } else {
        ASSERT_EQ(h.dialogs->popups.size(), 1);
        EXPECT_EQ(h.dialogs->popups[0], QStringLiteral("Sync could not read ") + profile.title() + QStringLiteral("."));
        EXPECT_TRUE(h.dialogs->popupErrors[0].contains(c.popupError)) << h.dialogs->popupErrors[0].toStdString();
    }
    if (!c.note.isEmpty()) {
        EXPECT_TRUE(h.dialogs->notes.contains(c.note)) << h.dialogs->notes.join('|').toStdString();
    }
    const SyncCheckpoint after = stored(profile.id);
    EXPECT_EQ(after.state, QStringLiteral("stopped"));
    EXPECT_EQ(after.nextOffset, 5) << "the position is kept";
    EXPECT_TRUE(device->uploads.isEmpty());
    EXPECT_FALSE(fields().runningSyncId);
}

// The first three fail while reading the source, so a row is made and a popup names the problem.
// Version 1 and an unreachable device end before any row exists, with a note instead.
INSTANTIATE_TEST_SUITE_P(
    Failures, SyncFailures,
    ::testing::Values(
        FailedRun{"MissingFolder", false, std::nullopt, 2, false, true, QStringLiteral("Unmounted/Pics"), {}},
        FailedRun{"LibraryAccessRefused", true, MediaAccess::blocked, 2, false, true,
                  QStringLiteral("Quaylet may not read the photo library."), {}},
        FailedRun{"LibraryNotAnswering", true, MediaAccess::unsupported, 2, false, true,
                  QStringLiteral("The photo library did not answer."), {}},
        FailedRun{"DeviceOnVersion1", false, std::nullopt, 1, false, false, {},
                  QStringLiteral("Update Quaylet on Device office before starting Sync.")},
        FailedRun{"DeviceUnreachable", false, std::nullopt, 2, true, false, QStringLiteral("connection refused"),
                  QStringLiteral("Sync couldn't reach Device office after 5 tries. Scanning the network.")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncFixture, AnEmptyFolderIsNotedAndComplete) {
    QDir().mkpath(dir.file(QStringLiteral("Empty")));
    const SyncConfig profile = folderProfile(dir.file(QStringLiteral("Empty")));
    addProfiles({profile});
    runToEnd(profile);
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("The configured folder is empty or unavailable."));
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
    EXPECT_EQ(stored(profile.id).state, QStringLiteral("complete"));
}

TEST_F(SyncFixture, LibraryItemsWithoutALocalFileCostOnlyThemselves) {
    makeLibrary(250);
    // Positions 100–199 are exactly the second batch of 100.
    for (int i = 100; i < 200; ++i) media->localPaths.remove(libraryKey(i)); // a whole batch
    const SyncConfig profile = galleryProfile();
    addProfiles({profile});
    runToEnd(profile);
    EXPECT_EQ(device->uploads.size(), 150) << "the batch after the unreadable one is still sent";
    EXPECT_EQ(syncRow()->status, TransferStatus::failed);
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Sync finished: 150 of 250 files in sync \u00b7 100 could not be "
                                                      "read and will be tried next time."));
    const SyncCheckpoint after = stored(profile.id);
    EXPECT_EQ(after.confirmedFiles.size(), 150u);
    // The checkpoint ends complete although the row failed, so the next run starts over and tries
    // the 100 again.
    EXPECT_EQ(after.state, QStringLiteral("complete"));
}

// --- Retries and the rescan ----------------------------------------------------

TEST_F(SyncFixture, AVerificationThatFailsOnceShowsRetryingOnlyDuringTheWait) {
    const SyncConfig profile = folderProfile(makeFolder(2));
    addProfiles({profile});
    // One timeout on the first verification.
    device->verifyFailures = 1;
    QCoro::Task<void> running = sync().syncConfig(profile);
    settle();
    ASSERT_EQ(device->verifies.size(), 1);
    // Right after the failure, the row shows the retry wait.
    EXPECT_TRUE(syncRow()->retrying);
    // Two seconds pass the first retry wait, and the second request then succeeds.
    advance(std::chrono::seconds(2));
    settleUntil([&running] { return running.isReady(); });
    EXPECT_EQ(device->verifies.size(), 2);
    EXPECT_FALSE(syncRow()->retrying);
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
}

TEST_F(SyncFixture, TheRescanTakesOnlyTheSameDeviceAndRunsOnWithItsNewAddress) {
    const SyncConfig profile = folderProfile(makeFolder(2));
    addProfiles({profile});
    const auto answer = [this](const QString &id, const QString &fingerprint, const QString &name, qint64 version) {
        QrPeer moved(id, name, QStringLiteral("linux"), QStringLiteral("10.0.0.9"), fingerprint,
                     {QStringLiteral("10.0.0.9")}, 42443, farFutureTime(), version);
        return moved.encoded();
    };
    const QString pin = office.fingerprint();
    // In order: an unparsable answer, another id, another fingerprint, another name, version 1,
    // and then the same device with a name that differs only in case and spaces. The test expects
    // exactly one change of address, to 10.0.0.9.
    h.network->sweepAnswers = {QStringLiteral("not an identity"),
                           answer(QStringLiteral("impostor"), pin, office.deviceName(), 2),
                           answer(office.deviceId(), QString(64, QLatin1Char('b')), office.deviceName(), 2),
                           answer(office.deviceId(), pin, QStringLiteral("Someone else"), 2),
                           answer(office.deviceId(), pin, office.deviceName(), 1),
                           answer(office.deviceId(), pin, QStringLiteral("  device OFFICE "), 2)};
    // Five failing version calls use up the first series of tries, so the fake answers the call
    // after the rescan.
    device->versionFailures = 5; // the whole first series
    testsupport::run(h.home.pairing->loadSavedPeers()); // so that the refreshed device is stored

    QCoro::Task<void> running = sync().syncConfig(profile);
    // The four waits between the five tries of the first series.
    for (auto wait : {2s, 6s, 6s, 6s}) advance(wait);
    settleUntil([&running] { return running.isReady(); });

    EXPECT_EQ(h.network->sweeps, 1);
    ASSERT_EQ(fields().peers.size(), 1);
    EXPECT_EQ(fields().peers[0].host(), QStringLiteral("10.0.0.9"));
    ASSERT_EQ(h.network->announcements.size(), 1u);
    EXPECT_EQ(h.network->announcements[0].to, office.deviceId());
    // The note quotes the name as the answer gave it, spaces included.
    EXPECT_TRUE(h.dialogs->notes.contains(QStringLiteral("Found   device OFFICE  on the network. Sync destination updated.")));
    ASSERT_EQ(device->uploads.size(), 2);
    EXPECT_EQ(device->uploads[0].host, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
    // The new address has reached the saved peers.
    EXPECT_NE(h.preferences.getString(QStringLiteral("saved_peers")).value_or(QString()).indexOf("10.0.0.9"), -1);
}

TEST_F(SyncFixture, ABusyDeviceWasReachedSoTheRunFailsWithoutASweep) {
    const SyncConfig profile = folderProfile(makeFolder(2));
    addProfiles({profile});
    // Five busy answers, the same count the rescan test uses for a whole series.
    device->verifyFailures = 5; // the whole series
    device->answersBusy = true;
    QCoro::Task<void> running = sync().syncConfig(profile);
    for (int i = 0; i < 12 && !running.isReady(); ++i) advance(std::chrono::seconds(6)); // every retry wait
    if (!h.dialogs->popups.isEmpty()) h.dialogs->closePopup();
    settleUntil([&running] { return running.isReady(); });

    // A busy answer shows the device was reached, so no sweep follows.
    EXPECT_EQ(h.network->sweeps, 0);
    EXPECT_TRUE(device->uploads.empty());
    EXPECT_EQ(syncRow()->status, TransferStatus::failed);
}

} // namespace
