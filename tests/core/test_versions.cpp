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
    // A version later than the table, as versionName writes it.
    EXPECT_EQ(versionOfName(u"31.x"), (VersionNumber{31, 0}));
    EXPECT_EQ(versionOfName(versionName({142, 3})), (VersionNumber{142, 0}));
    for (const char16_t* not_a_name : {u"30.x", u"8.x", u"031.x", u".x", u"1000.x", u"31.y", u""})
        EXPECT_FALSE(versionOfName(not_a_name)) << toUtf8(not_a_name);
}

// Illustrator as a file's text names it: by number after (R), (TM) or nothing, by name
// (CS, CC, CC with a year or with a number), 88 by its year, and the texts that name no
// version.
TEST(Versions, IllustratorInAFilesText) {
    struct Case {
        const char16_t* text;
        const char* name;    // "(none)": not an Illustrator version
        const char* number;  // as the text gives it
    };
    const Case cases[] = {
        {u"Adobe Illustrator(R) 8.0", "Illustrator 8", "8.0"},
        {u"Adobe Illustrator(TM) 3.2", "Illustrator 3", "3.2"},
        {u"Adobe Illustrator(TM) 5.5", "Illustrator 5.5", "5.5"},
        {u"Adobe Illustrator(TM) 1.0b2-", "Illustrator 1", "1.0"},
        {u"Adobe Illustrator 88(TM) 1.9.3", "Illustrator 88", ""},
        {u"Adobe Illustrator 88(TM)  Micrografx, Inc.", "Illustrator 88", ""},
        {u"Adobe Illustrator(R) 88.0", "88.x", "88.0"},
        {u"Adobe Illustrator\u00AE 10.0", "Illustrator 10", "10.0"},
        {u"Adobe Illustrator(R) 24.3", "2020", "24.3"},
        {u"Adobe Illustrator 25.0 (Macintosh)", "2021", "25.0"},
        {u"Adobe Illustrator 28.3 (Macintosh)", "2024", "28.3"},
        {u"Adobe Illustrator CS4", "CS4", ""},
        {u"Adobe Illustrator CS", "CS", ""},
        {u"Adobe Illustrator CS5.1 (Windows)", "CS5.1", ""},
        {u"Adobe Illustrator CS6 (Windows)", "CS6", ""},
        {u"Adobe Illustrator CC (Macintosh)", "CC", ""},
        {u"Adobe Illustrator CC 2015 (Macintosh)", "CC 2015", ""},
        {u"Adobe Illustrator CC 2015.3 (Windows)", "CC 2015.3", ""},
        {u"Adobe Illustrator CC 22.1 (Macintosh)", "CC 2018", "22.1"},
        {u"Adobe Illustrator CC 23.0 (Windows)", "CC 2019", "23.0"},
        {u"Adobe Illustrator 2020", "2020", ""},
        {u"Adobe Illustrator(R) 33.1", "33.x", "33.1"},
        {u"Adobe Illustrator by AutoTrace version 0.31", "(none)", ""},
        {u"Adobe Illustrator exported by sK1", "(none)", ""},
        {u"Adobe Illustrator", "(none)", ""},
        {u"Adobe Illustrator CSX", "(none)", ""},
        {u"Adobe Illustrator(R)", "(none)", ""},
        {u"Adobe Illustrator8.0", "(none)", ""},
        {u"Adobe Photoshop CS6 (Windows)", "(none)", ""},
        {u"CorelDRAW X6", "(none)", ""},
        {u"", "(none)", ""},
    };
    for (const Case& c : cases) {
        const auto v = illustratorVersion(c.text);
        EXPECT_EQ(v ? toUtf8(v->name) : "(none)", c.name) << toUtf8(c.text);
        if (v) {
            EXPECT_EQ(toUtf8(v->number), c.number) << toUtf8(c.text);
            EXPECT_EQ(versionName(v->version), v->name) << toUtf8(c.text);
        }
    }
}
