/*
 * Tests BleDiscovery against fake peripheral and central roles, a fake clock and a capture of
 * debug log lines, driving time by hand with drainEvents and clock.advance. The fixture builds one
 * discovery per test, and finish drains queued events and then asserts that a task is ready.
 * Advertising tests check the exact order of remove, add, start and stop calls recorded by the
 * fake peripheral. Scanning tests check which devices are connected, read, disconnected and
 * yielded, and which errors and log lines appear. The timings covered are republishing after 30 s
 * on calls and after 120 s on 15 s ticks, a 10 s limit on advertising starts and connections, and
 * 20 s for a role that never settles.
 */
#include "app/devices/ble_discovery.h"
#include "platform/clock.h"
#include "tests/devices/fake_ble_roles.h"
#include "tests/devices/test_identity.h"
#include "tests/support/test_support.h"

#include <QDebug>
#include <gmock/gmock.h>

using namespace platform;
using namespace quaylet;
using namespace testsupport;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

// The debug log lines written while it lives.
class LogCapture {
public:
    // The lines live in a function-static list because the handler is a captureless lambda turned
    // into a plain function pointer, which cannot reach this object. Clearing the list first keeps
    // out lines from an earlier capture.
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // Only debug messages are kept; other types are dropped and are not passed on to the
            // previous handler.
            if (type == QtDebugMsg) lines() << text;
        });
    }
    // Puts back whichever handler was active when this capture was made.
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList &lines() {
        static QStringList captured;
        return captured;
    }
    // Prefix filter over every captured line, in arrival order. For example, "Quaylet BLE saw"
    // picks out one line per logged advertisement.
    QStringList matching(const QString &prefix) const {
        QStringList found;
        for (const QString &line : lines()) {
            if (line.startsWith(prefix)) found << line;
        }
        return found;
    }

private:
    QtMessageHandler previous_;
};

// Peers share one default id unless one is passed, so two peers made here differ only by name; the
// scan test passes distinct ids.
BleIdentity peerNamed(const QString &name, const QString &id = QStringLiteral("5f0c9d3e-1111-4222-8333-944455556666")) {
    return identityOf(name, id);
}

// The call text FakePeripheral records when addService is given this identity's encoded value.
QString addOf(const BleIdentity &peer) { return QStringLiteral("add ") + peer.encoded; }

// Reasons expected for each unusable adapter state; the errors' message() puts "Bad state: "
// before them.
const QString kTurnedOff = QStringLiteral("Bluetooth is turned off.");
const QString kDenied = QStringLiteral(
    "Bluetooth access was refused. Check that the bluetooth service is running and that your user may use it.");
const QString kUnsupported = QStringLiteral("This device does not support Bluetooth Low Energy.");

// A device whose identity service holds `value`.
FakeBleDevice identityDevice(const QByteArray &value, bool readable = true) {
    // An unrelated service comes first, then the discovery service with another readable
    // characteristic ahead of the identity one. Seeing "read <id> identity" therefore shows the
    // characteristic is picked by UUID, not by position.
    return {{{QStringLiteral("00001801-0000-1000-8000-00805f9b34fb"), {}},
             {detail::serviceUuid,
              {{QStringLiteral("00002a00-0000-1000-8000-00805f9b34fb"), QStringLiteral("other"), true},
               {detail::identityCharacteristicUuid, QStringLiteral("identity"), readable}}}},
            value};
}

// What a scan delivered.
struct ScanLog {
    // Found devices are kept by the display name taken from the emitted JSON. Failures keep the
    // raw exception so a test can rethrow it and inspect its type.
    explicit ScanLog(BleScan &scan) {
        QObject::connect(&scan, &BleScan::found, &scan, [this](const QString &json) { found << deviceNameIn(json); });
        QObject::connect(&scan, &BleScan::failed, &scan, [this](std::exception_ptr e) { errors.push_back(e); });
    }
    QStringList found;
    std::vector<std::exception_ptr> errors;
};

