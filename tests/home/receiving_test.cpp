// The receiving side of the home screen over fakes: incoming rows, the
// switch, the receive code, the reset, the device name, the folder change and
// the listing of received files.
#include "home_fakes.h"

#include "app/home/pairing_controller.h"
#include "app/home/receiving_controller.h"
#include "tests/support/test_support.h"

using namespace hometest;
using namespace quaylet;
using quaylet::detail::ReceivingController;

namespace {

ReceivedTransfer chunk(const QString &id, qint64 bytes, qint64 total) {
    return ReceivedTransfer{id, QStringLiteral("clip.mov"), QStringLiteral("Nearby device"), bytes, total, false, false};
}
ReceivedTransfer completed(const QString &id, qint64 bytes) {
    return ReceivedTransfer{id, QStringLiteral("clip.mov"), QStringLiteral("Nearby device"), bytes, bytes, true, false};
}
ReceivedTransfer interrupted(const QString &id, qint64 bytes, qint64 total) {
    return ReceivedTransfer{id, QStringLiteral("clip.mov"), QStringLiteral("Nearby device"), bytes, total, false, true};
}

LocalFile receivedFile(const QString &relativePath) {
    const QString name = relativePath.section(QLatin1Char('/'), -1);
    return LocalFile{name, QStringLiteral("/r/") + relativePath, relativePath, 10, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
}

std::shared_ptr<TransferItem> rowWithId(const HomeFields &f, const QString &id) {
    for (const auto &row : f.transfers) {
        if (row->id == id) return row;
    }
    return nullptr;
}

std::shared_ptr<TransferItem> outgoingRow(const QString &id, TransferStatus status) {
    auto row = std::make_shared<TransferItem>(id, QStringLiteral("photos"), QStringLiteral("Phone"), 100);
    row->status = status;
    return row;
}

class Receiving : public ::testing::Test {
protected:
    Receiving() {
        h.start();
        h.clock.advance(3s);
        h.settle();
    }
    ReceivingController &receiving() { return *h.home.receiving; }
    void run(QCoro::Task<void> task) {
        testsupport::run(std::move(task));
        h.settle();
    }
    void deliver(const ReceivedTransfer &event) {
        h.transfer->emitReceived(event);
        h.settle();
    }
    Harness h;
};

// Each event in turn, with the row it leaves and whether the received files
// were listed again because of it.
struct EventStep {
    ReceivedTransfer event;
    double progress;
    TransferStatus status;
    bool listsAgain;
};

struct EventCase {
    const char *name;
    std::vector<EventStep> steps;
};

class ReceivedEvents : public Receiving, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ReceivedEvents, BecomeOneRowThatEndsCompleteOrFailed) {
    const QString id = QStringLiteral("s1:f1");
    for (const EventStep &step : GetParam().steps) {
        const int listings = h.transfer->listings;
        deliver(step.event);
        const auto row = rowWithId(h.fields(), id);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->incoming);
        EXPECT_EQ(row->title, QStringLiteral("clip.mov"));
        EXPECT_EQ(row->deviceName, QStringLiteral("Nearby device"));
        EXPECT_NEAR(row->progress, step.progress, 0.005) << "after " << step.event.bytesReceived << " bytes";
        EXPECT_EQ(row->status, step.status) << "after " << step.event.bytesReceived << " bytes";
        EXPECT_EQ(row->transferredBytes, step.event.bytesReceived);
        EXPECT_EQ(h.transfer->listings, listings + (step.listsAgain ? 1 : 0));
    }
    EXPECT_EQ(std::count_if(h.fields().transfers.cbegin(), h.fields().transfers.cend(),
                            [&id](const auto &row) { return row->id == id; }),
              1);
}

using S = TransferStatus;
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
        for (int i = 0; i < 100; ++i) addToHistory(f.transfers, outgoingRow(QString::number(i), S::complete));
    });
    EXPECT_EQ(rowWithId(h.fields(), "s1:f1"), nullptr);
    deliver(chunk("s1:f1", 20, 300));
    EXPECT_EQ(h.fields().transfers.size(), 100);
    EXPECT_EQ(h.fields().transfers.first()->id, QStringLiteral("s1:f1"));
    EXPECT_EQ(h.fields().transfers.first()->transferredBytes, 20);
}

TEST_F(Receiving, LastIncomingRowEndingStartsTheFinishedBlink) {
    deliver(chunk("s1:f1", 10, 300));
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
    int restarts;
    QStringList notes;
    QStringList popups;
};

