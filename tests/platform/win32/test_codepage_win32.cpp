// Code page tables built from the Windows converter.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/text.hpp"
#include "platform/platform.hpp"

using namespace morvane;
namespace pf = morvane::platform;

// The run sets the locale; each run states which ANSI code page that must give.
TEST(Win32CodePage, AnsiCodePageIsWhatTheRunExpects) {
    const char* expected = std::getenv("MORVANE_EXPECT_ACP");
    if (!expected) GTEST_SKIP() << "MORVANE_EXPECT_ACP not set (.ci/windows.sh sets it)";
    EXPECT_EQ(pf::ansiCodePage(), std::atoi(expected));
    EXPECT_EQ(pf::ansiCodePage(), static_cast<int>(GetACP()));
}

TEST(Win32CodePage, Cp932IsWindowsTableNotPlainShiftJis) {
    const auto cp = pf::codePage(932);
    ASSERT_TRUE(cp->doubleByte);
    EXPECT_EQ(cp->substitute, u'\u30FB');
    auto pair = [&](int l, int t) { return cp->pairs[static_cast<std::size_t>(l * 256 + t)]; };
    struct Point {
        int lead, trail;
        char16_t unit;
    };
    const Point points[] = {
        {0x81, 0x60, u'\uFF5E'},  // wave dash as Windows maps it
        {0x81, 0x61, u'\u2225'}, {0x81, 0x7C, u'\uFF0D'},
        {0x82, 0xA0, u'\u3042'}, {0x87, 0x40, u'\u2460'},  // NEC row 13
        {0xED, 0x40, u'\u7E8A'},                           // NEC-selected IBM extension
        {0xFA, 0x40, u'\u2170'},                           // IBM extension
        {0xF0, 0x40, u'\uE000'},                           // user-defined area
        {0x81, 0x45, u'\u30FB'},  // the substitute's own encoding is a real character
    };
    for (const auto& p : points)
        EXPECT_EQ(pair(p.lead, p.trail), p.unit) << std::hex << p.lead << p.trail;
    EXPECT_EQ(pair(0x82, '%'), CodePageTable::kNone);
    EXPECT_EQ(pair(0x81, 0x7F), CodePageTable::kNone);
    for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(cp->lead[b]) << b;
    for (int b : {0x41, 0x80, 0xA0, 0xA1, 0xDF, 0xFD}) EXPECT_FALSE(cp->lead[b]) << b;
    EXPECT_EQ(cp->single[0xA1], u'\uFF61');
    EXPECT_EQ(cp->single[0x80], u'\u0080');
    EXPECT_EQ(cp->single[0xA0], u'\uF8F0');  // as the plain conversion gives it
}

// The shared decoding loop over these tables: the rule for broken pairs is ours, not the
// system's (which swallows the byte after a lead byte).
TEST(Win32CodePage, DecodingFollowsTheSubstituteRule) {
    struct Case {
        int cp;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {932, "\x82\xA0\x81\x60", u"\u3042\uFF5E"},
        {932, "\x82%", u"\u30FB%"},
        {932, "a\x82", u"a\u30FB"},
        {932,
         "\x81\x7F"
         "A",
         u"\u30FB\u007F"
         "A"},
        {932, "\xA0\xB1", u"\uF8F0\uFF71"},
        {1252, "\x80\x81\xE9", u"\u20AC\u0081\u00E9"},
        {1252, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(*pf::codePage(c.cp), c.bytes), c.text) << c.cp << " " << c.bytes;
}

TEST(Win32CodePage, TablesAreBuiltOnceAndShared) {
    std::vector<std::shared_ptr<const CodePageTable>> got(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] { got[i] = pf::codePage(949); });
    for (auto& t : threads) t.join();
    for (const auto& p : got) EXPECT_EQ(p, got[0]);
    EXPECT_EQ(got[0]->number, 949);
    EXPECT_EQ(pf::codePage(949), got[0]);
}

TEST(Win32CodePage, UnsupportedCodePagesAreErrors) {
    for (int n : {65001, 0, 12345}) EXPECT_THROW(pf::codePage(n), Error) << n;
    for (int n : pf::supportedCodePages()) EXPECT_NO_THROW(pf::codePage(n)) << n;
}
