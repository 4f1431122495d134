/*
 * Checks how the local device describes itself to peers and how a received description is read
 * back. Fixed interfaces and a host name are fed to buildLocalPeer and detail::localHosts, which
 * choose a preferred host and order the candidate hosts. QrPeer is encoded to compact JSON and
 * parsed back, and parse refuses bad records with a message naming the first check that failed,
 * including a strict expiry check against an injected clock. The device name and id are loaded
 * through a TransferContext holding in-memory preferences, method channels and interfaces, and the
 * local peer combines these with the stored TLS identity.
 */
#include "app/transfer/device_name.h"
#include "app/transfer/qr_identity_io.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/network_interfaces.h"
#include "platform/preferences.h"
#include "tests/support/test_support.h"

#include <QRegularExpression>

using namespace quaylet;
using platform::FixedNetworkInterfaces;
using platform::InterfaceAddress;

namespace {

// Interface addresses in the order the system would list them, an optional host name, and the
// expected preferred host and full candidate list.
struct HostCase {
    const char *name;
    QList<InterfaceAddress> addresses;
    QString hostName;
    QString expectedHost;
    QStringList expectedHosts;
};

class LocalHostsTest : public ::testing::TestWithParam<HostCase> {};

// Id, name and fingerprint are fixed, so only host selection varies between cases.
TEST_P(LocalHostsTest, PicksPreferredHostAndListsCandidates) {
    const HostCase &c = GetParam();
    FixedNetworkInterfaces interfaces(c.addresses, c.hostName);
    const QrPeer peer = buildLocalPeer(QStringLiteral("id"), QStringLiteral("Desk"), QStringLiteral("f"), interfaces);
    EXPECT_EQ(peer.host(), c.expectedHost);
    EXPECT_EQ(peer.hosts(), c.expectedHosts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocalHostsTest,
    ::testing::Values(
        HostCase{"no_usable_address", {{"lo", "127.0.0.1", true}, {"en0", "169.254.3.4"}}, "Studio", "127.0.0.1",
                 {"127.0.0.1", "Studio.local"}},
        HostCase{"en0_beats_earlier_en5",
                 {{"en5", "10.0.0.5"}, {"en0", "192.168.1.20"}},
                 "",
                 "192.168.1.20",
                 {"192.168.1.20", "10.0.0.5"}},
        HostCase{"wireless_scores_like_en0", {{"eth0", "10.0.0.9"}, {"wlp2s0", "10.1.0.1"}, {"wlan1", "10.2.0.1"}}, "",
                 "10.1.0.1", {"10.1.0.1", "10.0.0.9", "10.2.0.1"}},
        HostCase{"first_of_equal_scores_wins", {{"en0", "192.168.1.2"}, {"en0", "192.168.1.3"}}, "", "192.168.1.2",
                 {"192.168.1.2", "192.168.1.3"}},
        HostCase{"bridge_preferred_only_alone", {{"bridge0", "172.20.0.1"}, {"en1", "8.8.8.8"}}, "", "172.20.0.1",
                 {"172.20.0.1", "8.8.8.8"}},
        HostCase{"bridge_loses_to_en", {{"bridge0", "172.20.0.1"}, {"en3", "172.31.0.1"}}, "", "172.31.0.1",
                 {"172.31.0.1", "172.20.0.1"}},
        HostCase{"public_listed_not_preferred", {{"en0", "8.8.8.8"}, {"eth1", "172.17.0.1"}}, "", "172.17.0.1",
                 {"172.17.0.1", "8.8.8.8"}},
        HostCase{"virtual_bridges_never_preferred_and_last",
                 {{"docker0", "172.17.0.1"}, {"br-1a2b", "172.18.0.1"}, {"virbr0", "192.168.122.1"},
                  {"veth9", "10.0.0.2"}, {"eth0", "192.168.1.9"}},
                 "Studio", "192.168.1.9",
                 {"192.168.1.9", "Studio.local", "172.17.0.1", "172.18.0.1", "192.168.122.1", "10.0.0.2"}},
        HostCase{"down_and_tunnel_never_preferred",
                 {{"wlan0", "192.168.1.20", false, false}, {"tun0", "10.8.0.2", false, true, true}, {"eth0", "10.0.0.3"}},
                 "", "10.0.0.3", {"10.0.0.3", "192.168.1.20", "10.8.0.2"}},
        HostCase{"only_sidelined_addresses", {{"docker0", "172.17.0.1"}}, "", "127.0.0.1", {"127.0.0.1", "172.17.0.1"}},
        HostCase{"no_private_first_listed_wins", {{"en0", "8.8.8.8"}, {"en1", "172.32.0.1"}}, "", "8.8.8.8",
                 {"8.8.8.8", "172.32.0.1"}},
        HostCase{"duplicates_listed_once", {{"en1", "10.0.0.1"}, {"en0", "10.0.0.1"}}, "", "10.0.0.1", {"10.0.0.1"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct NameCase {
    const char *name;
    QString hostName;
    QStringList expectedHosts;
};

class HostNameTest : public ::testing::TestWithParam<NameCase> {};

// The .local name is appended after trimming unless it is blank or looks like an address. The
// suffix test is case sensitive, so "Studio.LOCAL" gains another suffix.
TEST_P(HostNameTest, AppendsLocalNameWhenItQualifies) {
    FixedNetworkInterfaces interfaces({{"en0", "192.168.1.5"}}, GetParam().hostName);
    EXPECT_EQ(detail::localHosts(interfaces).hosts, GetParam().expectedHosts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostNameTest,
    ::testing::Values(NameCase{"plain", "Studio", {"192.168.1.5", "Studio.local"}},
                      NameCase{"already_local", "Studio.local", {"192.168.1.5", "Studio.local"}},
                      NameCase{"case_sensitive_suffix", "Studio.LOCAL", {"192.168.1.5", "Studio.LOCAL.local"}},
                      NameCase{"trimmed", "  Studio \n", {"192.168.1.5", "Studio.local"}},
                      NameCase{"dotted_quad", "10.0.0.7", {"192.168.1.5"}},
                      NameCase{"colon", "fe80::1", {"192.168.1.5"}},
                      NameCase{"empty", "   ", {"192.168.1.5"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PrivateLanAddress, Table) {
    const std::pair<const char *, bool> cases[] = {
        {"10.0.0.1", true},     {"10.999.-1.7", true},  {"172.16.0.1", true},   {"172.31.255.255", true},
        {"172.15.0.1", false},  {"172.32.0.1", false},  {"192.168.0.1", true},  {"192.169.0.1", false},
        {"8.8.8.8", false},     {"10.0.0", false},      {"10.0.0.1.2", false},  {"10.a.0.1", false},
        {"", false},            {"fe80::1", false},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(detail::isPrivateLanAddress(QString::fromLatin1(text)), expected) << text;
    }
}

// detail::identityExpiry() is what the expected JSON below writes as 2099-01-01, so these records
// parse without a clock.
QrPeer samplePeer(qint64 syncVersion, QStringList hosts = {"192.168.1.5", "Desk.local"}) {
    return QrPeer(QStringLiteral("6f1c"), QStringLiteral("Desk \"A\""), QStringLiteral("linux"),
                  QStringLiteral("192.168.1.5"), QStringLiteral("ab12"), hosts, 42443, detail::identityExpiry(),
                  syncVersion);
}

// Comparing the exact text pins the key order, the absence of spaces and the escaping of the quote
// in the device name.
TEST(QrPeerJson, WritesKeysInFormatOrderAndCompactly) {
    EXPECT_EQ(samplePeer(2).encoded(),
              QStringLiteral(R"({"deviceId":"6f1c","deviceName":"Desk \"A\"","platform":"linux","host":"192.168.1.5",)"
                             R"("hosts":["192.168.1.5","Desk.local"],"port":42443,"fingerprint":"ab12",)"
                             R"("expiresAt":"2099-01-01T00:00:00.000Z","syncMetadataVersion":2})"));
    // Version 0 leaves its key out; a record without hosts writes its host alone.
    EXPECT_EQ(samplePeer(0, {}).encoded(),
              QStringLiteral(R"({"deviceId":"6f1c","deviceName":"Desk \"A\"","platform":"linux","host":"192.168.1.5",)"
                             R"("hosts":["192.168.1.5"],"port":42443,"fingerprint":"ab12",)"
                             R"("expiresAt":"2099-01-01T00:00:00.000Z"})"));
}

// The built record takes platform, port and sync version from the code, keeps the name untrimmed,
// and must survive parse and re-encode unchanged.
TEST(QrPeerJson, LocalIdentityRoundTripsThroughParse) {
    FixedNetworkInterfaces interfaces({{"en0", "192.168.1.5"}}, QStringLiteral("Desk"));
    const QrPeer local = buildLocalPeer(QStringLiteral("id-1"), QStringLiteral(" Desk "), QString(64, 'a'), interfaces);
    EXPECT_EQ(local.platform(), QStringLiteral("linux"));
    EXPECT_EQ(local.port(), 42443);
    EXPECT_EQ(local.syncMetadataVersion(), 2);
    EXPECT_EQ(local.deviceName(), QStringLiteral(" Desk ")); // as passed
    const QrPeer parsed = QrPeer::parse(local.encoded());
    EXPECT_EQ(parsed, local);
    EXPECT_EQ(parsed.encoded(), local.encoded());
}

// A valid identity with one key replaced (or removed when `value` is empty).
QString identityWith(const char *key, const char *value) {
    nlohmann::ordered_json json = samplePeer(2).toJson();
    // value is JSON text, so a string needs its own quotes and "0" is a number; dump() writes the
    // edited record compactly.
    if (*value) json[key] = nlohmann::ordered_json::parse(value);
    else json.erase(key);
    return QString::fromStdString(json.dump());
}

// Each case changes one key of a valid record and expects the message of the check that catches
// it.
TEST(QrPeerParse, RefusesInvalidIdentitiesWithTheFirstFailingCheck) {
    const QString invalid = QString::fromLatin1(invalidReceiverCodeMessage);
    const QString addresses = QString::fromLatin1(invalidAddressesMessage);
    const QString expired = QString::fromLatin1(expiredIdentityMessage);
    struct Case {
        QString text;
        QString message;
    };
    // A port must be a JSON integer from 1 to 65535, so 42443.0, 4.2443e4 and a quoted port are
    // all refused; a numeric or missing expiresAt gives the expired message. The last two records
    // break several checks at once to pin their order: port, then hosts, then expiry.
    const Case cases[] = {
        {identityWith("port", "0"), invalid},
        {identityWith("port", "65536"), invalid},
        {identityWith("port", "-1"), invalid},
        {identityWith("port", "42443.5"), invalid},
        {identityWith("port", "42443.0"), invalid},
        {identityWith("port", "4.2443e4"), invalid},
        {identityWith("port", "\"42443\""), invalid},
        {identityWith("port", ""), invalid},
        {identityWith("host", "\"\""), invalid},
        {identityWith("host", "null"), invalid},
        {identityWith("deviceId", "7"), invalid},
        {identityWith("deviceName", ""), invalid},
        {identityWith("fingerprint", "[]"), invalid},
        {identityWith("hosts", "[]"), addresses},
        {identityWith("hosts", R"(["a","a"])"), addresses},
        {identityWith("hosts", R"(["a",""])"), addresses},
        {identityWith("hosts", R"(["a",5])"), addresses},
        {identityWith("hosts", R"("a")"), addresses},
        {identityWith("expiresAt", R"("2020-01-01T00:00:00.000Z")"), expired},
        {identityWith("expiresAt", R"("soon")"), expired},
        {identityWith("expiresAt", "4102444800000"), expired},
        {identityWith("expiresAt", ""), expired},
        // Checked in order: a bad port wins over bad addresses and expiry.
        {QString::fromLatin1(R"({"deviceId":"a","deviceName":"b","host":"h","fingerprint":"f","port":0,)"
                             R"("hosts":[],"expiresAt":"2000-01-01"})"),
         invalid},
        {QString::fromLatin1(R"({"deviceId":"a","deviceName":"b","host":"h","fingerprint":"f","port":1,)"
                             R"("hosts":[""],"expiresAt":"2000-01-01"})"),
         addresses},
    };
    // Acceptance is recorded as a failure; an exception other than FormatError would escape and
    // fail the test on its own.
    for (const Case &c : cases) {
        try {
            QrPeer::parse(c.text);
            ADD_FAILURE() << "accepted " << c.text.toStdString();
        } catch (const platform::FormatError &error) {
            EXPECT_EQ(error.message(), c.message) << c.text.toStdString();
        }
    }
}

// Empty text, non-JSON and JSON that is not an object all throw FormatError; their message is not
// checked.
TEST(QrPeerParse, NonJsonAndNonObjectsAreFormatErrors) {
    for (const char *text : {"not json", "[1,2]", "\"text\"", ""}) {
        EXPECT_THROW(QrPeer::parse(QString::fromLatin1(text)), platform::FormatError) << text;
    }
}

// Null or missing hosts give an empty list, and candidateHosts then falls back to host. A
// non-string platform reads as "unknown", while any string is kept. A fractional or missing sync
// version reads as 0. Ports 1 and 65535 are inside the range.
TEST(QrPeerParse, ReadsOptionalFieldsLeniently) {
    const QrPeer nullHosts = QrPeer::parse(identityWith("hosts", "null"));
    EXPECT_TRUE(nullHosts.hosts().isEmpty());
    EXPECT_EQ(nullHosts.candidateHosts(), QStringList{"192.168.1.5"});
    EXPECT_TRUE(QrPeer::parse(identityWith("hosts", "")).hosts().isEmpty());
    EXPECT_EQ(QrPeer::parse(identityWith("hosts", R"(["x.local"])")).candidateHosts(), QStringList{"x.local"});

    EXPECT_EQ(QrPeer::parse(identityWith("platform", "3")).platform(), QStringLiteral("unknown"));
    EXPECT_EQ(QrPeer::parse(identityWith("platform", "\"toaster\"")).platform(), QStringLiteral("toaster"));
    EXPECT_EQ(QrPeer::parse(identityWith("syncMetadataVersion", "2.5")).syncMetadataVersion(), 0);
    EXPECT_EQ(QrPeer::parse(identityWith("syncMetadataVersion", "")).syncMetadataVersion(), 0);
    EXPECT_EQ(QrPeer::parse(identityWith("port", "1")).port(), 1);
    EXPECT_EQ(QrPeer::parse(identityWith("port", "65535")).port(), 65535);
    EXPECT_EQ(QrPeer::parse(identityWith("deviceName", "\" \"")).deviceName(), QStringLiteral(" "));
}

TEST(QrPeerParse, ExpiryMustLieStrictlyAfterNow) {
    // The clock is fixed at 2030-05-01 12:00 UTC, so each expiry below is judged against that
    // instant.
    platform::FakeClock clock(QDateTime(QDate(2030, 5, 1), QTime(12, 0), Qt::UTC));
    const auto at = [](const char *instant) { return identityWith("expiresAt", instant); };
    // An expiry equal to now is refused; one microsecond later is accepted, one microsecond
    // earlier refused.
    EXPECT_THROW(QrPeer::parse(at(R"("2030-05-01T12:00:00.000Z")"), clock), platform::FormatError);
    // Read like every other time stamp here, to the microsecond.
    EXPECT_NO_THROW(QrPeer::parse(at(R"("2030-05-01T12:00:00.000001Z")"), clock));
    EXPECT_THROW(QrPeer::parse(at(R"("2030-05-01T11:59:59.999999Z")"), clock), platform::FormatError);
    EXPECT_EQ(QrPeer::parse(at(R"("2030-05-01T12:00:00.001Z")"), clock).expiresAt(),
              QDateTime(QDate(2030, 5, 1), QTime(12, 0, 0, 1), Qt::UTC));
    // With an offset, and as a bare date (local midnight).
    EXPECT_EQ(QrPeer::parse(at(R"("2030-05-01T14:00:00.500+02:00")"), clock).expiresAt().toUTC(),
              QDateTime(QDate(2030, 5, 1), QTime(12, 0, 0, 500), Qt::UTC));
    EXPECT_EQ(QrPeer::parse(at(R"("2031-01-01")"), clock).expiresAt(), QDate(2031, 1, 1).startOfDay());
}

TEST(QrPeerParse, ExpiryKeepsItsMicrosecondsAndReadsTheBasicFormatToo) {
    platform::FakeClock clock(QDateTime(QDate(2030, 5, 1), QTime(12, 0), Qt::UTC));
    const auto at = [](const QString &instant) {
        return identityWith("expiresAt", ('"' + instant + '"').toUtf8().constData());
    };
    // Microseconds are written when present, otherwise three millisecond digits. Basic-format
    // values are converted: 20990101T0130+0100 is 00:30 UTC, and ",5" with +01 gives .500.
    const std::pair<const char *, const char *> written[] = {
        {"2099-01-01T00:00:00.000123Z", "2099-01-01T00:00:00.000123Z"},
        {"2099-01-01T00:00:00.123Z", "2099-01-01T00:00:00.123Z"},
        {"2099-01-01T00:00:00.123456Z", "2099-01-01T00:00:00.123456Z"},
        {"2099-01-01T02:00:00.000123+02:00", "2099-01-01T00:00:00.000123Z"},
        {"20990101T000000Z", "2099-01-01T00:00:00.000Z"},
        {"20990101T000000.000123Z", "2099-01-01T00:00:00.000123Z"},
        {"20990101T0130+0100", "2099-01-01T00:30:00.000Z"},
        {"20990101T013000,5+01", "2099-01-01T00:30:00.500Z"},
    };
    for (const auto &[given, expected] : written) {
        SCOPED_TRACE(given);
        const QrPeer peer = QrPeer::parse(at(QString::fromLatin1(given)), clock);
        EXPECT_EQ(peer.toJson()["expiresAt"], expected);
        // Encoding, parsing and encoding again must give the same text.
        EXPECT_EQ(QrPeer::parse(peer.encoded(), clock).encoded(), peer.encoded());
    }
    // A basic date alone is local midnight, as an extended one is.
    EXPECT_EQ(QrPeer::parse(at(QStringLiteral("20990101")), clock).expiresAt(), QDate(2099, 1, 1).startOfDay());

    // Neither format, or the two mixed: unreadable, so refused as expired.
    for (const char *text : {"2099011", "20991301", "2099-0101", "20990101T2500Z", "20990101T00:00Z", "2099-01-01T0000Z"}) {
        SCOPED_TRACE(text);
        // Each of these malformed values is refused with the expired message, not the invalid one.
        try {
            QrPeer::parse(at(QString::fromLatin1(text)), clock);
            ADD_FAILURE() << "accepted";
        } catch (const platform::FormatError &error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(expiredIdentityMessage));
        }
    }
}

TEST(QrPeerParse, AnExpiryPastTheLastWritableInstantStillReadsBackAfterSaving) {
    // 23:59 at -14:00 on the last day of 9999 is already year 10000 in UTC.
    const QrPeer peer = QrPeer::parse(identityWith("expiresAt", R"("9999-12-31T23:59:59.999-14:00")"));
    EXPECT_EQ(peer.expiresAt(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    // Whatever value is read, saving it and parsing it again must give the same text, so a stored
    // record stays readable.
    EXPECT_EQ(QrPeer::parse(peer.encoded()).encoded(), peer.encoded());
}

// The fixture owns preferences, channels and interfaces, and context() hands out pointers to them,
// so reassigning interfaces changes what later loads see.
class DeviceNameTest : public ::testing::Test {
protected:
    platform::MemoryPreferences preferences;
    platform::MethodChannels channels;
    FixedNetworkInterfaces interfaces{{}, QStringLiteral(" studio-box ")};
    TransferContext context() {
        TransferContext c;
        c.preferences = &preferences;
        c.channels = &channels;
        c.interfaces = &interfaces;
        return c;
    }
    // Replaces the device channel's handler so that "deviceName" gets the given reply and every
    // other method gets notImplemented.
    void hostAnswers(platform::ChannelReply reply) {
        channels.setHostHandler(QString::fromLatin1(deviceChannel),
                                [reply](const platform::MethodCall &call, platform::ReplySink sink) {
                                    sink(call.method == QLatin1String("deviceName") ? reply
                                                                                    : platform::ChannelReply::notImplemented());
                                });
    }
};

// The fallback order is: the saved display name (trimmed), then the host's reply, then the
// interface host name (trimmed), then a fixed default. A blank value, an error reply or
// notImplemented each fall through to the next step.
TEST_F(DeviceNameTest, FallsBackInOrder) {
    preferences.setString(QStringLiteral("display_device_name"), QStringLiteral("  Kitchen  "));
    hostAnswers(platform::ChannelReply::success(QStringLiteral("Mac Name")));
    EXPECT_EQ(testsupport::run(loadDeviceName(context())), QStringLiteral("Kitchen"));

    preferences.setString(QStringLiteral("display_device_name"), QStringLiteral("   "));
    EXPECT_EQ(testsupport::run(loadDeviceName(context())), QStringLiteral("Mac Name"));

    hostAnswers(platform::ChannelReply::success(QStringLiteral(" \t")));
    EXPECT_EQ(testsupport::run(loadDeviceName(context())), QStringLiteral("studio-box"));

    hostAnswers(platform::ChannelReply::error(QStringLiteral("unavailable"), QStringLiteral("no")));
    EXPECT_EQ(testsupport::run(loadDeviceName(context())), QStringLiteral("studio-box"));

    hostAnswers(platform::ChannelReply::notImplemented());
    EXPECT_EQ(testsupport::run(loadDeviceName(context())), QStringLiteral("studio-box"));

    // With no handler and a blank host name, only the fixed default remains.
    channels.setHostHandler(QString::fromLatin1(deviceChannel), nullptr);
    interfaces = FixedNetworkInterfaces({}, QStringLiteral("  "));
    EXPECT_EQ(testsupport::run(loadDeviceName(context())), QStringLiteral("Quaylet device"));
}

// A success reply that is not text is not treated as missing; its FormatError reaches the caller.
TEST_F(DeviceNameTest, ReplyThatIsNotTextReachesTheCaller) {
    hostAnswers(platform::ChannelReply::success(qint64(5)));
    EXPECT_THROW(testsupport::run(loadDeviceName(context())), platform::FormatError);
}

// Saving trims the name. A blank name reads back as an empty string, and loading then falls
// through to the interface host name.
TEST_F(DeviceNameTest, SaveTrimsAndEmptyIsSkipped) {
    testsupport::run(saveDeviceName(context(), QStringLiteral("  Office PC ")));
    EXPECT_EQ(preferences.getString(QStringLiteral("display_device_name")), QStringLiteral("Office PC"));
    testsupport::run(saveDeviceName(context(), QStringLiteral("   ")));
    EXPECT_EQ(preferences.getString(QStringLiteral("display_device_name")), QString());
    EXPECT_EQ(testsupport::run(loadDeviceName(context())), QStringLiteral("studio-box"));
}

TEST(DeviceId, MadeOnceAndKept) {
    platform::MemoryPreferences preferences;
    TransferContext context;
    context.preferences = &preferences;
    const QString id = loadDeviceId(context);
    // The pattern fixes lowercase hex, a 4 as the version digit and 8, 9, a or b as the variant
    // digit.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(loadDeviceId(context), id);
    EXPECT_EQ(preferences.getString(QStringLiteral("device_id")), id);
    EXPECT_EQ(preferences.writeCount(), 2); // written back on every call
}

} // namespace

#include "app/transfer/tls_identity.h"
#include "platform/credentials_memory.h"

namespace {

// Preferences and credentials start empty, so the device id and TLS identity are created here. The
// loopback address is left out of hosts, and the name is used as passed.
TEST(LocalPeerWithoutReceiving, UsesTheStoredTlsIdentityAndTheInjectedInterfaces) {
    platform::MemoryPreferences preferences;
    platform::MemoryCredentialStore credentials;
    platform::FixedNetworkInterfaces interfaces({{"en0", "192.168.7.2"}, {"lo", "127.0.0.1", true}}, QStringLiteral("Box"));
    TransferContext context;
    context.preferences = &preferences;
    context.credentials = &credentials;
    context.interfaces = &interfaces;

    const QrPeer peer = testsupport::run(loadLocalPeerWithoutReceiving(context, QStringLiteral("My Box")));
    const QString deviceId = preferences.getString(QStringLiteral("device_id")).value_or(QString());
    EXPECT_EQ(peer.deviceId(), deviceId);
    EXPECT_EQ(peer.fingerprint(), testsupport::run(loadTlsIdentity(context, deviceId)).fingerprint);
    // 64 characters for the fingerprint, the same length the round-trip test uses.
    EXPECT_EQ(peer.fingerprint().size(), 64);
    EXPECT_EQ(peer.hosts(), (QStringList{"192.168.7.2", "Box.local"}));
    EXPECT_EQ(peer.deviceName(), QStringLiteral("My Box"));

    // A second build keeps the device id and the fingerprint.
    const QrPeer again = testsupport::run(loadLocalPeerWithoutReceiving(context, QStringLiteral("My Box")));
    // Equality covers the id, fingerprint, hosts and name, so the second build reused the stored
    // id and identity.
    EXPECT_EQ(again, peer);
}

} // namespace