class Switch : public Receiving, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switch, TurnsReceivingOnOrOff) {
    const SwitchCase c = GetParam();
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
    deliver(chunk("s1:f1", 10, 300));
    h.home.state->update([](HomeFields &f) { addToHistory(f.transfers, outgoingRow("send", S::transferring)); });
    run(receiving().toggleReceiving());
    EXPECT_EQ(rowWithId(h.fields(), "s1:f1")->status, S::failed);
    EXPECT_EQ(rowWithId(h.fields(), "send")->status, S::transferring) << "sends are not the server's";
}

TEST_F(Receiving, SwitchingOffDuringALoadLeavesNoListenerOpen) {
    h.home.state->update([](HomeFields &f) { f.receiving = false; });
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
    EXPECT_TRUE(steps.mid(steps.lastIndexOf("loaded")).contains("restart")) << steps.join(", ").toStdString();
    EXPECT_EQ(h.advertiser->calls.last(), QStringLiteral("stop"));
}

TEST_F(Receiving, ReceiveCodeOnlyWhileReceivingWithAnIdentity) {
    run(receiving().showReceive());
    EXPECT_EQ(h.receiveCode->shownFingerprints, QStringList{QString(64, 'a')});

    h.home.state->update([](HomeFields &f) { f.localPeer.reset(); });
    run(receiving().showReceive());
    EXPECT_EQ(h.receiveCode->shownFingerprints.size(), 1) << "no identity yet: nothing";
    EXPECT_TRUE(h.dialogs->notes.isEmpty());

    h.home.state->update([](HomeFields &f) { f.receiving = false; });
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
    h.receiveCode->resetRequests = 1;

    receiving().showReceive();
    h.settle();
    EXPECT_EQ(h.receivingDialogs->resetQuestions, 1);
    EXPECT_EQ(h.receiveCode->shownFingerprints.mid(1), c.shownAfterReset);
    EXPECT_EQ(h.fields().peers.isEmpty(), c.peersCleared);
    EXPECT_EQ(!h.fields().selectedPeerId, c.peersCleared);
    EXPECT_EQ(h.fields().lastDeviceId, QStringLiteral("p1")) << "the last device stays";
    if (c.peersCleared) {
        EXPECT_EQ(h.preferences.getString(QStringLiteral("saved_peers")), QStringLiteral("[]"));
        EXPECT_EQ(rowWithId(h.fields(), "s1:f1")->status, S::failed) << "the reset stopped the server";
    }
    EXPECT_EQ(h.dialogs->notes, c.notes);
    EXPECT_EQ(h.dialogs->popups, c.popups);
}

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
    EXPECT_EQ(h.receivingDialogs->askedNames, QStringList{"Device local-device"});
    EXPECT_EQ(h.transfer->savedNames, c.saved);
    EXPECT_EQ(h.fields().deviceName, c.deviceName);
    EXPECT_EQ(h.fields().localPeer->deviceName(), c.deviceName);
    EXPECT_EQ(h.transfer->identityLoads.size(), c.loads);
    EXPECT_EQ(h.dialogs->notes, c.notes);
}

