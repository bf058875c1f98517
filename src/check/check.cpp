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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The blank-separated words of s, into out (its memory kept).
void words(std::string_view s, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        const std::size_t b = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
}

// The texts of a line as DSC writes them: single words, or PostScript strings in
// parentheses (for names with spaces: parentheses nest, a backslash escapes). Only a
// backslash that is a character of its own escapes, never the trail byte of a pair.
std::vector<std::u16string> texts(const CodePageTable& cp, std::string_view s) {
    std::vector<std::u16string> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    auto charSize = [&](const unsigned char* q) { return decodeChar(cp, q, end).size; };
    while (p < end) {
        if (isBlank(static_cast<char>(*p))) {
            ++p;
            continue;
        }
        std::string t;
        if (*p != '(') {
            while (p < end && !isBlank(static_cast<char>(*p))) t.push_back(static_cast<char>(*p++));
            out.push_back(decode(cp, t));
            continue;
        }
        int depth = 1;
        for (++p; p < end;) {
            const unsigned size = charSize(p);
            if (size > 1) {
                t.append(reinterpret_cast<const char*>(p), size);
                p += size;
                continue;
            }
            const char c = static_cast<char>(*p++);
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) break;
            if (c != '\\' || p == end) {
                t.push_back(c);
                continue;
            }
            // \ooo is a byte in octal, \t a tab; any other escaped byte is itself.
            const char e = static_cast<char>(*p++);
            if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int k = 0; k < 2 && p < end && *p >= '0' && *p <= '7'; ++k)
                    v = v * 8 + (*p++ - '0');
                t.push_back(static_cast<char>(v & 0xFF));
            } else {
                t.push_back(e == 't' ? '\t' : e);
            }
        }
        out.push_back(decode(cp, t));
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
    std::vector<std::string_view> w;
    words(value, w);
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

// Whether s takes a place after the first n names of the list: a name, and none of those.
bool newName(const std::vector<std::u16string>& list, std::size_t n, std::u16string_view s) {
    const auto end = list.begin() + static_cast<std::ptrdiff_t>(n);
    return !s.empty() && std::none_of(list.begin(), end,
                                      [&](const std::u16string& t) { return sameUnits(t, s); });
}

void addDistinct(std::vector<std::u16string>& list, std::u16string s) {
    if (list.size() < XmpLimits::kItems && newName(list, list.size(), s))
        list.push_back(std::move(s));
}

// The names `put` makes of the items, after the first n of the list, as addDistinct adds
// them, but written over the strings the list holds from an earlier file, which keep their
// memory. The new number of names; the caller cuts the list to it.
template <class Items, class Put>
std::size_t putDistinct(std::vector<std::u16string>& list, std::size_t n, const Items& items,
                        Put put) {
    // Sized once: grown item by item, the list would be moved at each doubling.
    list.reserve(n + items.size());
    for (const auto& item : items) {
        if (n == XmpLimits::kItems) break;
        if (n == list.size()) list.emplace_back();
        put(item, list[n]);
        if (newName(list, n, list[n])) ++n;
    }
    return n;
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

// An XMP Boolean.
std::optional<bool> yesNo(std::string_view v) {
    if (v == "True" || v == "true") return true;
    if (v == "False" || v == "false") return false;
    return std::nullopt;
}

// A count as XMP writes an Integer: decimal digits, no sign, no more than a million.
std::optional<int> count(std::string_view v) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || v[0] == '-' || ec != std::errc() || end != v.data() + v.size() || n > 1000000)
        return std::nullopt;
    return n;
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

void CheckReader::reset(std::shared_ptr<const CodePageTable> cp) {
    cp_ = std::move(cp);
    head_.clear();
    mode_ = Mode::Idle;
    dsc_ = Dsc::Count;
    continuation_ = false;
    line_.clear();
    resourceType_.clear();
    std::fill(std::begin(found_), std::end(found_), false);
    xmp_.reset();
    xmpStarted_ = false;
    xmpFrom_ = 0;
    piece_ = {};
    limit_ = pos_ = skip_ = 0;
    kept_.clear();
    keptText_.clear();
    dscFonts_.clear();
    dscFiles_.clear();
    dscProcess_.clear();
    dscCustom_.clear();
    colour_.clear();
    hiRes_.clear();
    box_.clear();
}

