#include "check/xmp.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "base/text.hpp"

namespace morvane {

namespace {

constexpr auto kSpaces = [] {
    std::array<bool, 256> t{};
    for (char c : std::string_view(" \t\r\n")) t[static_cast<unsigned char>(c)] = true;
    return t;
}();
bool isSpace(char c) { return kSpaces[static_cast<unsigned char>(c)]; }

// The bytes that can end a tag or begin a quoted value in it.
constexpr auto kTagStops = [] {
    std::array<bool, 256> t{};
    for (char c : std::string_view(">\"'")) t[static_cast<unsigned char>(c)] = true;
    return t;
}();

void appendCapped(std::string& s, const char* p, std::size_t n) {
    if (s.size() < XmpLimits::kValue) s.append(p, std::min(n, XmpLimits::kValue - s.size()));
}

// The bytes that may stand in a name: not a space nor one of the markup's delimiters.
constexpr auto kNameBytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = true;
    for (char c : std::string_view(" \t\r\n/><\"'=")) t[static_cast<unsigned char>(c)] = false;
    return t;
}();
bool isNameByte(char c) { return kNameBytes[static_cast<unsigned char>(c)]; }

// Where the name from t[j] ends: the first place before n whose byte cannot stand in a name.
// Names run 6 to 30 bytes, mostly letters, digits and a colon: 16 bytes are looked at at
// once, for any byte up to '>' that is neither a digit nor ':' or ';', and the first such
// byte is then told exactly.
[[gnu::always_inline]] inline std::size_t nameEnd(const char* t, std::size_t j, std::size_t n) {
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8('>'), zero = _mm_set1_epi8('0'),
                  span = _mm_set1_epi8(';' - '0');
    while (j + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + j));
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(x, top), x);
        const __m128i d = _mm_sub_epi8(x, zero);
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, span), d);
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(digit, low)));
        while (mask != 0) {
            const std::size_t k = j + static_cast<unsigned>(__builtin_ctz(mask));
            if (!isNameByte(t[k])) return k;
            mask &= mask - 1;
        }
        j += 16;
    }
#endif
    while (j < n && isNameByte(t[j])) ++j;
    return j;
}

// Where the quoted value from t[j] ends: its closing quote, a '<' (which may not stand in
// it) or n, whichever comes first.
std::size_t valueEnd(const char* t, std::size_t j, std::size_t n, char quote) {
    const std::size_t k = findEither(std::string_view(t + j, n - j), quote, '<');
    return k == std::string_view::npos ? n : j + k;
}

// Where the next '<' from p[i] is, or n. Between tags there is mostly a line break: the
// first bytes are looked at here, without a call.
std::size_t ltFrom(const char* p, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
    if (i + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('<'))));
        if (mask != 0) return i + static_cast<unsigned>(__builtin_ctz(mask));
        i += 16;
    }
#endif
    const void* lt = std::memchr(p + i, '<', n - i);
    return lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - p) : n;
}

// The first 8 bytes of a name, little end first: for a prefix of 8 bytes or fewer, with its
// size, the whole prefix.
std::uint64_t headOf(std::string_view s) {
    std::uint64_t h = 0;
    for (std::size_t k = std::min<std::size_t>(s.size(), 8); k-- > 0;)
        h = h << 8 | static_cast<unsigned char>(s[k]);
    return h;
}

// A name of 16 bytes or fewer as two words that tell it from every other of its size: its
// first 8 bytes and its last (which overlap below 16). False for a longer name. A short
// name is read 8 bytes at once where `end`, the end of the bytes it lies in, allows.
bool nameWords(std::string_view s, const char* end, std::uint64_t& first, std::uint64_t& last) {
    const std::size_t size = s.size();
    const char* p = s.data();
    first = last = 0;
    if (size > 16) return false;
    if (size > 8) {
        std::memcpy(&first, p, 8);
        std::memcpy(&last, p + size - 8, 8);
    } else if (std::endian::native == std::endian::little && end - p >= 8) {
        std::memcpy(&first, p, 8);
        if (size < 8) first &= (std::uint64_t{1} << 8 * size) - 1;
    } else {
        first = headOf(s);
    }
    return true;
}

