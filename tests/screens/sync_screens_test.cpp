// The sync profile tiles and card, the received-folder card and the add-Sync
// dialog, offscreen.
#include "device_screen_fixture.h"
#include "plain_text_check.h"

#include "app/home/home_fields.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/clamped_text.h"
#include "app/screens/elided_label.h"
#include "app/screens/progress_spinner.h"
#include "app/screens/sync_config_dialog.h"
#include "app/screens/transfers_pane.h"
#include "platform/async.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace quaylet;
using namespace devicescreens;

namespace {

// One English localisation is built on first use and kept in a function-local static for the rest
// of the test run.
const AppLocalizations &english() {
    static const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("en"));
    return *l10n;
}

// Builds a folder profile whose path is /home/me/Pictures/ followed by the id, on peer "a" unless
// another peer is given. For example, "one" gives /home/me/Pictures/one.
SyncConfig folderProfile(const QString &id, const QString &peerId = QStringLiteral("a")) {
    return {id, SyncSource::folder, peerId, QStringLiteral("/home/me/Pictures/") + id};
}

// A folder dialog that answers when the test says, or fails.
class ScriptedFolders final : public platform::FolderPicker {
public:
    // Counts the request, stores a fresh Completer and awaits a copy of it, so each press waits
    // until the test calls answer. The copy keeps the awaited completer even if a later request
    // replaces answer_. With fail set, it throws a FileSystemError after the answer arrives and
    // drops the chosen path.
    QCoro::Task<std::optional<QString>> chooseFolder() override {
        ++asked;
        answer_ = platform::Completer<std::optional<QString>>();
        const platform::Completer<std::optional<QString>> answer = *answer_;
        const std::optional<QString> chosen = co_await answer;
        if (fail) throw platform::FileSystemError(QStringLiteral("Permission denied"), QStringLiteral("/"));
        co_return chosen;
    }
    // Completes the latest request and drains events so the dialog has reacted before the test
    // checks it. It must follow a chooseFolder call, since answer_ is empty until then.
    void answer(std::optional<QString> path) {
        answer_->complete(std::move(path));
        platform::drainEvents();
    }
    int asked = 0;
    bool fail = false;

private:
    std::optional<platform::Completer<std::optional<QString>>> answer_;
};

// The outer optional stays empty while the dialog is open. The inner one is nullopt when it was
// cancelled and holds the draft when Add was pressed.
QCoro::Task<void> watch(QCoro::Task<std::optional<SyncDraft>> task, std::optional<std::optional<SyncDraft>> &into) {
    into = co_await task;
}

class SyncScreens : public ScreenFixture {};

TEST_F(SyncScreens, ATileFollowsRunningPausedAndItsDevice) {
    struct Case {
        bool running, paused, paired;
        const char *label;
        bool toggleEnabled, deleteEnabled, spinner;
    };
    // Idle gives "Sync". Running disables delete and shows the spinner. Running and paused gives
    // "Resume Sync" with the spinner and with delete enabled again. A missing device disables the
    // toggle.
    const Case cases[] = {
        {false, false, true, "Sync", true, true, false},
        {true, false, true, "Syncing\u2026", true, false, true},
        {true, true, true, "Resume Sync", true, true, true},
        {false, false, false, "Sync", false, true, false},
    };
    // One tile is reused for every row, so the checks also show that each setState replaces what
    // the previous one set.
    auto *tile = new SyncProfileTile(home);
    for (const Case &c : cases) {
        const SCOPED_TRACE(testing::Message() << c.label << " running " << c.running << " paired " << c.paired);
        int toggles = 0;
        // Paired rows pass device "a", which the subtitle shows as "Device a"; unpaired rows pass
        // no peer.
        const std::optional<QrPeer> peer = c.paired ? std::optional(device(QStringLiteral("a"))) : std::nullopt;
        tile->setState(folderProfile(QStringLiteral("Holiday")), peer, c.running, c.paused,
                       {.onDelete = {}, .onToggle = [&toggles] { ++toggles; }}, english());
        EXPECT_EQ(tile->toggleButton()->label(), QString::fromUtf8(c.label));
        EXPECT_EQ(tile->toggleButton()->isEnabled(), c.toggleEnabled);
        EXPECT_EQ(tile->deleteButton()->isEnabled(), c.deleteEnabled);
        EXPECT_EQ(tile->toggleButton()->spinner()->isVisibleTo(tile), c.spinner);
        EXPECT_EQ(withoutIsolates(tile->title()->text()), QStringLiteral("Holiday"));
        EXPECT_EQ(withoutIsolates(tile->subtitle()->text()), c.paired ? QStringLiteral("Device a") : QStringLiteral("Device needs to be paired again"));
        EXPECT_EQ(tile->deleteButton()->toolTip(), QStringLiteral("Delete Sync"));
        // A click on a disabled button is not delivered, so toggles stays 0 for the unpaired row.
        QTest::mouseClick(tile->toggleButton(), Qt::LeftButton);
        EXPECT_EQ(toggles, c.toggleEnabled ? 1 : 0);
    }
}

