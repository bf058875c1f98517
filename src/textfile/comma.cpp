#include "textfile/comma.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

namespace {

// Both scans go eight units at a time where the processor can: a row is mostly plain text.
bool needsQuotes(std::u16string_view f) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi16(u','), quote = _mm_set1_epi16(u'"');
    const __m128i zero = _mm_setzero_si128(), above = _mm_set1_epi16(0x21);
    for (; i + 8 <= f.size(); i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.data() + i));
        // Compared as signed: units from U+8000 on are below zero, never in 1..0x20.
        const __m128i control = _mm_and_si128(_mm_cmpgt_epi16(x, zero), _mm_cmplt_epi16(x, above));
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi16(x, comma), _mm_cmpeq_epi16(x, quote));
        if (_mm_movemask_epi8(_mm_or_si128(control, marks)) != 0) return true;
    }
#endif
    for (; i < f.size(); ++i) {
        const char16_t c = f[i];
        if (c == u',' || c == u'"' || (c >= 0x01 && c <= 0x20)) return true;
    }
    return false;
}

// Where the next double quote stands in f from i, or npos.
std::size_t nextQuote(std::u16string_view f, std::size_t i) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(u'"');
    for (; i + 8 <= f.size(); i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.data() + i));
        if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(x, quote))))
            return i + static_cast<unsigned>(__builtin_ctz(m)) / 2;
    }
#endif
    return f.find(u'"', i);
}

}  // namespace

std::u16string CommaText(std::span<const std::u16string> fields) {
    std::u16string line;
    appendCommaText(fields, line);
    return line;
}

void appendCommaText(std::span<const std::u16string> fields, std::u16string& line) {
    if (fields.size() == 1 && fields[0].empty()) {
        line += u"\"\"";
        return;
    }
    std::size_t size = line.size() + fields.size();
    for (const auto& f : fields) size += f.size() + 2;
    line.reserve(size);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line.push_back(u',');
        const std::u16string_view f = fields[i];
        if (!needsQuotes(f)) {
            line += f;
            continue;
        }
        // Quoted, each double quote doubled: the text up to and with it, then one more.
        line.push_back(u'"');
        for (std::size_t from = 0;;) {
            const std::size_t q = nextQuote(f, from);
            line += f.substr(from, q == std::u16string_view::npos ? q : q + 1 - from);
            if (q == std::u16string_view::npos) break;
            line.push_back(u'"');
            from = q + 1;
        }
        line.push_back(u'"');
    }
}

std::vector<std::u16string> DelimitedText(std::u16string_view line) {
    std::vector<std::u16string> fields;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        std::u16string f;
        if (line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        f.push_back(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;  // the closing quote
                    break;
                }
                f.push_back(line[i++]);
            }
        } else {
            while (i < n && line[i] != u',') f.push_back(line[i++]);
        }
        fields.push_back(std::move(f));
        if (i < n && line[i] == u',') {
            if (i == n - 1) fields.emplace_back();
            ++i;
        }
        // Anything else after a closing quote begins the next field.
    }
    return fields;
}

}  // namespace morvane
