// Windows ANSI code pages on POSIX: glibc's iconv gives the bulk of each table,
// and cp_patches.inc (made from Windows' own tables) corrects every point where
// Windows differs, so files decode and encode exactly as on Windows.
#include "platform/posix/codepage_posix.hpp"

#include <iconv.h>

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

namespace {

// One iconv direction, reset before every probe so no state leaks between them.
class Converter {
public:
    Converter(const char* to, const char* from, int number) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Error("code page " + std::to_string(number) +
                        " is not available: the system's iconv lacks it (" + std::strerror(errno) +
                        ")");
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(cd_); }

    // Converts the whole input, flushing any character held back (glibc's CP1255
    // and CP1258 wait for a combining mark). Returns the output size, or -1 when the
    // input is invalid or incomplete, with *incomplete telling which.
    int convert(const unsigned char* in, std::size_t inSize, unsigned char* out,
                std::size_t outSize, bool* incomplete = nullptr) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = inSize;
        std::size_t outLeft = outSize;
        if (incomplete) *incomplete = false;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            if (incomplete) *incomplete = errno == EINVAL;
            return -1;
        }
        if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return -1;
        return static_cast<int>(outSize - outLeft);
    }

private:
    iconv_t cd_;
};

bool isDoubleByte(int number) {
    return number == 932 || number == 936 || number == 949 || number == 950;
}

// One UTF-16 unit when the output is exactly one, else kNone.
char16_t oneUnit(const unsigned char* out, int size) {
    if (size != 2) return CodePageTable::kNone;
    return static_cast<char16_t>(out[0] | (out[1] << 8));
}

}  // namespace

CodePageTable iconvBaseTable(int number, std::uint16_t defaultChar) {
    CodePageTable t;
    t.number = number;
    t.doubleByte = isDoubleByte(number);
    const std::string name = "CP" + std::to_string(number);
    Converter toUnicode("UTF-16LE", name.c_str(), number);
    Converter fromUnicode(name.c_str(), "UTF-16LE", number);
    unsigned char out[16];

    for (int b = 0; b < 256; ++b) {
        const unsigned char in[1] = {static_cast<unsigned char>(b)};
        bool incomplete = false;
        int n = toUnicode.convert(in, 1, out, sizeof out, &incomplete);
        t.single[static_cast<std::size_t>(b)] = oneUnit(out, n);
        t.lead[static_cast<std::size_t>(b)] = t.doubleByte && n < 0 && incomplete;
    }
    if (t.doubleByte) {
        t.pairs.assign(65536, CodePageTable::kNone);
        for (int l = 0; l < 256; ++l) {
            if (!t.lead[static_cast<std::size_t>(l)]) continue;
            for (int tr = 0; tr < 256; ++tr) {
                const unsigned char in[2] = {static_cast<unsigned char>(l),
                                             static_cast<unsigned char>(tr)};
                t.pairs[static_cast<std::size_t>(l * 256 + tr)] =
                    oneUnit(out, toUnicode.convert(in, 2, out, sizeof out));
            }
        }
    }

    t.fromUnicode.assign(65536, defaultChar);
    for (unsigned u = 0; u < 65536; ++u) {
        const unsigned char in[2] = {static_cast<unsigned char>(u & 0xFF),
                                     static_cast<unsigned char>(u >> 8)};
        int n = fromUnicode.convert(in, 2, out, sizeof out);
        if (n == 1)
            t.fromUnicode[u] = out[0];
        else if (n == 2 && t.doubleByte)
            t.fromUnicode[u] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    }
    return t;
}

std::uint64_t tableChecksum(const CodePageTable& t) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto add = [&h](unsigned v) {
        for (int i = 0; i < 2; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ULL;
        }
    };
    add(static_cast<unsigned>(t.number));
    add(t.doubleByte);
    add(t.substitute);
    for (char16_t c : t.single) add(c);
    for (bool b : t.lead) add(b);
    for (char16_t c : t.pairs) add(c);
    for (std::uint16_t c : t.fromUnicode) add(c);
    return h;
}

}  // namespace detail

#ifndef MORVANE_CP_BASE_ONLY

namespace {

// A run of patched points: code start + i gets value + i * step (step 0 or 1).
// Decode codes are a byte (< 0x100) or lead << 8 | trail; encode codes are UTF-16 units.
struct CpRange {
    std::uint16_t start;
    std::uint32_t count;
    std::uint16_t value;
    std::uint8_t step;
};

struct CpPatches {
    int number;
    std::uint16_t defaultChar;      // what unmappable units encode to
    char16_t uniDefaultChar;        // the substitute for invalid bytes
    std::uint64_t checksum;         // of the finished table
    std::span<const CpRange> lead;  // value 1: a lead byte, 0: not
    std::span<const CpRange> decode;
    std::span<const CpRange> encode;
};

#include "platform/posix/cp_patches.inc"

const CpPatches* findPatches(int number) {
    for (const CpPatches& p : kCpPatches)
        if (p.number == number) return &p;
    return nullptr;
}

template <typename F>
void forEachPoint(std::span<const CpRange> ranges, F f) {
    for (const CpRange& r : ranges)
        for (std::uint32_t i = 0; i < r.count; ++i)
            f(static_cast<std::size_t>(r.start + i),
              static_cast<std::uint16_t>(r.value + i * r.step));
}

std::shared_ptr<const CodePageTable> build(const CpPatches& p) {
    auto t = std::make_shared<CodePageTable>(detail::iconvBaseTable(p.number, p.defaultChar));
    t->substitute = p.uniDefaultChar;
    forEachPoint(p.lead, [&](std::size_t b, std::uint16_t v) { t->lead[b] = v != 0; });
    forEachPoint(p.decode, [&](std::size_t code, std::uint16_t v) {
        if (code < 0x100)
            t->single[code] = static_cast<char16_t>(v);
        else
            t->pairs[code] = static_cast<char16_t>(v);
    });
    forEachPoint(p.encode, [&](std::size_t u, std::uint16_t v) { t->fromUnicode[u] = v; });
    return t;
}

struct Slot {
    std::once_flag once;
    std::shared_ptr<const CodePageTable> table;
};

}  // namespace

std::optional<std::uint64_t> detail::recordedChecksum(int number) {
    const CpPatches* p = findPatches(number);
    if (!p) return std::nullopt;
    return p->checksum;
}

std::vector<int> supportedCodePages() {
    std::vector<int> v;
    for (const CpPatches& p : kCpPatches) v.push_back(p.number);
    std::sort(v.begin(), v.end());
    return v;
}

std::shared_ptr<const CodePageTable> codePage(int number) {
    static std::array<Slot, std::size(kCpPatches)> slots;
    for (std::size_t i = 0; i < std::size(kCpPatches); ++i) {
        if (kCpPatches[i].number != number) continue;
        // Built on first use only; call_once lets a failed build be retried.
        std::call_once(slots[i].once, [&] { slots[i].table = build(kCpPatches[i]); });
        return slots[i].table;
    }
    throw Error("code page " + std::to_string(number) + " is not supported");
}

namespace {
bool supportedSetting(std::string_view s) {
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() && findPatches(n);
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
    return "環境変数 MORVANE_CODEPAGE の \"" + toUtf8(fromUtf8(setting)) +
           "\" は対応しているコード ページの番号ではありません。コード ページ " +
           std::to_string(ansiCodePage()) + " を使います。";
}

#endif  // MORVANE_CP_BASE_ONLY

}  // namespace morvane::platform