// The desk's side column is about 320 wide: the cards shrink to it, and a
// tile too narrow for title and button side by side puts the button below.
TEST_F(SyncScreens, TheCardsFitANarrowColumnAndANarrowTileStacksItsButton) {
    auto *folder = new ReceivedFolderCard(home);
    folder->setFolder(QStringLiteral("/home/me/Documents/Quaylet Receipts"), [] {}, english());
    auto *card = new SyncProfiles({.onAdd = [] {}, .onDelete = {}, .onToggle = {}}, home);
    // The long name forces the card to wrap or cut its title instead of growing past 300.
    const SyncConfig profile = folderProfile(QStringLiteral("A folder with a name far too long for one line"));
    card->setProfiles({profile}, {device(QStringLiteral("a"))}, profile.id, true, english());
    EXPECT_LE(folder->minimumSizeHint().width(), 300);
    EXPECT_LE(card->minimumSizeHint().width(), 300);

    auto *tile = new SyncProfileTile(home);
    tile->setState(profile, device(QStringLiteral("a")), true, true, {}, english());
    tile->show();
    // The widths go 280, then 520, then back to 300, which shows that stacking is undone when the
    // tile widens and redone when it narrows again.
    for (const auto &[width, stacked] : {std::pair{280, true}, std::pair{520, false}, std::pair{300, true}}) {
        // Each width gets the height the tile asks for at that width, as a layout would give it.
        tile->resize(width, tile->heightForWidth(width));
        platform::drainEvents();
        EXPECT_EQ(tile->stacked(), stacked) << width;
        // The button must stay inside the tile at every width, stacked or not.
        EXPECT_LE(tile->toggleButton()->geometry().right(), tile->width()) << width;
        EXPECT_GT(tile->title()->width(), 120) << "the title keeps room at " << width;
    }
}

