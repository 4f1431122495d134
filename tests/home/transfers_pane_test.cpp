// The Transfers pane over the home controllers: its controls reach the sync
// controller, and its tiles and Clear button follow the home state.
#include "sync_fixture.h"

#include "app/home/home_panes.h"
#include "app/screens/screen_scope.h"
#include "app/screens/transfers_pane.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace quaylet;
using namespace hometest;

namespace {

// Builds the Transfers pane over the fixture's home and shows it at 420 by 800 inside a screen
// scope, so visibility checks see a widget that is actually shown.
class TransfersPane : public SyncFixture {
protected:
    void SetUp() override {
        SyncFixture::SetUp();
        // The cast checks the pane's type and gives access to its buttons and profile tiles.
        pane = dynamic_cast<MobileTransfers *>(makeTransfersPane(h.home));
        ASSERT_NE(pane, nullptr);
        pane->setParent(root);
        scope.resize(420, 800);
        scope.show();
        refresh();
    }
    // Pending work settles first, then the pane is refreshed by hand, so each check after a click
    // or a state change needs this call.
    void refresh() {
        settle();
        pane->refresh();
    }
    SyncProfileTile *tile(const QString &id) { return pane->profiles()->tileOf(id); }

    // Declared before scope, because members are built in order and scope takes root when it is
    // built.
    QWidget *root = new QWidget;
    ScreenScope scope{root, h.clock, {QStringLiteral("en")}};
    MobileTransfers *pane = nullptr;
};

TEST_F(TransfersPane, ClearShowsOnlyWhileSomeRowHasFinishedOrWaits) {
    EXPECT_EQ(pane->objectName(), QStringLiteral("transfersPane"));
    const struct {
        QList<TransferStatus> rows;
        bool shown;
    } cases[] = {
        {{}, false},
        {{TransferStatus::transferring, TransferStatus::transferring}, false},
        {{TransferStatus::transferring, TransferStatus::queued}, true},
        {{TransferStatus::complete}, true},
        {{TransferStatus::failed, TransferStatus::transferring}, true},
    };
    for (const auto &c : cases) {
        // Replaces the rows in the shared home state; ids r0, r1 follow the list's size as it
        // grows.
        h.home.state->update([&c](HomeFields &f) {
            f.transfers.clear();
            for (TransferStatus status : c.rows) {
                auto row = std::make_shared<TransferItem>(QStringLiteral("r%1").arg(f.transfers.size()), QStringLiteral("t"),
                                                          QStringLiteral("d"), 10);
                row->status = status;
                f.transfers.append(row);
            }
        });
        refresh();
        EXPECT_EQ(pane->clearButton()->isVisibleTo(pane), c.shown) << c.rows.size();
    }
    // The last case's failed and transferring rows are still in place, so Clear must drop the
    // failed one.
    QTest::mouseClick(pane->clearButton(), Qt::LeftButton);
    refresh();
    ASSERT_EQ(fields().transfers.size(), 1) << "Clear keeps the running row";
    EXPECT_EQ(fields().transfers[0]->status, TransferStatus::transferring);
}

TEST_F(TransfersPane, TheTileFollowsARunThroughAPauseThatWaitsForItsFile) {
    const SyncConfig profile = folderProfile(makeFolder(3));
    addProfiles({profile});
    // The first upload stays open until release, so the run sits in the middle of a file.
    device->holdUploads = true;
    refresh();
    QTest::mouseClick(tile(profile.id)->toggleButton(), Qt::LeftButton);
    settleUntil([this] { return device->holding(); });
    refresh();
    EXPECT_EQ(tile(profile.id)->toggleButton()->label(), QStringLiteral("Syncing\u2026"));
    EXPECT_FALSE(tile(profile.id)->deleteButton()->isEnabled());

    // This second click asks for a pause, but the held file has to finish first.
    QTest::mouseClick(tile(profile.id)->toggleButton(), Qt::LeftButton);
    refresh();
    EXPECT_EQ(tile(profile.id)->toggleButton()->label(), QStringLiteral("Syncing\u2026")) << "its file is still on its way";
    device->holdUploads = false;
    device->release();
    refresh();
    // Only after the file is through does the tile offer Resume Sync and allow deletion.
    EXPECT_EQ(tile(profile.id)->toggleButton()->label(), QStringLiteral("Resume Sync"));
    EXPECT_TRUE(tile(profile.id)->deleteButton()->isEnabled());

    QTest::mouseClick(tile(profile.id)->deleteButton(), Qt::LeftButton);
    refresh();
    EXPECT_TRUE(fields().syncConfigs.isEmpty());
    EXPECT_EQ(tile(profile.id), nullptr);
    EXPECT_TRUE(pane->profiles()->emptyText()->isVisibleTo(pane));
}

TEST_F(TransfersPane, AddWithoutADeviceAsksToPairFirst) {
    // With no paired devices, Add shows a note instead of starting a profile.
    h.home.state->update([](HomeFields &f) { f.peers.clear(); });
    refresh();
    QTest::mouseClick(pane->profiles()->addButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(h.dialogs->notes.value(0), QStringLiteral("Pair a device in Devices before adding a Sync."));
}

} // namespace
