// Writes tools/cp_patches.inc: for every supported code page, the points
// where Windows' own table (Wine's c_NNN.nls, made from Microsoft's WindowsBestFit
// tables) differs from what glibc's iconv gives. Run it through tools/gen_cp_patches.sh.
//
// Usage: gen_cp_patches NLS_DIR > cp_patches.inc   (sizes go to stderr)
#include <gnu/libc-version.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "iconv_table.hpp"
#include "platform/posix/codepage_posix.hpp"

using morvane::CodePageTable;
namespace detail = morvane::platform::detail;

namespace {

const int kCodePages[] = {874,  932,  936,  949,  950,  1250, 1251,
                          1252, 1253, 1254, 1255, 1256, 1257, 1258};

struct Nls {
    CodePageTable table;
    std::uint16_t defaultChar = '?';
};

// The NLS file as Windows' MultiByteToWideChar / WideCharToMultiByte(cp, 0) see it.
Nls readNls(const std::string& dir, int number) {
    std::string path = dir + "/c_" + std::to_string(number) + ".nls";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint16_t> w(bytes.size() / 2);
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    if (w.size() < 13 || w[1] != number) throw std::runtime_error("not an NLS file: " + path);

    Nls n;
    CodePageTable& t = n.table;
    t.number = number;
    t.doubleByte = w[2] == 2;
    n.defaultChar = w[3];
    t.substitute = static_cast<char16_t>(w[4]);
    std::size_t p = w[0];
    const std::size_t wct = p + w[p] + 1;
    const std::size_t mb = p + 1;
    p += 257;
    if (w[p++]) p += 256;  // glyph table
    const bool hasDbcs = w[p] != 0;
    const std::size_t offsets = p + 1;

    t.fromUnicode.resize(65536);
    for (std::size_t u = 0; u < 65536; ++u)
        t.fromUnicode[u] =
            t.doubleByte ? w[wct + u] : static_cast<unsigned char>(bytes[2 * wct + u]);

    // An undefined byte or pair reads as UniDefaultChar; it is a character only when it
    // is what that character encodes to (932: 0x8145 <-> U+30FB).
    auto decoded = [&](std::uint16_t v, std::uint16_t code) -> char16_t {
        if (v == t.substitute && t.fromUnicode[v] != code) return CodePageTable::kNone;
        return static_cast<char16_t>(v);
    };
    for (std::uint16_t b = 0; b < 256; ++b) {
        t.lead[b] = hasDbcs && w[offsets + b] != 0;
        std::uint16_t v = w[mb + b];
        t.single[b] = (t.lead[b] || (v == 0 && b != 0)) ? CodePageTable::kNone : decoded(v, b);
    }
    if (t.doubleByte) {
        t.pairs.assign(65536, CodePageTable::kNone);
        for (std::uint16_t l = 0; l < 256; ++l) {
            if (!t.lead[l]) continue;
            const std::size_t off = w[offsets + l];
            for (std::uint16_t tr = 0; tr < 256; ++tr) {
                std::uint16_t v = w[offsets + off + tr];
                auto code = static_cast<std::uint16_t>(l << 8 | tr);
                t.pairs[code] = v == 0 ? CodePageTable::kNone : decoded(v, code);
            }
        }
    }
    return n;
}

struct Range {
    std::uint32_t start, count;
    std::uint16_t value;
    int step;
};

// Runs over the points where base differs from target. A run may pass over points
// that already agree when the target there continues the run's pattern.
std::vector<Range> diffRanges(const std::vector<std::uint16_t>& base,
                              const std::vector<std::uint16_t>& target) {
    std::vector<Range> out;
    const std::uint32_t n = static_cast<std::uint32_t>(target.size());
    std::uint32_t i = 0;
    while (i < n) {
        if (base[i] == target[i]) {
            ++i;
            continue;
        }
        Range r{i, 1, target[i], 0};
        if (i + 1 < n && target[i + 1] == static_cast<std::uint16_t>(target[i] + 1)) r.step = 1;
        std::uint32_t lastDiff = i;
        for (std::uint32_t j = i + 1; j < n; ++j) {
            auto expect =
                static_cast<std::uint16_t>(r.value + (j - i) * static_cast<unsigned>(r.step));
            if (target[j] != expect) break;
            if (base[j] != target[j]) lastDiff = j;
            // Bridge at most 64 agreeing points, which keeps the scan linear.
            if (j - lastDiff > 64) break;
        }
        r.count = lastDiff - i + 1;
        out.push_back(r);
        i = lastDiff + 1;
    }
    return out;
}

std::vector<std::uint16_t> applied(std::vector<std::uint16_t> v, const std::vector<Range>& rs) {
    for (const Range& r : rs)
        for (std::uint32_t i = 0; i < r.count; ++i)
            v[r.start + i] =
                static_cast<std::uint16_t>(r.value + i * static_cast<unsigned>(r.step));
    return v;
}

std::vector<std::uint16_t> decodeSpace(const CodePageTable& t) {
    std::vector<std::uint16_t> v(t.doubleByte ? 65536 : 256, CodePageTable::kNone);
    for (std::size_t b = 0; b < 256; ++b) v[b] = t.single[b];
    if (t.doubleByte)
        for (std::size_t c = 0x100; c < 65536; ++c) v[c] = t.pairs[c];
    return v;
}

std::vector<std::uint16_t> leadSpace(const CodePageTable& t) {
    return std::vector<std::uint16_t>(t.lead.begin(), t.lead.end());
}

std::string hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// Writes the array, or nothing when it would be empty; returns the span initialiser.
std::string emit(std::ostream& os, const std::string& name, const std::vector<Range>& rs) {
    if (rs.empty()) return "{}";
    os << "constexpr CpRange " << name << "[] = {";
    std::size_t col = 0;
    for (const Range& r : rs) {
        std::string item = "{" + hex(r.start) + "," + std::to_string(r.count) + "," + hex(r.value) +
                           "," + std::to_string(r.step) + "},";
        if (col + item.size() > 96) {
            os << "\n";
            col = 0;
        }
        os << item;
        col += item.size();
    }
    os << "\n};\n";
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gen_cp_patches NLS_DIR > cp_patches.inc\n";
        return 2;
    }
    try {
        std::ostringstream body, list;
        for (int cp : kCodePages) {
            Nls nls = readNls(argv[1], cp);
            CodePageTable base = morvane::tools::iconvBaseTable(cp, nls.defaultChar);
            base.substitute = nls.table.substitute;
            if (base.doubleByte != nls.table.doubleByte)
                throw std::runtime_error("iconv and NLS disagree on the width of " +
                                         std::to_string(cp));
            auto lead = diffRanges(leadSpace(base), leadSpace(nls.table));
            auto dec = diffRanges(decodeSpace(base), decodeSpace(nls.table));
            auto enc = diffRanges(base.fromUnicode, nls.table.fromUnicode);
            if (applied(leadSpace(base), lead) != leadSpace(nls.table) ||
                applied(decodeSpace(base), dec) != decodeSpace(nls.table) ||
                applied(base.fromUnicode, enc) != nls.table.fromUnicode)
                throw std::runtime_error("the ranges do not reproduce " + std::to_string(cp));
            const std::string n = std::to_string(cp);
            const std::size_t before = static_cast<std::size_t>(body.tellp());
            body << "\n// " << cp << "\n";
            std::string leadName = emit(body, "kLead" + n, lead);
            std::string decName = emit(body, "kDecode" + n, dec);
            std::string encName = emit(body, "kEncode" + n, enc);
            char sum[32];
            std::snprintf(sum, sizeof sum, "0x%016llX",
                          static_cast<unsigned long long>(detail::tableChecksum(nls.table)));
            list << "    {" << cp << ", " << hex(nls.defaultChar) << ", "
                 << hex(nls.table.substitute) << ", " << sum << ", " << leadName << ", " << decName
                 << ", " << encName << "},\n";
            std::cerr << cp << ": " << lead.size() << " lead, " << dec.size() << " decode, "
                      << enc.size() << " encode ranges, "
                      << (static_cast<std::size_t>(body.tellp()) - before) << " bytes\n";
        }
        std::cout << "// Generated by tools/gen_cp_patches.sh from Wine's NLS tables (Microsoft's\n"
                     "// WindowsBestFit data) and the iconv of glibc "
                  << gnu_get_libc_version()
                  << ". Do not edit; to regenerate:\n"
                     "//   tools/gen_cp_patches.sh [NLS_DIR]   (default /usr/share/wine/nls)\n"
                     "// Each entry: {first code, count, first value, step}; decode codes are a\n"
                     "// byte or lead << 8 | trail, values UTF-16 (0xFFFF: no character); encode\n"
                     "// codes are UTF-16 units, values the bytes.\n"
                  << body.str() << "\nconstexpr CpPatches kCpPatches[] = {\n"
                  << "    // number, DefaultChar, UniDefaultChar, checksum, lead, decode, encode\n"
                  << list.str() << "};\n";
    } catch (const std::exception& e) {
        std::cerr << "gen_cp_patches: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