// Member order matters: clock and roles are built before discovery, which is given them, and are
// destroyed after it.
class BleDiscoveryTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeBleRoles roles;
    BleDiscovery discovery{roles, clock, validateTestIdentity};
    LogCapture log;

    template <typename T>
    void finish(QCoro::Task<T> &task) {
        // Queued state reports and continuations run only here. A task that still waits on the
        // clock stays unready, and the assertion fails.
        drainEvents();
        ASSERT_TRUE(task.isReady());
    }
    void startAndFinish(const BleIdentity &peer) {
        auto task = discovery.startAdvertising(peer);
        finish(task);
    }
};

} // namespace

// Blank input gives the bare name. Otherwise runs of whitespace collapse to one space, the ends
// are trimmed and "QL " is prefixed. The result is cut at 21 code points: twenty emoji give "QL "
// plus 18 of them (39 UTF-16 units). The space before a cut-off emoji is kept, so trimming happens
// before the cut.
TEST(BleAdvertisedName, TidiesAndCutsAtCodePoints) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x80"); // outside the BMP: two UTF-16 units
    const struct {
        QString deviceName;
        QString advertised;
    } cases[] = {
        {QStringLiteral(""), QStringLiteral("Quaylet")},
        {QStringLiteral("  \t \n "), QStringLiteral("Quaylet")},
        {QStringLiteral("  Anna's \t  Work\n\nLaptop  "), QStringLiteral("QL Anna's Work Laptop")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyzABCD"), QStringLiteral("QL abcdefghijklmnopqr")},
        {emoji.repeated(20), QStringLiteral("QL ") + emoji.repeated(18)},
        {QStringLiteral("12345678901234567 ") + emoji, QStringLiteral("QL 12345678901234567 ")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(detail::advertisedName(c.deviceName), c.advertised) << c.deviceName.toStdString();
    }
}

TEST_F(BleDiscoveryTest, FirstPublicationWaitsForThePeripheralThenAddsTheServiceAndAdvertises) {
    // With no first state the peripheral stays unknown, so the publication waits and makes no call
    // until poweredOn arrives.
    roles.peripheralFirstState.reset();
    const BleIdentity peer = peerNamed(QStringLiteral("Desk"));
    auto task = discovery.startAdvertising(peer);
    drainEvents();
    EXPECT_FALSE(task.isReady());
    ASSERT_NE(roles.peripheral, nullptr);
    EXPECT_TRUE(roles.peripheral->calls.isEmpty());

    roles.peripheral->report(BleState::poweredOn);
    finish(task);
    // The first publication removes every service before adding its own, then advertises the
    // tidied name.
    EXPECT_THAT(roles.peripheral->calls, ElementsAre(QStringLiteral("remove"), addOf(peer), QStringLiteral("start QL Desk")));
    EXPECT_EQ(roles.peripheral->lastService, (QStringList{detail::serviceUuid, detail::identityCharacteristicUuid}));
    // Advertised UUIDs: the short-form service UUID, expanded, and then the full service UUID.
    EXPECT_EQ(roles.peripheral->lastUuids, (QStringList{QStringLiteral("0000fd9e-0000-1000-8000-00805f9b34fb"),
                                                        QStringLiteral("de82a5aa-9d67-4c95-ae8a-3b9ea7e12710")}));
    EXPECT_EQ(log.matching(QStringLiteral("Quaylet Bluetooth advertising started.")).size(), 1);
    // Only the peripheral was made; advertising never creates a central.
    EXPECT_EQ(roles.made, 1);
}

// A call within 30 s of the last publication changes nothing. Ticks every 15 s republish only once
// 120 s have passed.
TEST_F(BleDiscoveryTest, RepublishesAfter30SecondsOnCallsAndAfter120SecondsOnTicks) {
    const BleIdentity peer = peerNamed(QStringLiteral("Desk"));
    startAndFinish(peer);
    FakePeripheral &p = *roles.peripheral;
    p.calls.clear();

    clock.advance(29s); // one tick on the way (15 s): far from 120 s
    startAndFinish(peer);
    EXPECT_TRUE(p.calls.isEmpty());

    clock.advance(2s); // 31 s since the publication
    startAndFinish(peer);
    // Past 30 s with the same identity, advertising is only restarted; the service is neither
    // removed nor added again.
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("stop"), QStringLiteral("start QL Desk")));
    p.calls.clear();

    // Published at 31 s; ticks every 15 s from 0 s; the first tick at least
    // 120 s later is the one at 165 s.
    clock.advance(164s - 31s);
    EXPECT_TRUE(p.calls.isEmpty());
    clock.advance(1s);
    // The tick at 165 s is 134 s after the publication at 31 s and republishes.
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("stop"), QStringLiteral("start QL Desk")));
    p.calls.clear();

    // A renamed device rebuilds the service.
    const BleIdentity renamed = peerNamed(QStringLiteral("Desk 2"));
    startAndFinish(renamed);
    // A changed identity value stops advertising and rebuilds the service before starting again.
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("stop"), QStringLiteral("remove"), addOf(renamed),
                                     QStringLiteral("start QL Desk 2")));
}