// A slot of the reader's small tables (XmpReader::kSlotBits) for three words.
std::size_t slotOf(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return static_cast<std::size_t>(((a * 0x9E3779B97F4A7C15u) ^ b ^ (c * 0xC2B2AE3D27D4EB4Fu)) *
                                        0x9E3779B97F4A7C15u >>
                                    (64 - XmpReader::kSlotBits));
}

// xmlns or xmlns:prefix: a declaration, never a property.
bool isDeclaration(std::string_view name) {
    return name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':');
}

// s == lit, with the literal's length known to the compiler (no call for short names).
template <std::size_t N>
bool is(std::string_view s, const char (&lit)[N]) {
    return s.size() == N - 1 && std::memcmp(s.data(), lit, N - 1) == 0;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string resolveEntities(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t semi = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos || semi - i > 12) {
            out.push_back(raw[i++]);
            continue;
        }
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& [name, c] : kNamed) {
            if (ref == name) {
                out.push_back(c);
                done = true;
            }
        }
        if (!done && ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            std::uint32_t v = 0;
            bool ok = ref.size() > (hex ? 2u : 1u);
            for (std::size_t k = hex ? 2 : 1; ok && k < ref.size(); ++k) {
                const char c = ref[k];
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                ok = d >= 0 && v <= 0x10FFFF;
                v = v * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
            }
            if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                std::u16string unit;
                if (v < 0x10000) {
                    unit.push_back(static_cast<char16_t>(v));
                } else {
                    unit.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
                    unit.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
                }
                out += toUtf8(unit);
                done = true;
            }
        }
        if (done) {
            i = semi + 1;
        } else {
            out.push_back(raw[i++]);
        }
    }
    return out;
}

XmpReader::XmpReader() = default;

void XmpReader::reset() {
    state_ = St::Text;
    consumed_ = 0;
    match_ = 0;
    tag_.clear();
    tagQuote_ = 0;
    attrCount_ = 0;
    pi_.clear();
    bindings_.clear();
    prefixes_.clear();
    stack_.clear();
    names_.clear();
    rdfDepth_ = 0;
    skimDepth_ = 0;
    ctx_ = Ctx::None;
    ctxDepth_ = 0;
    item_ = false;
    itemForm_.clear();
    itemPath_.clear();
    field_ = Field::None;
    fieldDepth_ = 0;
    text_.clear();
    facts_.clear();
}

std::size_t XmpReader::feed(const char* p, std::size_t n) {
    // A packet is read no further than its limit.
    const bool capped = n >= XmpLimits::kPacketBytes - consumed_;
    if (capped) n = XmpLimits::kPacketBytes - consumed_;
    std::size_t i = 0;
    while (i < n && state_ != St::Done) {
        switch (state_) {
            case St::Text:
                i = text(p, i, n);
                break;
            case St::Lt:
                // The byte after a '<' that ended the last piece.
                if (p[i] == '?') {
                    pi_.clear();
                    match_ = 0;
                    state_ = St::Pi;
                    ++i;
                } else if (p[i] == '!') {
                    state_ = St::Bang;
                    ++i;
                } else {
                    tag_.assign(1, '<');
                    tagQuote_ = 0;
                    state_ = St::Tag;
                }
                break;
            case St::Tag:
                i = tag(p, i, n);
                break;
            case St::Pi:
                i = instruction(p, i, n);
                break;
            default:
                markupByte(p[i++]);
                break;
        }
    }
    consumed_ += i;
    if (capped && i == n && state_ != St::Done) fail();
    return i;
}

std::size_t XmpReader::text(const char* p, std::size_t i, std::size_t n) {
    // Text and the tags that lie whole in the piece, read in one go.
    while (state_ == St::Text) {
        const std::size_t end = ltFrom(p, i, n);
        if ((field_ != Field::None) & (stack_.size() == fieldDepth_))
            appendCapped(text_, p + i, end - i);
        if (end == n) return n;
        if (end + 1 == n) {
            state_ = St::Lt;
            return n;
        }
        if (p[end + 1] == '?') {
            pi_.clear();
            match_ = 0;
            state_ = St::Pi;
            return end + 2;
        }
        if (p[end + 1] == '!') {
            state_ = St::Bang;
            return end + 2;
        }
        // A start or end tag, read from its '<'; one that runs on into the next piece is
        // gathered first.
        const std::size_t used = readTag(p + end, n - end);
        if (used == kMore) {
            state_ = St::Tag;
            tag_.clear();
            tagQuote_ = 0;
            return end;
        }
        i = end + used;
        if (i == n) return n;
    }
    return i;
}

