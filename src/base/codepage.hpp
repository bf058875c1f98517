// Decoding and encoding with a code page's tables.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace morvane {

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

}  // namespace morvane
