/*
 * Drives the BlueZ-backed peripheral and central roles over a private bus against FakeBluez. The
 * tests cover the first state reported in each stack situation, following power changes and a
 * daemon restart, publishing one read-only characteristic read in offset pieces, fitting
 * advertisements and names into legacy sizes, discovery reports, and
 * connect/discover/read/disconnect. Each test shapes the fake's adapter and devices, starts it,
 * makes a role, and waits through StateLog for a powered state before calling it. The checks look
 * at what the fake recorded: application, advertisement, calls, discovering and connectedDevices.
 * Every wait is bounded at 10 seconds.
 */
#include "platform/bluez/bluez_central.h"
#include "platform/bluez/bluez_peripheral.h"
#include "platform/bluez/bluez_roles.h"
#include "platform/errors.h"
#include "tests/platform_bluez/fake_bluez.h"
#include "tests/support/test_support.h"

#include <QTest>

using namespace platform;
using namespace testsupport;

namespace {

// Uses the Bluetooth base form with a leading 0000, so the fake counts it as a 2-byte UUID in
// advertising data. The two custom UUIDs below count as 16 bytes each.
const QString kShortUuid = QStringLiteral("0000fd9e-0000-1000-8000-00805f9b34fb");
const QString kServiceUuid = QStringLiteral("de82a5aa-9d67-4c95-ae8a-3b9ea7e12710");
const QString kCharacteristicUuid = QStringLiteral("de82a5ab-9d67-4c95-ae8a-3b9ea7e12710");

// Every state a role reported, in order.
struct StateLog {
    // The role is also the connection's context, so logging ends when the role is destroyed. A log
    // made right after the role still catches the first report, because that report only arrives
    // once the event loop runs.
    explicit StateLog(BleRole &role) {
        QObject::connect(&role, &BleRole::stateChanged, &role, [this](BleState s) { states.push_back(s); });
    }
    // Only the latest state is compared at each poll, so a state that passes by between polls and
    // is then replaced does not count.
    bool waitFor(BleState s) {
        return QTest::qWaitFor([&] { return !states.empty() && states.back() == s; }, 10000);
    }
    std::vector<BleState> states;
};

// Waits (bounded only to fail instead of hanging) for the bus round-trips.
template <typename Predicate>
bool eventually(Predicate predicate) {
    return QTest::qWaitFor(predicate, 10000);
}

// Members are built in declaration order: the bus first, then the fake on it, then the roles on a
// fresh connection. The fake is not yet started at that point.
class BluezRolesTest : public ::testing::Test {
protected:
    PrivateBus bus;
    FakeBluez bluez{bus};
    bluez::BluezRoles roles{bus.connect()};
};

} // namespace

// Each stack situation must give exactly one first report per role, never a repeat and never the
// initial unknown.
TEST(BluezState, ReportsTheFirstStateAsAChangeForEveryStackSituation) {
    struct Case {
        const char *name;
        bool bluezRuns;
        bool adapter;
        bool leManagers;
        bool powered;
        bool refuse;
        BleState peripheral;
        BleState central;
    };
    // Without the LE managers only the peripheral is unsupported, since the central still reports
    // poweredOn from the adapter alone. A refused bus gives unauthorized for both roles.
    const Case cases[] = {
        {"no BlueZ on the bus", false, false, false, false, false, BleState::unsupported, BleState::unsupported},
        {"BlueZ without adapter", true, false, false, false, false, BleState::unsupported, BleState::unsupported},
        {"adapter without LE managers", true, true, false, true, false, BleState::unsupported, BleState::poweredOn},
        {"adapter powered off", true, true, true, false, false, BleState::poweredOff, BleState::poweredOff},
        {"adapter powered on", true, true, true, true, false, BleState::poweredOn, BleState::poweredOn},
        {"bus refuses access", true, true, true, true, true, BleState::unauthorized, BleState::unauthorized},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus(c.refuse);
        FakeBluez bluez(bus);
        // The adapter is added before start, so it reaches the roles through GetManagedObjects
        // rather than through a signal. The fake sends no signals while it is stopped.
        if (c.adapter) bluez.addAdapter(c.powered, c.leManagers);
        if (c.bluezRuns) bluez.start();
        bluez::BluezRoles roles(bus.connect());
        auto peripheral = roles.makePeripheral();
        auto central = roles.makeCentral();
        // Right after creation, before the event loop has run, the state is still unknown.
        EXPECT_EQ(peripheral->state(), BleState::unknown);
        StateLog peripheralLog(*peripheral), centralLog(*central);
        ASSERT_TRUE(eventually([&] { return !peripheralLog.states.empty() && !centralLog.states.empty(); }));
        EXPECT_EQ(peripheralLog.states, std::vector<BleState>{c.peripheral});
        EXPECT_EQ(centralLog.states, std::vector<BleState>{c.central});
        // A peripheral in any state other than poweredOn refuses to advertise with a QuayletError.
        if (c.peripheral != BleState::poweredOn) {
            EXPECT_THROW(run(peripheral->startAdvertising(QStringLiteral("QL x"), {kShortUuid})), QuayletError);
        }
    }
}