std::size_t XmpReader::instruction(const char* p, std::size_t i, std::size_t n) {
    // Up to the '>' after a '?', which may have ended the last piece; the first bytes are
    // kept, to tell the packet's end.
    for (;;) {
        const void* gt = std::memchr(p + i, '>', n - i);
        const std::size_t end = gt ? static_cast<std::size_t>(static_cast<const char*>(gt) - p) : n;
        if (pi_.size() < 64) pi_.append(p + i, std::min(end - i, 64 - pi_.size()));
        const bool ended = end > i ? p[end - 1] == '?' : match_ == 1;
        if (!gt) {
            match_ = ended ? 1 : 0;
            return n;
        }
        if (ended) {
            processingInstruction();
            return end + 1;
        }
        if (pi_.size() < 64) pi_.push_back('>');
        match_ = 0;
        i = end + 1;
        if (i == n) return n;
    }
}

std::size_t XmpReader::tag(const char* p, std::size_t i, std::size_t n) {
    // The tag runs on into the next piece: its bytes are gathered up to the '>' that ends
    // it, the first one outside a quoted value, and read from the copy.
    char quote = tagQuote_;
    std::size_t k = tag_.empty() ? i + 1 : i, end = n;
    while (k < n) {
        if (quote != 0) {
            const void* q = std::memchr(p + k, quote, n - k);
            if (!q) {
                k = n;
                break;
            }
            k = static_cast<std::size_t>(static_cast<const char*>(q) - p) + 1;
            quote = 0;
            continue;
        }
        while (k < n && !kTagStops[static_cast<unsigned char>(p[k])]) ++k;
        if (k == n) break;
        if (p[k] == '>') {
            end = k;
            break;
        }
        quote = p[k++];
    }
    const std::size_t upTo = end == n ? n : end + 1;
    if (tag_.size() + (upTo - i) > XmpLimits::kTag) {
        fail();
        return upTo;
    }
    tag_.append(p + i, upTo - i);
    if (end == n) {
        tagQuote_ = quote;
        return n;
    }
    state_ = St::Text;
    if (readTag(tag_.data(), tag_.size()) == kMore) fail();  // cannot be: the '>' is there
    tag_.clear();
    return upTo;
}

inline bool XmpReader::named(const Frame& f, std::string_view qname) const {
    if (qname.size() != f.nameSize) return false;
    std::uint64_t first, last;
    if (nameWords(qname, tagEnd_, first, last)) return first == f.first && last == f.last;
    return std::memcmp(names_.data() + f.name, qname.data(), qname.size()) == 0;
}