TEST_F(BleDiscoveryTest, APeripheralThatTurnsOffAndOnIsRebuiltWithoutAnyCall) {
    const BleIdentity peer = peerNamed(QStringLiteral("Desk"));
    startAndFinish(peer);
    FakePeripheral &p = *roles.peripheral;
    p.calls.clear();

    p.report(BleState::poweredOff);
    drainEvents();
    // Losing power records nothing: no stop is sent to a powered-off adapter.
    EXPECT_TRUE(p.calls.isEmpty());
    p.report(BleState::poweredOn);
    drainEvents();
    // Advertising stopped with the adapter, so it is not stopped again.
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("remove"), addOf(peer), QStringLiteral("start QL Desk")));
}

TEST_F(BleDiscoveryTest, StopWhileThePublicationWaitsForTheAdapterEndsItWithoutAdvertising) {
    roles.peripheralFirstState.reset();
    auto start = discovery.startAdvertising(peerNamed(QStringLiteral("Desk")));
    drainEvents();
    auto stop = discovery.stopAdvertising();
    drainEvents();
    EXPECT_FALSE(stop.isReady()); // waits for the publication in progress

    roles.peripheral->report(BleState::poweredOn);
    finish(start);
    finish(stop);
    // The pending stop wins: once the adapter is on, the publication ends with no call at all.
    EXPECT_TRUE(roles.peripheral->calls.isEmpty());
    clock.advance(300s);
    EXPECT_TRUE(roles.peripheral->calls.isEmpty());
    // No tick timer remains, so nothing republishes later.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(BleDiscoveryTest, StopAndDisposeStopAdvertisingAndKeepTheServiceForTheNextPublication) {
    const BleIdentity peer = peerNamed(QStringLiteral("Desk"));
    startAndFinish(peer);
    FakePeripheral &p = *roles.peripheral;
    p.calls.clear();
    auto stop = discovery.stopAdvertising();
    finish(stop);
    // Stop sends only stop and cancels the tick timer.
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("stop")));
    EXPECT_EQ(clock.pendingTimers(), 0);

    p.calls.clear();
    startAndFinish(peer); // the service is replaced: its state was forgotten
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("remove"), addOf(peer), QStringLiteral("start QL Desk")));

    p.calls.clear();
    // After dispose, later publications, state changes and ticks record nothing; the only call is
    // dispose's own stop.
    auto dispose = discovery.dispose();
    finish(dispose);
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("stop")));
    startAndFinish(peer);
    p.report(BleState::poweredOff);
    p.report(BleState::poweredOn);
    clock.advance(300s);
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("stop")));
}

