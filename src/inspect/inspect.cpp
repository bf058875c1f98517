// The inspection works on the raw bytes. Every marker is ASCII and begins with '<' or
// '%', and line breaks are CR or LF: none of these bytes can be the second byte of a
// double-byte character, and no other byte or pair decodes to ASCII. So a marker in the
// bytes is exactly a marker in the decoded text, and only the values need decoding.
#include "inspect/inspect.hpp"

#include "check/check.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MORVANE_AVX2 1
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

// The bytes a value of kValueLimit units can take at most: two a unit (a pair, or a lone
// CR read as CR LF), and two more so that the last character is decoded as in the whole text.
constexpr std::size_t kValueBytes = 2 * kValueLimit + 2;
// The buffer holds a piece, or the longest value whole.
constexpr std::size_t kBufferSize = std::max(kReadPiece, kValueBytes);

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
    // Bytes from offset on: at least len of them (len <= kBufferSize) unless the file ends first.
    virtual View at(std::size_t offset, std::size_t len) = 0;
    // How many bytes the search takes next.
    virtual std::size_t piece() { return kReadPiece; }
};

// The search never looks at fewer bytes than this at a time: its longest marker and the
// check's look-ahead must fit with room to spare.
constexpr std::size_t kMinPiece = 64;

class MemorySource : public Source {
public:
    // The search takes the pieces' sizes in turn, as a file is read; without any, all the
    // bytes at once.
    explicit MemorySource(std::string_view b, std::span<const std::size_t> pieces = {})
        : b_(b), pieces_(pieces) {}
    View at(std::size_t offset, std::size_t len) override {
        if (offset >= b_.size()) return {{}, true};
        const std::string_view v = b_.substr(offset, len);
        return {v, offset + v.size() == b_.size()};
    }
    std::size_t piece() override {
        return pieces_.empty() ? npos : std::max(pieces_[next_++ % pieces_.size()], kMinPiece);
    }

private:
    std::string_view b_;
    std::span<const std::size_t> pieces_;
    std::size_t next_ = 0;
};

// One read buffer per thread, kept from file to file and never cleared: only what a
// read put there is looked at. A plain pointer, freed by releaseReadBuffer: MinGW frees a
// thread's storage before a thread_local's destructor runs at the thread's end.
thread_local char* tReadBuffer = nullptr;

char* readBuffer() {
    if (!tReadBuffer) tReadBuffer = new char[kBufferSize];
    return tReadBuffer;
}

class FileSource : public Source {
public:
    FileSource(platform::InputFile& f, const std::atomic<bool>* stop)
        : f_(f), buf_(readBuffer()), size_(f.size()), stop_(stop) {}
    View at(std::size_t offset, std::size_t len) override {
        if (offset < off_ || offset - off_ > got_ || (!end_ && offset + len > off_ + got_)) {
            if (stop_ && stop_->load(std::memory_order_relaxed)) throw InspectionStopped{};
            // Up to the size the file had when opened, so reading a file to its end takes
            // one read. A file that reports no size (or grew) is read until a read comes short.
            const std::size_t piece = std::max(len, kReadPiece);
            const std::size_t want =
                offset < size_
                    ? static_cast<std::size_t>(std::min<std::uint64_t>(piece, size_ - offset))
                    : piece;
            off_ = offset;
            got_ = f_.readAt(offset, buf_, want);
            end_ = got_ < want || offset + got_ == size_;
        }
        return {std::string_view(buf_ + (offset - off_), got_ - (offset - off_)), end_};
    }

private:
    platform::InputFile& f_;
    char* buf_;
    std::uint64_t size_;
    const std::atomic<bool>* stop_;
    std::size_t off_ = 0, got_ = 0;
    bool end_ = false;
};

