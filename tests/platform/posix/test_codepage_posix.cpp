// How the POSIX backend chooses the ANSI code page and builds its tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "platform/posix/codepage_posix.hpp"

namespace morvane {
namespace {

namespace detail = platform::detail;

TEST(CodePagePosix, SupportsExactlyTheAnsiCodePagesOfWindows) {
    const std::vector<int> want = {874,  932,  936,  949,  950,  1250, 1251,
                                   1252, 1253, 1254, 1255, 1256, 1257, 1258};
    EXPECT_EQ(platform::supportedCodePages(), want);
}

TEST(CodePagePosix, UnsupportedCodePageIsAnError) {
    for (int cp : {0, 437, 65001, 20932, -1}) EXPECT_THROW(platform::codePage(cp), Error) << cp;
}

// The finished tables equal those the patches were made for; a system whose iconv
// differs from the one they were generated against shows here, even without Wine.
TEST(CodePagePosix, TablesMatchWhatThePatchesWereMadeFor) {
    for (int cp : platform::supportedCodePages())
        EXPECT_EQ(detail::tableChecksum(*platform::codePage(cp)), detail::recordedChecksum(cp))
            << cp;
}

// ---- choosing the ANSI code page ----

TEST(AnsiCodePage, LocaleLanguageMapsAsOnWindows) {
    const std::pair<const char*, int> cases[] = {
        {"ja_JP.UTF-8", 932},  {"ja", 932},
        {"ja-JP", 932},        {"zh_CN.UTF-8", 936},
        {"zh_SG", 936},        {"zh", 936},
        {"zh_TW.UTF-8", 950},  {"zh_HK.big5hkscs", 950},
        {"zh_MO", 950},        {"ko_KR.EUC-KR", 949},
        {"th_TH.UTF-8", 874},  {"cs_CZ.UTF-8", 1250},
        {"hu_HU", 1250},       {"pl_PL", 1250},
        {"ro_RO", 1250},       {"hr_HR", 1250},
        {"sk_SK", 1250},       {"sl_SI", 1250},
        {"sq_AL", 1250},       {"bs_BA", 1250},
        {"sr_RS@latin", 1250}, {"sr_RS.UTF-8@latin", 1250},
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},
        {"be_BY", 1251},       {"bg_BG", 1251},
        {"mk_MK", 1251},       {"sr_RS", 1251},
        {"kk_KZ", 1251},       {"ky_KG", 1251},
        {"mn_MN", 1251},       {"tt_RU", 1251},
        {"ba_RU", 1251},       {"uz_UZ@cyrillic", 1251},
        {"en_US.UTF-8", 1252}, {"de_DE", 1252},
        {"fr_FR@euro", 1252},  {"pt_BR", 1252},
        {"fi_FI", 1252},       {"EN_gb", 1252},
        {"C", 1252},           {"POSIX", 1252},
        {"C.UTF-8", 1252},     {"", 1252},
        {"xx_YY", 1252},       {"el_GR.UTF-8", 1253},
        {"tr_TR", 1254},       {"az_AZ", 1254},
        {"uz_UZ", 1254},       {"he_IL", 1255},
        {"yi_US", 1255},       {"ar_EG", 1256},
        {"fa_IR", 1256},       {"ur_PK", 1256},
        {"et_EE", 1257},       {"lv_LV", 1257},
        {"lt_LT", 1257},       {"vi_VN", 1258},
    };
    for (auto [locale, cp] : cases) EXPECT_EQ(detail::codePageForLocale(locale), cp) << locale;
}

TEST(AnsiCodePage, SettingOverridesLocaleAndLocaleVariablesGoInOrder) {
    struct Case {
        const char *override, *lcAll, *lcCtype, *lang;
        int want;
    };
    const Case cases[] = {
        {"932", "ru_RU", "el_GR", "en_US", 932},    {"1258", nullptr, nullptr, nullptr, 1258},
        {"65001", "ru_RU", nullptr, nullptr, 1251},  // unsupported: the locale decides
        {"932x", nullptr, nullptr, "ko_KR", 949},    // not a number
        {"", nullptr, nullptr, "ko_KR", 949},       {nullptr, "ru_RU", "el_GR", "ja_JP", 1251},
        {nullptr, "", "el_GR", "ja_JP", 1253},  // empty counts as unset
        {nullptr, nullptr, nullptr, "ja_JP", 932},  {nullptr, nullptr, nullptr, nullptr, 1252},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::codePageFromEnvironment(c.override, c.lcAll, c.lcCtype, c.lang), c.want)
            << (c.override ? c.override : "(unset)");
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AnsiCodePage, ReadsTheProcessEnvironment) {
    ScopedEnv lcAll("LC_ALL", "ja_JP.UTF-8");
    {
        ScopedEnv setting("MORVANE_CODEPAGE", nullptr);
        EXPECT_EQ(platform::ansiCodePage(), 932);
    }
    ScopedEnv setting("MORVANE_CODEPAGE", "1251");
    EXPECT_EQ(platform::ansiCodePage(), 1251);
}

}  // namespace
}  // namespace morvane