TEST_F(BleDiscoveryTest, AnAdvertisingStartPastTheLimitFailsAndIsStoppedWhenItLateSucceeds) {
    startAndFinish(peerNamed(QStringLiteral("Desk")));
    FakePeripheral &p = *roles.peripheral;
    p.holdStarts = true;
    p.calls.clear();
    // This moves past the 30 s window, so the next call restarts advertising.
    clock.advance(31s);
    auto task = discovery.startAdvertising(peerNamed(QStringLiteral("Desk")));
    // The start is allowed 10 s. One millisecond short it is still pending, and at 10 s it fails
    // and is logged.
    clock.advance(9999ms);
    EXPECT_FALSE(task.isReady());
    clock.advance(1ms);
    finish(task);
    EXPECT_THAT(log.matching(QStringLiteral("Quaylet could not advertise")),
                ElementsAre(QStringLiteral("Quaylet could not advertise over Bluetooth: the Bluetooth stack did not start advertising")));
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("stop"), QStringLiteral("start QL Desk")));

    p.calls.clear();
    p.releaseStart();
    drainEvents();
    // The timed-out start that later succeeds is answered with a stop, so no advertising is left
    // running from it.
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("stop")));

    // The failure left nothing published: the next tick rebuilds it.
    p.calls.clear();
    p.holdStarts = false;
    // One 15 s tick later the service is rebuilt from scratch (remove, add, start), with no call
    // from the test.
    clock.advance(15s);
    EXPECT_THAT(p.calls, ElementsAre(QStringLiteral("remove"), addOf(peerNamed(QStringLiteral("Desk"))),
                                     QStringLiteral("start QL Desk")));
}

TEST_F(BleDiscoveryTest, UnusableAdaptersFailWithTheirTextsAndAdvertisingOnlyLogs) {
    const struct {
        BleState state;
        QString text;
    } cases[] = {{BleState::poweredOff, kTurnedOff}, {BleState::unauthorized, kDenied}, {BleState::unsupported, kUnsupported}};
    // Each state gets fresh roles and a fresh discovery that share the fixture's clock. The scan
    // fails with the state's reason, while advertising completes without throwing and only logs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        FakeBleRoles roles;
        roles.peripheralFirstState = c.state;
        roles.centralFirstState = c.state;
        BleDiscovery discovery(roles, clock, validateTestIdentity);
        // Clears earlier cases' lines; the fixture's capture stays installed, so each log check
        // sees only this case.
        LogCapture::lines().clear();

        auto scan = discovery.scan();
        ScanLog scanLog(*scan);
        drainEvents();
        ASSERT_EQ(scanLog.errors.size(), 1u);
        try {
            std::rethrow_exception(scanLog.errors[0]);
        } catch (const BluetoothUnavailableError &e) {
            EXPECT_EQ(e.reason(), c.text);
            EXPECT_EQ(e.message(), QStringLiteral("Bad state: ") + c.text);
        }
        // An unusable central is never asked to discover.
        EXPECT_EQ(roles.central->count(QStringLiteral("startDiscovery")), 0);

        auto start = discovery.startAdvertising(peerNamed(QStringLiteral("Desk")));
        drainEvents();
        ASSERT_TRUE(start.isReady());
        EXPECT_NO_THROW(run(std::move(start)));
        EXPECT_THAT(log.matching(QStringLiteral("Quaylet could not advertise")),
                    ElementsAre(QStringLiteral("Quaylet could not advertise over Bluetooth: Bad state: ") + c.text));
        // An unusable peripheral gets no call, not even the initial remove.
        EXPECT_TRUE(roles.peripheral->calls.isEmpty());
        // Disposed inside the loop so each case's discovery finishes before its roles go out of
        // scope.
        auto dispose = discovery.dispose();
        drainEvents();
    }
}

