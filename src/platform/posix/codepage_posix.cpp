// Windows ANSI code pages on POSIX. The tables are Windows' own: the build makes them
// (tools/gen_cp_tables.cpp) from glibc's iconv and the points where Windows differs, and
// stores them compactly, so the first use only unpacks them.
#include "platform/posix/codepage_posix.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <string>

namespace morvane::platform {
namespace detail {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isOneOf(std::string_view lang, std::initializer_list<std::string_view> list) {
    return std::any_of(list.begin(), list.end(),
                       [&](std::string_view s) { return equalsNoCase(lang, s); });
}

}  // namespace

int codePageForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; '-' as in "ja-JP" is taken too.
    std::size_t langEnd = locale.find_first_of("_-.@");
    std::string_view lang = locale.substr(0, langEnd);
    std::string_view territory;
    if (langEnd != std::string_view::npos && (locale[langEnd] == '_' || locale[langEnd] == '-')) {
        std::string_view rest = locale.substr(langEnd + 1);
        territory = rest.substr(0, rest.find_first_of(".@"));
    }
    std::string_view modifier;
    if (std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        modifier = modifier.substr(0, modifier.find('.'));
    }

    if (isOneOf(lang, {"ja"})) return 932;
    if (isOneOf(lang, {"zh"})) return isOneOf(territory, {"TW", "HK", "MO", "Hant"}) ? 950 : 936;
    if (isOneOf(lang, {"ko"})) return 949;
    if (isOneOf(lang, {"th"})) return 874;
    // Languages written in more than one script: glibc names the other script in the modifier.
    if (isOneOf(lang, {"sr"})) return equalsNoCase(modifier, "latin") ? 1250 : 1251;
    if (isOneOf(lang, {"bs"})) return equalsNoCase(modifier, "cyrillic") ? 1251 : 1250;
    if (isOneOf(lang, {"az", "uz"})) return equalsNoCase(modifier, "cyrillic") ? 1251 : 1254;
    if (isOneOf(lang, {"cs", "hu", "pl", "ro", "hr", "sk", "sl", "sq", "tk"})) return 1250;
    if (isOneOf(lang, {"ru", "uk", "be", "bg", "mk", "kk", "ky", "mn", "tt", "ba", "sah", "tg",
                       "cv", "os"}))
        return 1251;
    if (isOneOf(lang, {"el"})) return 1253;
    if (isOneOf(lang, {"tr"})) return 1254;
    if (isOneOf(lang, {"he", "iw", "yi", "ji"})) return 1255;
    if (isOneOf(lang, {"ar", "fa", "ur", "ps", "ug", "sd", "ckb"})) return 1256;
    if (isOneOf(lang, {"et", "lv", "lt"})) return 1257;
    if (isOneOf(lang, {"vi"})) return 1258;
    return 1252;
}

}  // namespace detail

namespace {

struct CpTables {
    int number;
    bool doubleByte;
    std::uint16_t defaultChar;  // what units the code page lacks encode to
    char16_t substitute;
    std::uint64_t checksum;
    std::uint8_t lead[32];  // bit b % 8 of lead[b / 8]: b is a lead byte
    std::span<const std::uint8_t> decode;
    std::span<const std::uint8_t> encode;
};

#include "cp_tables.inc"

const CpTables* findTables(int number) {
    for (const CpTables& p : kCpTables)
        if (p.number == number) return &p;
    return nullptr;
}

// Reads the runs gen_cp_tables writes: gap, count << 1 | step, zigzag value delta.
template <typename F>
void forEachRun(std::span<const std::uint8_t> s, F f) {
    std::size_t i = 0;
    auto varint = [&] {
        std::uint32_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = s[i++];
            v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (b < 0x80) return v;
        }
    };
    std::uint32_t code = 0, value = 0;
    // The generator ends each stream with one 0 byte.
    while (i + 1 < s.size()) {
        code += varint();
        const std::uint32_t cs = varint();
        const std::uint32_t z = varint();
        value += (z & 1) ? 0u - ((z + 1) >> 1) : z >> 1;
        const std::uint32_t count = cs >> 1, step = cs & 1;
        for (std::uint32_t k = 0; k < count; ++k)
            f(code + k, static_cast<std::uint16_t>(value + k * step));
        code += count;
        value = static_cast<std::uint16_t>(value + (count - 1) * step + 1);
    }
}

std::shared_ptr<const CodePageTable> unpack(const CpTables& p) {
    auto t = std::make_shared<CodePageTable>();
    t->number = p.number;
    t->doubleByte = p.doubleByte;
    t->substitute = p.substitute;
    t->single.fill(CodePageTable::kNone);
    for (std::size_t b = 0; b < 256; ++b) t->lead[b] = (p.lead[b / 8] >> (b % 8)) & 1;
    if (p.doubleByte) t->pairs.assign(65536, CodePageTable::kNone);
    // Each unit encodes to the first byte or pair that decodes to it, unless listed.
    t->fromUnicode.assign(65536, p.defaultChar);
    std::array<std::uint64_t, 1024> taken{};
    char16_t* single = t->single.data();
    char16_t* pairs = t->pairs.data();
    std::uint16_t* units = t->fromUnicode.data();
    forEachRun(p.decode, [&](std::uint32_t code, std::uint16_t c) {
        (code < 0x100 ? single : pairs)[code] = static_cast<char16_t>(c);
        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
        if (!(taken[c / 64] & bit)) units[c] = static_cast<std::uint16_t>(code);
        taken[c / 64] |= bit;
    });
    forEachRun(p.encode, [&](std::uint32_t u, std::uint16_t v) { t->fromUnicode[u] = v; });
    t->asciiAsItself = encodesAsciiAsItself(*t);
    return t;
}

struct Slot {
    std::once_flag once;
    std::shared_ptr<const CodePageTable> table;
};

}  // namespace

std::optional<std::uint64_t> detail::recordedChecksum(int number) {
    const CpTables* p = findTables(number);
    if (!p) return std::nullopt;
    return p->checksum;
}

std::vector<int> supportedCodePages() {
    std::vector<int> v;
    for (const CpTables& p : kCpTables) v.push_back(p.number);
    std::sort(v.begin(), v.end());
    return v;
}

std::shared_ptr<const CodePageTable> codePage(int number) {
    static std::array<Slot, std::size(kCpTables)> slots;
    for (std::size_t i = 0; i < std::size(kCpTables); ++i) {
        if (kCpTables[i].number != number) continue;
        // Unpacked on first use only.
        std::call_once(slots[i].once, [&] { slots[i].table = unpack(kCpTables[i]); });
        return slots[i].table;
    }
    throw Error(unsupportedCodePage(number));
}

namespace {
bool supportedSetting(std::string_view s) {
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() && findTables(n);
}
}  // namespace

int detail::codePageFromEnvironment(const char* override, const char* lcAll, const char* lcCtype,
                                    const char* lang) {
    if (override && *override && supportedSetting(override)) return std::atoi(override);
    for (const char* v : {lcAll, lcCtype, lang})
        if (v && *v) return codePageForLocale(v);
    return 1252;
}

int ansiCodePage() {
    return detail::codePageFromEnvironment(std::getenv("MORVANE_CODEPAGE"), std::getenv("LC_ALL"),
                                           std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

std::string codePageSettingWarning() {
    const char* setting = std::getenv("MORVANE_CODEPAGE");
    if (!setting || !*setting || supportedSetting(setting)) return {};
    return unusableCodePageSetting(setting, ansiCodePage());
}

}  // namespace morvane::platform
