// Failed writes of the text files: permissions and the file-size limit are POSIX; the
// Windows tests have their own.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "support.hpp"
#include "textfile/textfile.hpp"

using namespace morvane;

namespace {
using test::cp1252;
}  // namespace

TEST(TextFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    test::TempDir dir;
    const auto file = dir.path() / "mrv.ini";
    test::writeAll(file, "old,list\r\n");
    ::chmod(file.c_str(), 0444);
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(test::errorOf([&] { writeTextFile(file, {u"new"}, cp1252()); }),
              "ファイルへのアクセスが拒否されました");
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(test::readAll(file), "old,list\r\n");
}

// A write that fails half-way (here: the file-size limit, which binds root too) leaves
// the old file whole.
TEST(TextFile, WriteFailingHalfWayKeepsTheOldFile) {
    test::TempDir dir;
    const auto file = dir.path() / "mrv.ini";
    test::writeAll(file, "old,list\r\n");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16;
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string message =
        test::errorOf([&] { writeTextFile(file, {std::u16string(100, u'x')}, cp1252()); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message, "ファイル サイズが制限を超えているため、保存できません。");
    EXPECT_EQ(test::readAll(file), "old,list\r\n");
    EXPECT_EQ(test::entryCount(dir.path()), 1u);  // no temporary file left behind
}
