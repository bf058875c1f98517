#include "versions/versions.hpp"

#include <algorithm>
#include <iterator>

namespace morvane {

namespace {

// The public version history. 1 to 10 are named by their number; 5.5 and 15.1 were
// releases of their own.
constexpr NamedVersion kNamed[] = {
    {u"Illustrator 1", {1, 0}},
    {u"Illustrator 2", {2, 0}},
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

// From Illustrator 3 on, 3.2 with its own number.
constexpr VersionNumber kHeaderFormats[] = {
    {3, 0},  {3, 2},  {4, 0},  {5, 0},  {5, 5},  {6, 0},  {7, 0},  {8, 0},  {9, 0},
    {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {24, 0},
};

constexpr int kLastKnownMajor = 30;
constexpr int kMostMajor = 999;  // a larger first part is no version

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
        return name + u".x";
    }
    // The last named version at or before v.
    const NamedVersion* found = nullptr;
    for (const NamedVersion& n : kNamed) {
        if (n.first.major != v.major) continue;
        if (n.first <= v) found = &n;
    }
    return found ? std::u16string(found->name) : std::u16string();
}

std::span<const NamedVersion> namedVersions() { return kNamed; }

std::span<const VersionNumber> headerFormats() { return kHeaderFormats; }

std::optional<VersionNumber> versionOfName(std::u16string_view name) {
    const auto* it = std::find_if(std::begin(kNamed), std::end(kNamed),
                                  [&](const NamedVersion& n) { return n.name == name; });
    if (it == std::end(kNamed)) return std::nullopt;
    return it->first;
}

}  // namespace morvane
