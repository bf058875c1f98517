// The version record and manifest that the build puts on the executables.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/platform.hpp"
#include "win32_test_support.hpp"

using namespace morvane;
namespace pf = morvane::platform;

TEST(Win32Version, FromTheExecutablesOwnRecord) {
    EXPECT_EQ(pf::versionString(), std::optional<std::u16string>(fromUtf8(MORVANE_VERSION)));
}

// Executables built beside this one print their version line.
TEST(Win32Version, NothingWithoutARecordAndOnlyTheFirstTranslation) {
    const struct {
        const char* exe;
        const char* line;
    } cases[] = {
        {"version_probe.exe", "Version nothing"},
        {"version_probe_two.exe", "Version 1.2.3.4 first"},
        {"version_probe_bare.exe", "Version:0.0.0"},
    };
    for (const auto& c : cases) {
        const auto probe = pf::executableDir() / c.exe;
        const auto r = test::runChild(L"\"" + probe.native() + L"\"");
        EXPECT_EQ(r.exitCode, 0u) << c.exe;
        EXPECT_EQ(r.output, c.line) << c.exe;
    }
}

TEST(Win32Version, ManifestAndIconAreEmbedded) {
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(res, nullptr);
    const auto* data = static_cast<const char*>(LockResource(LoadResource(nullptr, res)));
    const std::string manifest(data, SizeofResource(nullptr, res));
    for (const char* piece :
         {"<dpiAware "
          "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">True/PM</dpiAware>",
          "<longPathAware "
          "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\""})
        EXPECT_NE(manifest.find(piece), std::string::npos) << piece;
    EXPECT_NE(FindResourceW(nullptr, L"MAINICON", RT_GROUP_ICON), nullptr);
}