TEST_F(BleDiscoveryTest, ASettledRoleAnswersAtOnceAndOnlyAnUnsettledOneTimesOutAfter20Seconds) {
    roles.centralFirstState = BleState::poweredOff;
    auto first = discovery.scan();
    ScanLog firstLog(*first);
    drainEvents();
    // The first scan saw unknown, waited for the queued first state, then failed on poweredOff.
    ASSERT_EQ(firstLog.errors.size(), 1u);

    // Already off and staying so: the next scan fails at once with the state's text.
    auto second = discovery.scan();
    ScanLog secondLog(*second);
    drainEvents();
    ASSERT_EQ(secondLog.errors.size(), 1u);
    try {
        std::rethrow_exception(secondLog.errors[0]);
    } catch (const BluetoothUnavailableError &e) {
        EXPECT_EQ(e.reason(), kTurnedOff);
    }
    EXPECT_EQ(clock.pendingTimers(), 0) << "nothing waits";
    // The first request ran before the queued first state arrived; the second saw the settled
    // poweredOff.
    EXPECT_THAT(log.matching(QStringLiteral("Quaylet BLE scan asked for")),
                ElementsAre(QStringLiteral("Quaylet BLE scan asked for (state=unknown)."),
                            QStringLiteral("Quaylet BLE scan asked for (state=poweredOff).")));

    // Advertising with the adapter already off gives up at once too.
    roles.peripheralFirstState = BleState::unauthorized;
    auto firstStart = discovery.startAdvertising(peerNamed(QStringLiteral("Desk")));
    drainEvents();
    // The first start already settled the peripheral as unauthorized, so this one fails at once.
    auto secondStart = discovery.startAdvertising(peerNamed(QStringLiteral("Other")));
    drainEvents();
    EXPECT_TRUE(secondStart.isReady()) << "no 20-second wait on a settled state";
    // Each of the two publications logs its own failure.
    EXPECT_EQ(log.matching(QStringLiteral("Quaylet could not advertise")).size(), 2);

    // A role that never settles: the 20-second limit. A state that is not
    // settled is passed over.
    FakeBleRoles silent;
    // No first state is reported, and the unknown reported later does not settle the role. The
    // limit therefore still runs out 20 s after the scan was asked for.
    silent.centralFirstState.reset();
    BleDiscovery other(silent, clock, validateTestIdentity);
    auto third = other.scan();
    ScanLog thirdLog(*third);
    drainEvents();
    silent.central->report(BleState::unknown);
    clock.advance(19999ms);
    EXPECT_TRUE(thirdLog.errors.empty());
    clock.advance(1ms);
    ASSERT_EQ(thirdLog.errors.size(), 1u);
    try {
        std::rethrow_exception(thirdLog.errors[0]);
    } catch (const NetworkError &e) {
        // The wait limit surfaces as a NetworkError that reports a timeout, not as
        // BluetoothUnavailableError.
        EXPECT_TRUE(e.timedOut());
    }
}

