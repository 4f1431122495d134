// A run hands its checkpoints to a store that writes them on a thread of its
// own: however long the disk takes, the run goes on, and whatever a kill
// leaves on the disk is a checkpoint the run had reached, whole.
#include "sync_fixture.h"

#include "tests/support/sqlite_vfs_shim.h"

#include <sqlite3.h>

using namespace quaylet;

namespace hometest {
namespace {

class SlowDiskSync : public SyncFixture {
protected:
    platform::Preferences *runPreferences() override { return &store; }
    // The home goes before the store it writes to.
    void TearDown() override {
        SyncFixture::TearDown();
        if (h.home.startup) h.home.startup->dispose();
    }

    // What another process finds in the store: what a kill would leave.
    std::optional<SyncCheckpoint> onDisk(const QString &profileId) {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, 60'000);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM preferences WHERE key = ?1", -1, &stmt, nullptr);
        const QByteArray key = ("quaylet." + SyncCheckpoint::key(profileId)).toUtf8();
        sqlite3_bind_text(stmt, 1, key.constData(), key.size(), SQLITE_TRANSIENT);
        std::optional<SyncCheckpoint> found;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            found = SyncCheckpoint::fromStoredText(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return found;
    }

    // A checkpoint of a fresh run at its position: the files before it confirmed, in order.
    static void expectReachedAt(const SyncCheckpoint &c, const char *state) {
        EXPECT_EQ(c.state, QString::fromLatin1(state));
        ASSERT_EQ(qint64(c.confirmedFiles.size()), c.nextOffset) << "a position and its confirmed files go together";
        for (qint64 i = 0; i < c.nextOffset; ++i) EXPECT_EQ(c.confirmedFiles[std::size_t(i)].first, keyAt(int(i)));
    }

    testsupport::TempDir stateDir;
    const QString path = stateDir.file(QStringLiteral("preferences.sqlite"));
    platform::SqlitePreferences store{path};
    // Made after the store: the store's own thread writes only when let through.
    testsupport::SqliteWriteGate disk;
};

TEST_F(SlowDiskSync, TheRunGoesOnWhileTheStoreWritesAndAKillLeavesACheckpointItReached) {
    const SyncConfig profile = folderProfile(makeFolder(250));
    addProfiles({profile});
    device->uploadTakes = std::chrono::milliseconds(400); // 100 s of uploads on the run's clock
    disk.admit(1);                                         // the run's first save, then the disk stalls

    QCoro::Task<void> running = sync().syncConfig(profile);
    settleUntil([this] { return device->uploads.size() == 250 && disk.waiting() == 1; });
    EXPECT_EQ(disk.admitted(), 1) << "every file was sent while the second save waited for the disk";
    EXPECT_FALSE(running.isReady()) << "the run ends only once its last checkpoint is stored";

    // Killed now, the disk holds the first save, whole.
    std::optional<SyncCheckpoint> killed = onDisk(profile.id);
    ASSERT_TRUE(killed);
    expectReachedAt(*killed, "running");
    EXPECT_EQ(killed->nextOffset, 0);

    disk.admit(1);
    settleUntil([this] { return disk.admitted() == 2 && disk.waiting() == 1; });
    killed = onDisk(profile.id);
    ASSERT_TRUE(killed);
    expectReachedAt(*killed, "running");
    EXPECT_GT(killed->nextOffset, 0);
    EXPECT_LT(killed->nextOffset, 250);

    disk.openForGood();
    settleUntil([&running] { return running.isReady(); });
    const std::optional<SyncCheckpoint> ended = onDisk(profile.id);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->state, QStringLiteral("complete"));
    EXPECT_EQ(ended->confirmedFiles.size(), 250u);
    EXPECT_EQ(syncRow()->status, TransferStatus::complete);
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
}

TEST_F(SlowDiskSync, AStoreThatStartsRefusingEndsTheRunWithItsPositionKept) {
    disk.openForGood();
    const SyncConfig profile = folderProfile(makeFolder(250));
    addProfiles({profile});
    device->uploadTakes = std::chrono::milliseconds(400);
    device->duringUpload = [this](const UploadFile &file) {
        if (file.relativePath != keyAt(20)) return;
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // The store may be writing on its own thread right now.
        sqlite3_busy_timeout(db, 60'000);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON preferences BEGIN SELECT RAISE(ABORT, 'full'); END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    };

    QCoro::Task<void> running = sync().syncConfig(profile);
    for (int popup = 1; popup <= 2; ++popup) {
        settleUntil([this, popup] { return h.dialogs->popups.size() == popup; });
        h.dialogs->closePopup();
    }
    settleUntil([&running] { return running.isReady(); });

    EXPECT_EQ(h.dialogs->popups,
              QStringList({QStringLiteral("Sync could not read Pics."), QStringLiteral("Could not save Sync progress.")}));
    EXPECT_TRUE(h.dialogs->popupErrors.value(0).contains(QStringLiteral("Could not save Sync progress.")));
    EXPECT_EQ(syncRow()->status, TransferStatus::failed);
    EXPECT_LT(device->uploads.size(), 250) << "the run ended soon after";
    const std::optional<SyncCheckpoint> kept = onDisk(profile.id);
    ASSERT_TRUE(kept);
    expectReachedAt(*kept, "running");
    EXPECT_LE(kept->nextOffset, 21) << "nothing after the refusal was stored";
}

} // namespace
} // namespace hometest