TEST_F(SyncScreens, TheCardKeepsTheTilesOfProfilesStillThereAndReportsTheirProfile) {
    QList<SyncConfig> toggled;
    QList<SyncConfig> deleted;
    int adds = 0;
    auto *card = new SyncProfiles({.onAdd = [&adds] { ++adds; },
                                   .onDelete = [&deleted](const SyncConfig &p) { deleted << p; },
                                   .onToggle = [&toggled](const SyncConfig &p) { toggled << p; }},
                                  home);
    const QList<QrPeer> peers{device(QStringLiteral("a"))};
    // With no profiles only the empty text shows, and Add stays enabled.
    card->setProfiles({}, peers, std::nullopt, false, english());
    EXPECT_TRUE(card->emptyText()->isVisibleTo(card));
    EXPECT_EQ(card->emptyText()->text(), QStringLiteral("No Syncs configured yet. Add one to get a one-click action."));
    EXPECT_TRUE(card->addButton()->isEnabled()) << "a press without devices gets the home's note";
    QTest::mouseClick(card->addButton(), Qt::LeftButton);
    EXPECT_EQ(adds, 1);

    const SyncConfig gallery{QStringLiteral("g"), SyncSource::gallery, QStringLiteral("a"), std::nullopt};
    const SyncConfig one = folderProfile(QStringLiteral("one"));
    // Profile two points at peer "gone", which is not in peers, so its toggle is disabled like an
    // unpaired tile's.
    const SyncConfig two = folderProfile(QStringLiteral("two"), QStringLiteral("gone"));
    // one.id is passed as the running profile with paused true, so only one's tile shows "Resume
    // Sync".
    card->setProfiles({gallery, one, two}, peers, one.id, true, english());
    EXPECT_FALSE(card->emptyText()->isVisibleTo(card));
    ASSERT_EQ(card->tiles().size(), 3);
    // A gallery profile has no folder and is titled "Photos/Gallery".
    EXPECT_EQ(withoutIsolates(card->tiles()[0]->title()->text()), QStringLiteral("Photos/Gallery"));
    EXPECT_EQ(card->tileOf(one.id)->toggleButton()->label(), QStringLiteral("Resume Sync")) << "paused applies to the running one";
    EXPECT_EQ(card->tileOf(gallery.id)->toggleButton()->label(), QStringLiteral("Sync"));
    EXPECT_FALSE(card->tileOf(two.id)->toggleButton()->isEnabled());

    SyncProfileTile *kept = card->tileOf(one.id);
    // Reordering and dropping two must reuse one's tile, move it to the front and remove two's
    // tile.
    card->setProfiles({one, gallery}, peers, std::nullopt, false, english());
    platform::drainEvents();
    EXPECT_EQ(card->tileOf(one.id), kept) << "the same widget, so focus stays on it";
    ASSERT_EQ(card->tiles().size(), 2);
    EXPECT_EQ(card->tiles()[0], kept);
    EXPECT_EQ(card->tileOf(two.id), nullptr);

    QTest::mouseClick(kept->toggleButton(), Qt::LeftButton);
    QTest::mouseClick(card->tileOf(gallery.id)->deleteButton(), Qt::LeftButton);
    // Each callback receives the profile of the tile that was clicked.
    EXPECT_EQ(toggled, QList<SyncConfig>{one});
    EXPECT_EQ(deleted, QList<SyncConfig>{gallery});
}

TEST_F(SyncScreens, TheFolderCardShowsTheFullPathWhenItIsCut) {
    auto *card = new ReceivedFolderCard(home);
    // At a fixed 300 px, the 224-character path below cannot fit the two lines the card gives it.
    card->setFixedWidth(300);
    // A null folder means it is still loading; with no action given, Change is disabled.
    card->setFolder(std::nullopt, {}, english());
    platform::drainEvents();
    EXPECT_EQ(card->pathText()->text(), QStringLiteral("Loading folder\u2026"));
    EXPECT_FALSE(card->changeButton()->isEnabled()) << "no action yet";

    int changes = 0;
    const QString deep = QStringLiteral("/home/me/") + QStringLiteral("a-rather-long-folder-name/").repeated(8) + QStringLiteral("Quaylet");
    card->setFolder(deep, [&changes] { ++changes; }, english());
    card->show();
    platform::drainEvents();
    EXPECT_EQ(card->changeButton()->text(), QStringLiteral("Change"));
    // The full path is read back from the tooltip after plaintext::shownToolTip.
    EXPECT_EQ(plaintext::shownToolTip(card->pathText()->toolTip()), deep) << "two lines cannot hold it";
    QTest::mouseClick(card->changeButton(), Qt::LeftButton);
    EXPECT_EQ(changes, 1);
}

// The wait for uploads outlasts its note, so the card says it for as long as
// it goes on; Change stays at hand, its second press getting the refusal.
TEST_F(SyncScreens, TheFolderCardTellsAChangeUnderWayUntilItEnds) {
    auto *card = new ReceivedFolderCard(home);
    card->setFolder(QStringLiteral("/home/me/Quaylet"), [] {}, english());
    card->show();
    // Waiting, then carrying, then none. Only none hides the text, and Change stays enabled
    // through every step.
    const std::pair<FolderChangeState, QString> steps[] = {
        {FolderChangeState::waiting, QStringLiteral("Waiting for incoming files to finish\u2026")},
        {FolderChangeState::carrying, QStringLiteral("Moving received files to the new folder\u2026")},
        {FolderChangeState::none, QString()},
    };
    for (const auto &[change, text] : steps) {
        card->showChange(change);
        platform::drainEvents();
        EXPECT_EQ(card->changeText()->isVisibleTo(card), !text.isEmpty()) << text.toStdString();
        if (!text.isEmpty()) {
            EXPECT_EQ(card->changeText()->text(), text);
        }
        EXPECT_TRUE(card->changeButton()->isEnabled());
    }
}

