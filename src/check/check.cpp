// The check's reading works on the raw bytes like the inspection: every marker it looks
// for is ASCII and begins with '<' or '%', which no double-byte character can hide.
#include "check/check.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/text.hpp"

namespace morvane {

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

bool isBreak(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        const std::size_t b = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

std::optional<double> number(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// llx lly urx ury as a width and a height in points.
std::optional<std::pair<double, double>> boxSize(std::string_view value) {
    const auto w = words(value);
    if (w.size() < 4) return std::nullopt;
    double v[4];
    for (int k = 0; k < 4; ++k) {
        const auto n = number(w[static_cast<std::size_t>(k)]);
        if (!n) return std::nullopt;
        v[k] = *n;
    }
    if (v[2] - v[0] <= 0 || v[3] - v[1] <= 0) return std::nullopt;
    return std::make_pair(v[2] - v[0], v[3] - v[1]);
}

void addDistinct(std::vector<std::u16string>& list, std::u16string s) {
    if (s.empty() || list.size() >= XmpLimits::kItems) return;
    if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(std::move(s));
}

constexpr double kMmPerPoint = 25.4 / 72;

// Millimetres per unit of stDim:unit, as Illustrator writes it.
std::optional<double> unitToMm(std::string_view unit) {
    static constexpr std::pair<std::string_view, double> kUnits[] = {
        {"Points", kMmPerPoint}, {"Pixels", kMmPerPoint}, {"Inches", 25.4},
        {"Millimeters", 1.0},    {"Centimeters", 10.0},   {"Picas", 12 * kMmPerPoint},
    };
    for (const auto& [name, mm] : kUnits) {
        if (unit == name) return mm;
    }
    return std::nullopt;
}

// The file is an EPS: a DOS binary header, or a first line that says EPSF.
bool isEps(std::string_view head) {
    if (head.size() >= 4 && static_cast<unsigned char>(head[0]) == 0xC5 &&
        static_cast<unsigned char>(head[1]) == 0xD0 &&
        static_cast<unsigned char>(head[2]) == 0xD3 && static_cast<unsigned char>(head[3]) == 0xC6)
        return true;
    if (head.rfind("%!PS-Adobe-", 0) != 0) return false;
    const std::string_view first =
        head.substr(0, std::min(head.find_first_of("\r\n"), head.size()));
    return first.find("EPSF") != std::string_view::npos;
}

}  // namespace

CheckReader::CheckReader(std::shared_ptr<const CodePageTable> cp) : cp_(std::move(cp)) {}

std::size_t CheckReader::busy(const char* p, std::size_t i, std::size_t to, std::size_t avail) {
    while (i < to) {
        if (mode_ == Mode::Line) {
            std::size_t e = i;
            while (e < to && !isBreak(p[e])) ++e;
            if (line_.size() < kLine) line_.append(p + i, std::min(e - i, kLine - line_.size()));
            i = e;
            if (e < to) lineDone();
        } else if (mode_ == Mode::AfterLine) {
            // i is on the line break; a "%%+" line may follow it, and before the last piece
            // the look-ahead holds its start.
            std::size_t j = i + 1;
            if (p[i] == '\r' && j < avail && p[j] == '\n') ++j;
            if (avail - j >= 3 && std::memcmp(p + j, "%%+", 3) == 0) {
                continuation_ = true;
                line_.clear();
                mode_ = Mode::Line;
                i = j + 3;
            } else {
                mode_ = Mode::Idle;
                i = j;
            }
        } else {
            break;
        }
    }
    return i;
}

void CheckReader::feedXmp(const char* p, std::size_t end) {
    if (xmpFrom_ != npos && !xmp_.done() && end > xmpFrom_) xmp_.feed(p + xmpFrom_, end - xmpFrom_);
}

void CheckReader::beginPiece(std::string_view piece, std::size_t limit) {
    if (head_.size() < 128) head_.append(piece.substr(0, std::min(limit, 128 - head_.size())));
    piece_ = piece;
    limit_ = limit;
    pos_ = skip_;
    xmpFrom_ = xmpStarted_ && !xmp_.done() ? pos_ : npos;
}

void CheckReader::candidate(std::size_t k) {
    if (k < pos_) return;
    const char* p = piece_.data();
    pos_ = busy(p, pos_, k, piece_.size());
    if (mode_ != Mode::Idle || pos_ > k) return;
    pos_ = marker(p, k, piece_.size());
}

void CheckReader::endPiece() {
    const char* p = piece_.data();
    pos_ = busy(p, pos_, limit_, piece_.size());
    if (mode_ == Mode::Idle) pos_ = std::max(pos_, limit_);
    feedXmp(p, pos_);
    skip_ = pos_ - limit_;
}

std::size_t CheckReader::marker(const char* p, std::size_t i, std::size_t n) {
    auto is = [&](std::string_view m) {
        return n - i >= m.size() && std::memcmp(p + i, m.data(), m.size()) == 0;
    };
    if (p[i] == '<') {
        // The first packet is the document's: Illustrator writes it first ("MainFirst").
        if (!xmpStarted_ && (is("<?xpacket begin") || is("<x:xmpmeta") || is("<x:xapmeta"))) {
            xmpStarted_ = true;
            xmpFrom_ = i;
        }
        return i + 1;
    }
    static constexpr std::pair<std::string_view, Dsc> kMarkers[] = {
        {"%AI9_ColorModel:", Dsc::ColourModel},
        {"%%DocumentNeededResources:", Dsc::NeededResources},
        {"%%DocumentFonts:", Dsc::DocumentFonts},
        {"%%DocumentFiles:", Dsc::DocumentFiles},
        {"%%HiResBoundingBox:", Dsc::HiResBox},
        {"%%BoundingBox:", Dsc::Box},
    };
    for (const auto& [text, d] : kMarkers) {
        if (!found_[static_cast<int>(d)] && is(text)) {
            dsc_ = d;
            mode_ = Mode::Line;
            line_.clear();
            resourceType_.clear();
            continuation_ = false;
            return i + text.size();
        }
    }
    return i + 1;
}

void CheckReader::lineDone() {
    std::string_view v = trim(line_);
    mode_ = Mode::Idle;
    const bool atEnd = !continuation_ && v == "(atend)";
    if (atEnd) return;  // the value comes again in the trailer
    found_[static_cast<int>(dsc_)] = true;
    switch (dsc_) {
        case Dsc::ColourModel:
            colour_ = v == "1" ? u"RGB" : v == "2" ? u"CMYK" : u"";
            return;
        case Dsc::HiResBox:
            hiRes_ = boxSize(v);
            return;
        case Dsc::Box:
            box_ = boxSize(v);
            return;
        case Dsc::NeededResources: {
            static constexpr std::string_view kTypes[] = {"font",    "file", "procset",
                                                          "pattern", "form", "encoding"};
            const auto w = words(v);
            std::size_t k = 0;
            // Every line names its resource type; a line that does not goes on with the last.
            if (!w.empty() && (!continuation_ || std::find(std::begin(kTypes), std::end(kTypes),
                                                           w[0]) != std::end(kTypes))) {
                resourceType_ = std::string(w[0]);
                k = 1;
            }
            if (resourceType_ == "font") {
                for (; k < w.size(); ++k) addDistinct(dscFonts_, decode(*cp_, w[k]));
            }
            break;
        }
        case Dsc::DocumentFonts:
            for (const auto& name : words(v)) addDistinct(dscFonts_, decode(*cp_, name));
            break;
        case Dsc::DocumentFiles:
            if (v.size() >= 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
            addDistinct(dscFiles_, decode(*cp_, v));
            break;
        case Dsc::Count:
            return;
    }
    mode_ = Mode::AfterLine;
}

CheckResult CheckReader::finish() {
    if (mode_ == Mode::Line) lineDone();
    if (xmpStarted_) xmp_.finish();

    const XmpFacts& x = xmp_.facts();
    CheckResult r;
    // A file with XMP says there its fonts, or that it has none.
    if (x.rdf) {
        for (const auto& f : x.fonts) addDistinct(r.fonts, fromUtf8(f));
    } else {
        r.fonts = dscFonts_;
    }
    std::sort(r.fonts.begin(), r.fonts.end());
    if (x.manifest) {
        for (const auto& l : x.links) addDistinct(r.links, fromUtf8(l));
    } else {
        r.links = dscFiles_;
    }
    r.colourMode = colour_;
    const auto w = number(x.pageW), h = number(x.pageH);
    const auto mm = unitToMm(x.pageUnit);
    if (x.pageSize && w && h && mm && *w > 0 && *h > 0) {
        r.widthMm = *w * *mm;
        r.heightMm = *h * *mm;
    } else if (isEps(head_) && (hiRes_ || box_)) {
        const auto& b = hiRes_ ? *hiRes_ : *box_;
        r.widthMm = b.first * kMmPerPoint;
        r.heightMm = b.second * kMmPerPoint;
    }
    return r;
}

std::u16string linkName(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/:");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

namespace {

// CON, NUL, COM1 … name devices on Windows whatever the folder or extension.
bool isDeviceName(std::u16string_view name) {
    std::u16string base(name.substr(0, name.find(u'.')));
    while (!base.empty() && base.back() == u' ') base.pop_back();
    for (auto& c : base) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    static constexpr std::u16string_view kDevices[] = {u"CON",    u"PRN",     u"AUX",   u"NUL",
                                                       u"CONIN$", u"CONOUT$", u"CLOCK$"};
    for (const auto d : kDevices) {
        if (base == d) return true;
    }
    return base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")) &&
           base[3] >= u'0' && base[3] <= u'9';
}

}  // namespace

LinkStatus linkStatus(const std::vector<std::u16string>& links, const platform::Path& inspected,
                      const FileProbe& isFile) {
    LinkStatus s;
    const platform::Path dir = inspected.parent_path();
    for (const auto& link : links) {
        ++s.total;
        const std::u16string name = linkName(link);
        bool present = false;
        const bool usable = !name.empty() && name != u"." && name != u".." &&
                            name.find(u'\0') == std::u16string::npos && !isDeviceName(name);
        if (usable) {
            const platform::Path n = platform::pathFromText(name);
            present = isFile(dir / n) || isFile(dir / "Links" / n);
            // The path itself, when it is a local path of this system; a network path
            // could keep the batch waiting on a server that does not answer.
            const bool network = link.starts_with(u"\\\\") || link.starts_with(u"//");
            const platform::Path full = platform::pathFromText(link);
            if (!present && !network && full.is_absolute() &&
                link.find(u'\0') == std::u16string::npos)
                present = isFile(full);
        }
        if (present) {
            ++s.present;
        } else {
            s.missing.push_back(name.empty() ? link : name);
        }
    }
    return s;
}

}  // namespace morvane