TEST_F(BleDiscoveryTest, AScanReadsEachAdvertisingDeviceOnceAndYieldsItsIdentity) {
    auto scan = discovery.scan();
    ScanLog scanLog(*scan);
    drainEvents();
    FakeCentral &central = *roles.central;
    EXPECT_THAT(log.matching(QStringLiteral("Quaylet BLE scan")),
                ElementsAre(QStringLiteral("Quaylet BLE scan asked for (state=unknown)."),
                            QStringLiteral("Quaylet BLE scan starting discovery."),
                            QStringLiteral("Quaylet BLE scan running.")));
    // The central starts discovery only once, after its queued poweredOn.
    EXPECT_EQ(central.count(QStringLiteral("startDiscovery")), 1);

    const BleIdentity a = peerNamed(QStringLiteral("Anna"), QStringLiteral("5f0c9d3e-1111-4222-8333-000000000001"));
    const BleIdentity b = peerNamed(QStringLiteral("Ben"), QStringLiteral("5f0c9d3e-1111-4222-8333-000000000002"));
    // A, C and D carry the same identity. C advertises another name and service and is never
    // connected. D's identity characteristic is not readable.
    central.devices[QStringLiteral("A")] = identityDevice(a.encoded.toUtf8());
    central.devices[QStringLiteral("B")] = identityDevice(b.encoded.toUtf8());
    central.devices[QStringLiteral("C")] = identityDevice(a.encoded.toUtf8());
    central.devices[QStringLiteral("D")] = identityDevice(a.encoded.toUtf8(), /*readable=*/false);
    central.devices[QStringLiteral("A")].hangConnect = true; // still being read at its next advertisements

    central.advertise(QStringLiteral("A"), QStringLiteral("QL Anna"), {detail::serviceUuid});
    // A second advertisement while A is still being connected does not start another connection.
    central.advertise(QStringLiteral("A"), QStringLiteral("QL Anna"), {detail::serviceUuid});
    // No name and an upper-case short UUID: matching ignores case and does not need the name.
    central.advertise(QStringLiteral("B"), std::nullopt, {detail::shortServiceUuid.toUpper()});
    central.advertise(QStringLiteral("C"), QStringLiteral("Speaker"), {QStringLiteral("0000180f-0000-1000-8000-00805f9b34fb")});
    central.advertise(QStringLiteral("D"), QStringLiteral("QL Dora"), {detail::serviceUuid});
    drainEvents();
    // Only B is yielded so far: A's connection hangs, C is not a discovery device and D yields
    // nothing.
    EXPECT_EQ(scanLog.found, QStringList{QStringLiteral("Ben")});
    // B advertising again within the same scan is not connected or read again.
    central.advertise(QStringLiteral("B"), std::nullopt, {detail::shortServiceUuid});
    drainEvents();
    EXPECT_EQ(central.count(QStringLiteral("connect A")), 1);
    EXPECT_EQ(central.count(QStringLiteral("connect B")), 1);
    EXPECT_EQ(central.count(QStringLiteral("read B identity")), 1);
    EXPECT_EQ(central.count(QStringLiteral("connect C")), 0);
    EXPECT_EQ(central.count(QStringLiteral("read D identity")), 0); // not readable: yields nothing
    // D is disconnected although unread. The fake's disconnect throws, and the scan goes on
    // regardless.
    EXPECT_EQ(central.count(QStringLiteral("disconnect D")), 1);
    EXPECT_EQ(central.count(QStringLiteral("disconnect B")), 1);
    EXPECT_EQ(central.count(QStringLiteral("read A identity")), 0);

    // The hanging connection gives up after 10 s; A is read at its next advertisement.
    clock.advance(10s);
    EXPECT_THAT(log.matching(QStringLiteral("Quaylet skipped")),
                ElementsAre(QStringLiteral("Quaylet skipped a nearby Bluetooth device: connecting to the device timed out")));
    // The timed-out connection is disconnected, and A is not marked as handled.
    EXPECT_EQ(central.count(QStringLiteral("disconnect A")), 1);
    central.devices[QStringLiteral("A")].hangConnect = false;
    central.advertise(QStringLiteral("A"), QStringLiteral("QL Anna"), {detail::serviceUuid});
    drainEvents();
    EXPECT_EQ(scanLog.found, (QStringList{QStringLiteral("Ben"), QStringLiteral("Anna")}));

    // Each advertisement is logged with its name or "(unnamed)" and its UUIDs exactly as
    // advertised, case kept.
    EXPECT_THAT(log.matching(QStringLiteral("Quaylet BLE saw")).mid(0, 4),
                ElementsAre(QStringLiteral("Quaylet BLE saw QL Anna services=[de82a5aa-9d67-4c95-ae8a-3b9ea7e12710]"),
                            QStringLiteral("Quaylet BLE saw QL Anna services=[de82a5aa-9d67-4c95-ae8a-3b9ea7e12710]"),
                            QStringLiteral("Quaylet BLE saw (unnamed) services=[0000FD9E-0000-1000-8000-00805F9B34FB]"),
                            QStringLiteral("Quaylet BLE saw Speaker services=[0000180f-0000-1000-8000-00805f9b34fb]")));
    for (int i = 0; i < 20; ++i) central.advertise(QStringLiteral("C"), std::nullopt, {});
    // Seven advertisements were logged before these twenty, and only five of the twenty are
    // logged, bringing the total to 12.
    EXPECT_EQ(log.matching(QStringLiteral("Quaylet BLE saw")).size(), 12);

    // Cancelling stops discovery; later advertisements are not handled.
    scan.reset();
    EXPECT_EQ(central.count(QStringLiteral("stopDiscovery")), 1);
    central.advertise(QStringLiteral("B"), std::nullopt, {detail::serviceUuid});
    drainEvents();
    // B is still connected only once: the cancelled scan no longer handles advertisements.
    EXPECT_EQ(central.count(QStringLiteral("connect B")), 1);

    // A new scan starts with empty sets: B is read and yielded again.
    auto again = discovery.scan();
    ScanLog againLog(*again);
    drainEvents();
    central.advertise(QStringLiteral("B"), std::nullopt, {detail::serviceUuid});
    drainEvents();
    EXPECT_EQ(againLog.found, QStringList{QStringLiteral("Ben")});
    // Both scans used the one central made at the first scan.
    EXPECT_EQ(roles.made, 1);
}

