// The receiving side of the home screen over fakes: incoming rows, the
// switch, the receive code, the reset, the device name, the folder change and
// the listing of received files.
#include "home_fakes.h"

#include "app/home/arrived_files.h"
#include "app/home/pairing_controller.h"
#include "app/home/receiving_controller.h"
#include "tests/support/test_support.h"

using namespace hometest;
using namespace quaylet;
using quaylet::detail::ReceivingController;

namespace {

ReceivedTransfer chunk(const QString &id, qint64 bytes, qint64 total) {
    // Both flags are false: neither complete nor interrupted. completed() and interrupted() each
    // set one of them.
    return ReceivedTransfer{id, QStringLiteral("clip.mov"), QStringLiteral("Nearby device"), bytes, total, false, false};
}
// Completed at "<received folder>/Bob/<name>", with the sender's time `modifiedMs`.
ReceivedTransfer completed(const QString &id, qint64 bytes, const QString &name = QStringLiteral("clip.mov"),
                           std::optional<qint64> modifiedMs = std::nullopt) {
    // Bytes equal the total and the completion flag is set. The path lies under the same folder as
    // `oldFolder` below.
    ReceivedTransfer event{id, name, QStringLiteral("Nearby device"), bytes, bytes, true, false};
    event.relativePath = QStringLiteral("Bob/") + name;
    event.path = QStringLiteral("/home/user/Documents/Quaylet/") + event.relativePath;
    event.modifiedMilliseconds = modifiedMs;
    return event;
}
ReceivedTransfer interrupted(const QString &id, qint64 bytes, qint64 total) {
    // The interrupted flag is set, with whatever bytes and total are given.
    return ReceivedTransfer{id, QStringLiteral("clip.mov"), QStringLiteral("Nearby device"), bytes, total, false, true};
}

LocalFile receivedFile(const QString &relativePath) {
    // For "Bob/a.jpg" the name is "a.jpg" and the path is "/r/Bob/a.jpg". Size is 10 and the time
    // is the epoch, so any arrival with a later time sorts before it.
    const QString name = relativePath.section(QLatin1Char('/'), -1);
    return LocalFile{name, QStringLiteral("/r/") + relativePath, relativePath, 10, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
}

std::shared_ptr<TransferItem> rowWithId(const HomeFields &f, const QString &id) {
    // Answers the first row with this id, or null when it is not in the history.
    for (const auto &row : f.transfers) {
        if (row->id == id) return row;
    }
    return nullptr;
}

std::shared_ptr<TransferItem> outgoingRow(const QString &id, TransferStatus status) {
    // A row with no incoming flag set. It fills the history, or shows that sends are left alone.
    auto row = std::make_shared<TransferItem>(id, QStringLiteral("photos"), QStringLiteral("Phone"), 100);
    row->status = status;
    return row;
}

class Receiving : public ::testing::Test {
protected:
    Receiving() {
        // After start-up, 3 s of fake time pass and the harness settles, so each test begins after
        // whatever start-up runs within that time.
        h.start();
        h.clock.advance(3s);
        h.settle();
    }
    ReceivingController &receiving() { return *h.home.receiving; }
    void run(QCoro::Task<void> task) {
        // Runs the task to its end, then settles so state updates queued by it have landed before
        // the test checks them.
        testsupport::run(std::move(task));
        h.settle();
    }
    void deliver(const ReceivedTransfer &event) {
        // Emits the event through the fake transfer service as the server would, then settles.
        h.transfer->emitReceived(event);
        h.settle();
    }
    Harness h;
};

// Each event in turn, with the row it leaves and whether the file joined the
// received files because of it.
struct EventStep {
    ReceivedTransfer event;
    // The expected progress after this event, compared within 0.005.
    double progress;
    TransferStatus status;
    // True when this event alone must add the file to the received files.
    bool joinsList;
};

struct EventCase {
    const char *name;
    std::vector<EventStep> steps;
};

class ReceivedEvents : public Receiving, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ReceivedEvents, BecomeOneRowThatEndsCompleteOrFailed) {
    const QString id = QStringLiteral("s1:f1");
    // The listing count before the events, to prove that arrivals are added without a folder walk.
    const int listings = h.transfer->listings;
    for (const EventStep &step : GetParam().steps) {
        const qsizetype listed = h.fields().receivedFiles.size();
        deliver(step.event);
        const auto row = rowWithId(h.fields(), id);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->incoming);
        EXPECT_EQ(row->title, QStringLiteral("clip.mov"));
        EXPECT_EQ(row->deviceName, QStringLiteral("Nearby device"));
        // The tolerance lets 0.33 stand for 100 of 300 bytes; 300 of 300 before completion is
        // expected as 0.99.
        EXPECT_NEAR(row->progress, step.progress, 0.005) << "after " << step.event.bytesReceived << " bytes";
        EXPECT_EQ(row->status, step.status) << "after " << step.event.bytesReceived << " bytes";
        EXPECT_EQ(row->transferredBytes, step.event.bytesReceived);
        // The list grows by exactly one when the step says so, and by none otherwise, so a
        // repeated completion adds no second entry.
        EXPECT_EQ(h.fields().receivedFiles.size(), listed + (step.joinsList ? 1 : 0));
    }
    EXPECT_EQ(h.transfer->listings, listings) << "no walk of the folder for a file that arrived";
    // Every event for the same id updates one row; none makes a second.
    EXPECT_EQ(std::count_if(h.fields().transfers.cbegin(), h.fields().transfers.cend(),
                            [&id](const auto &row) { return row->id == id; }),
              1);
}