// --- The add-Sync dialog --------------------------------------------------------

class SyncDialog : public ScreenFixture {
protected:
    SyncConfigDialog *open(QList<QrPeer> peers) {
        // Every dialog gets the id "new-id" and shares this fixture's ScriptedFolders, so the test
        // can answer its folder requests.
        auto *dialog = new SyncConfigDialog(std::move(peers), QStringLiteral("new-id"), folders, home);
        dialog->show();
        // Draining after show lets the dialog lay itself out before visibility is checked.
        platform::drainEvents();
        return dialog;
    }
    std::shared_ptr<ScriptedFolders> folders = std::make_shared<ScriptedFolders>();
};

TEST_F(SyncDialog, AFolderProfileNeedsAFolderAndAGalleryOneDropsIt) {
    SyncConfigDialog *dialog = open({device(QStringLiteral("a")), device(QStringLiteral("b"))});
    // A new dialog starts on the gallery source with the first device selected, so Add is enabled
    // at once.
    EXPECT_EQ(dialog->source(), SyncSource::gallery);
    EXPECT_EQ(withoutIsolates(dialog->deviceBox()->currentText()), QStringLiteral("Device a"));
    EXPECT_TRUE(dialog->addSyncButton()->isEnabled());
    EXPECT_FALSE(dialog->chooseFolderButton()->isVisibleTo(dialog));

    dialog->folderButton()->click();
    // Switching to a folder source disables Add until a folder is chosen.
    EXPECT_FALSE(dialog->addSyncButton()->isEnabled());
    EXPECT_EQ(dialog->chooseFolderButton()->text(), QStringLiteral("Choose folder"));
    EXPECT_FALSE(dialog->folderPathText()->isVisibleTo(dialog));
    // accept is called directly to bypass the button; the dialog refuses it and stays open.
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible()) << "Add is refused without a folder";

    QTest::mouseClick(dialog->chooseFolderButton(), Qt::LeftButton);
    // A cancelled picker leaves folderPath empty.
    folders->answer(std::nullopt);
    EXPECT_FALSE(dialog->folderPath()) << "a cancelled folder dialog changes nothing";
    QTest::mouseClick(dialog->chooseFolderButton(), Qt::LeftButton);
    folders->answer(QStringLiteral("/home/me/Holiday"));
    EXPECT_EQ(dialog->chooseFolderButton()->text(), QStringLiteral("Change folder"));
    EXPECT_EQ(dialog->folderPathText()->text(), QStringLiteral("/home/me/Holiday"));
    EXPECT_TRUE(dialog->folderPathText()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->addSyncButton()->isEnabled());

    // Device b and whole media together give a gallery profile for peer b, and the chosen folder
    // is dropped from the config.
    dialog->deviceBox()->setCurrentIndex(1);
    dialog->wholeMediaButton()->click();
    QTest::mouseClick(dialog->addSyncButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog->draft());
    EXPECT_EQ(dialog->draft()->config,
              (SyncConfig{QStringLiteral("new-id"), SyncSource::gallery, QStringLiteral("b"), std::nullopt}));
}

TEST_F(SyncDialog, EnterAddsWhenAddIsEnabledAndEscapeCancels) {
    {
        SyncConfigDialog *dialog = open({device(QStringLiteral("a"))});
        dialog->folderButton()->click();
        QTest::mouseClick(dialog->chooseFolderButton(), Qt::LeftButton);
        folders->answer(QStringLiteral("/srv/photos"));
        dialog->deviceBox()->setFocus();
        // Return on the device box adds the profile, because Add is enabled by then.
        QTest::keyClick(dialog->deviceBox(), Qt::Key_Return);
        ASSERT_TRUE(dialog->draft());
        EXPECT_EQ(dialog->draft()->config.folderPath, QStringLiteral("/srv/photos"));
        EXPECT_EQ(dialog->draft()->config.source, SyncSource::folder);
    }
    {
        // With no peers Add is disabled, so Return does nothing and only Escape closes the dialog,
        // without a draft.
        SyncConfigDialog *dialog = open({});
        EXPECT_FALSE(dialog->addSyncButton()->isEnabled()) << "no device to sync to";
        QTest::keyClick(dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->draft());
    }
}

