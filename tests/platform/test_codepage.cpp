// The code page tables of every backend: Windows' own mappings and the facts the
// fast inspection relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "platform/platform.hpp"

namespace morvane {
namespace {

constexpr char16_t kNone = CodePageTable::kNone;

const CodePageTable& table(int number) { return *platform::codePage(number); }

bool supported(int number) {
    const auto all = platform::supportedCodePages();
    return std::find(all.begin(), all.end(), number) != all.end();
}

// The character of a byte (< 0x100) or of a pair (lead << 8 | trail).
char16_t decodeCode(const CodePageTable& t, unsigned code) {
    return code < 0x100 ? t.single[code] : t.pairs[code];
}

std::string hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

TEST(CodePage, SupportsTheAnsiCodePagesOfWindows) {
    const auto supported = platform::supportedCodePages();
    for (int cp : {932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
        EXPECT_NE(std::find(supported.begin(), supported.end(), cp), supported.end()) << cp;
    for (int cp : supported) {
        const CodePageTable& t = table(cp);
        EXPECT_EQ(t.number, cp);
        EXPECT_EQ(t.doubleByte, cp >= 932 && cp <= 950) << cp;
        EXPECT_EQ(t.pairs.size(), t.doubleByte ? 65536u : 0u) << cp;
        EXPECT_EQ(t.fromUnicode.size(), 65536u) << cp;
    }
}

TEST(CodePage, BuiltOnceAndSharedAcrossThreads) {
    std::vector<std::shared_ptr<const CodePageTable>> got(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] { got[i] = platform::codePage(950); });
    for (auto& th : threads) th.join();
    for (const auto& p : got) EXPECT_EQ(p.get(), got[0].get());
    EXPECT_EQ(platform::codePage(950).get(), got[0].get());
}

// Where Windows' CP932 differs from Shift_JIS and from glibc.
TEST(CodePage, Cp932DecodesAsWindows) {
    const CodePageTable& t = table(932);
    const std::pair<unsigned, char16_t> cases[] = {
        {0x8160, u'\uFF5E'},
        {0x8161, u'\u2225'},
        {0x817C, u'\uFF0D'},
        {0x815F, u'\uFF3C'},
        {0x8145, u'\u30FB'},
        {0x82A0, u'\u3042'},
        {0x8740, u'\u2460'},
        {0x8782, u'\u2116'},  // NEC row 13
        {0xED40, u'\u7E8A'},  // NEC-selected IBM extensions
        {0xFA40, u'\u2170'},
        {0xFA5C, u'\u7E8A'},  // IBM extensions
        {0xF040, u'\uE000'},
        {0xF9FC, u'\uE757'},  // user-defined area
        {0x5C, u'\\'},
        {0x7E, u'~'},
        {0x80, u'\u0080'},
        {0xA0, u'\uF8F0'},
        {0xA1, u'\uFF61'},
        {0xDF, u'\uFF9F'},
        {0xFD, u'\uF8F1'},
        {0xFE, u'\uF8F2'},
        {0xFF, u'\uF8F3'},
        // Not characters: unassigned row, trails outside 40-7E / 80-FC.
        {0x8540, kNone},
        {0x817F, kNone},
        {0x81FD, kNone},
        {0x8130, kNone},
    };
    for (auto [code, want] : cases) EXPECT_EQ(decodeCode(t, code), want) << hex(code);
    EXPECT_EQ(t.substitute, u'\u30FB');
    for (unsigned b : {0x81u, 0x9Fu, 0xE0u, 0xFCu}) EXPECT_TRUE(t.lead[b]) << hex(b);
    for (unsigned b : {0x80u, 0xA0u, 0xA1u, 0xDFu, 0xFDu}) EXPECT_FALSE(t.lead[b]) << hex(b);
    for (unsigned b : {0x81u, 0xE0u}) EXPECT_EQ(t.single[b], kNone) << hex(b);
}

// WideCharToMultiByte(932, 0): best fit included, '?' for the rest.
TEST(CodePage, Cp932EncodesAsWindows) {
    const CodePageTable& t = table(932);
    const std::pair<char16_t, unsigned> cases[] = {
        {u'\u00E9', 'e'},        {u'\u00A5', 0x5C},       {u'\u2170', 0xFA40}, {u'\u2252', 0x81E0},
        {u'\uFFE2', 0x81CA},     {u'\u7E8A', 0xFA5C},     {u'\uFF5E', 0x8160}, {u'\u2015', 0x815C},
        {u'\u30FB', 0x8145},     {u'\u3042', 0x82A0},     {u'\uFF61', 0xA1},   {u'\uF8F0', 0xA0},
        {u'\u301C', '?'},        {u'\u2014', '?'},        {u'\u20AC', '?'},    {u'\u0E01', '?'},
        {char16_t(0xD800), '?'}, {char16_t(0xDC00), '?'},
    };
    for (auto [unit, want] : cases) EXPECT_EQ(t.fromUnicode[unit], want) << hex(unit);
}

TEST(CodePage, SingleBytesDecodeAsWindows) {
    struct Case {
        int cp;
        unsigned byte;
        char16_t want;
    };
    const Case cases[] = {
        {1252, 0x80, u'\u20AC'}, {1252, 0x81, u'\u0081'}, {1252, 0x8D, u'\u008D'},
        {1252, 0x9F, u'\u0178'}, {1252, 0xFF, u'\u00FF'}, {1250, 0x8A, u'\u0160'},
        {1250, 0xA5, u'\u0104'}, {1251, 0x88, u'\u20AC'}, {1251, 0x98, u'\u0098'},
        {1251, 0xC0, u'\u0410'}, {1253, 0xA1, u'\u0385'}, {1253, 0xAA, u'\uF8F9'},
        {1253, 0xFF, u'\uF8FB'}, {1254, 0xD0, u'\u011E'}, {1254, 0xDD, u'\u0130'},
        {1255, 0xCA, u'\u05BA'}, {1255, 0xD9, u'\uF88D'}, {1255, 0xE0, u'\u05D0'},
        {1256, 0x81, u'\u067E'}, {1256, 0x90, u'\u06AF'}, {1257, 0xA1, u'\uF8FC'},
        {1258, 0xCC, u'\u0300'}, {1258, 0xF2, u'\u0323'}, {1258, 0xFE, u'\u20AB'},
        {874, 0x80, u'\u20AC'},  {874, 0xA1, u'\u0E01'},  {874, 0xDB, u'\uF8C1'},
        {936, 0x80, u'\u20AC'},  {936, 0xFF, u'\uF8F5'},  {949, 0x80, u'\u0080'},
        {949, 0xFF, u'\uF8F7'},  {950, 0x80, u'\u0080'},  {950, 0xFF, u'\uF8F8'},
    };
    for (const Case& c : cases)
        if (supported(c.cp)) {
            EXPECT_EQ(table(c.cp).single[c.byte], c.want) << c.cp << " " << hex(c.byte);
        }
}

// The fast inspection finds its markers in the bytes before decoding. That is sound
// only if ASCII bytes are always themselves, nothing else decodes to ASCII, and
// '<', '%', CR and LF can never be swallowed as the trail of a double-byte character.
TEST(CodePage, AsciiIsAlwaysItselfAndNothingElseDecodesToAscii) {
    for (int cp : platform::supportedCodePages()) {
        const CodePageTable& t = table(cp);
        for (unsigned b = 0; b < 0x80; ++b) {
            EXPECT_EQ(t.single[b], b) << cp << " " << hex(b);
            EXPECT_FALSE(t.lead[b]) << cp << " " << hex(b);
            EXPECT_EQ(t.fromUnicode[b], b) << cp << " " << hex(b);
        }
        for (unsigned b = 0x80; b < 0x100; ++b) EXPECT_GE(t.single[b], 0x80) << cp << " " << hex(b);
        for (std::size_t code = 0x100; code < t.pairs.size(); ++code) {
            // Rows of bytes that are not lead bytes hold nothing.
            if (!t.lead[code >> 8]) {
                EXPECT_EQ(t.pairs[code], kNone) << cp << " " << hex(unsigned(code));
            }
            ASSERT_GE(t.pairs[code], 0x80) << cp << " " << hex(unsigned(code));
        }
    }
}

// Also the zero byte and the comma that stands for it in the inspection text.
TEST(CodePage, MarkerBytesAreNeverATrailByte) {
    for (int cp : platform::supportedCodePages()) {
        const CodePageTable& t = table(cp);
        if (!t.doubleByte) continue;
        int leads = 0;
        for (unsigned lead = 0; lead < 256; ++lead) {
            if (!t.lead[lead]) continue;
            ++leads;
            for (unsigned trail :
                 {unsigned('<'), unsigned('%'), 0x0Du, 0x0Au, 0x00u, unsigned(',')})
                EXPECT_EQ(t.pairs[lead << 8 | trail], kNone) << cp << " " << hex(lead << 8 | trail);
        }
        EXPECT_GT(leads, 30) << cp;
    }
}

// Bytes -> character -> bytes gives the same bytes, or, for a character that several
// byte sequences decode to (932's NEC and IBM duplicates), bytes of the same character.
TEST(CodePage, EncodingADecodedCharacterGivesItBack) {
    for (int cp : platform::supportedCodePages()) {
        const CodePageTable& t = table(cp);
        const unsigned end = t.doubleByte ? 0x10000 : 0x100;
        std::map<char16_t, int> sources;
        for (unsigned code = 0; code < end; ++code)
            if (char16_t c = decodeCode(t, code); c != kNone) ++sources[c];
        int duplicates = 0;
        for (unsigned code = 0; code < end; ++code) {
            char16_t c = decodeCode(t, code);
            if (c == kNone) continue;
            unsigned back = t.fromUnicode[c];
            if (sources[c] == 1) {
                EXPECT_EQ(back, code) << cp << " " << hex(code);
            } else {
                ++duplicates;
                EXPECT_EQ(decodeCode(t, back), c) << cp << " " << hex(code);
            }
        }
        if (cp == 932) {
            EXPECT_GT(duplicates, 700);
        }
    }
}

// Whatever encoding writes, decoding reads as a character, and writing that again
// gives the same bytes.
TEST(CodePage, EverythingWrittenReadsBack) {
    for (int n : platform::supportedCodePages()) {
        const auto cp = platform::codePage(n);
        int broken = 0;
        for (unsigned u = 0; u < 0x10000; ++u) {
            const std::uint16_t code = cp->fromUnicode[u];
            std::string bytes;
            if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
            bytes.push_back(static_cast<char>(code & 0xFF));
            const std::u16string back = decode(*cp, bytes);
            if (back.size() != 1 || encode(*cp, back) != bytes) {
                if (++broken < 10) ADD_FAILURE() << n << ": U+" << std::hex << u << " -> " << code;
            }
        }
        EXPECT_EQ(broken, 0) << n;
    }
    EXPECT_EQ(encode(*platform::codePage(932), u"\u3042\uFF5E"), "\x82\xA0\x81\x60");
}

// Encoding copies ASCII eight units at a time where the table writes it as itself: the
// same bytes as the table's own, wherever other units stand, and after what was there.
TEST(CodePage, EncodesAsciiAtOnceAsTheTableDoes) {
    auto byTable = [](const CodePageTable& t, std::u16string_view s) {
        std::string out;
        for (char16_t c : s) {
            const std::uint16_t code = t.fromUnicode[c];
            if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        }
        return out;
    };
    // A table that writes one letter otherwise is encoded by the table alone.
    CodePageTable odd = table(1252);
    odd.fromUnicode[u'e'] = '?';
    odd.asciiAsItself = encodesAsciiAsItself(odd);
    EXPECT_FALSE(odd.asciiAsItself);
    EXPECT_TRUE(table(932).asciiAsItself);
    EXPECT_TRUE(table(1252).asciiAsItself);
    const std::u16string_view text = u"Seven letters, then eight more.";
    const CodePageTable* tables[] = {&table(932), &table(1252), &odd};
    for (const CodePageTable* t : tables) {
        for (std::size_t size = 0; size <= text.size(); ++size) {
            for (std::size_t at = 0; at <= size; ++at) {
                for (char16_t other :
                     {u'\x7F', u'\x80', u'\u00E9', u'\u3042', u'\uFF80', u'\uFFFF'}) {
                    std::u16string s(text.substr(0, size));
                    if (at < size) s[at] = other;
                    std::string out = "x";
                    encodeAppend(*t, s, out);
                    ASSERT_EQ(out, "x" + byTable(*t, s)) << t->number << " " << size << " " << at;
                }
            }
        }
    }
}

// ---- against Windows' own tables, as Wine ships them ----

std::optional<std::filesystem::path> nlsDir() {
    std::vector<std::filesystem::path> dirs;
    if (const char* env = std::getenv("MORVANE_WINE_NLS_DIR")) dirs.emplace_back(env);
    for (const char* d : {"/usr/share/wine/nls", "/usr/local/share/wine/nls",
                          "/opt/wine-stable/share/wine/nls", "/usr/lib/wine/nls"})
        dirs.emplace_back(d);
    for (const auto& d : dirs)
        if (std::filesystem::exists(d / "c_1252.nls")) return d;
    return std::nullopt;
}

// What MultiByteToWideChar and WideCharToMultiByte(cp, 0) do, read from an NLS file.
struct WindowsTable {
    std::uint16_t uniDefault = 0;
    std::vector<std::uint16_t> multiByte;  // byte -> unit, 0 for lead bytes
    std::vector<bool> lead;
    std::map<unsigned, std::uint16_t> pairs;  // lead << 8 | trail -> unit
    std::vector<std::uint16_t> wideChar;      // unit -> bytes
};

std::optional<WindowsTable> readNls(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](std::size_t i) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(2 * i)) |
                                          static_cast<unsigned char>(bytes.at(2 * i + 1)) << 8);
    };
    WindowsTable w;
    const bool dbcs = word(2) == 2;
    w.uniDefault = word(4);
    std::size_t p = word(0);
    const std::size_t wct = p + word(p) + 1;
    for (std::size_t b = 0; b < 256; ++b) w.multiByte.push_back(word(p + 1 + b));
    p += 257;
    if (word(p++)) p += 256;
    for (std::size_t u = 0; u < 65536; ++u)
        w.wideChar.push_back(dbcs ? word(wct + u)
                                  : static_cast<unsigned char>(bytes.at(2 * wct + u)));
    w.lead.assign(256, false);
    if (word(p)) {
        for (unsigned l = 0; l < 256; ++l) {
            std::size_t off = word(p + 1 + l);
            if (!off) continue;
            w.lead[l] = true;
            for (unsigned tr = 0; tr < 256; ++tr) w.pairs[l << 8 | tr] = word(p + 1 + off + tr);
        }
    }
    return w;
}

