// The inspection works on the raw bytes. Every marker is ASCII and begins with '<' or
// '%', and line breaks are CR or LF: none of these bytes can be the second byte of a
// double-byte character, and no other byte or pair decodes to ASCII. So a marker in the
// bytes is exactly a marker in the decoded text, and only the values need decoding.
#include "inspect/inspect.hpp"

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

class Scanner {
public:
    explicit Scanner(std::string_view b) : b_(b) {}

    Marks run() {
        const std::size_t n = b_.size();
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i pct = _mm_set1_epi8('%'), bang = _mm_set1_epi8('!'),
                      lt = _mm_set1_epi8('<'), x = _mm_set1_epi8('x'),
                      slash = _mm_set1_epi8('/');
        while (i + 17 <= n) {
            const auto* p = reinterpret_cast<const __m128i*>(b_.data() + i);
            const __m128i v0 = _mm_loadu_si128(p);
            const __m128i v1 =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b_.data() + i + 1));
            const __m128i isPct = _mm_cmpeq_epi8(v0, pct);
            const __m128i isLt = _mm_cmpeq_epi8(v0, lt);
            const __m128i afterPct = _mm_or_si128(_mm_cmpeq_epi8(v1, pct), _mm_cmpeq_epi8(v1, bang));
            const __m128i afterLt = _mm_or_si128(_mm_cmpeq_epi8(v1, x), _mm_cmpeq_epi8(v1, slash));
            const __m128i hit =
                _mm_or_si128(_mm_and_si128(isPct, afterPct), _mm_and_si128(isLt, afterLt));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            while (mask != 0) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
                mask &= mask - 1;
                if (candidate(i + bit)) return m_;
            }
            i += 16;
        }
#endif
        for (; i + 1 < n; ++i) {
            const char c = b_[i], d = b_[i + 1];
            if ((c == '%' && (d == '%' || d == '!')) || (c == '<' && (d == 'x' || d == '/'))) {
                if (candidate(i)) return m_;
            }
        }
        return m_;
    }

private:
    bool at(std::size_t i, std::string_view marker) const {
        return b_.size() - i >= marker.size() &&
               std::memcmp(b_.data() + i, marker.data(), marker.size()) == 0;
    }

    // Returns true once every marker that can still matter has been found.
    bool candidate(std::size_t i) {
        const char c = b_[i], d = b_[i + 1];
        if (c == '<') {
            if (d == 'x') {
                if (m_.open == npos && at(i, kOpen)) m_.open = i;
            } else if (m_.open != npos && m_.close == npos && i >= m_.open + kOpen.size() &&
                       at(i, kClose)) {
                m_.close = i;
            }
        } else if (d == '!') {
            if (m_.anchor == npos && at(i, kAnchor)) m_.anchor = i;
        } else {
            if (m_.docs == npos && at(i, kDocFiles)) m_.docs = i;
            // The character right after the anchor is passed over.
            if (m_.anchor != npos && i >= m_.anchor + kAnchor.size() + 1) {
                if (m_.ai8 == npos && at(i, kAi8)) m_.ai8 = i;
                if (m_.creator == npos && at(i, kCreator)) m_.creator = i;
            }
        }
        return m_.complete();
    }

    std::string_view b_;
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
        } else if (b < 0x80) {
            out.push_back(b);
            ++p;
        } else if (!cp.lead[b]) {
            const char16_t c = cp.single[b];
            out.push_back(c == CodePageTable::kNone ? cp.substitute : c);
            ++p;
        } else {
            char16_t c = CodePageTable::kNone;
            if (p + 1 < end) {
                const u8 t = p[1] == 0 ? u8{','} : p[1];
                c = cp.pairs[static_cast<std::size_t>(b) * 256 + t];
            }
            if (c != CodePageTable::kNone) {
                out.push_back(c);
                p += 2;
            } else {
                out.push_back(cp.substitute);
                ++p;
            }
        }
    }
}

class Values {
public:
    Values(std::string_view b, const CodePageTable& cp)
        : p_(reinterpret_cast<const u8*>(b.data())), n_(b.size()), cp_(cp) {}

    std::u16string range(std::size_t from, std::size_t to) const {
        std::u16string out;
        out.reserve(to - from);
        appendText(cp_, p_ + from, p_ + to, out);
        return out;
    }

    // Where the character that starts at i ends; a line break counts as one character.
    std::size_t afterChar(std::size_t i) const {
        const u8 b = p_[i];
        if (b == '\r') return (i + 1 < n_ && p_[i + 1] == '\n') ? i + 2 : i + 1;
        if (b < 0x80 || !cp_.lead[b] || i + 1 >= n_) return i + 1;
        const u8 t = p_[i + 1] == 0 ? u8{','} : p_[i + 1];
        return cp_.pairs[static_cast<std::size_t>(b) * 256 + t] != CodePageTable::kNone ? i + 2
                                                                                         : i + 1;
    }

    std::size_t nextBreak(std::size_t i) const {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
        for (; i + 16 <= n_; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + i));
            const unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
            if (mask != 0) return i + static_cast<unsigned>(__builtin_ctz(mask));
        }