using S = TransferStatus;
// In the first case all 300 bytes arriving still leave the row transferring at 0.99; only the
// completed event makes it complete and listed, and a second completion changes nothing. An empty
// file's 0 of 0 bytes shows progress 0 until its completion gives 1. A resumed chunk after an
// interruption turns the failed row back to transferring.
INSTANTIATE_TEST_SUITE_P(
    Home, ReceivedEvents,
    ::testing::Values(
        EventCase{"threeChunksThenComplete",
                  {{chunk("s1:f1", 100, 300), 0.33, S::transferring, false},
                   {chunk("s1:f1", 200, 300), 0.67, S::transferring, false},
                   {chunk("s1:f1", 300, 300), 0.99, S::transferring, false},
                   {completed("s1:f1", 300), 1, S::complete, true},
                   {completed("s1:f1", 300), 1, S::complete, false}}},
        EventCase{"emptyFile", {{chunk("s1:f1", 0, 0), 0, S::transferring, false}, {completed("s1:f1", 0), 1, S::complete, true}}},
        EventCase{"cutThenResumed",
                  {{chunk("s1:f1", 100, 300), 0.33, S::transferring, false},
                   {interrupted("s1:f1", 100, 300), 0.33, S::failed, false},
                   {chunk("s1:f1", 200, 300), 0.67, S::transferring, false},
                   {completed("s1:f1", 300), 1, S::complete, true}}},
        // Cut after its last byte: the next session open finds the part file
        // whole and reports it complete without an upload.
        EventCase{"cutWholeThenCompletedAtSessionOpen",
                  {{chunk("s1:f1", 300, 300), 0.99, S::transferring, false},
                   {interrupted("s1:f1", 300, 300), 0.99, S::failed, false},
                   {completed("s1:f1", 300), 1, S::complete, true}}},
        EventCase{"hashMismatchStartsOver",
                  {{chunk("s1:f1", 300, 300), 0.99, S::transferring, false},
                   {interrupted("s1:f1", 0, 300), 0, S::failed, false}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Receiving, RowTrimmedFromTheHistoryComesBackOnItsNextEvent) {
    deliver(chunk("s1:f1", 10, 300));
    h.home.state->update([](HomeFields &f) {
        // 100 complete outgoing rows push the incoming row out of the history.
        for (int i = 0; i < 100; ++i) addToHistory(f.transfers, outgoingRow(QString::number(i), S::complete));
    });
    EXPECT_EQ(rowWithId(h.fields(), "s1:f1"), nullptr);
    // The next event brings the row back at the front with the new byte count, while the history
    // stays at 100 rows.
    deliver(chunk("s1:f1", 20, 300));
    EXPECT_EQ(h.fields().transfers.size(), 100);
    EXPECT_EQ(h.fields().transfers.first()->id, QStringLiteral("s1:f1"));
    EXPECT_EQ(h.fields().transfers.first()->transferredBytes, 20);
}

TEST_F(Receiving, LastIncomingRowEndingStartsTheFinishedBlink) {
    deliver(chunk("s1:f1", 10, 300));
    // With one row still in flight the blink must not run; it starts once that last incoming row
    // has failed.
    EXPECT_FALSE(h.home.state->finishedBlink().active());
    deliver(interrupted("s1:f1", 10, 300));
    EXPECT_TRUE(h.home.state->finishedBlink().active()) << "a failed row is no longer in flight";
}

// Turning receiving on sets the switch before the identity loads (so the load
// opens the listener), advertises once, and notes only a load that worked.
struct SwitchCase {
    const char *name;
    bool receiving;
    bool identityFailed;
    int identityFailures;
    bool stopAdvertisingFails;
    // expected
    bool receivingAfter;
    bool identityFailedAfter;
    QList<bool> loads; // the receiving flag of each identity load
    QStringList advertising;
    // How many times the transfer service was restarted, which switching off does once.
    int restarts;
    QStringList notes;
    QStringList popups;
};

class Switch : public Receiving, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switch, TurnsReceivingOnOrOff) {
    const SwitchCase c = GetParam();
    // The switch and the identity flag start as the case says. The fakes' records are cleared
    // next, so only the toggle's own effects are compared.
    h.home.state->update([&c](HomeFields &f) {
        f.receiving = c.receiving;
        f.identityFailed = c.identityFailed;
    });
    h.transfer->identityLoads.clear();
    h.transfer->identityFailures = c.identityFailures;
    h.transfer->restarts = 0;
    h.advertiser->calls.clear();
    h.advertiser->stopFails = c.stopAdvertisingFails;
    h.dialogs->notes.clear();
    h.dialogs->popups.clear();

    // Not awaited; the settle after it runs the toggle to its end.
    receiving().toggleReceiving();
    h.settle();
    EXPECT_EQ(h.fields().receiving, c.receivingAfter);
    EXPECT_EQ(h.fields().identityFailed, c.identityFailedAfter);
    EXPECT_EQ(h.transfer->identityLoads, c.loads);
    EXPECT_EQ(h.advertiser->calls, c.advertising);
    EXPECT_EQ(h.transfer->restarts, c.restarts);
    EXPECT_EQ(h.dialogs->notes, c.notes);
    EXPECT_EQ(h.dialogs->popups, c.popups);
}

const QString onNote = QStringLiteral("Receiving is on. This device can accept files again.");
const QString offNote = QStringLiteral("Receiving is off. This device is no longer accepting files.");
const QString startFailed = QStringLiteral("Could not start receiving.");

// Switching off restarts the server once and stops advertising, and still notes "off" when the
// stop fails. A failing identity leaves the switch on with identityFailed set: it shows a popup
// instead of a note and advertises nothing. A later switch-on with a working identity clears the
// flag.
INSTANTIATE_TEST_SUITE_P(
    Home, Switch,
    ::testing::Values(
        SwitchCase{"off", true, false, 0, false, false, false, {}, {"stop"}, 1, {offNote}, {}},
        SwitchCase{"offWhenAdvertisingCannotStop", true, false, 0, true, false, false, {}, {"stop"}, 1, {offNote}, {}},
        SwitchCase{"on", false, false, 0, false, true, false, {true}, {"start local-device"}, 0, {onNote}, {}},
        SwitchCase{"onWithAFailingIdentity", false, false, 1, false, true, true, {true}, {}, 0, {}, {startFailed}},
        SwitchCase{"retryAfterAFailedIdentity", true, true, 0, false, true, false, {true}, {"start local-device"}, 0,
                   {onNote}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Receiving, SwitchingOffStopsTheServerItselfAndFailsItsIncomingRows) {
    // An incoming row in flight and an outgoing row both exist when receiving is switched off.
    deliver(chunk("s1:f1", 10, 300));
    h.home.state->update([](HomeFields &f) { addToHistory(f.transfers, outgoingRow("send", S::transferring)); });
    run(receiving().toggleReceiving());
    EXPECT_EQ(rowWithId(h.fields(), "s1:f1")->status, S::failed);
    // Only incoming rows fail; the outgoing row keeps its status.
    EXPECT_EQ(rowWithId(h.fields(), "send")->status, S::transferring) << "sends are not the server's";
}

TEST_F(Receiving, SwitchingOffDuringALoadLeavesNoListenerOpen) {
    h.home.state->update([](HomeFields &f) { f.receiving = false; });
    // The identity load takes 100 ms of fake time, so the switch can be turned off while it runs.
    h.transfer->identityDelay = 100ms;
    h.transfer->steps.clear();
    receiving().toggleReceiving(); // on: the load starts with receiving on
    h.settle();
    receiving().toggleReceiving(); // off while it runs
    h.settle();
    h.clock.advance(100ms);
    h.settle();
    EXPECT_FALSE(h.fields().receiving);
    const QStringList steps = h.transfer->steps;
    ASSERT_TRUE(steps.contains("loaded"));
    // Some restart comes after the slow load finished, so the listener that the load opened does
    // not stay open.
    EXPECT_TRUE(steps.mid(steps.lastIndexOf("loaded")).contains("restart")) << steps.join(", ").toStdString();
    EXPECT_EQ(h.advertiser->calls.last(), QStringLiteral("stop"));
}

TEST_F(Receiving, ReceiveCodeOnlyWhileReceivingWithAnIdentity) {
    run(receiving().showReceive());
    // The fake identity's fingerprint is 64 'a' characters.
    EXPECT_EQ(h.receiveCode->shownFingerprints, QStringList{QString(64, 'a')});

    h.home.state->update([](HomeFields &f) { f.localPeer.reset(); });
    // With no local peer nothing is shown and no note is given.
    run(receiving().showReceive());
    EXPECT_EQ(h.receiveCode->shownFingerprints.size(), 1) << "no identity yet: nothing";
    EXPECT_TRUE(h.dialogs->notes.isEmpty());

    h.home.state->update([](HomeFields &f) { f.receiving = false; });
    // With receiving off, a note asks for it to be switched on instead of showing the code.
    run(receiving().showReceive());
    EXPECT_EQ(h.dialogs->notes, QStringList{"Receiving is off. Turn it on before showing your QR code."});
}

struct ResetCase {
    const char *name;
    bool answer;
    bool resetFails;
    int identityFailures;
    // expected
    QStringList shownAfterReset; // fingerprints the code shows after the first
    bool peersCleared;
    QStringList notes;
    QStringList popups;
};

class Reset : public Receiving, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(Reset, AsksThenMakesANewIdentityAndShowsTheCodeOnlyWithIt) {
    const ResetCase c = GetParam();
    h.home.state->update([](HomeFields &f) {
        f.peers = {peerNamed("p1", QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC))};
        f.selectedPeerId = QStringLiteral("p1");
        f.lastDeviceId = QStringLiteral("p1");
    });
    deliver(chunk("s1:f1", 10, 300));
    h.receivingDialogs->resetAnswer = c.answer;
    h.transfer->resetFails = c.resetFails;
    h.transfer->identityFailures = c.identityFailures;
    // The receive code view asks for one reset, which leads to the reset question.
    h.receiveCode->resetRequests = 1;

    receiving().showReceive();
    h.settle();
    EXPECT_EQ(h.receivingDialogs->resetQuestions, 1);
    EXPECT_EQ(h.receiveCode->shownFingerprints.mid(1), c.shownAfterReset);
    EXPECT_EQ(h.fields().peers.isEmpty(), c.peersCleared);
    // The selected peer is cleared exactly when the peers are.
    EXPECT_EQ(!h.fields().selectedPeerId, c.peersCleared);
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("p1")) << "the last device stays";
    if (c.peersCleared) {
        EXPECT_EQ(h.preferences.getString(QStringLiteral("saved_peers")), QStringLiteral("[]"));
        // A reset that went through also restarted the server, which fails the incoming row
        // delivered above.
        EXPECT_EQ(rowWithId(h.fields(), "s1:f1")->status, S::failed) << "the reset stopped the server";
    }
    EXPECT_EQ(h.dialogs->notes, c.notes);
    EXPECT_EQ(h.dialogs->popups, c.popups);
}

// Declining shows the code again with the old identity, 'a'. A reset that worked shows the new
// identity, 'b', and notes it. If the new identity then fails, the peers are already gone, no code
// is shown and the start failure pops up. A failing reset keeps the peers and shows its own popup.
INSTANTIATE_TEST_SUITE_P(
    Home, Reset,
    ::testing::Values(
        ResetCase{"declined", false, false, 0, {QString(64, 'a')}, false, {}, {}},
        ResetCase{"done", true, false, 0, {QString(64, 'b')}, true,
                  {"Connection reset. Pair other devices again to send or receive."}, {}},
        ResetCase{"newIdentityFails", true, false, 1, {}, true, {}, {startFailed}},
        ResetCase{"resetFails", true, true, 0, {}, false, {}, {"Could not reset the connection. Try again."}}),
    [](const auto &info) { return std::string(info.param.name); });

struct NameCase {
    const char *name;
    std::optional<QString> typed;
    bool saveFails;
    // expected
    QStringList saved;
    QString deviceName;
    int loads;
    QStringList notes;
};

class DeviceName : public Receiving, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DeviceName, StoresTheTrimmedNameAndLoadsTheIdentityWithIt) {
    const NameCase c = GetParam();
    h.receivingDialogs->nameAnswer = c.typed;
    h.transfer->nameSaveFails = c.saveFails;
    h.transfer->identityLoads.clear();
    run(receiving().editDeviceName());
    // The name question shows the current name, which is "Device local-device" in the harness.
    EXPECT_EQ(h.receivingDialogs->askedNames, QStringList{"Device local-device"});
    EXPECT_EQ(h.transfer->savedNames, c.saved);
    EXPECT_EQ(h.fields().deviceName, c.deviceName);
    EXPECT_EQ(h.fields().localPeer->deviceName(), c.deviceName);
    // The identity is loaded again only when a new name was saved.
    EXPECT_EQ(h.transfer->identityLoads.size(), c.loads);
    EXPECT_EQ(h.dialogs->notes, c.notes);
    EXPECT_EQ(h.fields().receivedFolderChange, FolderChangeState::none);
}

const QString nameNote = QStringLiteral("Device name updated. Show a new QR code to share it.");
// Surrounding spaces are trimmed before saving. A name of spaces only, a cancelled question or a
// failing save store nothing, leave the name as it was and give no note.
INSTANTIATE_TEST_SUITE_P(
    Home, DeviceName,
    ::testing::Values(NameCase{"trimmed", QStringLiteral("  Studio Mac "), false, {"Studio Mac"}, "Studio Mac", 1, {nameNote}},
                      NameCase{"spacesOnly", QStringLiteral("   "), false, {}, "Device local-device", 0, {}},
                      NameCase{"cancelled", std::nullopt, false, {}, "Device local-device", 0, {}},
                      NameCase{"storeFails", QStringLiteral("Studio"), true, {}, "Device local-device", 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The harness's received folder before any change.
const QString oldFolder = QStringLiteral("/home/user/Documents/Quaylet");

struct FolderCase {
    const char *name;
    std::optional<QString> chosen;
    bool receiving;
    // How many entries the fake's carry leaves behind in the old folder.
    int carryLeft;
    bool carryFails;
    // expected
    QStringList steps;
    QStringList notes;
    QStringList popups;
    bool switchesToReceived;
};

class FolderChange : public Receiving, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderChange, StopsTheServerCarriesTheFilesAndStartsAgainWhileReceiving) {
    const FolderCase c = GetParam();
    h.transfer->chosenFolder = c.chosen;
    h.transfer->carryLeft = c.carryLeft;
    h.transfer->carryFails = c.carryFails;
    h.transfer->steps.clear();
    h.dialogs->notes.clear();
    // A subfolder, a category and two picked files, one queued and one selected, which a change
    // that goes through must reset.
    h.home.state->update([&c](HomeFields &f) {
        f.receiving = c.receiving;
        f.receivedSubfolder = QStringLiteral("Bob");
        f.receivedCategory = FileCategory::docs;
        PickedFile queued;
        queued.id = QStringLiteral("q");
        queued.queued = true;
        PickedFile selected;
        selected.id = QStringLiteral("s");
        f.picked = {queued, selected};
    });
    // Not awaited: the dialog fake keeps a popup open, so the task may not end; settling runs it
    // as far as it goes.
    receiving().chooseDesktopReceivedFolder(); // a popup stays open
    h.settle();
    EXPECT_EQ(h.transfer->steps, c.steps);
    EXPECT_EQ(h.dialogs->notes, c.notes);
    EXPECT_EQ(h.dialogs->popups, c.popups);
    if (c.switchesToReceived) {
        EXPECT_EQ(h.fields().receivedFolder, c.chosen);
        EXPECT_EQ(h.fields().deskSource, DeskSource::received);
        // After a change the desk shows the received folder from its top, with every category.
        EXPECT_EQ(h.fields().receivedSubfolder, QString());
        EXPECT_EQ(h.fields().receivedCategory, FileCategory::all);
        ASSERT_EQ(h.fields().picked.size(), 1) << "the selection goes, the send queue stays";
        EXPECT_TRUE(h.fields().picked.first().queued);
    } else {
        EXPECT_EQ(h.fields().receivedFolder, oldFolder);
        EXPECT_EQ(h.fields().picked.size(), 2);
    }
}

const QString storedIn = QStringLiteral("Received files will be stored in /media/disk/In.");
// Choosing the same folder restarts and reloads but carries nothing. With receiving off there is
// no load after the setting. Entries left behind are counted in the note. A failed carry saves no
// setting and loads the identity again in the old folder.
INSTANTIATE_TEST_SUITE_P(
    Home, FolderChange,
    ::testing::Values(
        FolderCase{"cancelled", std::nullopt, true, 0, false, {}, {}, {}, false},
        FolderCase{"sameFolder", oldFolder, true, 0, false, {"restart", "setting", "load", "loaded"},
                   {"Received files will be stored in " + oldFolder + "."}, {}, true},
        // The setting follows the carry, so a carry cut on its way never
        // leaves the setting on a folder the files are not in.
        FolderCase{"otherFolder", QStringLiteral("/media/disk/In"), true, 0, false,
                   {"restart", "carry", "setting", "load", "loaded"}, {storedIn}, {}, true},
        FolderCase{"otherFolderWhileOff", QStringLiteral("/media/disk/In"), false, 0, false, {"restart", "carry", "setting"},
                   {storedIn}, {}, true},
        FolderCase{"someEntriesStay", QStringLiteral("/media/disk/In"), false, 2, false, {"restart", "carry", "setting"},
                   {storedIn + " 2 items could not be moved and stayed in " + oldFolder + "."}, {}, true},
        // Nothing moved: the setting stays and receiving goes on in the old folder.
        FolderCase{"carryFails", QStringLiteral("/media/disk/In"), true, 0, true, {"restart", "carry", "load", "loaded"}, {},
                   {"Could not change the received folder."}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Receiving, FolderChangeIsRefusedWhileATransferRuns) {
    h.transfer->chosenFolder = QStringLiteral("/media/disk/In");
    h.transfer->steps.clear();
    deliver(chunk("s1:f1", 10, 300));
    run(receiving().chooseDesktopReceivedFolder());
    EXPECT_EQ(h.dialogs->notes, QStringList{"Wait for the current transfer to finish first."});
    // The refusal comes before the folder panel opens, and nothing was restarted or carried.
    EXPECT_EQ(h.transfer->chooses, 0);
    EXPECT_TRUE(h.transfer->steps.isEmpty());
}

const QString waitingNote =
    QStringLiteral("Waiting up to 10 seconds for incoming files to finish before changing the folder\u2026");
// The same refusal text as when the 10 s wait runs out.
const QString refusedNote = QStringLiteral("Wait for the current transfer to finish first.");

// What is open while the folder panel is: idle connections, and uploads that
// end after `uploadEndsAfterMs` (from the panel's answer; -1: never).
struct FolderWaitCase {
    const char *name;
    int connections;
    int uploads;
    // Milliseconds after the panel answered; -1 never matches the loop's steps, which are
    // multiples of 250.
    int uploadEndsAfterMs;
    // expected
    bool changes;
    QStringList notes;
};

class FolderChangeWait : public Receiving, public ::testing::WithParamInterface<FolderWaitCase> {};

TEST_P(FolderChangeWait, WaitsForUploadsAtMostTenSecondsAndOtherwiseChangesNothing) {
    const FolderWaitCase &c = GetParam();
    h.transfer->chosenFolder = QStringLiteral("/media/disk/In");
    // The panel answers after 5 s of fake time, so connections and uploads can open while it is
    // shown.
    h.transfer->chooseDelay = 5s;
    h.transfer->steps.clear();
    receiving().chooseDesktopReceivedFolder();
    h.settle();
    // A peer connects while the panel is open.
    h.transfer->connections = c.connections;
    h.transfer->uploads = c.uploads;
    // A running upload also has its incoming row in flight.
    if (c.uploads > 0) deliver(chunk("s2:f1", 10, 300));
    h.clock.advance(5s);
    h.settle();
    for (int ms = 0; ms < 12'000; ms += 250) {
        // At that step the upload ends and its completion is delivered, as the server would report
        // it.
        if (ms == c.uploadEndsAfterMs) {
            h.transfer->uploads = 0;
            deliver(completed("s2:f1", 300));
        }
        // While an upload runs nothing is restarted, and within the first 10 s the folder card
        // shows the wait.
        if (h.transfer->uploads > 0) {
            EXPECT_EQ(h.transfer->restarts, 0) << "no upload is cut, at " << ms << " ms";
            if (ms < 10'000) {
                EXPECT_EQ(h.fields().receivedFolderChange, FolderChangeState::waiting) << "the card shows the wait, at " << ms << " ms";
            }
        }
        h.clock.advance(250ms);
        h.settle();
    }
    if (c.changes) {
        EXPECT_EQ(h.transfer->steps, (QStringList{"restart", "carry", "setting", "load", "loaded"}));
        EXPECT_EQ(h.fields().receivedFolder, QStringLiteral("/media/disk/In"));
    } else {
        EXPECT_TRUE(h.transfer->steps.isEmpty()) << h.transfer->steps.join(", ").toStdString();
        EXPECT_EQ(h.fields().receivedFolder, oldFolder);
        EXPECT_EQ(h.transfer->folder, oldFolder);
    }
    EXPECT_EQ(h.dialogs->notes, c.notes);
}

// Idle connections let the change go through with no wait note. An upload ending 4 s into the wait
// lets it go through after the wait note. One still open, or ending at 10,250 ms, just past the 10
// s limit, is refused and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Home, FolderChangeWait,
    ::testing::Values(FolderWaitCase{"idleConnectionsAreNoUpload", 2, 0, -1, true, {storedIn}},
                      FolderWaitCase{"uploadEndsWithinTheWait", 1, 1, 4000, true, {waitingNote, storedIn}},
                      FolderWaitCase{"uploadStillOpenAfterTenSeconds", 1, 1, -1, false, {waitingNote, refusedNote}},
                      FolderWaitCase{"uploadEndsJustTooLate", 1, 1, 10'250, false, {waitingNote, refusedNote}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Receiving, ASecondChangeWhileOneWaitsIsRefusedAndTheFirstAloneChanges) {
    h.transfer->chosenFolder = QStringLiteral("/media/disk/D");
    // An upload is running, so the first change waits.
    h.transfer->uploads = 1;
    h.transfer->steps.clear();
    receiving().chooseDesktopReceivedFolder();
    h.settle();
    ASSERT_EQ(h.dialogs->notes, QStringList{waitingNote});
    h.transfer->chosenFolder = QStringLiteral("/media/disk/E");
    // A second change while the first waits is refused without a second folder panel.
    run(receiving().chooseDesktopReceivedFolder());
    EXPECT_EQ(h.dialogs->notes.last(), refusedNote);
    EXPECT_EQ(h.transfer->chooses, 1) << "no second folder panel";

    // The upload ends; one 250 ms tick lets the waiting change carry the files to D.
    h.transfer->uploads = 0;
    h.clock.advance(250ms);
    h.settle();
    EXPECT_EQ(h.transfer->carries, QStringList{oldFolder + " -> /media/disk/D"});
    EXPECT_EQ(h.transfer->folder, QStringLiteral("/media/disk/D"));
    EXPECT_EQ(h.fields().receivedFolder, QStringLiteral("/media/disk/D"));

    // Once it is done, the next change may go ahead.
    run(receiving().chooseDesktopReceivedFolder());
    // chosenFolder is E by now, so the change that follows goes to E.
    EXPECT_EQ(h.transfer->folder, QStringLiteral("/media/disk/E"));
}

TEST_F(Receiving, AQuitWhileTheChangeWaitsLeavesTheOldFolderEverywhere) {
    h.transfer->chosenFolder = QStringLiteral("/media/disk/In");
    h.transfer->uploads = 1;
    h.transfer->steps.clear();
    receiving().chooseDesktopReceivedFolder();
    h.settle();
    h.clock.advance(3s);
    h.settle();
    // The home controllers are disposed while the change waits; afterwards the upload ends and 15
    // s pass.
    h.home.startup->dispose();
    h.transfer->uploads = 0;
    h.clock.advance(15s);
    h.settle();
    EXPECT_TRUE(h.transfer->steps.isEmpty()) << h.transfer->steps.join(", ").toStdString();
    EXPECT_EQ(h.transfer->folder, oldFolder);
    EXPECT_EQ(h.fields().receivedFolder, oldFolder);
    // A waiting change wrote no carry note, so a next start has nothing to finish.
    EXPECT_FALSE(h.preferences.containsKey(QStringLiteral("received_folder_carry"))) << "nothing for the next start to finish";
}

// The folder setting names the new folder only once the files are in it;
// until then a note in the preferences tells a next start where they go.
TEST_F(Receiving, WhileTheFilesAreCarriedASecondChangeIsRefusedAndAQuitLeavesTheCarryToTheNextStart) {
    const QString carryKey = QStringLiteral("received_folder_carry");
    h.transfer->chosenFolder = QStringLiteral("/media/disk/In");
    // The carry takes 5 s of fake time, so the change is caught halfway.
    h.transfer->carryDelay = 5s;
    h.transfer->steps.clear();
    receiving().chooseDesktopReceivedFolder();
    h.settle();
    // The server was restarted and the carry began, but neither the setting nor the transfer
    // service's folder has moved yet.
    EXPECT_EQ(h.transfer->steps, (QStringList{"restart", "carry"}));
    EXPECT_EQ(h.fields().receivedFolderChange, FolderChangeState::carrying);
    EXPECT_EQ(h.fields().receivedFolder, oldFolder);
    EXPECT_EQ(h.transfer->folder, oldFolder);
    // The note must already be in the preferences while the files are carried.
    const std::optional<QString> carryNote = h.preferences.getString(carryKey);
    ASSERT_TRUE(carryNote);
    h.transfer->chosenFolder = QStringLiteral("/media/disk/E");
    run(receiving().chooseDesktopReceivedFolder());
    EXPECT_EQ(h.dialogs->notes.last(), refusedNote);
    EXPECT_EQ(h.transfer->chooses, 1) << "no second folder panel";

    // The application ends here; the next start carries the rest first.
    Harness next;
    next.preferences.setString(carryKey, *carryNote);
    next.start();
    EXPECT_EQ(next.transfer->carries, QStringList{oldFolder + " -> /media/disk/In"});
    EXPECT_EQ(next.transfer->folder, QStringLiteral("/media/disk/In"));
    EXPECT_EQ(next.fields().receivedFolder, QStringLiteral("/media/disk/In"));

    // Had it not ended, the change finishes on its own.
    h.clock.advance(5s);
    h.settle();
    EXPECT_EQ(h.transfer->steps, (QStringList{"restart", "carry", "setting", "load", "loaded"}));
    EXPECT_EQ(h.fields().receivedFolder, QStringLiteral("/media/disk/In"));
    EXPECT_EQ(h.fields().receivedFolderChange, FolderChangeState::none);
    EXPECT_FALSE(h.preferences.containsKey(carryKey));
    EXPECT_EQ(h.dialogs->notes.last(), storedIn);
}

// The application ended while the files were on their way: the next start
// carries the rest and records the new folder before it looks at any file.
TEST(ReceivingStartup, AFolderChangeCutWhileCarryingIsFinishedAtTheNextStart) {
    Harness h;
    // The carry note records the old and the new folder as JSON.
    h.preferences.setString(QStringLiteral("received_folder_carry"),
                            QStringLiteral(R"({"from":"/home/user/Documents/Quaylet","to":"/media/disk/In"})"));
    h.start();
    // The carry comes first in start-up, then the setting, then the identity load.
    EXPECT_EQ(h.transfer->steps.mid(0, 3), (QStringList{"carry", "setting", "load"}));
    EXPECT_EQ(h.transfer->carries, QStringList{"/home/user/Documents/Quaylet -> /media/disk/In"});
    EXPECT_EQ(h.fields().receivedFolder, QStringLiteral("/media/disk/In"));
    EXPECT_FALSE(h.preferences.containsKey(QStringLiteral("received_folder_carry")));
    EXPECT_TRUE(h.dialogs->popups.isEmpty());
}

TEST(ReceivingStartup, ACutFolderChangeThatStillCannotBeCarriedIsShownAndTriedAgainNextTime) {
    Harness h;
    h.preferences.setString(QStringLiteral("received_folder_carry"),
                            QStringLiteral(R"({"from":"/home/user/Documents/Quaylet","to":"/media/disk/In"})"));
    // The carry at start-up fails, so the note must survive for the next start.
    h.transfer->carryFails = true;
    h.start();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not change the received folder."});
    EXPECT_TRUE(h.preferences.containsKey(QStringLiteral("received_folder_carry")));
    EXPECT_EQ(h.transfer->folder, QStringLiteral("/home/user/Documents/Quaylet"));
    // Start-up goes on once the popup is closed, with the old folder.
    h.dialogs->closePopup();
    EXPECT_EQ(h.fields().receivedFolder, QStringLiteral("/home/user/Documents/Quaylet")) << "start-up goes on";
}

TEST_F(Receiving, FolderPanelThatCannotOpenIsShown) {
    h.transfer->chooseFails = true;
    receiving().chooseDesktopReceivedFolder();
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not change the received folder."});
    // A panel that cannot open leaves the server running.
    EXPECT_EQ(h.transfer->restarts, 0);
}

TEST_F(Receiving, OvertakenSlowListingLeavesNoGhost) {
    h.transfer->files = {receivedFile("Bob/a.jpg"), receivedFile("Bob/b.jpg")};
    // The first listing takes 500 ms and the next 10 ms.
    h.transfer->listingDelays = {500ms, 10ms};
    receiving().refreshLibrary(); // reads both files, slowly
    h.settle();
    // a.jpg is gone before the second refresh is asked for, while the first listing still runs.
    h.transfer->files.removeFirst(); // a.jpg is deleted meanwhile
    bool secondDone = false;
    // Invoked at once, this coroutine marks when the second refresh ends, without blocking the
    // test.
    [](ReceivingController &r, bool &done) -> QCoro::Task<void> {
        co_await r.refreshLibrary();
        done = true;
    }(receiving(), secondDone);
    h.clock.advance(500ms);
    h.settle();
    EXPECT_FALSE(secondDone) << "a refresh asked for during a listing waits for the one after it";
    h.clock.advance(10ms);
    h.settle();
    EXPECT_TRUE(secondDone);
    ASSERT_EQ(h.fields().receivedFiles.size(), 1);
    // Only the later listing's result is kept, so the deleted a.jpg does not come back.
    EXPECT_EQ(h.fields().receivedFiles.first().name, QStringLiteral("b.jpg"));
}

TEST_F(Receiving, ThousandCompletionsJoinTheListAndOneListingFollowsThem) {
    const int listings = h.transfer->listings;
    for (int i = 0; i < 1000; ++i) {
        // All 1000 completions are emitted before one settle.
        h.transfer->emitReceived(completed(QStringLiteral("s:%1").arg(i), 10, QStringLiteral("f%1.jpg").arg(i)));
    }
    h.settle();
    EXPECT_EQ(h.fields().receivedFiles.size(), 1) << "the first at once";
    h.clock.advance(500ms);
    h.settle();
    // The rest join in one batch 500 ms after the first.
    EXPECT_EQ(h.fields().receivedFiles.size(), 1000) << "the rest together, half a second later";
    EXPECT_EQ(h.transfer->listings, listings);
    h.clock.advance(1500ms);
    h.settle();
    // One folder listing follows, 2 s after the last arrival: 500 ms plus 1500 ms.
    EXPECT_EQ(h.transfer->listings, listings + 1);
}

// Arrivals every `everyMs` for `forMs`, each listing taking `listingMs`: the
// folder is listed once they have been quiet for 2 s, and while they go on
// every 10 s, or every 20 times the last listing took when that is longer.
struct ArrivalCase {
    const char *name;
    int everyMs;
    int forMs;
    std::vector<int> listingsAtMs; // since the first arrival
    // How long each listing takes in fake time; 0 unless a case sets it.
    int listingMs = 0;
};

class ArrivalListings : public Receiving, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalListings, FollowTheBurstNotEachFile) {
    const ArrivalCase &c = GetParam();
    const int before = h.transfer->listings;
    // Gives the next 100 listings the case's duration.
    h.transfer->listingDelays.assign(100, std::chrono::milliseconds(c.listingMs));
    std::vector<int> listedAt;
    int arrival = 0;
    // Steps of 50 ms from the first arrival until 3 s past the last, which leaves room for the
    // final quiet listing.
    for (int ms = 0; ms <= c.forMs + 3000; ms += 50) {
        if (ms <= c.forMs && ms % c.everyMs == 0) {
            const ReceivedTransfer event = completed(QStringLiteral("s:%1").arg(arrival), 10, QStringLiteral("f%1.jpg").arg(arrival));
            // Each arrival is also put in the fake folder, so a listing finds it.
            h.transfer->files.append(receivedFile(event.relativePath)); // on the disk, for the listings
            h.transfer->emitReceived(event);
            ++arrival;
        }
        h.settle();
        // Records the time of the step in which the listing count grew.
        if (h.transfer->listings - before > int(listedAt.size())) listedAt.push_back(ms);
        h.clock.advance(50ms);
    }
    EXPECT_EQ(listedAt, c.listingsAtMs);
    EXPECT_EQ(h.fields().receivedFiles.size(), arrival) << "the listing does not lose what arrived";
}

// One file is listed 2 s after it arrives. Arrivals every 500 ms until 3000 ms are listed at 5000.
// Steady arrivals until 25 s are listed at 10 s and 20 s, then 2 s after the last. Gaps of 2500 ms
// exceed the 2 s quiet, so each of the arrivals at 0, 2500 and 5000 is followed by a listing 2 s
// later.
INSTANTIATE_TEST_SUITE_P(
    Home, ArrivalListings,
    ::testing::Values(ArrivalCase{"oneFile", 1000, 0, {2000}},
                      ArrivalCase{"shortBurst", 500, 3000, {5000}},
                      ArrivalCase{"steadyFor25s", 1000, 25000, {10000, 20000, 27000}},
                      ArrivalCase{"pausesLongerThanTheQuiet", 2500, 5000, {2000, 4500, 7000}},
                      // After the first second-long listing the next waits 20 s.
                      ArrivalCase{"slowListingsSpreadOut", 1000, 40000, {10000, 20000, 40000, 42000}, 1000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Receiving, ArrivalsJoinNewestFirstAndReplaceTheirOwnEntry) {
    h.transfer->files = {receivedFile("Bob/old.jpg")}; // modified at 1970
    run(receiving().refreshLibrary());
    const qint64 now = h.clock.now().toMSecsSinceEpoch();
    // Sent with the sender's time one minute before now, which orders it among the files.
    deliver(completed("s:1", 10, "taken.jpg", now - 60'000));
    ASSERT_EQ(h.fields().receivedFiles.size(), 2) << "the first arrival joins at once";
    // With no sender's time it sorts first in the list.
    deliver(completed("s:2", 20, "fresh.jpg"));
    deliver(completed("s:3", 30, "older.jpg", now - 120'000));
    // A name starting with a dot never shows up in the names below.
    deliver(completed("s:4", 40, ".hidden"));
    EXPECT_EQ(h.fields().receivedFiles.size(), 2) << "those that follow wait for the rest of the half second";
    h.clock.advance(500ms);
    h.settle();
    QStringList names;
    for (const LocalFile &file : h.fields().receivedFiles) names << file.name;
    EXPECT_EQ(names, (QStringList{"fresh.jpg", "taken.jpg", "older.jpg", "old.jpg"}));
    const LocalFile &taken = h.fields().receivedFiles[1];
    EXPECT_EQ(taken.path, QStringLiteral("/home/user/Documents/Quaylet/Bob/taken.jpg"));
    EXPECT_EQ(taken.relativePath, QStringLiteral("Bob/taken.jpg"));
    EXPECT_EQ(taken.size, 10);
    EXPECT_EQ(taken.modified.toMSecsSinceEpoch(), now - 60'000);

    // older.jpg arrives again with no time and 99 bytes; its entry moves to the front and is
    // replaced, not added.
    deliver(completed("s:5", 99, "older.jpg"));
    h.clock.advance(500ms);
    h.settle();
    names.clear();
    for (const LocalFile &file : h.fields().receivedFiles) names << file.name;
    EXPECT_EQ(names, (QStringList{"older.jpg", "fresh.jpg", "taken.jpg", "old.jpg"})) << "one entry per path";
    EXPECT_EQ(h.fields().receivedFiles.first().size, 99);
}

// Files as "<name>@<time>", newest first.
TEST(ArrivedFiles, MergeKeepsNewestFirstAndOneEntryPerPath) {
    const auto file = [](const QString &name, qint64 time) {
        // The size equals the time, and the path is "/r/" plus the name.
        return LocalFile{name, QStringLiteral("/r/") + name, name, time, QDateTime::fromMSecsSinceEpoch(time, Qt::UTC)};
    };
    const auto shown = [](const QList<LocalFile> &files) {
        QStringList out;
        for (const LocalFile &f : files) out << QStringLiteral("%1@%2").arg(f.name).arg(f.modified.toMSecsSinceEpoch());
        return out;
    };
    struct Case {
        const char *name;
        QList<LocalFile> listed;
        QList<LocalFile> arrivals; // in arrival order
        QStringList expected;
    };
    // Newest first by modification time. Among equal times the later arrival goes before earlier
    // ones and before listed files. A path already present is replaced by its newest arrival.
    const Case cases[] = {
        {"into nothing", {}, {file("a", 1), file("b", 3), file("c", 2)}, {"b@3", "c@2", "a@1"}},
        {"between listed files", {file("x", 9), file("y", 1)}, {file("a", 5), file("b", 0)}, {"x@9", "a@5", "y@1", "b@0"}},
        {"equal times: the arrival first", {file("x", 5)}, {file("a", 5), file("b", 5)}, {"b@5", "a@5", "x@5"}},
        {"one arrival on an equal time", {file("x", 5)}, {file("a", 5)}, {"a@5", "x@5"}},
        {"a listed file received again", {file("x", 9), file("a", 1)}, {file("a", 10)}, {"a@10", "x@9"}},
        {"one path twice: the later stays", {}, {file("a", 1), file("b", 2), file("a", 3)}, {"a@3", "b@2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<LocalFile> files = c.listed;
        // The set of paths goes in alongside the list, and the merge must keep it equal to the
        // paths in the list.
        QSet<QString> paths;
        for (const LocalFile &f : c.listed) paths.insert(f.path);
        quaylet::detail::mergeArrivals(files, paths, c.arrivals);
        EXPECT_EQ(shown(files), c.expected);
        QSet<QString> now;
        for (const LocalFile &f : files) now.insert(f.path);
        EXPECT_EQ(paths, now);
    }
}

TEST_F(Receiving, AFileThatArrivesDuringAListingStaysListed) {
    h.transfer->listingDelays = {500ms};
    // The listing of an empty folder takes 500 ms, and a file arrives meanwhile.
    receiving().refreshLibrary(); // reads an empty folder, slowly
    h.settle();
    deliver(completed("s:1", 10, "a.jpg"));
    h.clock.advance(500ms);
    h.settle();
    ASSERT_EQ(h.fields().receivedFiles.size(), 1);
    // The listing's empty result does not drop the file that arrived during it.
    EXPECT_EQ(h.fields().receivedFiles.first().name, QStringLiteral("a.jpg"));
}

TEST_F(Receiving, FailedListingKeepsTheListAndShowsOnePopup) {
    h.transfer->files = {receivedFile("a.jpg")};
    run(receiving().refreshLibrary());
    h.transfer->listingFails = true;
    receiving().refreshLibrary();
    // Two refreshes while listings fail show one popup, not two.
    receiving().refreshLibrary();
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not read the receiving folder."});
    EXPECT_EQ(h.dialogs->suggestions.last(),
              QStringLiteral("Check that the selected folder is mounted and accessible, or choose another folder."));
    // The previous list stays, and loading is no longer shown.
    EXPECT_EQ(h.fields().receivedFiles.size(), 1);
    EXPECT_FALSE(h.fields().libraryLoading);
}

TEST_F(Receiving, ListingWithOtherNamesCallsTheLibraryHook) {
    int calls = 0;
    receiving().setLibraryChangedHook([&calls] { ++calls; });
    // As before start-up's first library load ended.
    h.home.state->update([](HomeFields &f) { f.mediaLoaded = false; });
    h.transfer->files = {receivedFile("a.jpg")};
    run(receiving().refreshLibrary());
    EXPECT_EQ(calls, 0) << "the photo library was never loaded";
    h.home.state->update([](HomeFields &f) {
        f.mediaLoaded = true;
        f.receivedNamesAtMediaLoad = {QStringLiteral("a.jpg")};
    });
    // A listing with the same names as at the media load does not call the hook; a new name calls
    // it once.
    run(receiving().refreshLibrary());
    EXPECT_EQ(calls, 0);
    h.transfer->files.append(receivedFile("b.jpg"));
    run(receiving().refreshLibrary());
    EXPECT_EQ(calls, 1);
}

TEST_F(Receiving, DisposalEndsTheSubscription) {
    EXPECT_EQ(h.transfer->subscribers(), 1);
    h.home.startup->dispose();
    // Disposing the controllers ends their only subscription to the transfer service.
    EXPECT_EQ(h.transfer->subscribers(), 0);
}

} // namespace
