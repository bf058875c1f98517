#include <gtest/gtest.h>

#include "app/error_report.hpp"

namespace morvane {
namespace {

TEST(ErrorReport, TitleIsTheExecutableNameUpToItsFirstFullStopLowerCasedAfterTheFirstLetter) {
    const struct {
        const char* exe;
        const char* title;
    } cases[] = {
        {"Morvane.exe", "Morvane"}, {"MORVANE.EXE", "Morvane"},
        {"morvane", "morvane"},  // the first letter is kept as it is
        {"Mor.vane.exe", "Mor"},    {"M", "M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applicationTitle(QString::fromUtf8(c.exe)), QString::fromUtf8(c.title)) << c.exe;
}

TEST(ErrorReport, FullStopIsAddedWhenTheLastCharacterSortsAboveIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Cannot open file", "Cannot open file."},
        {"done.", "done."},
        {"ends with -", "ends with -"},             // '-' sorts below '.'
        {"ends with /", "ends with /."},            // '/' sorts just above
        {"見つかりません。", "見つかりません。."},  // U+3002 sorts above '.'
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorReportText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

}  // namespace
}  // namespace morvane
