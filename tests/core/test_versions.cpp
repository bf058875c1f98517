#include <gtest/gtest.h>

#include "base/text.hpp"
#include "versions/versions.hpp"

using namespace morvane;

namespace {
std::string nameOf(std::u16string_view text) {
    const auto v = parseVersionNumber(text);
    return v ? toUtf8(versionName(*v)) : "(none)";
}
}  // namespace

// One row of each kind of the table: by number, releases of their own, suites, years,
// and versions later than the table.
TEST(Versions, NamesByNumber) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"1.1", "Illustrator 1"},
        {u"3.2", "Illustrator 3"},
        {u"5.0", "Illustrator 5"},
        {u"5.5", "Illustrator 5.5"},
        {u"8", "Illustrator 8"},
        {u"10.0.3", "Illustrator 10"},
        {u"11.0", "CS"},
        {u"13.0.1", "CS3"},
        {u"15.0.2", "CS5"},
        {u"15.1", "CS5.1"},
        {u"16.0.0", "CS6"},
        {u"17.1.0", "CC"},
        {u"19.0.0", "CC 2015"},
        {u"20.1", "CC 2015.3"},
        {u"23.0.1", "CC 2019"},
        {u"24.0", "2020"},
        {u"28.3 (Macintosh)", "2024"},
        {u"30.0", "2026"},
        {u"31.0", "31.x"},
        {u"142", "142.x"},
        {u"", "(none)"},
        {u"CS6", "(none)"},
        {u"0.9", "(none)"},
        {u"99999", "(none)"},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(nameOf(text), name) << toUtf8(text);
}

TEST(Versions, EveryNameStandsForItsFirstNumberAndSortsByIt) {
    const auto all = namedVersions();
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(versionName(all[i].first), all[i].name);
        EXPECT_EQ(versionOfName(all[i].name), all[i].first);
        if (i > 0) {
            EXPECT_LT(all[i - 1].first, all[i].first);
        }
    }
    EXPECT_EQ(versionOfName(u"CS6"), (VersionNumber{16, 0}));
    EXPECT_FALSE(versionOfName(u"cs6"));
}
