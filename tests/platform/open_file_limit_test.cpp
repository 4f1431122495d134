/*
 * Lowers the soft open-file limit to 1024 and checks that raiseOpenFileLimit lifts it to the hard
 * limit. The saved limits are restored at the end.
 */
#include "platform/open_file_limit.h"
#include "tests/support/test_support.h"

#include <sys/resource.h>

TEST(OpenFileLimit, SoftLimitRisesToTheHardLimit) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max <= 1024) GTEST_SKIP() << "the hard limit leaves nothing to raise";
    rlimit lowered = saved;
    lowered.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    EXPECT_TRUE(platform::raiseOpenFileLimit());
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}
