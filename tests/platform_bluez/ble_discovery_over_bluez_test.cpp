// BleDiscovery over the real BlueZ layer and a fake BlueZ: the pieces fit.
#include "app/devices/ble_discovery.h"
#include "platform/bluez/bluez_roles.h"
#include "tests/devices/test_identity.h"
#include "tests/platform_bluez/fake_bluez.h"
#include "tests/support/test_support.h"

#include <QTest>

using namespace platform;
using namespace quaylet;
using namespace testsupport;

namespace {

// Thin wrapper over identityOf from the test identity helpers.
BleIdentity peerNamed(const QString &name, const QString &id) { return identityOf(name, id); }

} // namespace

TEST(BleDiscoveryOverBluez, PublishesTheIdentityAndFindsANearbyOne) {
    PrivateBus bus;
    FakeBluez bluez(bus);
    bluez.addAdapter(true);
    // The peer advertises both the short and the full service UUIDs, and it holds its encoded
    // identity in a readable identity characteristic.
    const BleIdentity nearby = peerNamed(QStringLiteral("Nearby"), QStringLiteral("5f0c9d3e-1111-4222-8333-000000000007"));
    bluez.addDevice({QStringLiteral("AA:00:00:00:00:07"), QStringLiteral("QL Nearby"),
                     {detail::shortServiceUuid, detail::serviceUuid},
                     {{detail::serviceUuid, {{detail::identityCharacteristicUuid, {QStringLiteral("read")},
                                              nearby.encoded.toUtf8()}}}}});
    bluez.start();
    FakeClock clock;
    // The real BlueZ layer talks to the fake over its own connection to the private bus, and
    // discovery validates peers with the test validator.
    bluez::BluezRoles roles(bus.connect());
    BleDiscovery discovery(roles, clock, validateTestIdentity);

    // The padded name shows up below as "QL My Desk": runs of spaces are collapsed, the ends are
    // trimmed and "QL " is put in front.
    const BleIdentity own = peerNamed(QStringLiteral("  My   Desk "), QStringLiteral("5f0c9d3e-1111-4222-8333-000000000001"));
    run(discovery.startAdvertising(own));
    ASSERT_TRUE(bluez.application) << bluez.lastRejection.toStdString();
    ASSERT_TRUE(bluez.advertisement) << bluez.lastRejection.toStdString();
    EXPECT_EQ(bluez.advertisement->properties.value(QStringLiteral("LocalName")).toString(), QStringLiteral("QL My Desk"));
    // Reading the published characteristic from offset 0 gives back the whole encoded identity.
    EXPECT_EQ(run(bluez.readPublished(0)).arguments().value(0).toByteArray(), own.encoded.toUtf8());

    auto scan = discovery.scan();
    QStringList found;
    QObject::connect(scan.get(), &BleScan::found, scan.get(), [&](const QString &json) { found << json; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !found.isEmpty(); }, 10000));
    EXPECT_EQ(found, QStringList{nearby.encoded});
    // After reading the identity, discovery disconnects from the peer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bluez.connectedDevices.isEmpty(); }, 10000));
    // Dropping the scan object is what ends discovery on the adapter.
    scan.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bluez.discovering; }, 10000));

    // Disposing unregisters the advertisement with the fake.
    run(discovery.dispose());
    EXPECT_FALSE(bluez.advertisement);
}