TEST(CodePage, EveryByteAndPairAndUnitMatchesWindows) {
    auto dir = nlsDir();
    if (!dir)
        GTEST_SKIP() << "Wine's NLS tables not found (install wine or set MORVANE_WINE_NLS_DIR)";
    for (int cp : platform::supportedCodePages()) {
        SCOPED_TRACE(cp);
        const auto file = *dir / ("c_" + std::to_string(cp) + ".nls");
        const std::optional<WindowsTable> nls = readNls(file);
        if (!nls) {
            ADD_FAILURE() << "cannot read " << file;
            continue;
        }
        const WindowsTable& w = *nls;
        const CodePageTable& t = table(cp);
        EXPECT_EQ(t.substitute, w.uniDefault);
        // Windows reads an undefined byte or pair as UniDefaultChar; for us it is no
        // character, unless it really is the one that encodes to those bytes.
        auto expected = [&](std::uint16_t unit, unsigned code) -> char16_t {
            if (unit == 0 || (unit == w.uniDefault && w.wideChar[unit] != code)) return kNone;
            return static_cast<char16_t>(unit);
        };
        int mismatches = 0;
        for (unsigned b = 0; b < 256; ++b) {
            EXPECT_EQ(t.lead[b], w.lead[b]) << hex(b);
            char16_t want = w.lead[b] ? kNone : b == 0 ? u'\0' : expected(w.multiByte[b], b);
            if (t.single[b] != want && ++mismatches < 10)
                ADD_FAILURE() << hex(b) << " gives " << hex(t.single[b]) << ", Windows "
                              << hex(want);
        }
        for (unsigned code = 0x100; code < t.pairs.size(); ++code) {
            auto it = w.pairs.find(code);
            char16_t want = it == w.pairs.end() ? kNone : expected(it->second, code);
            if (t.pairs[code] != want && ++mismatches < 10)
                ADD_FAILURE() << hex(code) << " gives " << hex(t.pairs[code]) << ", Windows "
                              << hex(want);
        }
        for (unsigned u = 0; u < 65536; ++u)
            if (t.fromUnicode[u] != w.wideChar[u] && ++mismatches < 10)
                ADD_FAILURE() << "U+" << hex(u) << " encodes to " << hex(t.fromUnicode[u])
                              << ", Windows " << hex(w.wideChar[u]);
        EXPECT_EQ(mismatches, 0);
    }
}

}  // namespace
}  // namespace morvane
