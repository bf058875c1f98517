#include "versions/versions.hpp"

#include <algorithm>
#include <iterator>

namespace morvane {

namespace {

// Version 2 was named by its year, and its files give the year where later ones give their
// number: "Adobe Illustrator 88(TM) 1.9.3".
constexpr NamedVersion kYearNamed = {u"Illustrator 88", {2, 0}};
constexpr std::u16string_view kYear = kYearNamed.name.substr(kYearNamed.name.rfind(u' ') + 1);

// The public version history. 1 to 10 are named by their number but 2; 5.5 and 15.1 were
// releases of their own.
constexpr NamedVersion kNamed[] = {
    {u"Illustrator 1", {1, 0}},
    kYearNamed,
    {u"Illustrator 3", {3, 0}},
    {u"Illustrator 4", {4, 0}},
    {u"Illustrator 5", {5, 0}},
    {u"Illustrator 5.5", {5, 5}},
    {u"Illustrator 6", {6, 0}},
    {u"Illustrator 7", {7, 0}},
    {u"Illustrator 8", {8, 0}},
    {u"Illustrator 9", {9, 0}},
    {u"Illustrator 10", {10, 0}},
    {u"CS", {11, 0}},
    {u"CS2", {12, 0}},
    {u"CS3", {13, 0}},
    {u"CS4", {14, 0}},
    {u"CS5", {15, 0}},
    {u"CS5.1", {15, 1}},
    {u"CS6", {16, 0}},
    {u"CC", {17, 0}},
    {u"CC 2014", {18, 0}},
    {u"CC 2015", {19, 0}},
    {u"CC 2015.3", {20, 0}},
    {u"CC 2017", {21, 0}},
    {u"CC 2018", {22, 0}},
    {u"CC 2019", {23, 0}},
    {u"2020", {24, 0}},
    {u"2021", {25, 0}},
    {u"2022", {26, 0}},
    {u"2023", {27, 0}},
    {u"2024", {28, 0}},
    {u"2025", {29, 0}},
    {u"2026", {30, 0}},
};

static_assert(std::ranges::is_sorted(kNamed, {}, &NamedVersion::first),
              "versionName looks up by order");

// From Illustrator 3 on, 3.2 with its own number.
constexpr VersionNumber kHeaderFormats[] = {
    {3, 0},  {3, 2},  {4, 0},  {5, 0},  {5, 5},  {6, 0},  {7, 0},  {8, 0},  {9, 0},
    {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {24, 0},
};

constexpr int kLastKnownMajor = 30;
constexpr int kMostMajor = 999;  // a larger first part is no version
constexpr std::u16string_view kLaterSuffix = u".x";

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The digits at text[i...] as a number, at most kMostMajor + 1.
int digitsAt(std::u16string_view text, std::size_t& i) {
    int n = 0;
    while (i < text.size() && isDigit(text[i])) {
        n = std::min(n * 10 + (text[i] - u'0'), kMostMajor + 1);
        ++i;
    }
    return n;
}

}  // namespace

std::optional<VersionNumber> parseVersionNumber(std::u16string_view text) {
    std::size_t i = 0;
    if (text.empty() || !isDigit(text[0])) return std::nullopt;
    VersionNumber v;
    v.major = digitsAt(text, i);
    if (v.major < 1 || v.major > kMostMajor) return std::nullopt;
    if (i + 1 < text.size() && text[i] == u'.' && isDigit(text[i + 1])) {
        ++i;
        v.minor = digitsAt(text, i);
    }
    return v;
}

std::u16string versionName(VersionNumber v) {
    if (v.major > kLastKnownMajor) {
        std::u16string name;
        for (char c : std::to_string(v.major)) name.push_back(static_cast<char16_t>(c));
        return name += kLaterSuffix;
    }
    // The last named version at or before v, of its major version: the table is in order.
    const auto* after =
        std::upper_bound(std::begin(kNamed), std::end(kNamed), v,
                         [](VersionNumber x, const NamedVersion& n) { return x < n.first; });
    if (after == std::begin(kNamed) || after[-1].first.major != v.major) return {};
    return std::u16string(after[-1].name);
}

std::span<const NamedVersion> namedVersions() { return kNamed; }

std::span<const VersionNumber> headerFormats() { return kHeaderFormats; }

std::optional<VersionNumber> versionOfName(std::u16string_view name) {
    if (name.empty()) return std::nullopt;  // no name: the common case, with nothing to look for
    const auto* it = std::find_if(std::begin(kNamed), std::end(kNamed),
                                  [&](const NamedVersion& n) { return n.name == name; });
    if (it != std::end(kNamed)) return it->first;
    // "N.x", as versionName writes a major version later than the table.
    if (!name.ends_with(kLaterSuffix)) return std::nullopt;
    const std::u16string_view digits = name.substr(0, name.size() - kLaterSuffix.size());
    std::size_t i = 0;
    const int major = digitsAt(digits, i);
    if (digits.empty() || i != digits.size() || digits[0] == u'0' || major <= kLastKnownMajor ||
        major > kMostMajor)
        return std::nullopt;
    return VersionNumber{major, 0};
}

std::u16string versionNumberText(std::u16string_view text) {
    std::size_t e = 0;
    while (e < text.size() && (isDigit(text[e]) || (e > 0 && text[e] == u'.'))) ++e;
    while (e > 0 && text[e - 1] == u'.') --e;
    return std::u16string(text.substr(0, e));
}

std::optional<IllustratorVersion> illustratorVersion(std::u16string_view text) {
    constexpr std::u16string_view kApp = u"Adobe Illustrator";
    if (!text.starts_with(kApp)) return std::nullopt;
    std::u16string_view rest = text.substr(kApp.size());
    for (const std::u16string_view mark : {u"(R)", u"(TM)", u"\u00AE", u"\u2122"}) {
        if (rest.starts_with(mark)) {
            rest.remove_prefix(mark.size());
            break;
        }
    }
    // The version follows after a space; "Adobe Illustrator exported by ..." names none.
    if (rest.empty() || rest[0] != u' ') return std::nullopt;
    while (!rest.empty() && rest[0] == u' ') rest.remove_prefix(1);

    auto byNumber = [](std::u16string_view digits) -> std::optional<IllustratorVersion> {
        const auto v = parseVersionNumber(digits);
        if (!v) return std::nullopt;
        return IllustratorVersion{versionName(*v), versionNumberText(digits), *v};
    };
    auto byName = [](const NamedVersion& n) {
        return IllustratorVersion{std::u16string(n.name), {}, n.first};
    };
    // The text gives the word whole: nothing, a space or '(' follows ("CS5.1", not "CS5").
    auto gives = [&](std::u16string_view word) {
        if (!rest.starts_with(word)) return false;
        const std::u16string_view after = rest.substr(word.size());
        return after.empty() || after[0] == u' ' || after[0] == u'(';
    };
    // The year, not a number: a version 88 would write "88.0".
    if (gives(kYear)) return byName(kYearNamed);
    if (auto v = byNumber(rest)) return v;
    // A name: the longest of the table's that the text gives whole.
    const NamedVersion* found = nullptr;
    for (const NamedVersion& n : kNamed) {
        if (gives(n.name) && (!found || n.name.size() > found->name.size())) found = &n;
    }
    if (!found) return std::nullopt;
    // CC 2014 to 2019 also wrote "CC" and their number: "CC 22.1".
    if (found->name == u"CC" && rest.size() > 3 && rest[2] == u' ' && isDigit(rest[3])) {
        if (auto v = byNumber(rest.substr(3))) return v;
    }
    return byName(*found);
}

}  // namespace morvane