std::size_t CheckReader::busy(const char* p, std::size_t i, std::size_t to, std::size_t avail) {
    while (i < to) {
        if (mode_ == Mode::Line) {
            // Up to 15 bytes of the look-ahead too: its whole blocks then cover all before `to`.
            const std::size_t found = findEither({p + i, std::min(to + 15, avail) - i}, '\r', '\n');
            const std::size_t e = std::min(found == std::string_view::npos ? to : i + found, to);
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
    // Only the first packet is read: the tags inside it are none of the check's.
    if (xmpStarted_ && p[k] == '<') return;
    // Most candidates come between lines: nothing to read on to.
    if (mode_ != Mode::Idle) {
        pos_ = busy(p, pos_, k, piece_.size());
        if (mode_ != Mode::Idle || pos_ > k) return;
    }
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
        {"%%DocumentProcessColors:", Dsc::ProcessColours},
        {"%%DocumentCustomColors:", Dsc::CustomColours},
        {"%%HiResBoundingBox:", Dsc::HiResBox},
        {"%%BoundingBox:", Dsc::Box},
    };
    // The third byte tells most markers apart before any comparison.
    const char third = n - i > 2 ? p[i + 2] : 0;
    for (const auto& [text, d] : kMarkers) {
        if (text[2] == third && !found_[static_cast<int>(d)] && is(text)) {
            dsc_ = d;
            mode_ = Mode::Line;
            line_.clear();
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
            hiRes_.assign(v);
            return;
        case Dsc::Box:
            box_.assign(v);
            return;
        case Dsc::NeededResources:
        case Dsc::DocumentFonts:
        case Dsc::DocumentFiles:
        case Dsc::ProcessColours:
        case Dsc::CustomColours:
            keepListLine(v);
            break;
        case Dsc::Count:
            return;
    }
    mode_ = Mode::AfterLine;
}

void CheckReader::keepListLine(std::string_view v) {
    // Empty lines take room too: their records count.
    if (keptText_.size() + v.size() + (kept_.size() + 1) * sizeof(KeptLine) > kKept)
        readKeptLines(true, true, true);
    kept_.push_back({dsc_, continuation_, keptText_.size(), v.size()});
    keptText_.append(v);
}

void CheckReader::readKeptLines(bool fonts, bool files, bool plates) {
    for (const KeptLine& k : kept_) {
        const bool wanted = k.dsc == Dsc::DocumentFiles                                    ? files
                            : k.dsc == Dsc::NeededResources || k.dsc == Dsc::DocumentFonts ? fonts
                                                                                           : plates;
        if (wanted)
            readListLine(k.dsc, std::string_view(keptText_).substr(k.at, k.size), k.continuation);
    }
    kept_.clear();
    keptText_.clear();
}

void CheckReader::readListLine(Dsc d, std::string_view v, bool continuation) {
    switch (d) {
        case Dsc::NeededResources: {
            static constexpr std::string_view kTypes[] = {"font",    "file", "procset",
                                                          "pattern", "form", "encoding"};
            // Every line names its resource type; a line that does not goes on with the last.
            words(v, words_);
            const auto& w = words_;
            std::size_t k = 0;
            if (!w.empty() && (!continuation || std::find(std::begin(kTypes), std::end(kTypes),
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
            words(v, words_);
            for (const auto& name : words_) addDistinct(dscFonts_, decode(*cp_, name));
            break;
        case Dsc::DocumentFiles:
            if (v.size() >= 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
            addDistinct(dscFiles_, decode(*cp_, v));
            break;
        case Dsc::ProcessColours:
            words(v, words_);
            for (const auto& name : words_) addDistinct(dscProcess_, decode(*cp_, name));
            break;
        case Dsc::CustomColours:
            for (auto& name : texts(*cp_, v)) addDistinct(dscCustom_, std::move(name));
            break;
        default:
            break;
    }
}

void CheckReader::finish(CheckResult& r) {
    if (mode_ == Mode::Line) lineDone();
    if (xmpStarted_) xmp_.finish();

    const XmpFacts& x = xmp_.facts();
    readKeptLines(!x.rdf, !x.manifest, !x.plates);
    const auto utf8 = [](const std::string& from, std::u16string& to) { assignUtf8(from, to); };
    const auto copy = [](const std::u16string& from, std::u16string& to) { to = from; };
    // A file with XMP says there its fonts, or that it has none.
    if (x.rdf) {
        r.fonts.resize(putDistinct(r.fonts, 0, x.fonts, utf8));
    } else {
        r.fonts = dscFonts_;
    }
    std::sort(r.fonts.begin(), r.fonts.end());
    if (x.manifest) {
        r.links.resize(putDistinct(r.links, 0, x.links, utf8));
    } else {
        r.links = dscFiles_;
    }
    r.colourMode = colour_;
    // The XMP's list of plates, else the DSC's process and then custom colours.
    if (x.plates) {
        r.plates.resize(putDistinct(r.plates, 0, x.plateNames, utf8));
    } else {
        const std::size_t process = putDistinct(r.plates, 0, dscProcess_, copy);
        r.plates.resize(putDistinct(r.plates, process, dscCustom_, copy));
    }
    r.transparency = yesNo(x.transparency);
    r.overprint = yesNo(x.overprint);
    r.artboards = count(x.pages);
    const auto w = number(x.pageW), h = number(x.pageH);
    const auto mm = unitToMm(x.pageUnit);
    r.widthMm.reset();
    r.heightMm.reset();
    if (x.pageSize && w && h && mm && *w > 0 && *h > 0) {
        r.widthMm = *w * *mm;
        r.heightMm = *h * *mm;
    } else if (isEps(head_)) {
        auto b = boxSize(hiRes_);
        if (!b) b = boxSize(box_);
        if (b) {
            r.widthMm = b->first * kMmPerPoint;
            r.heightMm = b->second * kMmPerPoint;
        }
    }
}

std::u16string_view linkName(std::u16string_view path) {
    // From the end: only the name is read.
    std::size_t cut = path.size();
    while (cut > 0 && path[cut - 1] != u'\\' && path[cut - 1] != u'/' && path[cut - 1] != u':')
        --cut;
    return path.substr(cut);
}

namespace {

// CON, NUL, COM1 … name devices on Windows whatever the folder or extension.
bool isDeviceName(std::u16string_view name) {
    std::u16string_view stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
    if (stem.size() < 3 || stem.size() > 7) return false;  // shorter or longer than any
    std::u16string base(stem);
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

// A name as any file system might match it: ASCII letters in one case, every other unit
// alike, and without the dots and spaces Windows drops at the end.
void looseName(std::u16string_view name, std::u16string& key) {
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
    key.assign(name);
    for (auto& c : key) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c >= 0x80) c = u'\uFFFF';
    }
}

}  // namespace

std::optional<std::vector<std::u16string>> regularFilesIn(const platform::Path& folder) {
    // No such folder: no file of it can be there.
    if (!platform::isFolder(folder)) return std::vector<std::u16string>();
    platform::FolderListing listing;
    try {
        listing = platform::listFolder(folder, true);
    } catch (const Error&) {
        return std::nullopt;
    }
    if (listing.entries.size() > LinkFolders::kMostFiles) return std::nullopt;
    using Kind = platform::FolderEntry::Kind;
    std::vector<std::u16string> names;
    names.reserve(listing.entries.size());
    for (const platform::FolderEntry& e : listing.entries) {
        // A link counts when it leads to a file, as a path to it would.
        if (e.kind == Kind::File ||
            (e.kind == Kind::Link && platform::regularFileExists(folder / e.name)))
            names.push_back(platform::nameText(e.name));
    }
    return names;
}

bool LinkFolders::present(Folder& f, const platform::Path& folder, std::u16string_view name) {
    if (!f.triedListing) {
        for (const auto& [known, found] : f.known)
            if (sameUnits(known, name)) return found;
        if (f.known.size() < kAskFirst) {
            const bool found = isFile_(folder / platform::pathFromText(name));
            f.known.emplace_back(name, found);
            return found;
        }
        f.triedListing = true;
        f.known = {};
        if (auto names = list_(folder)) {
            f.listed = true;
            f.names.reserve(names->size());
            f.loose.reserve(names->size());
            for (auto& n : *names) {
                // A name that is its own loose form is found among the names.
                looseName(n, key_);
                if (key_ != n) f.loose.insert(key_);
                f.names.insert(std::move(n));
            }
        }
    }
    if (!f.listed) return isFile_(folder / platform::pathFromText(name));
    if (f.names.empty()) return false;
    key_.assign(name);
    if (f.names.contains(key_)) return true;
    looseName(name, key_);
    // A name that is its own loose form was looked for among the names just above.
    return (f.loose.contains(key_) || (key_ != name && f.names.contains(key_))) &&
           isFile_(folder / platform::pathFromText(name));
}

void LinkFolders::status(const std::vector<std::u16string>& links, const platform::Path& inspected,
                         LinkStatus& s) {
    s.present = s.total = 0;
    if (links.empty()) {
        s.missing.clear();
        return;
    }
    // A batch takes the files of a folder one after the other: the folder is told by the
    // path's text up to its last separator before its parts are made.
    using Native = platform::Path::string_type;
    const Native& native = inspected.native();
    // From the end, unit by unit: find_last_of would search the separators for each.
    const auto after = std::find_if(native.rbegin(), native.rend(), [](auto c) {
        return c == platform::Path::preferred_separator || c == '/';
    });
    const std::basic_string_view<platform::Path::value_type> key(
        native.data(), static_cast<std::size_t>(native.rend() - after));
    if (!last_ || key.empty() || key != lastFolder_) {
        lastDir_ = inspected.parent_path();
        lastLinks_ = lastDir_ / "Links";
        lastFolder_ = key.empty() ? lastDir_.native() : Native(key);
        last_ = &places_[lastFolder_];
    }
    // Whether "C:\..." is a path of this system's own.
    static const bool drives = platform::pathFromText(u"C:\\x").is_absolute();
    Place& place = *last_;
    std::size_t missing = 0;  // names written over those s held, keeping their memory
    for (const auto& link : links) {
        ++s.total;
        const std::u16string_view name = linkName(link);
        bool found = false;
        const bool usable = !name.empty() && name != u"." && name != u".." &&
                            name.find(u'\0') == std::u16string::npos && !isDeviceName(name);
        if (usable) {
            found = present(place.beside, lastDir_, name) || present(place.links, lastLinks_, name);
            // The path itself, when it is a local path of this system; a network path
            // could keep the batch waiting on a server that does not answer.
            const bool network = link.starts_with(u"\\\\") || link.starts_with(u"//");
            const bool rooted = link.starts_with(u'/') || link.starts_with(u'\\') ||
                                (drives && link.size() > 2 && link[1] == u':');
            if (!found && rooted && !network && link.find(u'\0') == std::u16string::npos) {
                const platform::Path full = platform::pathFromText(link);
                if (full.is_absolute()) found = isFile_(full);
            }
        }
        if (found) {
            ++s.present;
        } else {
            // Room for all that may follow, at the first: grown one by one, it is moved each time.
            if (missing == 0)
                s.missing.reserve(links.size() - static_cast<std::size_t>(s.total - 1));
            if (missing == s.missing.size()) s.missing.emplace_back();
            s.missing[missing++].assign(name.empty() ? std::u16string_view(link) : name);
        }
    }
    s.missing.resize(missing);
}

}  // namespace morvane