// Inlined into the loop over the tags, with the steps of a start and an end tag: for tags
// this short a call cost more than most steps.
[[gnu::always_inline]] inline std::size_t XmpReader::readTag(const char* t, std::size_t n) {
    tagEnd_ = t + n;
    std::size_t j = 1;
    if (j == n) return kMore;
    auto bad = [&](std::size_t at) {
        fail();
        return at;
    };
    if (t[1] == '/') {
        // Most end tags close the open element with nothing more: "</" name ">".
        if (!stack_.empty()) {
            const Frame& f = stack_.back();
            const std::size_t end = 2 + f.nameSize;
            if (n > end && t[end] == '>' && named(f, std::string_view(t + 2, f.nameSize))) {
                close();
                return end + 1;
            }
        }
        // An end tag: its name, then blanks only.
        const std::size_t b = j = 2;
        while (j < n && !isSpace(t[j]) && t[j] != '>') ++j;
        const std::string_view name(t + b, std::min(j - b, XmpLimits::kName));
        while (j < n && isSpace(t[j])) ++j;
        if (j == n) return kMore;
        if (t[j] != '>' || j + 1 > XmpLimits::kTag) return bad(j);
        endTag(name);
        return j + 1;
    }
    const std::size_t b = j;
    j = nameEnd(t, j, n);
    if (j == n) return kMore;
    const std::string_view qname(t + b, std::min(j - b, XmpLimits::kName));
    attrCount_ = 0;
    // Most start tags are a name alone.
    if (t[j] == '>' && j != b && j < XmpLimits::kTag) {
        startTagDone(qname, false);
        return j + 1;
    }
    if (j == b || (!isSpace(t[j]) && t[j] != '/' && t[j] != '>')) return bad(j);
    for (;;) {
        while (j < n && isSpace(t[j])) ++j;
        if (j == n) return kMore;
        if (t[j] == '>' || t[j] == '/') {
            const bool empty = t[j] == '/';
            if (empty && j + 1 == n) return kMore;
            const std::size_t end = empty ? j + 1 : j;
            if (t[end] != '>' || end + 1 > XmpLimits::kTag) return bad(end);
            startTagDone(qname, empty);
            return end + 1;
        }
        // name = "value"
        const std::size_t nb = j;
        j = nameEnd(t, j, n);
        if (j == n) return kMore;
        if (j == nb) return bad(j);
        const std::string_view name(t + nb, std::min(j - nb, XmpLimits::kName));
        while (j < n && isSpace(t[j])) ++j;
        if (j == n) return kMore;
        if (t[j] != '=') return bad(j);
        ++j;
        while (j < n && isSpace(t[j])) ++j;
        if (j == n) return kMore;
        if (t[j] != '"' && t[j] != '\'') return bad(j);
        const std::size_t vb = j + 1;
        const std::size_t ve = valueEnd(t, vb, n, t[j]);
        if (ve == n) return kMore;
        if (t[ve] == '<') return bad(j);
        const std::string_view value(t + vb, ve - vb);
        j = ve + 1;
        if (attrCount_ < XmpLimits::kAttributes)
            attrs_[attrCount_++] = {name, value.substr(0, XmpLimits::kValue)};
    }
}

void XmpReader::markupByte(char c) {
    switch (state_) {
        case St::Bang:
            if (c == '-') {
                state_ = St::CommentOpen;
            } else if (c == '[') {
                match_ = 1;
                state_ = St::CdataOpen;
            } else {
                fail();  // a document type declaration has no place in a packet
            }
            break;
        case St::CommentOpen:
            if (c == '-') {
                match_ = 0;
                state_ = St::Comment;
            } else {
                fail();
            }
            break;
        case St::Comment:
            if (c == '>' && match_ >= 2) {
                state_ = St::Text;
            } else {
                match_ = c == '-' ? std::min(match_ + 1, 2) : 0;
            }
            break;
        case St::CdataOpen: {
            static constexpr std::string_view kOpen = "[CDATA[";
            if (c != kOpen[static_cast<std::size_t>(match_)]) {
                fail();
            } else if (++match_ == static_cast<int>(kOpen.size())) {
                match_ = 0;
                state_ = St::Cdata;
            }
            break;
        }
        case St::Cdata:
            cdataByte(c);
            break;
        default:
            break;
    }
}

void XmpReader::cdataByte(char c) {
    const bool collect = field_ != Field::None && stack_.size() == fieldDepth_;
    if (c == '>' && match_ == 2) {
        state_ = St::Text;
    } else if (c == ']') {
        if (match_ == 2 && collect) appendCapped(text_, "]", 1);
        match_ = std::min(match_ + 1, 2);
    } else {
        if (collect) {
            for (int k = 0; k < match_; ++k) appendCapped(text_, "]", 1);
            // The text is resolved later: a literal '&' must stay one.
            if (c == '&') {
                appendCapped(text_, "&amp;", 5);
            } else {
                appendCapped(text_, &c, 1);
            }
        }
        match_ = 0;
    }
}

void XmpReader::finish() {
    // A packet cut short keeps what it said; an item or value left open is dropped.
    state_ = St::Done;
}

void XmpReader::processingInstruction() {
    state_ = St::Text;
    if (pi_.rfind("xpacket end", 0) == 0) state_ = St::Done;
}

XmpReader::El XmpReader::resolve(std::string_view qname, bool element) const {
    // Packets name the same few elements over and over, under the same declarations: what
    // a short name stood for is kept for its scope.
    std::uint64_t first, last;
    const bool isShort = nameWords(qname, tagEnd_, first, last);
    return resolve(qname, element, isShort, first, last);
}