const QString nameNote = QStringLiteral("Device name updated. Show a new QR code to share it.");
INSTANTIATE_TEST_SUITE_P(
    Home, DeviceName,
    ::testing::Values(NameCase{"trimmed", QStringLiteral("  Studio Mac "), false, {"Studio Mac"}, "Studio Mac", 1, {nameNote}},
                      NameCase{"spacesOnly", QStringLiteral("   "), false, {}, "Device local-device", 0, {}},
                      NameCase{"cancelled", std::nullopt, false, {}, "Device local-device", 0, {}},
                      NameCase{"storeFails", QStringLiteral("Studio"), true, {}, "Device local-device", 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

const QString oldFolder = QStringLiteral("/home/user/Documents/Quaylet");

struct FolderCase {
    const char *name;
    std::optional<QString> chosen;
    bool receiving;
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
    receiving().chooseDesktopReceivedFolder(); // a popup stays open
    h.settle();
    EXPECT_EQ(h.transfer->steps, c.steps);
    EXPECT_EQ(h.dialogs->notes, c.notes);
    EXPECT_EQ(h.dialogs->popups, c.popups);
    if (c.switchesToReceived) {
        EXPECT_EQ(h.fields().receivedFolder, c.chosen);
        EXPECT_EQ(h.fields().deskSource, DeskSource::received);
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
INSTANTIATE_TEST_SUITE_P(
    Home, FolderChange,
    ::testing::Values(
        FolderCase{"cancelled", std::nullopt, true, 0, false, {}, {}, {}, false},
        FolderCase{"sameFolder", oldFolder, true, 0, false, {"restart", "setting", "load", "loaded"},
                   {"Received files will be stored in " + oldFolder + "."}, {}, true},
        FolderCase{"otherFolder", QStringLiteral("/media/disk/In"), true, 0, false,
                   {"restart", "setting", "carry", "load", "loaded"}, {storedIn}, {}, true},
        FolderCase{"otherFolderWhileOff", QStringLiteral("/media/disk/In"), false, 0, false, {"restart", "setting", "carry"},
                   {storedIn}, {}, true},
        FolderCase{"someEntriesStay", QStringLiteral("/media/disk/In"), false, 2, false, {"restart", "setting", "carry"},
                   {storedIn + " 2 items could not be moved and stayed in " + oldFolder + "."}, {}, true},
        FolderCase{"carryFails", QStringLiteral("/media/disk/In"), true, 0, true, {"restart", "setting", "carry"}, {},
                   {"Could not change the received folder."}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Receiving, FolderChangeIsRefusedWhileATransferRunsAndWaitsOutPeersConnectedMeanwhile) {
    h.transfer->chosenFolder = QStringLiteral("/media/disk/In");
    deliver(chunk("s1:f1", 10, 300));
    run(receiving().chooseDesktopReceivedFolder());
    EXPECT_EQ(h.dialogs->notes, QStringList{"Wait for the current transfer to finish first."});
    EXPECT_FALSE(h.transfer->steps.contains("setting"));
    deliver(completed("s1:f1", 300));

    // An upload begins while the folder panel is open.
    h.transfer->steps.clear();
    h.transfer->chooseDelay = 5s;
    receiving().chooseDesktopReceivedFolder();
    h.settle();
    h.transfer->connections = 1;
    deliver(chunk("s2:f1", 10, 300));
    h.clock.advance(5s);
    h.settle();
    h.clock.advance(10s);
    h.settle();
    EXPECT_FALSE(h.transfer->steps.contains("restart")) << "the upload is not cut";
    h.transfer->connections = 0;
    deliver(completed("s2:f1", 300));
    h.clock.advance(1s);
    h.settle();
    EXPECT_TRUE(h.transfer->steps.contains("restart"));
    EXPECT_EQ(rowWithId(h.fields(), "s2:f1")->status, S::complete);
    EXPECT_EQ(h.fields().receivedFolder, QStringLiteral("/media/disk/In"));
}

TEST_F(Receiving, FolderPanelThatCannotOpenIsShown) {
    h.transfer->chooseFails = true;
    receiving().chooseDesktopReceivedFolder();
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not change the received folder."});
    EXPECT_EQ(h.transfer->restarts, 0);
}

TEST_F(Receiving, OvertakenSlowListingLeavesNoGhost) {
    h.transfer->files = {receivedFile("Bob/a.jpg"), receivedFile("Bob/b.jpg")};
    h.transfer->listingDelays = {500ms, 10ms};
    receiving().refreshLibrary(); // reads both files, slowly
    h.settle();
    h.transfer->files.removeFirst(); // a.jpg is deleted meanwhile
    bool secondDone = false;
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
    EXPECT_EQ(h.fields().receivedFiles.first().name, QStringLiteral("b.jpg"));
}

TEST_F(Receiving, ThousandCompletionsListAtMostTwice) {
    const int listings = h.transfer->listings;
    h.transfer->listingDelays = {50ms};
    for (int i = 0; i < 1000; ++i) h.transfer->emitReceived(completed(QStringLiteral("s:%1").arg(i), 10));
    h.settle();
    h.clock.advance(50ms);
    h.settle();
    EXPECT_LE(h.transfer->listings - listings, 2);
    EXPECT_GE(h.transfer->listings - listings, 1);
}

TEST_F(Receiving, FailedListingKeepsTheListAndShowsOnePopup) {
    h.transfer->files = {receivedFile("a.jpg")};
    run(receiving().refreshLibrary());
    h.transfer->listingFails = true;
    receiving().refreshLibrary();
    receiving().refreshLibrary();
    h.settle();
    EXPECT_EQ(h.dialogs->popups, QStringList{"Could not read the receiving folder."});
    EXPECT_EQ(h.dialogs->suggestions.last(),
              QStringLiteral("Check that the selected folder is mounted and accessible, or choose another folder."));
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
    run(receiving().refreshLibrary());
    EXPECT_EQ(calls, 0);
    h.transfer->files.append(receivedFile("b.jpg"));
    run(receiving().refreshLibrary());
    EXPECT_EQ(calls, 1);
}

TEST_F(Receiving, DisposalEndsTheSubscription) {
    EXPECT_EQ(h.transfer->subscribers(), 1);
    h.home.startup->dispose();
    EXPECT_EQ(h.transfer->subscribers(), 0);
}

} // namespace
