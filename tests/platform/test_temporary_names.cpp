// The atomic writer's temporary names: the one form a later save may ever remove.
#include <gtest/gtest.h>

#include "platform/platform.hpp"

namespace pf = morvane::platform;

TEST(TemporaryNames, OnlyTheWritersOwnFormNamesAProcess) {
    EXPECT_EQ(pf::detail::temporaryName(0x4d2, 0xabcdef), "~mrv000004d2-00abcdef.tmp");
    EXPECT_EQ(pf::detail::temporaryNameOwner(u"~mrv000004d2-00abcdef.tmp"), 0x4d2u);
    EXPECT_EQ(pf::detail::temporaryNameOwner(u"~mrvffffffff-00000000.tmp"), 0xffffffffu);

    // Names a user or another program may give a file, and the forms older versions wrote.
    const char16_t* const kept[] = {
        u"~mrvnotes-final.tmp",
        u"~mrv1234-report.tmp",
        u"~mrv4d2-1.tmp",
        u".out.csv~mrv1234.a1B2c3",
        u"~mrv000004d2-00abcdef.tmp.bak",
        u"~mrv000004d2-00abcdef.TMP",
        u"~MRV000004d2-00abcdef.tmp",
        u"~mrv000004D2-00abcdef.tmp",
        u"~mrv000004d2_00abcdef.tmp",
        u"~mrv000004d2-0abcdef.tmp",
        u"~mrv0000004d2-00abcdef.tmp",
        u"~mrv000004d2-00abcdeg.tmp",
        u"~mrv+00004d2-00abcdef.tmp",
        u"~mrv 00004d2-00abcdef.tmp",
        u" ~mrv000004d2-00abcdef.tmp",
        u"~mrv000004d2-00abcdef.tmp ",
        u"x~mrv000004d2-00abcdef.tmp",
        u"~mrv000004d2-00abcdef",
        u"",
    };
    for (const char16_t* name : kept)
        EXPECT_EQ(pf::detail::temporaryNameOwner(name), std::nullopt)
            << morvane::toUtf8(std::u16string(name));
}