#endif
        for (; i < n_; ++i)
            if (isBreak(p_[i])) return i;
        return n_;
    }

    // The value of a marker line: from the second character after the marker to the
    // next line break; a marker that ends its line gives LF and the whole next line.
    std::u16string lineValue(std::size_t start) const {
        if (start >= n_) return {};
        const bool broke = isBreak(p_[start]);
        const std::size_t s = afterChar(start);
        std::u16string out;
        if (broke) out.push_back(u'\n');
        const std::size_t e = nextBreak(s);
        out.reserve(out.size() + (e - s));
        appendText(cp_, p_ + s, p_ + e, out);
        return out;
    }

    std::int64_t count(std::size_t docs) const {
        std::int64_t count = 1;
        std::size_t start = docs + kDocFiles.size();
        if (start >= n_) return count;
        std::size_t pos = afterChar(start);
        for (;;) {
            const std::size_t e = nextBreak(pos);
            if (e >= n_) return count;
            const std::size_t line = (p_[e] == '\r' && e + 1 < n_ && p_[e + 1] == '\n') ? e + 2
                                                                                      : e + 1;
            if (n_ - line < 3 || std::memcmp(p_ + line, "%%+", 3) != 0) return count;
            ++count;
            pos = line + 3;
        }
    }

private:
    const u8* p_;
    std::size_t n_;
    const CodePageTable& cp_;
};

}  // namespace

InspectionResult inspectBytes(std::string_view bytes, const CodePageTable& cp) {
    const Marks m = Scanner(bytes).run();
    const Values v(bytes, cp);
    InspectionResult r;
    if (m.open != npos)
        r.creatorTool = v.range(m.open + kOpen.size(), m.close == npos ? bytes.size() : m.close);
    if (m.ai8 != npos) r.ai8 = v.lineValue(m.ai8 + kAi8.size());
    if (m.creator != npos) r.creator = v.lineValue(m.creator + kCreator.size());
    if (m.docs != npos) r.linkCount = v.count(m.docs);
    return r;
}

std::u16string inspectionText(std::string_view bytes, const CodePageTable& cp) {
    std::u16string out;
    out.reserve(bytes.size() + bytes.size() / 32);
    const auto* p = reinterpret_cast<const u8*>(bytes.data());
    appendText(cp, p, p + bytes.size(), out);
    return out;
}

std::u16string statusText(std::int32_t iCount, std::int32_t iSumCount,
                          std::u16string_view fileName) {
    std::u16string s = u" [ ";
    for (char c : std::to_string(iCount)) s.push_back(static_cast<char16_t>(c));
    s += u" / ";
    for (char c : std::to_string(iSumCount)) s.push_back(static_cast<char16_t>(c));
    s += u" ] ";
    s += fileName;
    return s;
}

void ViewsSink::name(const std::u16string& fileName) {
    // The row is read afresh at each write: the simple view decides it for both.
    simple_.setCell(0, simple_.rowCount() - 1, fileName);
    detail_.setCell(0, simple_.rowCount() - 1, fileName);
}

void ViewsSink::results(const InspectionResult& r) {
    auto row = [&] { return simple_.rowCount() - 1; };
    simple_.setCell(2, row(), r.creator);
    simple_.setCell(1, row(), r.creatorTool.empty() ? r.ai8 : r.creatorTool);
    detail_.setCell(1, row(), r.creatorTool);
    detail_.setCell(2, row(), r.ai8);
    detail_.setCell(3, row(), r.creator);
    std::u16string count;
    for (char c : std::to_string(r.linkCount)) count.push_back(static_cast<char16_t>(c));
    detail_.setCell(4, row(), count);
    simple_.setRowCount(simple_.rowCount() + 1);
    detail_.setRowCount(detail_.rowCount() + 1);
}

void IllustratorSearch(const platform::Path& sFileName, std::int32_t iSumCount,
                       std::int32_t iCount, InspectionContext& ctx) {
    auto step = [&] {
        if (ctx.progress) {
            ctx.progress->step();
        }
    };
    const std::u16string name = platform::fileNameOf(platform::pathText(sFileName));
    step();
    if (ctx.progress) ctx.progress->status(statusText(iCount, iSumCount, name));
    if (ctx.sink) ctx.sink->name(name);
    if (ctx.progress) ctx.progress->repaint();
    if (ctx.holder) ctx.holder->clear();

    auto bytes = std::make_shared<platform::FileBytes>(platform::FileBytes::read(sFileName));
    const InspectionResult r = inspectBytes(bytes->bytes(), *ctx.codePage);
    if (ctx.holder) ctx.holder->set(std::make_shared<InspectionSource>(bytes, ctx.codePage));
    bytes.reset();
    // Steps 2 to 6: the searches themselves are done above, in one pass.
    for (int k = 0; k < 5; ++k) step();
    if (ctx.sink) ctx.sink->results(r);
}

void setUpSimpleView(Table& t) {
    t.setRow(0, {u"ファイル名", u"作成バージョン", u"保存バージョン"});
    t.setColumnWidth(0, 350);
    t.setColumnWidth(1, 200);
    t.setColumnWidth(2, 160);
}

void setUpDetailView(Table& t) {
    t.setRow(0, {u"ファイル名", u"xmp:CreatorTool", u"AI8_CreatorVersion", u"Creator",
                 u"リンクファイル"});
    const int widths[] = {185, 200, 110, 140, 70};
    for (int c = 0; c < 5; ++c) t.setColumnWidth(c, widths[c]);
}

}  // namespace morvane
