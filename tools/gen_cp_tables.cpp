// Writes the finished code page tables as compact static data for the POSIX backend.
// Run by the build: glibc's iconv plus cp_patches.inc (Windows' differences) give each
// table, checked against the checksum recorded with the patches, so the program never
// converts anything at start.
//
// Usage: gen_cp_tables OUTPUT.inc
//
// Each code page becomes a 32-byte lead-byte map and two byte streams of runs
//   varint gap, varint (count << 1 | step), zigzag varint (first value - expected value)
// where gap counts the codes skipped since the last run and the expected value is the
// last run's last value + 1. The decode stream covers bytes and pairs (lead << 8 | trail),
// leaving out those that are no character. The encode stream holds only the units whose
// bytes differ from the first byte or pair, in code order, that decodes to them.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "iconv_table.hpp"
#include "platform/posix/codepage_posix.hpp"

using morvane::CodePageTable;

namespace {

// A run of patched points: code start + i gets value + i * step (step 0 or 1).
struct CpRange {
    std::uint16_t start;
    std::uint32_t count;
    std::uint16_t value;
    std::uint8_t step;
};

struct CpPatches {
    int number;
    std::uint16_t defaultChar;
    char16_t uniDefaultChar;
    std::uint64_t checksum;
    std::span<const CpRange> lead;
    std::span<const CpRange> decode;
    std::span<const CpRange> encode;
};

#include "cp_patches.inc"

template <typename F>
void forEachPoint(std::span<const CpRange> ranges, F f) {
    for (const CpRange& r : ranges)
        for (std::uint32_t i = 0; i < r.count; ++i)
            f(static_cast<std::size_t>(r.start + i),
              static_cast<std::uint16_t>(r.value + i * r.step));
}

CodePageTable windowsTable(const CpPatches& p) {
    CodePageTable t = morvane::tools::iconvBaseTable(p.number, p.defaultChar);
    t.substitute = p.uniDefaultChar;
    forEachPoint(p.lead, [&](std::size_t b, std::uint16_t v) { t.lead[b] = v != 0; });
    forEachPoint(p.decode, [&](std::size_t code, std::uint16_t v) {
        if (code < 0x100)
            t.single[code] = static_cast<char16_t>(v);
        else
            t.pairs[code] = static_cast<char16_t>(v);
    });
    forEachPoint(p.encode, [&](std::size_t u, std::uint16_t v) { t.fromUnicode[u] = v; });
    return t;
}

class RunWriter {
public:
    // Adds the value of one code; codes must come in increasing order.
    void add(std::uint32_t code, std::uint16_t value) {
        if (count_ > 0 && code == start_ + count_) {
            const auto last = static_cast<std::uint16_t>(value_ + (count_ - 1) * step_);
            if (count_ == 1 && (value == last || value == static_cast<std::uint16_t>(last + 1))) {
                step_ = value == last ? 0 : 1;
                ++count_;
                return;
            }
            if (count_ > 1 && value == static_cast<std::uint16_t>(last + step_)) {
                ++count_;
                return;
            }
        }
        flush();
        start_ = code;
        value_ = value;
        count_ = 1;
        step_ = 0;
    }
    std::vector<std::uint8_t> finish() {
        flush();
        return std::move(out_);
    }

private:
    void varint(std::uint32_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    void flush() {
        if (count_ == 0) return;
        varint(start_ - nextCode_);
        varint(count_ << 1 | step_);
        const int delta = static_cast<int>(value_) - static_cast<int>(nextValue_);
        varint(delta >= 0 ? static_cast<std::uint32_t>(delta) << 1
                          : (static_cast<std::uint32_t>(-delta) << 1) - 1);
        nextCode_ = start_ + count_;
        nextValue_ = static_cast<std::uint16_t>(value_ + (count_ - 1) * step_ + 1);
        count_ = 0;
    }

    std::vector<std::uint8_t> out_;
    std::uint32_t start_ = 0, count_ = 0, step_ = 0, nextCode_ = 0;
    std::uint16_t value_ = 0, nextValue_ = 0;
};

std::string hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

void emitBytes(std::ostream& os, const std::string& name, const std::vector<std::uint8_t>& b) {
    os << "constexpr std::uint8_t " << name << "[] = {";
    for (std::size_t i = 0; i < b.size(); ++i) os << (i % 24 == 0 ? "\n" : "") << int(b[i]) << ",";
    os << "0};\n";  // never empty
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gen_cp_tables OUTPUT.inc\n";
        return 2;
    }
    try {
        std::ostringstream body, list;
        for (const CpPatches& p : kCpPatches) {
            const CodePageTable t = windowsTable(p);
            if (morvane::platform::detail::tableChecksum(t) != p.checksum)
                throw std::runtime_error(
                    "code page " + std::to_string(p.number) +
                    ": this system's iconv differs from the one cp_patches.inc was made "
                    "against; regenerate it with tools/gen_cp_patches.sh");

            RunWriter decode, encode;
            std::vector<std::uint16_t> derived(65536, p.defaultChar);
            std::vector<bool> taken(65536);
            auto mapped = [&](std::uint32_t code, char16_t c) {
                if (c == CodePageTable::kNone) return;
                decode.add(code, c);
                if (!taken[c]) derived[c] = static_cast<std::uint16_t>(code);
                taken[c] = true;
            };
            for (std::uint32_t b = 0; b < 256; ++b) mapped(b, t.single[b]);
            for (std::uint32_t code = 0x100; code < t.pairs.size(); ++code)
                mapped(code, t.pairs[code]);
            for (std::uint32_t u = 0; u < 65536; ++u)
                if (t.fromUnicode[u] != derived[u]) encode.add(u, t.fromUnicode[u]);

            const std::string n = std::to_string(p.number);
            const auto dec = decode.finish(), enc = encode.finish();
            emitBytes(body, "kDecode" + n, dec);
            emitBytes(body, "kEncode" + n, enc);
            list << "    {" << p.number << ", " << (t.doubleByte ? "true" : "false") << ", "
                 << hex(p.defaultChar) << ", " << hex(t.substitute) << ", " << p.checksum
                 << "ULL, {";
            for (int k = 0; k < 32; ++k) {
                unsigned bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits |= static_cast<unsigned>(t.lead[static_cast<std::size_t>(k * 8 + i)]) << i;
                list << hex(bits) << (k < 31 ? "," : "");
            }
            list << "}, {kDecode" << n << ", " << dec.size() << "}, {kEncode" << n << ", "
                 << enc.size() << "}},\n";
        }
        std::ofstream out(argv[1], std::ios::binary);
        out << "// Generated by tools/gen_cp_tables.cpp at build time. Do not edit.\n"
            << body.str() << "\nconstexpr CpTables kCpTables[] = {\n"
            << list.str() << "};\n";
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "gen_cp_tables: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
