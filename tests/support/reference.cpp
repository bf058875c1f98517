// The inspection done literally on the whole text: every search over the text, values
// cut out through a selection with the edit control's clamping rules.
#include "reference.hpp"

#include <algorithm>

namespace morvane::test {

std::int64_t PosAfter(std::u16string_view Substr, std::u16string_view S, std::int64_t Index) {
    if (Substr.empty()) return 0;
    std::int64_t k = Index;
    if (k <= 0) {
        const auto p = S.find(Substr);
        return p == std::u16string_view::npos ? 0 : static_cast<std::int64_t>(p) + 1;
    }
    const auto len = static_cast<std::int64_t>(S.size());
    // Never begin on the second half of a surrogate pair.
    if (k <= len && S[static_cast<std::size_t>(k - 1)] >= 0xD800 &&
        S[static_cast<std::size_t>(k - 1)] <= 0xDBFF)
        ++k;
    if (k >= len) return 0;
    const auto p = S.find(Substr, static_cast<std::size_t>(k));
    return p == std::u16string_view::npos ? 0 : static_cast<std::int64_t>(p) + 1;
}

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

std::u16string lineValue(Memo& memo, std::u16string_view marker) {
    const std::u16string_view T = memo.text();
    const auto m = static_cast<std::int64_t>(marker.size());
    const std::int64_t q = PosAfter(u"%!PS-Adobe-3.0", T, 0);
    if (q == 0) return {};
    const std::int64_t a = PosAfter(marker, T, q + 14);
    if (a == 0) return {};
    const std::int64_t b = PosAfter(kCrLf, T, a + m);
    memo.setSelStart(a + m);
    memo.setSelLength(b - a - m - 1);
    return memo.selText();
}

}  // namespace

void Memo::setSelStart(std::int64_t s) {
    start_ = std::clamp<std::int64_t>(s, 0, length());
    end_ = start_;
}

void Memo::setSelLength(std::int64_t v) {
    const std::int64_t e = start_ + v;
    end_ = (e < 0 || e > length()) ? length() : e;
}

std::u16string Memo::selText() const {
    const auto a = std::min(start_, end_), b = std::max(start_, end_);
    return text_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

InspectionResult inspectText(std::u16string_view T) {
    InspectionResult r;
    Memo memo;
    memo.setText(std::u16string(T));
    if (const std::int64_t p = PosAfter(u"<xmp:CreatorTool>", T, 0); p != 0) {
        const std::int64_t a = PosAfter(u"</xmp:CreatorTool>", T, p + 16);
        memo.setSelStart(p + 16);
        memo.setSelLength(a - p - 17);
        r.creatorTool = memo.selText();
    }
    r.ai8 = lineValue(memo, u"%%AI8_CreatorVersion:");
    r.creator = lineValue(memo, u"%%Creator:");
    if (const std::int64_t d = PosAfter(u"%%DocumentFiles:", T, 0); d != 0) {
        r.linkCount = 1;
        std::int64_t e = PosAfter(kCrLf, T, d + 16);
        while (e != 0) {
            memo.setSelStart(e + 1);
            memo.setSelLength(3);
            if (memo.selText() != u"%%+") break;
            ++r.linkCount;
            e = PosAfter(kCrLf, T, e);
        }
    }
    return r;
}

InspectionResult keptValues(InspectionResult r) {
    for (std::u16string* v : {&r.creatorTool, &r.ai8, &r.creator})
        if (v->size() > kValueLimit) v->resize(kValueLimit);
    return r;
}

}  // namespace morvane::test
