#include "iconv_table.hpp"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace morvane::tools {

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

}  // namespace morvane::tools