TEST_F(BluezRolesTest, FollowsPoweredChangesAndABluezRestart) {
    // The adapter starts unpowered, so the first report is poweredOff.
    bluez.addAdapter(false);
    bluez.start();
    auto peripheral = roles.makePeripheral();
    StateLog log(*peripheral);
    ASSERT_TRUE(log.waitFor(BleState::poweredOff));
    bluez.setPowered(true);
    ASSERT_TRUE(log.waitFor(BleState::poweredOn));
    run(peripheral->addService(kServiceUuid, kCharacteristicUuid, "v1"));
    run(peripheral->startAdvertising(QStringLiteral("QL Desk"), {kShortUuid, kServiceUuid}));

    // Stopping the fake drops its bus name and forgets its registrations, which the role reports
    // as unsupported. Starting it again brings back poweredOn, because the fake keeps its adapter.
    bluez.stop();
    ASSERT_TRUE(log.waitFor(BleState::unsupported));
    bluez.start();
    ASSERT_TRUE(log.waitFor(BleState::poweredOn));
    EXPECT_EQ(log.states, (std::vector<BleState>{BleState::poweredOff, BleState::poweredOn, BleState::unsupported,
                                                  BleState::poweredOn}));
    // The new BlueZ knows nothing of the old registrations: publishing again
    // must register afresh instead of failing on what the old one held.
    EXPECT_FALSE(bluez.application);
    // Services are removed before adding v2, so the role registers one fresh application rather
    // than adding to its old one.
    run(peripheral->removeAllServices());
    run(peripheral->addService(kServiceUuid, kCharacteristicUuid, "v2"));
    run(peripheral->startAdvertising(QStringLiteral("QL Desk"), {kShortUuid, kServiceUuid}));
    ASSERT_TRUE(bluez.application);
    ASSERT_TRUE(bluez.advertisement);
    // Offset 0 of the newly registered characteristic reads the new value.
    EXPECT_EQ(run(bluez.readPublished(0)).arguments().value(0).toByteArray(), QByteArray("v2"));

    bluez.setPowered(false);
    ASSERT_TRUE(log.waitFor(BleState::poweredOff));
}

TEST_F(BluezRolesTest, PublishesOneReadOnlyCharacteristicThatReadsInPieces) {
    bluez.addAdapter(true);
    bluez.start();
    auto peripheral = roles.makePeripheral();
    StateLog log(*peripheral);
    ASSERT_TRUE(log.waitFor(BleState::poweredOn));

    QByteArray value;
    // 700 bytes of a..z repeated, far more than one read returns, so reading takes many offsets.
    for (int i = 0; i < 700; ++i) value += char('a' + i % 26);
    // The service UUID is given in uppercase but registered in lowercase, as the next check shows.
    run(peripheral->addService(kServiceUuid.toUpper(), kCharacteristicUuid, value));
    ASSERT_TRUE(bluez.application) << bluez.lastRejection.toStdString();
    EXPECT_EQ(bluez.application->serviceUuid, kServiceUuid);
    EXPECT_EQ(bluez.application->characteristicUuid, kCharacteristicUuid);
    EXPECT_EQ(bluez.application->characteristicFlags, QStringList{QStringLiteral("read")});

    // A long read: each piece continues where the previous one ended.
    QByteArray assembled;
    // Each read starts at the number of bytes assembled so far, and only 22 bytes are kept from
    // each. For 700 bytes the offsets are 0, 22, 44 up to 682, which gives 18 bytes. The read at
    // 700 then comes back empty and ends the loop.
    for (;;) {
        const QDBusMessage piece = run(bluez.readPublished(quint16(assembled.size())));
        ASSERT_EQ(piece.type(), QDBusMessage::ReplyMessage) << piece.errorName().toStdString();
        const QByteArray bytes = piece.arguments().value(0).toByteArray().left(22); // one ATT MTU's worth
        if (bytes.isEmpty()) break;
        assembled += bytes;
    }
    EXPECT_EQ(assembled, value);
    // Offset 701 is past the end and must fail with InvalidOffset, while an offset equal to the
    // length reads as empty.
    EXPECT_EQ(run(bluez.readPublished(quint16(value.size() + 1))).errorName(),
              QStringLiteral("org.bluez.Error.InvalidOffset"));

    // Replacing the service: the old application is unregistered, the new one
    // holds the new value.
    run(peripheral->removeAllServices());
    // Removing all services unregisters the application with the fake.
    EXPECT_FALSE(bluez.application);
    EXPECT_TRUE(bluez.calls.contains(QStringLiteral("org.bluez.GattManager1.UnregisterApplication")));
    run(peripheral->addService(kServiceUuid, kCharacteristicUuid, "second"));
    EXPECT_EQ(run(bluez.readPublished(0)).arguments().value(0).toByteArray(), QByteArray("second"));
    // Offset 3 of "second" yields "ond".
    EXPECT_EQ(run(bluez.readPublished(3)).arguments().value(0).toByteArray(), QByteArray("ond"));
}