TEST_F(BleDiscoveryTest, InvalidIdentitiesAreSkippedAndTriedAgainAtTheNextAdvertisement) {
    auto scan = discovery.scan();
    ScanLog scanLog(*scan);
    drainEvents();
    FakeCentral &central = *roles.central;
    // Built with clock.now() as its third argument; the scan rejects it like the two malformed
    // values.
    const BleIdentity expired = identityOf(QStringLiteral("Old"), QStringLiteral("5f0c9d3e-1111-4222-8333-000000000009"), clock.now());
    // The second value is not valid UTF-8, as the skip message checked below confirms.
    const QByteArray values[] = {"not an identity", QByteArray("{\"deviceId\":\"\xC3\x28\"}"), expired.encoded.toUtf8()};
    for (const QByteArray &value : values) {
        central.devices[QStringLiteral("E")] = identityDevice(value);
        central.advertise(QStringLiteral("E"), QStringLiteral("QL Eve"), {detail::shortServiceUuid});
        drainEvents();
    }
    EXPECT_TRUE(scanLog.found.isEmpty());
    // Each rejected value was read and the device disconnected. A rejection is not remembered, so
    // the same device is tried again at each advertisement.
    EXPECT_EQ(central.count(QStringLiteral("read E identity")), 3);
    EXPECT_EQ(central.count(QStringLiteral("disconnect E")), 3);
    const QStringList skipped = log.matching(QStringLiteral("Quaylet skipped a nearby Bluetooth device: "));
    ASSERT_EQ(skipped.size(), 3);
    EXPECT_EQ(skipped[1], QStringLiteral("Quaylet skipped a nearby Bluetooth device: the identity is not valid UTF-8"));

    const BleIdentity eve = peerNamed(QStringLiteral("Eve"));
    central.devices[QStringLiteral("E")] = identityDevice(eve.encoded.toUtf8());
    central.advertise(QStringLiteral("E"), QStringLiteral("QL Eve"), {detail::shortServiceUuid});
    drainEvents();
    // Once E holds a valid identity, the same device is yielded.
    EXPECT_EQ(scanLog.found, QStringList{QStringLiteral("Eve")});
    EXPECT_TRUE(scanLog.errors.empty());
}

TEST_F(BleDiscoveryTest, TheIdentityRecordIsAdvertisedAndValidatedAsItself) {
    // A full QR peer record: its encoded form goes into the service unchanged.
    const QrPeer peer(QStringLiteral("5f0c9d3e-1111-4222-8333-944455556666"), QStringLiteral("Desk"),
                      QStringLiteral("linux"), QStringLiteral("192.168.1.20"), QString(64, QLatin1Char('a')),
                      {QStringLiteral("192.168.1.20")}, 42443, QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC), 2);
    auto task = discovery.startAdvertising(peer);
    finish(task);
    EXPECT_THAT(roles.peripheral->calls,
                ElementsAre(QStringLiteral("remove"), QStringLiteral("add ") + peer.encoded(), QStringLiteral("start QL Desk")));

    // A valid identity is returned as given; a record with only a device id throws FormatError.
    EXPECT_EQ(validateQrIdentity(peer.encoded(), clock), peer.encoded());
    EXPECT_THROW(validateQrIdentity(QStringLiteral("{\"deviceId\":\"x\"}"), clock), FormatError);
}
