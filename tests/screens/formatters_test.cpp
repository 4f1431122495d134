/*
 * Pins the exact text of the byte, count, fixed-point and duration formatters, including how
 * halves round and the values where the unit changes.
 */
#include "app/screens/formatters.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quaylet;
using namespace std::chrono;

namespace {

struct Case {
    qint64 value;
    const char *expected;
};

// Sizes step by 1024 per unit up to GB and show one decimal. The unit is picked from the raw
// value, so 1048575 bytes stays in KB and rounds to 1024.0 KB. Negative values are never scaled.
TEST(FormatBytes, UnitBoundariesRoundingAndNegatives) {
    const Case cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {-5, "-5 B"},
        {-5'000'000, "-5000000 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1280, "1.3 KB"},        // 1.25 exactly: the half rounds up, not to even
        {1126, "1.1 KB"},        // 1.099...: below the half
        {1177, "1.1 KB"},        // 1.1494...: just below 1.15
        {1178, "1.2 KB"},
        {3 * 512, "1.5 KB"},
        {1'048'575, "1024.0 KB"}, // unit chosen before rounding
        {1'048'576, "1.0 MB"},
        {1'625'292, "1.5 MB"},
        {1'073'741'823, "1024.0 MB"},
        {1'073'741'824, "1.0 GB"},
        {5'497'558'138'880, "5120.0 GB"}, // 5 TiB stays in GB
        {1'342'177'280, "1.3 GB"},        // 1.25 GiB
    };
    for (const Case &c : cases) EXPECT_EQ(formatBytes(c.value), QString::fromUtf8(c.expected)) << c.value;
}

// Counts up to 1000 print as they are. Above that they are divided by 1000.0 and rounded to two
// places from the double actually stored, so 1005 gives 1.00K because 1.005 is held slightly below
// the half.
TEST(FormatCount, ThousandsWithTwoDecimalsOnTheBinaryQuotient) {
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1000"},
        {1001, "1.00K"},
        {1005, "1.00K"},   // 1005 / 1000.0 lies just below 1.005
        {1015, "1.01K"},   // 1.0149999...: below the half
        {1125, "1.13K"},   // 1.125 exactly: the half rounds up
        {1995, "2.00K"},   // 1.99500000000000010658...: above the half
        {25'000, "25.00K"},
        {999'999, "1000.00K"},
    };
    for (const Case &c : cases) EXPECT_EQ(formatCount(c.value), QString::fromUtf8(c.expected)) << c.value;
}

// At one place, -0.01 rounds to zero and prints without a minus sign.
TEST(FormatFixed, HalvesAwayFromZeroOnExactBinaryValues) {
    EXPECT_EQ(formatFixed(0.125, 2), "0.13");
    EXPECT_EQ(formatFixed(-0.125, 2), "-0.13");
    EXPECT_EQ(formatFixed(2.5, 0), "3");
    EXPECT_EQ(formatFixed(0.1, 1), "0.1");
    EXPECT_EQ(formatFixed(-0.01, 1), "0.0");
    EXPECT_EQ(formatFixed(0.0, 1), "0.0");
    EXPECT_EQ(formatFixed(123456789.0, 1), "123456789.0");
}

// Seconds are truncated, not rounded, so 59.9 s shows 0:59. Hours fold into the minutes: 3725 s is
// 62 minutes and 5 seconds.
TEST(FormatDuration, MinutesAndPaddedSecondsWithoutHours) {
    const std::pair<microseconds, const char *> cases[] = {
        {0s, "0:00"},
        {61s, "1:01"},
        {duration_cast<microseconds>(hours(2)), "120:00"},
        {3725s, "62:05"},
        {59'900ms, "0:59"},
        {9s, "0:09"},
    };
    for (const auto &[value, expected] : cases) EXPECT_EQ(formatDuration(value), QString::fromUtf8(expected));
}

} // namespace
