// What one host may hold is counted by host, not by address: an IPv6 host
// takes any addresses of its /64, so the connection cap and the room for
// bodies count a /64 once, while loopback and IPv4 hosts stay apart.
#include "platform/body_budget.h"
#include "platform/host_connections.h"
#include "platform/host_share.h"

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
    HostConnections hosts(2, window);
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

// Three bodies sent fast and a fourth trickling from another host that grows
// into a full budget: three bodies of one host over its share give way
// before it; three hosts' bodies that each hold less than a share do not.
TEST(HostShares, BodiesFromOneHostsManyAddressesShareOneShareOfTheBudget) {
    using platform::detail::BodyBudget;
    using platform::detail::BudgetShare;
    const struct {
        const char *what;
        std::vector<const char *> fast;
        bool tricklerGrows;
    } cases[] = {
        {"one /64", {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2:ffff::3"}, true},
        {"one IPv4 host, mapped and plain", {"127.0.0.5", "::ffff:127.0.0.5", "127.0.0.5"}, true},
        {"three /64s", {"2001:db8:1:2::1", "2001:db8:1:3::1", "2001:db8:1:4::1"}, false},
        {"three loopback hosts", {"127.0.0.1", "127.0.0.2", "::1"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto budget = std::make_shared<BodyBudget>(300, 100);
        int closed = 0;
        BudgetShare trickler(budget, at("2001:db8:9:9::1"));
        trickler.startReading(0, [] {});
        ASSERT_TRUE(trickler.arrived(10, 0));
        std::vector<std::unique_ptr<BudgetShare>> fast;
        for (const char *address : c.fast) {
            fast.push_back(std::make_unique<BudgetShare>(budget, at(address)));
            fast.back()->startReading(19'900'000, [&closed] { ++closed; });
            ASSERT_TRUE(fast.back()->arrived(90, 19'900'000));
        }
        EXPECT_EQ(trickler.arrived(60, 20'000'000), c.tricklerGrows);
        EXPECT_EQ(closed, c.tricklerGrows ? 1 : 0);
        EXPECT_EQ(budget->inUse(), c.tricklerGrows ? 240 : 270);
    }
}

} // namespace