[[gnu::always_inline]] inline XmpReader::El XmpReader::resolve(std::string_view qname, bool element,
                                                               bool isShort, std::uint64_t first,
                                                               std::uint64_t last) const {
    if (!isShort) return resolveAnew(qname, element);
    const std::uint64_t in = scope();
    const auto tag = static_cast<std::uint32_t>(qname.size() * 2 + (element ? 1 : 0));
    Seen& seen = seen_[slotOf(in ^ tag, first, last)];
    if (seen.scope == in && seen.first == first && seen.last == last && seen.tag == tag)
        return seen.el;
    const El el = resolveAnew(qname, element);
    seen = {in, first, last, tag, el};
    return el;
}

std::uint64_t XmpReader::scopeAfter(std::uint64_t from, std::string_view prefix, Ns ns) {
    // The scope a declaration makes of another, found again by what made it: the same
    // declarations in the same order make the same scope, in every packet.
    std::uint64_t first, last;
    if (!nameWords(prefix, tagEnd_, first, last)) return nextScope_++;
    const auto tag =
        static_cast<std::uint32_t>(prefix.size() << 8 | static_cast<std::uint32_t>(ns));
    Step& step = steps_[slotOf(from ^ tag, first, last)];
    if (step.from != from || step.first != first || step.last != last || step.tag != tag)
        step = {from, first, last, nextScope_++, tag};
    return step.to;
}

XmpReader::El XmpReader::resolveAnew(std::string_view qname, bool element) const {
    const std::size_t colon = qname.find(':');
    if (colon == std::string_view::npos && !element) return El::Other;
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    const std::string_view local =
        colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    // The local name first: most names are none the check reads, and need no namespace.
    struct Known {
        std::string_view local;
        El el;
        Ns ns;
    };
    static constexpr Known kRead[] = {
        {"w", El::W, Ns::StDim},
        {"h", El::H, Ns::StDim},
        {"li", El::Li, Ns::Rdf},
        {"RDF", El::Rdf, Ns::Rdf},
        {"unit", El::Unit, Ns::StDim},
        {"Fonts", El::Fonts, Ns::TPg},
        {"NPages", El::Pages, Ns::TPg},
        {"fontName", El::FontName, Ns::StFnt},
        {"Manifest", El::Manifest, Ns::MM},
        {"linkForm", El::LinkForm, Ns::StMfs},
        {"filePath", El::FilePath, Ns::StRef},
        {"PlateNames", El::PlateNames, Ns::TPg},
        {"Description", El::Description, Ns::Rdf},
        {"MaxPageSize", El::MaxPageSize, Ns::TPg},
        {"HasVisibleOverprint", El::Overprint, Ns::TPg},
        {"HasVisibleTransparency", El::Transparency, Ns::TPg},
    };
    El el = El::Other;
    Ns want = Ns::Other;
    for (const Known& k : kRead) {
        if (k.local.size() == local.size() &&
            std::memcmp(k.local.data(), local.data(), local.size()) == 0) {
            el = k.el;
            want = k.ns;
            break;
        }
    }
    if (el == El::Other) return el;
    // Then the namespace its prefix stands for, the innermost declaration first.
    const std::uint64_t head = headOf(prefix);
    for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b) {
        if (b->head == head && b->prefixSize == prefix.size() &&
            (prefix.size() <= 8 ||
             std::memcmp(prefixes_.data() + b->prefix, prefix.data(), prefix.size()) == 0))
            return b->ns == want ? el : El::Other;
    }
    return El::Other;
}

