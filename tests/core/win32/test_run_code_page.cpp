// Under Wine each run of the core tests states which ANSI code page its locale must give.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

TEST(Run, AnsiCodePageIsWhatTheRunExpects) {
    const char* expected = std::getenv("MORVANE_EXPECT_ACP");
    if (!expected) GTEST_SKIP() << "MORVANE_EXPECT_ACP not set (.ci/windows.sh sets it)";
    EXPECT_EQ(static_cast<int>(GetACP()), std::atoi(expected));
}