std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Finds the first place of every marker in one pass over the bytes.
class Scanner {
public:
    // With a check reader, its candidates are found in the same loop and it reads on to
    // the end of the file.
    explicit Scanner(CheckReader* check = nullptr) : check_(check) {}
    Marks run(Source& src) {
        // The check judges a candidate with more bytes behind it.
        const std::size_t longest =
            check_ ? std::max(kAi8.size(), CheckReader::kLookahead + 1) : kAi8.size();
        std::size_t base = 0;
        for (;;) {
            const View v = src.at(base, src.piece());
            b_ = v.bytes;
            base_ = base;
            // A marker that may run past this piece is looked at with the next one.
            const std::size_t limit =
                v.toEnd ? b_.size() : (b_.size() > longest ? b_.size() - longest + 1 : 0);
            bool done;
            if (check_) {
                check_->beginPiece(b_, limit);
                done = scan<true>(limit);
                check_->endPiece();
            } else {
                done = scan<false>(limit);
            }
            if (done || v.toEnd || limit == 0) return m_;
            base += limit;
        }
    }

private:
    // Looks at the places [0, limit) of the piece; true when nothing is left to find.
    // With kCheck the check's candidates are found too: "%A?9" and "<?" besides ours.
    template <bool kCheck>
    bool scan(std::size_t limit) {
        std::size_t i = 0;
#if defined(MORVANE_AVX2)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2) i = scanAvx2<kCheck>(limit);
#endif
#if defined(__SSE2__)
        if (i != npos) i = scanSse2<kCheck>(i, limit);
#endif
        if (i == npos) return true;
        const std::size_t n = b_.size();
        for (; i < limit && i + 1 < n; ++i) {
            const char c = b_[i], d = b_[i + 1];
            if ((c == '%' && (d == '%' || d == '!' || (kCheck && d == 'A'))) ||
                (c == '<' && (d == 'x' || d == '/' || (kCheck && d == '?')))) {
                if (candidate<kCheck>(i)) return true;
            }
        }
        return false;
    }

#if defined(MORVANE_AVX2)
    // The bytes a candidate starts with and those that may follow, kept in registers.
    struct Nets {
        __m256i pct, lt, four, sixteen, question, x, nine, bang, slash;
    };

    // The places among the 32 at p where a candidate starts, one bit each. No branch:
    // in real files, text and packed data mixed, a test per block mispredicts often.
    template <bool kCheck>
    [[gnu::target("avx2"), gnu::always_inline]] static unsigned hitsAvx2(const char* p,
                                                                         const Nets& k) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i isPct = _mm256_cmpeq_epi8(v0, k.pct);
        const __m256i isLt = _mm256_cmpeq_epi8(v0, k.lt);
        __m256i afterPct, afterLt;
        if constexpr (kCheck) {
            // Wider nets, cheaper to cast: "%!" or "%%" (v1 | 4 == '%'), any "%..9" (the
            // check's "%A?9"), "</" or "<?" (v1 | 0x10 == '?'), "<x". The candidate sorts
            // them out; the extra ones are rare.
            const __m256i v3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3));
            afterPct = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v1, k.four), k.pct),
                                       _mm256_cmpeq_epi8(v3, k.nine));
            afterLt = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v1, k.sixteen), k.question),
                                      _mm256_cmpeq_epi8(v1, k.x));
        } else {
            afterPct = _mm256_or_si256(_mm256_cmpeq_epi8(v1, k.pct), _mm256_cmpeq_epi8(v1, k.bang));
            afterLt = _mm256_or_si256(_mm256_cmpeq_epi8(v1, k.x), _mm256_cmpeq_epi8(v1, k.slash));
        }
        const __m256i hit =
            _mm256_or_si256(_mm256_and_si256(isPct, afterPct), _mm256_and_si256(isLt, afterLt));
        return static_cast<unsigned>(_mm256_movemask_epi8(hit));
    }

    // The hits of the first 64 places from i that hold any, i moved there; 0 with i at the
    // first block that does not fit below `stop`. Without calls the nets stay in registers.
    template <bool kCheck>
    [[gnu::target("avx2")]] static std::uint64_t nextHitsAvx2(const char* p, std::size_t& i,
                                                              std::size_t stop) {
        Nets k{_mm256_set1_epi8('%'),  _mm256_set1_epi8('<'), _mm256_set1_epi8(0x04),
               _mm256_set1_epi8(0x10), _mm256_set1_epi8('?'), _mm256_set1_epi8('x'),
               _mm256_set1_epi8('9'),  _mm256_set1_epi8('!'), _mm256_set1_epi8('/')};
        for (; i + 64 <= stop; i += 64) {
            // Held in registers: left to itself the compiler builds some anew in the loop.
            asm(""
                : "+x"(k.pct), "+x"(k.lt), "+x"(k.four), "+x"(k.sixteen), "+x"(k.question),
                  "+x"(k.x), "+x"(k.nine), "+x"(k.bang), "+x"(k.slash));
            const std::uint64_t mask =
                hitsAvx2<kCheck>(p + i, k) | std::uint64_t{hitsAvx2<kCheck>(p + i + 32, k)} << 32;
            if (mask != 0) return mask;
        }
        return 0;
    }

    // 64 places at a time; returns where it stopped, or npos when nothing is left to find.
    template <bool kCheck>
    [[gnu::target("avx2")]] std::size_t scanAvx2(std::size_t limit) {
        const char* p = b_.data();
        const std::size_t n = b_.size();
        // The last block also reads the bytes its candidates are judged by.
        const std::size_t reach = kCheck ? 3 : 1;
        const std::size_t stop = std::min(limit, n >= reach ? n - reach : 0);
        std::size_t i = 0;
        for (;;) {
            std::uint64_t mask = nextHitsAvx2<kCheck>(p, i, stop);
            if (mask == 0) return i;
            do {
                if (candidate<kCheck>(i + static_cast<unsigned>(__builtin_ctzll(mask))))
                    return npos;
                mask &= mask - 1;
            } while (mask != 0);
            i += 64;
        }
    }
