// The inspection works on the raw bytes. Every marker is ASCII and begins with '<' or
// '%', and line breaks are CR or LF: none of these bytes can be the second byte of a
// double-byte character, and no other byte or pair decodes to ASCII. So a marker in the
// bytes is exactly a marker in the decoded text, and only the values need decoding.
#include "inspect/inspect.hpp"

#include "base/codepage.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

namespace {

using u8 = unsigned char;
constexpr std::size_t npos = static_cast<std::size_t>(-1);

constexpr std::string_view kOpen = "<xmp:CreatorTool>";
constexpr std::string_view kClose = "</xmp:CreatorTool>";
constexpr std::string_view kAnchor = "%!PS-Adobe-3.0";
constexpr std::string_view kAi8 = "%%AI8_CreatorVersion:";
constexpr std::string_view kCreator = "%%Creator:";
constexpr std::string_view kDocFiles = "%%DocumentFiles:";

struct Marks {
    std::size_t open = npos, close = npos, anchor = npos, ai8 = npos, creator = npos, docs = npos;
    bool complete() const {
        return close != npos && ai8 != npos && creator != npos && docs != npos;
    }
};

// The bytes, from memory or streamed from a file.
struct View {
    std::string_view bytes;
    bool toEnd;  // the view reaches the end of the file
};

class Source {
public:
    virtual ~Source() = default;
    // Bytes from offset on: at least len of them unless the file ends first.
    virtual View at(std::size_t offset, std::size_t len) = 0;
    virtual std::size_t chunk() const = 0;
};

class MemorySource : public Source {
public:
    explicit MemorySource(std::string_view b) : b_(b) {}
    View at(std::size_t offset, std::size_t) override {
        return {offset < b_.size() ? b_.substr(offset) : std::string_view(), true};
    }
    std::size_t chunk() const override { return b_.size(); }

private:
    std::string_view b_;
};

class FileSource : public Source {
public:
    explicit FileSource(platform::InputFile& f) : f_(f) {}
    View at(std::size_t offset, std::size_t len) override {
        const bool inside = offset >= off_ && offset - off_ <= buf_.size();
        if (inside && (end_ || offset - off_ + len <= buf_.size()))
            return {std::string_view(buf_).substr(offset - off_), end_};
        buf_.clear();
        off_ = offset;
        end_ = false;
        // Grows as it goes, so "to the end of the file" needs no size in advance.
        const std::size_t want = std::max(len, kChunk);
        while (buf_.size() < want) {
            const std::size_t old = buf_.size();
            const std::size_t step = std::min(want - old, std::max(kChunk, old));
            buf_.resize(old + step);
            const std::size_t got = f_.readAt(offset + old, buf_.data() + old, step);
            buf_.resize(old + got);
            if (got < step) {
                end_ = true;
                break;
            }
        }
        return {buf_, end_};
    }
    std::size_t chunk() const override { return kChunk; }

private:
    // Small enough to stay in the processor's cache while it is searched.
    static constexpr std::size_t kChunk = 1u << 20;
    platform::InputFile& f_;
    std::string buf_;
    std::size_t off_ = 0;
    bool end_ = false;
};

// Finds the first place of every marker in one pass over the bytes.
class Scanner {
public:
    Marks run(Source& src) {
        constexpr std::size_t kLongest = kAi8.size();
        std::size_t base = 0;
        for (;;) {
            const View v = src.at(base, src.chunk());
            b_ = v.bytes;
            base_ = base;
            // A marker that may run past this piece is looked at with the next one.
            const std::size_t limit =
                v.toEnd ? b_.size() : (b_.size() > kLongest ? b_.size() - kLongest + 1 : 0);
            if (scan(limit) || v.toEnd || limit == 0) return m_;
            base += limit;
        }
    }

private:
    // Looks at the places [0, limit) of the piece; true when nothing is left to find.
    bool scan(std::size_t limit) {
        const std::size_t n = b_.size();
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i pct = _mm_set1_epi8('%'), bang = _mm_set1_epi8('!'), lt = _mm_set1_epi8('<'),
                      x = _mm_set1_epi8('x'), slash = _mm_set1_epi8('/');
        while (i + 16 <= limit && i + 17 <= n) {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b_.data() + i));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b_.data() + i + 1));
            const __m128i afterPct =
                _mm_or_si128(_mm_cmpeq_epi8(v1, pct), _mm_cmpeq_epi8(v1, bang));
            const __m128i afterLt = _mm_or_si128(_mm_cmpeq_epi8(v1, x), _mm_cmpeq_epi8(v1, slash));
            const __m128i hit = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(v0, pct), afterPct),
                                             _mm_and_si128(_mm_cmpeq_epi8(v0, lt), afterLt));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            while (mask != 0) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
                mask &= mask - 1;
                if (candidate(i + bit)) return true;
            }
            i += 16;
        }
