#include "inspect/codepage.hpp"

namespace morvane {

void decodeAppend(const CodePageTable& cp, std::string_view bytes, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    const std::size_t start = out.size();
    out.resize(start + bytes.size());  // never more units than bytes
    char16_t* o = out.data() + start;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {  // the same in every supported code page
            *o++ = b;
            ++p;
            continue;
        }
        if (!cp.lead[b]) {
            const char16_t c = cp.single[b];
            *o++ = c == CodePageTable::kNone ? cp.substitute : c;
            ++p;
            continue;
        }
        if (p + 1 < end) {
            const char16_t c = cp.pairs[static_cast<std::size_t>(b) * 256 + p[1]];
            if (c != CodePageTable::kNone) {
                *o++ = c;
                p += 2;
                continue;
            }
        }
        // The next byte does not belong to this lead byte: it is decoded on its own.
        *o++ = cp.substitute;
        ++p;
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
    out.reserve(text.size());
    for (char16_t c : text) {
        const std::uint16_t code = cp.fromUnicode.empty()
                                       ? (c < 0x80 ? c : static_cast<std::uint16_t>('?'))
                                       : cp.fromUnicode[c];
        if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
    return out;
}

}  // namespace morvane