#endif

#if defined(__SSE2__)
    // 16 places at a time from i; returns where it stopped, or npos when nothing is left to find.
    template <bool kCheck>
    std::size_t scanSse2(std::size_t i, std::size_t limit) {
        const char* p = b_.data();
        const std::size_t n = b_.size();
        const __m128i pct = _mm_set1_epi8('%'), bang = _mm_set1_epi8('!'), lt = _mm_set1_epi8('<'),
                      x = _mm_set1_epi8('x'), slash = _mm_set1_epi8('/');
        for (; i + 16 <= limit && i + 16 + (kCheck ? 3 : 1) <= n; i += 16) {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i isPct = _mm_cmpeq_epi8(v0, pct), isLt = _mm_cmpeq_epi8(v0, lt);
            if (kCheck && _mm_movemask_epi8(_mm_or_si128(isPct, isLt)) == 0) continue;
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            __m128i afterPct = _mm_or_si128(_mm_cmpeq_epi8(v1, pct), _mm_cmpeq_epi8(v1, bang));
            __m128i afterLt = _mm_or_si128(_mm_cmpeq_epi8(v1, x), _mm_cmpeq_epi8(v1, slash));
            if constexpr (kCheck) {
                const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 3));
                afterPct =
                    _mm_or_si128(afterPct, _mm_and_si128(_mm_cmpeq_epi8(v1, _mm_set1_epi8('A')),
                                                         _mm_cmpeq_epi8(v3, _mm_set1_epi8('9'))));
                afterLt = _mm_or_si128(afterLt, _mm_cmpeq_epi8(v1, _mm_set1_epi8('?')));
            }
            const __m128i hit =
                _mm_or_si128(_mm_and_si128(isPct, afterPct), _mm_and_si128(isLt, afterLt));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            while (mask != 0) {
                const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
                mask &= mask - 1;
                if (candidate<kCheck>(i + bit)) return npos;
            }
        }
        return i;
    }
