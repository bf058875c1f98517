#include "base/codepage.hpp"

namespace morvane {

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
    out.reserve(text.size());
    for (char16_t c : text) {
        const std::uint16_t code = cp.fromUnicode[c];
        if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
    return out;
}

}  // namespace morvane