TEST_F(SyncDialog, AFolderDialogFailureIsShownAndTheChoicesStay) {
    SyncConfigDialog *dialog = open({device(QStringLiteral("a"))});
    dialog->folderButton()->click();
    QTest::mouseClick(dialog->chooseFolderButton(), Qt::LeftButton);
    folders->answer(QStringLiteral("/srv/photos"));
    // The first folder was chosen normally; from here on the picker fails after answering.
    folders->fail = true;
    QTest::mouseClick(dialog->chooseFolderButton(), Qt::LeftButton);
    folders->answer(QStringLiteral("/elsewhere"));
    // findChild searches all descendants of home, so this finds the error dialog wherever it sits
    // below home.
    QDialog *error = home->findChild<QDialog *>(QStringLiteral("actionableError"));
    ASSERT_NE(error, nullptr);
    QStringList texts;
    for (QLabel *label : error->findChildren<QLabel *>()) texts << label->text();
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Could not open the folder picker.")));
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Check that Quaylet may read that folder, then try again.")));
    error->accept();
    platform::drainEvents();
    EXPECT_TRUE(dialog->isVisible());
    // The failed request leaves the earlier folder and the folder source in place.
    EXPECT_EQ(dialog->folderPath(), QStringLiteral("/srv/photos"));
    EXPECT_EQ(dialog->source(), SyncSource::folder);
}

TEST_F(SyncDialog, ShowingItCompletesWithTheDraftOrNothing) {
    // Add must complete with a draft and reject must complete with nullopt; in both cases the task
    // finishes.
    for (const bool add : {true, false}) {
        std::optional<std::optional<SyncDraft>> result;
        QCoro::Task<void> running = watch(showSyncConfigDialog(home, {device(QStringLiteral("a"))}, QStringLiteral("id"), folders), result);
        platform::drainEvents();
        auto *dialog = home->findChild<SyncConfigDialog *>();
        ASSERT_NE(dialog, nullptr);
        if (add) {
            QTest::mouseClick(dialog->addSyncButton(), Qt::LeftButton);
        } else {
            dialog->reject();
        }
        // Up to 50 drains give the awaiting coroutine time to resume and store the result.
        for (int i = 0; i < 50 && !result; ++i) platform::drainEvents();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->has_value(), add);
        platform::drainEvents();
        // Runs the deferred deletion of the closed dialog, so that the next iteration's findChild
        // does not return it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST_F(SyncScreens, TabGoesThroughTheTilesRightAfterAdd) {
    auto *card = new SyncProfiles({.onAdd = [] {}, .onDelete = [](const SyncConfig &) {}, .onToggle = [](const SyncConfig &) {}},
                                  home);
    // This button is created between the card and its tiles, so plain creation order would put it
    // between Add and the first tile in the tab chain.
    auto *history = new QPushButton(QStringLiteral("made after the card, before its tiles"), home);
    const SyncConfig gallery{QStringLiteral("g"), SyncSource::gallery, QStringLiteral("a"), std::nullopt};
    const SyncConfig one = folderProfile(QStringLiteral("one"));
    card->setProfiles({gallery, one}, {device(QStringLiteral("a"))}, std::nullopt, false, english());
    // Expected Tab order: Add, then each tile's delete button followed by its toggle button, in
    // profile order.
    const QList<QWidget *> expected = {card->addButton(), card->tileOf(gallery.id)->deleteButton(),
                                       card->tileOf(gallery.id)->toggleButton(), card->tileOf(one.id)->deleteButton(),
                                       card->tileOf(one.id)->toggleButton()};
    for (qsizetype i = 0; i + 1 < expected.size(); ++i) {
        QWidget *next = expected[i]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i + 1]) << i;
    }
    // Deleted here; everything else goes with home.
    delete history;
}