#endif

    bool at(std::size_t i, std::string_view marker) const {
        return b_.size() - i >= marker.size() &&
               std::memcmp(b_.data() + i, marker.data(), marker.size()) == 0;
    }

    // The one place a candidate ("%%", "%!", "<x" or "</" at i) is examined. Returns true
    // once every marker that can still matter has been found. Kept out of line: the
    // search loops keep their registers, and most candidates fail on the first 8 bytes.
    // With kCheck the check sees its candidates first, and the pass never ends early.
    template <bool kCheck>
    [[gnu::noinline]] bool candidate(std::size_t i) {
        if constexpr (kCheck) {
            const char c = b_[i], d = b_[i + 1];
            if (c == '<' ? (d == 'x' || d == '?')
                         : (d == '%' || (d == 'A' && i + 3 < b_.size() && b_[i + 3] == '9')))
                check_->candidate(i);
            // The wider nets of the search loops catch a few that are no one's.
            if (c == '<' ? (d != 'x' && d != '/') : (d != '%' && d != '!')) return false;
        }
        if (b_.size() - i < 8) return false;  // every marker is longer
        const std::uint64_t head = load8(b_.data() + i);
        const std::size_t pos = base_ + i;
        if (head == load8(kOpen.data())) {
            if (m_.open == npos && at(i, kOpen)) m_.open = pos;
        } else if (head == load8(kClose.data())) {
            if (m_.open != npos && m_.close == npos && pos >= m_.open + kOpen.size() &&
                at(i, kClose))
                m_.close = pos;
        } else if (head == load8(kAnchor.data())) {
            if (m_.anchor == npos && at(i, kAnchor)) m_.anchor = pos;
        } else if (head == load8(kDocFiles.data())) {
            if (m_.docs == npos && at(i, kDocFiles)) m_.docs = pos;
        } else if (head == load8(kAi8.data()) || head == load8(kCreator.data())) {
            // The character right after the anchor is passed over.
            if (m_.anchor == npos || pos < m_.anchor + kAnchor.size() + 1) return false;
            if (m_.ai8 == npos && at(i, kAi8)) m_.ai8 = pos;
            if (m_.creator == npos && at(i, kCreator)) m_.creator = pos;
        } else {
            return false;
        }
        return !kCheck && m_.complete();
    }

    std::string_view b_;
    std::size_t base_ = 0;
    Marks m_;
    CheckReader* check_;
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

    // The text of [from, to), cut after kValueLimit units; to == npos runs to the end of the file.
    std::u16string range(std::size_t from, std::size_t to) {
        const std::size_t len = std::min(to == npos ? npos : to - from, kValueBytes);
        const std::string_view b = src_.at(from, len).bytes.substr(0, len);
        std::u16string out;
        out.reserve(b.size());
        appendText(cp_, bytesOf(b), bytesOf(b) + b.size(), out);
        if (out.size() > kValueLimit) out.resize(kValueLimit);
        return out;
    }

    // Where the character that starts at i ends; a line break counts as one character.
    std::size_t afterChar(std::size_t i) {
        const std::string_view v = src_.at(i, 2).bytes;
        if (v.empty()) return i;
        if (v[0] == '\r') return (v.size() > 1 && v[1] == '\n') ? i + 2 : i + 1;
        return i + decodeChar(cp_, bytesOf(v), bytesOf(v) + v.size()).size;
    }

    // The next CR or LF at or after i, or the end of the file; looks at most at `most` bytes.
    std::size_t nextBreak(std::size_t i, std::size_t most = npos) {
        for (;;) {
            const View v = src_.at(i, std::min(most, kBufferSize));
            const std::string_view b = v.bytes.substr(0, std::min(most, v.bytes.size()));
            const std::size_t k = findBreak(b);
            if (k != npos) return i + k;
            i += b.size();
            most -= b.size();
            if (v.toEnd || b.empty() || most == 0) return i;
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
        std::u16string out = range(s, nextBreak(s, kValueBytes));
        if (broke) {
            out.insert(out.begin(), u'\n');
            if (out.size() > kValueLimit) out.resize(kValueLimit);
        }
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
    static std::size_t findBreak(std::string_view v) { return findEither(v, '\r', '\n'); }

    Source& src_;
    const CodePageTable& cp_;
};

// The inspection's values into r, whatever it held; the check's and the links' are left.
void inspectSource(Source& src, const CodePageTable& cp, InspectionResult& r,
                   CheckReader* check = nullptr) {
    const Marks m = Scanner(check).run(src);
    Values v(src, cp);
    r.creatorTool.clear();
    r.ai8.clear();
    r.creator.clear();
    r.linkCount = 0;
    if (m.open != npos) r.creatorTool = v.range(m.open + kOpen.size(), m.close);
    if (m.ai8 != npos) r.ai8 = v.lineValue(m.ai8 + kAi8.size());
    if (m.creator != npos) r.creator = v.lineValue(m.creator + kCreator.size());
    if (m.docs != npos) r.linkCount = v.count(m.docs);
}

}  // namespace

void releaseReadBuffer() {
    delete[] tReadBuffer;
    tReadBuffer = nullptr;
}

InspectionResult inspectBytes(std::string_view bytes, const CodePageTable& cp) {
    MemorySource src(bytes);
    InspectionResult r;
    inspectSource(src, cp, r);
    return r;
}

CheckResult checkBytes(std::string_view bytes, std::shared_ptr<const CodePageTable> cp,
                       std::size_t piece) {
    return checkBytes(bytes, std::move(cp), std::span<const std::size_t>(&piece, 1));
}

CheckResult checkBytes(std::string_view bytes, std::shared_ptr<const CodePageTable> cp,
                       std::span<const std::size_t> pieces) {
    CheckReader check(cp);
    MemorySource src(bytes, pieces);
    InspectionResult inspected;
    inspectSource(src, *cp, inspected, &check);
    CheckResult r;
    check.finish(r);
    return r;
}

InspectionResult inspectFile(const platform::Path& path, const CodePageTable& cp,
                             CheckReader* check, const std::atomic<bool>* stop) {
    InspectionResult r;
    inspectFile(path, cp, r, check, stop);
    return r;
}

void inspectFile(const platform::Path& path, const CodePageTable& cp, InspectionResult& r,
                 CheckReader* check, const std::atomic<bool>* stop) {
    platform::InputFile f = platform::InputFile::open(path);
    FileSource src(f, stop);
    inspectSource(src, cp, r, check);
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
