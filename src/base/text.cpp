#include "base/text.hpp"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// How many bytes s begins with that are ASCII: the usual text is all ASCII.
std::size_t asciiPrefix(std::string_view s) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    for (std::uint64_t eight; i + 8 <= n; i += 8) {
        std::memcpy(&eight, s.data() + i, 8);
        if (eight & 0x8080808080808080u) break;
    }
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

// The UTF-8 of s from i on, appended to out.
void appendFromUtf8(std::string_view s, std::size_t i, std::u16string& out) {
    const std::size_t n = s.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    out.reserve(out.size() + (n - i));
    while (i < n) {
        // A run of ASCII, the usual text, in one go.
        std::size_t j = i;
        while (j < n && byte(j) < 0x80) ++j;
        if (j > i) {
            const std::size_t at = out.size();
            out.resize(at + (j - i));
            for (std::size_t k = i; k < j; ++k) out[at + (k - i)] = static_cast<char16_t>(byte(k));
            i = j;
            if (i == n) break;
        }
        unsigned c = byte(i);
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 0 || c > 0xF4 || i + static_cast<std::size_t>(len) > n) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        char32_t cp = c & (0x7Fu >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned t = byte(i + static_cast<std::size_t>(k));
            if ((t & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(len);
    }
}

}  // namespace

std::u16string fromUtf8(std::string_view s) {
    const std::size_t i = asciiPrefix(s);
    // Its ASCII made in one pass into memory of its size.
    const auto* ascii = reinterpret_cast<const unsigned char*>(s.data());
    std::u16string out(ascii, ascii + i);
    if (i < s.size()) appendFromUtf8(s, i, out);
    return out;
}

void assignUtf8(std::string_view s, std::u16string& out) {
    const std::size_t i = asciiPrefix(s);
    const auto* ascii = reinterpret_cast<const unsigned char*>(s.data());
    out.resize(i);
    std::copy(ascii, ascii + i, out.begin());
    if (i < s.size()) appendFromUtf8(s, i, out);
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    appendUtf8(s, out);
    return out;
}

void appendUtf8(std::u16string_view s, std::string& out) {
    out.reserve(out.size() + s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

void decodeAppend(const CodePageTable& cp, std::string_view bytes, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    const std::size_t start = out.size();
    out.resize(start + bytes.size());  // never more units than bytes
    char16_t* o = out.data() + start;
    while (p < end) {
        const DecodedChar c = decodeChar(cp, p, end);
        *o++ = c.unit;
        p += c.size;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

std::u16string decode(const CodePageTable& cp, std::string_view bytes) {
    std::u16string out;
    decodeAppend(cp, bytes, out);
    return out;
}

std::string encode(const CodePageTable& cp, std::u16string_view text) {
    std::string out;
    encodeAppend(cp, text, out);
    return out;
}

bool encodesAsciiAsItself(const CodePageTable& cp) {
    if (cp.fromUnicode.size() < 0x80) return false;
    for (std::uint16_t c = 0; c < 0x80; ++c)
        if (cp.fromUnicode[c] != c) return false;
    return true;
}

void encodeAppend(const CodePageTable& cp, std::u16string_view text, std::string& out) {
    // Written in place, at most two bytes a unit, then cut to size.
    std::size_t n = out.size();
    out.resize(n + text.size() * 2);
    char* o = out.data();
    auto one = [&](char16_t c) {
        const std::uint16_t code = cp.fromUnicode[c];
        if (code > 0xFF) o[n++] = static_cast<char>(code >> 8);
        o[n++] = static_cast<char>(code & 0xFF);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Most text is ASCII: eight units that all are become their eight bytes at once.
    if (cp.asciiAsItself) {
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        for (; i + 8 <= text.size(); i += 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(x, high), _mm_setzero_si128());
            if (_mm_movemask_epi8(ascii) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + n), _mm_packus_epi16(x, x));
                n += 8;
            } else {
                for (std::size_t k = i; k < i + 8; ++k) one(text[k]);
            }
        }
    }
#endif
    for (; i < text.size(); ++i) one(text[i]);
    out.resize(n);
}

}  // namespace morvane
