// What one host may hold is counted by host, not by address: an IPv6 host
// takes any addresses of its /64, so the connection cap and the room for
// memory count a /64 once, while loopback and IPv4 hosts stay apart.
#include "platform/host_connections.h"
#include "platform/host_share.h"
#include "platform/memory_account.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::hostShareKey;
using platform::detail::HostConnections;

namespace {

QHostAddress at(const char *text) { return QHostAddress(QString::fromLatin1(text)); }

TEST(HostShares, AnIpv6AddressCountsByItsSlash64AndOthersByThemselves) {
    const struct {
        const char *address;
        const char *key;
    } cases[] = {
        {"2001:db8:1:2::1", "2001:db8:1:2::"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::"},
        {"2001:db8:1:3::1", "2001:db8:1:3::"},
        {"fd00:1:2:3:4:5:6:7", "fd00:1:2:3::"},
        {"fe80::8a2e:370:7334", "fe80::"},
        {"::1", "::1"},
        {"127.0.0.1", "127.0.0.1"},
        {"127.0.0.2", "127.0.0.2"},
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"::ffff:127.0.0.2", "127.0.0.2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const QHostAddress key = hostShareKey(at(c.address));
        EXPECT_EQ(key, at(c.key));
        EXPECT_EQ(key.protocol(), at(c.key).protocol());
    }
    EXPECT_NE(hostShareKey(at("::1")), hostShareKey(at("127.0.0.1")));
}

TEST(HostShares, TheConnectionCapCountsOneHostAcrossItsAddresses) {
    using Admission = HostConnections::Admission;
    constexpr qint64 window = 10'000'000;
    HostConnections hosts(2, 2, window); // a share of two, whatever the hosts

    hosts.opened(at("2001:db8:1:2::1"), false);
    hosts.opened(at("2001:db8:1:2::2"), false);
    hosts.opened(at("127.0.0.1"), false);
    hosts.opened(at("127.0.0.1"), false);

    EXPECT_EQ(hosts.admit(at("2001:db8:1:2:abcd::99"), 0), Admission::answerBusy);
    EXPECT_EQ(hosts.admit(at("::ffff:127.0.0.1"), 0), Admission::answerBusy);
    for (const char *other : {"2001:db8:1:3::1", "127.0.0.2", "::1"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(hosts.admit(at(other), 0), Admission::serve);
    }

    // Its 503 answers are counted for the host too, whichever address asks.
    hosts.opened(at("2001:db8:1:2::3"), true);
    hosts.opened(at("2001:db8:1:2::4"), true);
    EXPECT_EQ(hosts.admit(at("2001:db8:1:2::5"), 0), Admission::close);
    hosts.ended(at("2001:db8:1:2::3"), true);
    EXPECT_EQ(hosts.admit(at("2001:db8:1:2::6"), 1), Admission::close) << "two answered this window already";
    EXPECT_EQ(hosts.admit(at("2001:db8:1:2::6"), window), Admission::answerBusy);

    hosts.ended(at("2001:db8:1:2::2"), false);
    EXPECT_EQ(hosts.admit(at("2001:db8:1:2::7"), window), Admission::serve);
}

// Three stalled bodies and a newcomer's that grows into a full account: the
// three of one host over its share give way to it; three hosts' that each
// hold less than a share of four do not, and the newcomer beyond its own is
// refused.
TEST(HostShares, BodiesFromOneHostsManyAddressesShareOneShareOfTheAccount) {
    using platform::MemoryAccount;
    using platform::MemoryHold;
    const struct {
        const char *what;
        std::vector<const char *> stalled;
        bool newcomerGrows;
    } cases[] = {
        {"one /64", {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2:ffff::3"}, true},
        {"one IPv4 host, mapped and plain", {"127.0.0.5", "::ffff:127.0.0.5", "127.0.0.5"}, true},
        {"three /64s", {"2001:db8:1:2::1", "2001:db8:1:3::1", "2001:db8:1:4::1"}, false},
        {"three loopback hosts", {"127.0.0.1", "127.0.0.2", "::1"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto account = std::make_shared<MemoryAccount>(200);
        int taken = 0;
        std::vector<std::unique_ptr<MemoryHold>> stalled;
        for (const char *address : c.stalled) {
            stalled.push_back(std::make_unique<MemoryHold>(account, at(address), platform::MemoryKind::body));
            stalled.back()->setOnTaken([&taken] { ++taken; });
            stalled.back()->startArriving(0, 200);
            ASSERT_TRUE(stalled.back()->arrived(60, 0));
        }
        MemoryHold newcomer(account, at("2001:db8:9:9::1"), platform::MemoryKind::body);
        newcomer.startArriving(19'900'000, 70);
        ASSERT_TRUE(newcomer.arrived(10, 19'900'000));
        EXPECT_EQ(newcomer.arrived(70, 20'000'000), c.newcomerGrows);
        EXPECT_EQ(taken, c.newcomerGrows ? 1 : 0);
        EXPECT_EQ(account->used(), c.newcomerGrows ? 190 : 180);
    }
}

} // namespace
