// Text: UTF-8 and UTF-16, and Windows code pages as tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

// UTF conversions that never fail: invalid input becomes U+FFFD.
std::u16string fromUtf8(std::string_view s);
// The same into out, whose memory is kept.
void assignUtf8(std::string_view s, std::u16string& out);
std::string toUtf8(std::u16string_view s);
void appendUtf8(std::u16string_view s, std::string& out);

// a == b compared as bytes: char_traits<char16_t> compares unit by unit, both ways.
inline bool sameUnits(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Where the first byte a or b stands in s, or npos; 16 bytes at a time where the processor
// can. Inline: most runs searched are short, and a call would cost more than the search.
inline std::size_t findEither(std::string_view s, char a, char b) {
    const std::size_t n = s.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb))));
        if (mask != 0) return i + static_cast<unsigned>(__builtin_ctz(mask));
    }
#endif
    for (; i < n; ++i)
        if (s[i] == a || s[i] == b) return i;
    return std::string_view::npos;
}

// A Windows code page as two tables. Both platform backends fill it from the system's own
// conversion, so decoding and encoding are the same code everywhere.
struct CodePageTable {
    static constexpr char16_t kNone = 0xFFFF;  // no character: never a valid mapping

    int number = 0;
    bool doubleByte = false;
    char16_t substitute = u'?';          // stands for a byte sequence that is not valid
    std::array<char16_t, 256> single{};  // kNone for lead bytes and invalid bytes
    std::array<bool, 256> lead{};
    // pairs[lead * 256 + trail]; kNone where the pair is not a character. Empty for
    // single-byte code pages.
    std::vector<char16_t> pairs;
    // fromUnicode[c]: the bytes for UTF-16 unit c, one byte (< 0x100) or lead << 8 | trail.
    std::vector<std::uint16_t> fromUnicode;
    // Every ASCII unit encodes as its own byte: set by the table's builder once the table is
    // filled (encodesAsciiAsItself), it lets encoding copy ASCII eight units at a time.
    bool asciiAsItself = false;
};

bool encodesAsciiAsItself(const CodePageTable& cp);

// The character that starts at p (p < end) and how many bytes it takes. A lead byte that
// is last, or whose next byte makes no pair with it, gives one substitute and takes one byte.
struct DecodedChar {
    char16_t unit;
    unsigned size;
};
inline DecodedChar decodeChar(const CodePageTable& cp, const unsigned char* p,
                              const unsigned char* end) {
    const unsigned char b = *p;
    if (b < 0x80) return {b, 1};  // the same in every supported code page
    if (!cp.lead[b]) {
        const char16_t c = cp.single[b];
        return {c == CodePageTable::kNone ? cp.substitute : c, 1};
    }
    if (p + 1 < end) {
        const char16_t c = cp.pairs[static_cast<std::size_t>(b) * 256 + p[1]];
        if (c != CodePageTable::kNone) return {c, 2};
    }
    return {cp.substitute, 1};
}

// Bytes to UTF-16. A lead byte that is last, or whose next byte does not make a
// character with it, gives one substitute; that next byte is decoded on its own.
std::u16string decode(const CodePageTable& cp, std::string_view bytes);
void decodeAppend(const CodePageTable& cp, std::string_view bytes, std::u16string& out);
// UTF-16 to bytes; a unit the code page lacks is written as its replacement.
std::string encode(const CodePageTable& cp, std::u16string_view text);
void encodeAppend(const CodePageTable& cp, std::u16string_view text, std::string& out);

}  // namespace morvane