#endif
        for (; i < limit && i + 1 < n; ++i) {
            const char c = b_[i], d = b_[i + 1];
            if ((c == '%' && (d == '%' || d == '!')) || (c == '<' && (d == 'x' || d == '/'))) {
                if (candidate(i)) return true;
            }
        }
        return false;
    }

    bool at(std::size_t i, std::string_view marker) const {
        return b_.size() - i >= marker.size() &&
               std::memcmp(b_.data() + i, marker.data(), marker.size()) == 0;
    }

    // Returns true once every marker that can still matter has been found.
    bool candidate(std::size_t i) {
        const char c = b_[i], d = b_[i + 1];
        const std::size_t pos = base_ + i;
        if (c == '<') {
            if (d == 'x') {
                if (m_.open == npos && at(i, kOpen)) m_.open = pos;
            } else if (m_.open != npos && m_.close == npos && pos >= m_.open + kOpen.size() &&
                       at(i, kClose)) {
                m_.close = pos;
            }
        } else if (d == '!') {
            if (m_.anchor == npos && at(i, kAnchor)) m_.anchor = pos;
        } else {
            if (m_.docs == npos && at(i, kDocFiles)) m_.docs = pos;
            // The character right after the anchor is passed over.
            if (m_.anchor != npos && pos >= m_.anchor + kAnchor.size() + 1) {
                if (m_.ai8 == npos && at(i, kAi8)) m_.ai8 = pos;
                if (m_.creator == npos && at(i, kCreator)) m_.creator = pos;
            }
        }
        return m_.complete();
    }

    std::string_view b_;
    std::size_t base_ = 0;
    Marks m_;
};

bool isBreak(u8 c) { return c == '\r' || c == '\n'; }

// Appends the inspection text of bytes [p, end), which must start on a character.
void appendText(const CodePageTable& cp, const u8* p, const u8* end, std::u16string& out) {
    while (p < end) {
        const u8 b = *p;
        if (b == '\r') {
            out += u"\r\n";
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
        } else if (b == '\n') {
            out += u"\r\n";
            ++p;
        } else if (b == 0) {
            out.push_back(u',');
            ++p;
        } else {
            // A zero byte read as a comma would not pair with a lead byte either:
            // neither is ever a trail byte.
            const DecodedChar c = decodeChar(cp, p, end);
            out.push_back(c.unit);
            p += c.size;
        }
    }
}

const u8* bytesOf(std::string_view v) { return reinterpret_cast<const u8*>(v.data()); }

// Cuts the values out of the bytes around the markers.
class Values {
public:
    Values(Source& src, const CodePageTable& cp) : src_(src), cp_(cp) {}

    // The text of [from, to); to == npos runs to the end of the file.
    std::u16string range(std::size_t from, std::size_t to) {
        const View v = src_.at(from, to == npos ? npos - from : to - from);
        const std::string_view b = v.bytes.substr(0, to == npos ? v.bytes.size() : to - from);
        std::u16string out;
        out.reserve(b.size());
        appendText(cp_, bytesOf(b), bytesOf(b) + b.size(), out);
        return out;
    }

    // Where the character that starts at i ends; a line break counts as one character.
    std::size_t afterChar(std::size_t i) {
        const std::string_view v = src_.at(i, 2).bytes;
        if (v.empty()) return i;
        if (v[0] == '\r') return (v.size() > 1 && v[1] == '\n') ? i + 2 : i + 1;
        return i + decodeChar(cp_, bytesOf(v), bytesOf(v) + v.size()).size;
    }