[[gnu::always_inline]] inline void XmpReader::startTagDone(std::string_view qname, bool empty) {
    if (stack_.size() >= XmpLimits::kDepth) return fail();
    // Inside content that says nothing the check reads, nothing is resolved, and the
    // namespaces declared there, which end with it, are not kept.
    const bool skimmed = skimDepth_ != 0;
    const std::size_t before = bindings_.size();
    for (std::size_t k = 0; !skimmed && k < attrCount_; ++k) {
        const Attr& a = attrs_[k];
        if (!isDeclaration(a.name)) continue;
        const std::string_view prefix = a.name.substr(std::min<std::size_t>(a.name.size(), 6));
        if (bindings_.size() >= XmpLimits::kBindings) return fail();
        static constexpr std::pair<std::string_view, Ns> kKnown[] = {
            {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", Ns::Rdf},
            {"http://ns.adobe.com/xap/1.0/t/pg/", Ns::TPg},
            {"http://ns.adobe.com/xap/1.0/sType/Dimensions#", Ns::StDim},
            {"http://ns.adobe.com/xap/1.0/sType/Font#", Ns::StFnt},
            {"http://ns.adobe.com/xap/1.0/mm/", Ns::MM},
            {"http://ns.adobe.com/xap/1.0/sType/ManifestItem#", Ns::StMfs},
            {"http://ns.adobe.com/xap/1.0/sType/ResourceRef#", Ns::StRef},
        };
        std::string resolved;
        if (a.value.find('&') != std::string::npos) resolved = resolveEntities(a.value);
        const std::string_view uri = resolved.empty() ? a.value : resolved;
        Ns ns = Ns::Other;
        for (const auto& [u, id] : kKnown) {
            if (uri == u) ns = id;
        }
        bindings_.push_back({static_cast<std::uint32_t>(prefixes_.size()),
                             static_cast<std::uint32_t>(prefix.size()), headOf(prefix),
                             scopeAfter(scope(), prefix, ns), ns});
        prefixes_.append(prefix);
    }
    // A short name is kept as its words alone, and looked up by them.
    std::uint64_t first, last;
    const bool isShort = nameWords(qname, tagEnd_, first, last);
    const El el = skimmed ? El::Other : resolve(qname, true, isShort, first, last);
    // The frame made whole at once: filled in field by field, its last bytes were read back
    // before their writes had landed, which stalled every start tag.
    stack_.push_back({first, last, static_cast<std::uint32_t>(names_.size()),
                      static_cast<std::uint32_t>(qname.size()), static_cast<std::uint32_t>(before),
                      el});
    if (!isShort) names_.append(qname);
    if (!skimmed) {
        onStart(el);
        // Below the document's description, outside every list and value it reads, nothing
        // counts: not the placed documents' values in a pantry either.
        const std::size_t d = stack_.size();
        if ((rdfDepth_ != 0) & (d > rdfDepth_) & (ctx_ == Ctx::None) & (field_ == Field::None) &
            !((d == rdfDepth_ + 1) & (el == El::Description)))
            skimDepth_ = d;
    }
    if (empty) close();
}

void XmpReader::endTag(std::string_view qname) {
    if (stack_.empty()) return fail();
    const Frame& f = stack_.back();
    if (!named(f, qname)) return fail();
    close();
}

[[gnu::always_inline]] inline void XmpReader::close() {
    const std::uint32_t bindings = stack_.back().bindings, name = stack_.back().name;
    if (stack_.size() == skimDepth_) skimDepth_ = 0;
    // The tests are taken whole (& and |, not && and ||): one branch, not one a test, whose
    // outcomes change from element to element.
    if ((skimDepth_ == 0) & ((field_ != Field::None) | item_ | (ctx_ != Ctx::None))) onEnd();
    if (bindings_.size() != bindings) {
        bindings_.resize(bindings);
        prefixes_.resize(bindings == 0 ? 0 : bindings_.back().prefix + bindings_.back().prefixSize);
    }
    if (names_.size() != name) names_.resize(name);
    stack_.pop_back();
    if (stack_.empty()) state_ = St::Done;
}

XmpReader::Field XmpReader::fieldOf(El el) const {
    switch (ctx_) {
        case Ctx::Fonts:
            if (el == El::FontName) return Field::Font;
            break;
        case Ctx::PageSize:
            if (el == El::W) return Field::W;
            if (el == El::H) return Field::H;
            if (el == El::Unit) return Field::Unit;
            break;
        case Ctx::Manifest:
            if (item_ && el == El::LinkForm) return Field::LinkForm;
            if (item_ && el == El::FilePath) return Field::Path;
            break;
        case Ctx::Plates:
        case Ctx::None:
            break;
    }
    return Field::None;
}

void XmpReader::store(Field f, std::string_view raw) {
    if (raw.find('&') != std::string_view::npos) {
        resolved_ = resolveEntities(raw);
        raw = resolved_;
    }
    const std::string_view value = trimmed(raw);
    // A list takes every item; a value its first; an item's fields the last.
    auto item = [&](std::vector<std::string>& list) {
        if (!value.empty() && list.size() < XmpLimits::kItems) list.emplace_back(value);
    };
    auto first = [&](std::string& s) {
        if (s.empty()) s.assign(value);
    };
    switch (f) {
        case Field::Font:
            return item(facts_.fonts);
        case Field::W:
            return first(facts_.pageW);
        case Field::H:
            return first(facts_.pageH);
        case Field::Unit:
            return first(facts_.pageUnit);
        case Field::LinkForm:
            itemForm_.assign(value);
            return;
        case Field::Path:
            itemPath_.assign(value);
            return;
        case Field::Plate:
            return item(facts_.plateNames);
        case Field::Transparency:
            return first(facts_.transparency);
        case Field::Overprint:
            return first(facts_.overprint);
        case Field::Pages:
            return first(facts_.pages);
        case Field::None:
            return;
    }
}

// The document's simple properties the check reads, as elements or as attributes of its
// rdf:Description.
XmpReader::Field XmpReader::propertyOf(El el) {
    switch (el) {
        case El::Transparency:
            return Field::Transparency;
        case El::Overprint:
            return Field::Overprint;
        case El::Pages:
            return Field::Pages;
        default:
            return Field::None;
    }
}

[[gnu::always_inline]] inline void XmpReader::onStart(El el) {
    const std::span<const Attr> attrs(attrs_.data(), attrCount_);
    const std::size_t d = stack_.size();
    if (rdfDepth_ == 0) {
        if (el == El::Rdf) {
            rdfDepth_ = d;
            facts_.rdf = true;
        }
        return;
    }
    // The document's own description, directly under rdf:RDF; a Pantry holds other
    // documents' deeper down.
    if ((d == rdfDepth_ + 1) & (el == El::Description)) {
        for (const Attr& a : attrs) {
            const Field f = a.name.empty() || isDeclaration(a.name)
                                ? Field::None
                                : propertyOf(resolve(a.name, false));
            if (f != Field::None) store(f, a.value);
        }
        return;
    }
    if ((ctx_ == Ctx::None) & (field_ == Field::None) & (d == rdfDepth_ + 2) &&
        stack_[d - 2].el == El::Description) {
        if (el == El::Fonts) {
            ctx_ = Ctx::Fonts;
        } else if (el == El::MaxPageSize) {
            ctx_ = Ctx::PageSize;
            facts_.pageSize = true;
        } else if (el == El::Manifest) {
            ctx_ = Ctx::Manifest;
            facts_.manifest = true;
        } else if (el == El::PlateNames && !facts_.plates) {
            ctx_ = Ctx::Plates;
            facts_.plates = true;
        } else if (const Field f = propertyOf(el); f != Field::None) {
            field_ = f;
            fieldDepth_ = d;
            text_.clear();
            return;
        }
        ctxDepth_ = d;
    }
    if (ctx_ == Ctx::None) return;
    if ((ctx_ == Ctx::Manifest) & (d == ctxDepth_ + 2) & (el == El::Li)) {
        item_ = true;
        itemForm_.clear();
        itemPath_.clear();
    }
    // A plate is the text of an item of the list (PlateNames, rdf:Seq, rdf:li).
    if (ctx_ == Ctx::Plates) {
        if (d == ctxDepth_ + 2 && el == El::Li && field_ == Field::None) {
            field_ = Field::Plate;
            fieldDepth_ = d;
            text_.clear();
        }
        return;
    }
    for (const Attr& a : attrs) {
        if (a.name.empty() || isDeclaration(a.name)) continue;
        const Field f = fieldOf(resolve(a.name, false));
        if (f != Field::None) store(f, a.value);
    }
    const Field f = fieldOf(el);
    if (f != Field::None && field_ == Field::None) {
        field_ = f;
        fieldDepth_ = d;
        text_.clear();
    }
}

void XmpReader::onEnd() {
    const std::size_t d = stack_.size();
    if ((field_ != Field::None) & (d == fieldDepth_)) {
        store(field_, text_);
        text_.clear();
        field_ = Field::None;
    }
    if (item_ & (d == ctxDepth_ + 2)) {
        if (is(itemForm_, "EmbedByReference") && !itemPath_.empty() &&
            facts_.links.size() < XmpLimits::kItems &&
            std::find(facts_.links.begin(), facts_.links.end(), itemPath_) == facts_.links.end())
            facts_.links.push_back(itemPath_);
        item_ = false;
    }
    if ((ctx_ != Ctx::None) & (d == ctxDepth_)) ctx_ = Ctx::None;
}

}  // namespace morvane
