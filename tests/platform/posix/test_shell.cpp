// The POSIX shell layer: links handed to xdg-open without a shell.
#include "platform/platform.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;
using namespace morvane;

TEST(Shell, OpenUrlPassesTheUrlAsOneArgumentAndReapsTheHandler) {
    test::TempDir tmp;
    const fs::path log = tmp.path() / "argv.log";
    const fs::path fake = tmp.path() / "xdg-open";
    test::writeAll(fake, "#!/bin/sh\nprintf '%s\\000' \"$@\" > \"" + log.native() +
                             ".part\"\necho $$ > \"" + log.native() + ".pid\"\nmv \"" +
                             log.native() + ".part\" \"" + log.native() + "\"\n");
    fs::permissions(fake, fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (tmp.path().native() + ":" + oldPath).c_str(), 1);

    // Shell syntax in a link must reach the handler as text, never run.
    const fs::path pwned = tmp.path() / "pwned";
    const std::u16string url = u"https://example.org/a b?q=$(touch " + fromUtf8(pwned.native()) +
                               u")&x=`id`;echo 'y' \"z\"|モ";
    platform::openUrl(url);
    for (int i = 0; i < 250 && !fs::exists(log); ++i) ::usleep(20000);
    ::setenv("PATH", oldPath.c_str(), 1);

    ASSERT_TRUE(fs::exists(log)) << "xdg-open was not started";
    EXPECT_EQ(test::readAll(log), toUtf8(url) + std::string(1, '\0'));
    EXPECT_FALSE(fs::exists(pwned));

    // The ended handler is waited for, or it would stay a zombie as long as the program runs.
    std::string pid = test::readAll(log.native() + ".pid");
    pid.erase(pid.find_last_not_of('\n') + 1);
    ASSERT_FALSE(pid.empty());
    const fs::path proc = fs::path("/proc") / pid;
    for (int i = 0; i < 250 && fs::exists(proc); ++i) ::usleep(20000);
    EXPECT_FALSE(fs::exists(proc)) << "xdg-open (" << pid << ") was not reaped";
}