    // The next CR or LF at or after i, or the end of the file.
    std::size_t nextBreak(std::size_t i) {
        for (;;) {
            const View v = src_.at(i, 4096);
            const std::size_t k = findBreak(v.bytes);
            if (k != npos) return i + k;
            i += v.bytes.size();
            if (v.toEnd || v.bytes.empty()) return i;
        }
    }

    bool isEnd(std::size_t i) { return src_.at(i, 1).bytes.empty(); }
    u8 byte(std::size_t i) { return static_cast<u8>(src_.at(i, 1).bytes[0]); }
    bool startsWith(std::size_t i, std::string_view s) {
        const std::string_view v = src_.at(i, s.size()).bytes;
        return v.size() >= s.size() && std::memcmp(v.data(), s.data(), s.size()) == 0;
    }

    // The value of a marker line: from the second character after the marker to the
    // next line break; a marker that ends its line gives LF and the whole next line.
    std::u16string lineValue(std::size_t start) {
        if (isEnd(start)) return {};
        const bool broke = isBreak(byte(start));
        const std::size_t s = afterChar(start);
        const std::size_t e = nextBreak(s);
        std::u16string out = range(s, e);
        if (broke) out.insert(out.begin(), u'\n');
        return out;
    }

    std::int64_t count(std::size_t docs) {
        std::int64_t count = 1;
        const std::size_t start = docs + kDocFiles.size();
        if (isEnd(start)) return count;
        std::size_t pos = afterChar(start);
        for (;;) {
            const std::size_t e = nextBreak(pos);
            if (isEnd(e)) return count;
            const std::size_t line = startsWith(e, "\r\n") ? e + 2 : e + 1;
            if (!startsWith(line, "%%+")) return count;
            ++count;
            pos = line + 3;
        }
    }

private:
    static std::size_t findBreak(std::string_view v) {
        const u8* p = bytesOf(v);
        const std::size_t n = v.size();
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
        for (; i + 16 <= n; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))));
            if (mask != 0) return i + static_cast<unsigned>(__builtin_ctz(mask));
        }
#endif
        for (; i < n; ++i)
            if (isBreak(p[i])) return i;
        return npos;
    }

    Source& src_;
    const CodePageTable& cp_;
};

InspectionResult inspectSource(Source& src, const CodePageTable& cp) {
    const Marks m = Scanner().run(src);
    Values v(src, cp);
    InspectionResult r;
    if (m.open != npos) r.creatorTool = v.range(m.open + kOpen.size(), m.close);
    if (m.ai8 != npos) r.ai8 = v.lineValue(m.ai8 + kAi8.size());
    if (m.creator != npos) r.creator = v.lineValue(m.creator + kCreator.size());
    if (m.docs != npos) r.linkCount = v.count(m.docs);
    return r;
}

}  // namespace

InspectionResult inspectBytes(std::string_view bytes, const CodePageTable& cp) {
    MemorySource src(bytes);
    return inspectSource(src, cp);
}

InspectionResult inspectFile(const platform::Path& path, const CodePageTable& cp) {
    platform::InputFile f = platform::InputFile::open(path);
    FileSource src(f);
    return inspectSource(src, cp);
}

std::string readWholeFile(const platform::Path& path) {
    platform::InputFile f = platform::InputFile::open(path);
    std::string bytes;
    for (;;) {
        const std::size_t old = bytes.size();
        const std::size_t step = std::max<std::size_t>(old, 1u << 16);
        bytes.resize(old + step);
        const std::size_t got = f.readAt(old, bytes.data() + old, step);
        bytes.resize(old + got);
        if (got < step) return bytes;
    }
}

std::u16string InspectionSource::text() const { return inspectionText(readWholeFile(path_), *cp_); }

std::u16string inspectionText(std::string_view bytes, const CodePageTable& cp) {
    std::u16string out;
    out.reserve(bytes.size() + bytes.size() / 32);
    const auto* p = reinterpret_cast<const u8*>(bytes.data());
    appendText(cp, p, p + bytes.size(), out);
    return out;
}

}  // namespace morvane