TEST_F(BluezRolesTest, AdvertisesTheUuidsAndPutsAFittingNameInTheScanResponse) {
    bluez.addAdapter(true);
    bluez.start();
    auto peripheral = roles.makePeripheral();
    StateLog log(*peripheral);
    ASSERT_TRUE(log.waitFor(BleState::poweredOn));

    struct Case {
        QString name;
        QString advertised;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 UTF-8 bytes, 2 UTF-16 units
    // The name is cut on character boundaries to at most 29 UTF-8 bytes, so the scan response
    // stays within 31 bytes after its 2-byte header. The 21-byte ASCII name fits whole. Six emoji
    // give 3 + 24 = 27 bytes, where a seventh would make 31. Thirteen é give 3 + 26 = 29 bytes.
    const Case cases[] = {
        {QStringLiteral("QL 123456789012345678"), QStringLiteral("QL 123456789012345678")},
        {QStringLiteral("QL ") + emoji.repeated(18), QStringLiteral("QL ") + emoji.repeated(6)},
        {QStringLiteral("QL ") + QString::fromUtf8("\xC3\xA9").repeated(18), QStringLiteral("QL ") + QString::fromUtf8("\xC3\xA9").repeated(13)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        run(peripheral->startAdvertising(c.name, {kShortUuid, kServiceUuid}));
        ASSERT_TRUE(bluez.advertisement) << bluez.lastRejection.toStdString();
        const QVariantMap &p = bluez.advertisement->properties;
        EXPECT_EQ(p.value(QStringLiteral("Type")).toString(), QStringLiteral("peripheral"));
        EXPECT_EQ(p.value(QStringLiteral("ServiceUUIDs")).toStringList(), (QStringList{kShortUuid, kServiceUuid}));
        EXPECT_EQ(p.value(QStringLiteral("LocalName")).toString(), c.advertised);
        EXPECT_TRUE(p.value(QStringLiteral("Discoverable")).toBool());
        // 3 bytes of flags, then 2 + 2 for the 16-bit UUID list and 2 + 16 for the 128-bit list.
        EXPECT_EQ(bluez.advertisement->advertisingBytes, 3 + 4 + 18);
        EXPECT_LE(bluez.advertisement->scanResponseBytes, 31);
    }
    // Three starts produce two unregisters: each later start removes the previous advertisement,
    // because the fake holds only one at a time.
    EXPECT_EQ(bluez.calls.count(QStringLiteral("org.bluez.LEAdvertisingManager1.UnregisterAdvertisement")), 2);
    run(peripheral->stopAdvertising());
    EXPECT_FALSE(bluez.advertisement);
    // Calling it again with nothing registered must not throw.
    run(peripheral->stopAdvertising()); // nothing registered: nothing to do
}

TEST_F(BluezRolesTest, CentralReportsKnownNewAndRepeatedAdvertisementsWhileDiscovering) {
    bluez.addAdapter(true);
    bluez.start();
    // The known device exists before the central is made, and its UUID is uppercase. It is
    // reported back in lowercase.
    const QString known = bluez.addDevice({QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("QL Known"),
                                           {kShortUuid.toUpper()}, {}});
    auto central = roles.makeCentral();
    StateLog log(*central);
    ASSERT_TRUE(log.waitFor(BleState::poweredOn));
    std::vector<BleAdvertisement> seen;
    QObject::connect(central.get(), &BleCentral::advertised, central.get(),
                     [&](const BleAdvertisement &a) { seen.push_back(a); });

    // Devices already known are reported as part of starting discovery, so one report is there as
    // soon as the call returns.
    run(central->startDiscovery());
    EXPECT_TRUE(bluez.discovering);
    // DuplicateData asks for repeated reports, and the missing UUIDs filter lets devices without
    // the service through.
    EXPECT_EQ(bluez.discoveryFilter.value(QStringLiteral("DuplicateData")).toBool(), true);
    EXPECT_FALSE(bluez.discoveryFilter.contains(QStringLiteral("UUIDs")));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].peripheralId, known);
    EXPECT_EQ(seen[0].localName, QStringLiteral("QL Known"));
    EXPECT_EQ(seen[0].serviceUuids, QStringList{kShortUuid});

    // With no name, the fake's Alias falls back to the address, yet the reported local name stays
    // empty.
    const QString unnamed = bluez.addDevice({QStringLiteral("AA:00:00:00:00:02"), std::nullopt, {}, {}});
    ASSERT_TRUE(eventually([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].peripheralId, unnamed);
    EXPECT_FALSE(seen[1].localName);
    // A new RSSI value alone is enough to produce a repeated report.
    bluez.advertiseAgain(known);
    ASSERT_TRUE(eventually([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[2].peripheralId, known);
    EXPECT_EQ(seen[2].serviceUuids, QStringList{kShortUuid});

    run(central->stopDiscovery());
    EXPECT_FALSE(bluez.discovering);
    // Changes made while discovery is stopped are not reported when they happen. The next start
    // instead reports all three devices afresh, which makes 3 + 3.
    bluez.advertiseAgain(known);
    bluez.addDevice({QStringLiteral("AA:00:00:00:00:03"), QStringLiteral("late"), {}, {}});
    run(central->startDiscovery()); // a round-trip after the signals, then a fresh report of all three
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(BluezRolesTest, CentralConnectsDiscoversReadsAndDisconnects) {
    bluez.addAdapter(true);
    bluez.start();
    const QByteArray identity = QByteArray(300, 'x');
    // The fake numbers the GATT handles in order: the first service is service0001 with no
    // characteristics, and the second is service0002 with char0003 (notify only) and char0004
    // (read, 300 bytes).
    const QString device = bluez.addDevice(
        {QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("QL Peer"), {kShortUuid},
         {{QStringLiteral("00001800-0000-1000-8000-00805f9b34fb"), {}},
          {kServiceUuid.toUpper(),
           {{QStringLiteral("00002a00-0000-1000-8000-00805f9b34fb"), {QStringLiteral("notify")}, "n"},
            {kCharacteristicUuid, {QStringLiteral("read")}, identity}}}}});
    auto central = roles.makeCentral();
    StateLog log(*central);
    ASSERT_TRUE(log.waitFor(BleState::poweredOn));

    run(central->connectTo(device));
    const QList<BleServiceInfo> services = run(central->discoverServices(device));
    // Services come back in handle order.
    ASSERT_EQ(services.size(), 2);
    EXPECT_EQ(services[0].uuid, QStringLiteral("00001800-0000-1000-8000-00805f9b34fb"));
    EXPECT_EQ(services[1].uuid, kServiceUuid);
    ASSERT_EQ(services[1].characteristics.size(), 2);
    // A characteristic flagged notify only is not readable.
    EXPECT_FALSE(services[1].characteristics[0].readable);
    EXPECT_EQ(services[1].characteristics[1].uuid, kCharacteristicUuid);
    EXPECT_TRUE(services[1].characteristics[1].readable);
    // All 300 bytes come back from a single read.
    EXPECT_EQ(run(central->read(device, services[1].characteristics[1])), identity);
    run(central->disconnectFrom(device));
    // Disconnecting removes the device from the fake's connected list.
    EXPECT_TRUE(bluez.connectedDevices.isEmpty());

    // Ids and handles that are not this adapter's devices are refused before
    // anything goes on the bus.
    EXPECT_THROW(run(central->connectTo(QStringLiteral("/org/bluez/hci0"))), QuayletError);
    // A characteristic path under a device other than the one asked for.
    BleCharacteristicInfo foreign{kCharacteristicUuid, QStringLiteral("/org/bluez/hci0/dev_XX/service0001/char0002"), true};
    EXPECT_THROW(run(central->read(device, foreign)), QuayletError);
}
