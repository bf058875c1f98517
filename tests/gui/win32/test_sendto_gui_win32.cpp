// The Send To check box on the real Windows registration: the user's SendTo folder points
// at a temporary one for the test and back afterwards.
#include <objbase.h>
#include <windows.h>

#include <QCheckBox>
#include <optional>
#include <vector>

#include "gui_support.hpp"

namespace morvane::test {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct SendToFolder {
    TempDir dir;
    HKEY key{};
    DWORD oldType = 0;
    std::optional<std::vector<BYTE>> old;
    SendToFolder() {
        // The program's windows plugin initialises COM in the window's thread; the offscreen
        // one the tests run on does not.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr);
        DWORD size = 0;
        if (RegQueryValueExW(key, L"SendTo", nullptr, &oldType, nullptr, &size) == ERROR_SUCCESS) {
            old.emplace(size, 0);
            RegQueryValueExW(key, L"SendTo", nullptr, &oldType, old->data(), &size);
        }
        const std::wstring folder = dir.path().native();
        RegSetValueExW(key, L"SendTo", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }
    ~SendToFolder() {
        if (old)
            RegSetValueExW(key, L"SendTo", 0, oldType, old->data(),
                           static_cast<DWORD>(old->size()));
        else
            RegDeleteValueW(key, L"SendTo");
        RegCloseKey(key);
        CoUninitialize();
    }
    fs::path link() const { return dir.path() / "Morvane.lnk"; }
};

TEST(SendToBox, TickingMakesTheShortcutAndUntickingRemovesIt) {
    SendToFolder sendTo;
    {
        Harness h;
        TF_main w(h.realSendToOptions());
        EXPECT_FALSE(w.sendToBox()->isChecked());
        w.sendToBox()->click();
        EXPECT_TRUE(fs::is_regular_file(sendTo.link()));
        for (const auto& box : h.dialogs.of("critical")) ADD_FAILURE() << box.text.toStdString();
    }
    // The next start finds it ticked; unticking removes it.
    Harness h;
    TF_main w(h.realSendToOptions());
    EXPECT_TRUE(w.sendToBox()->isChecked());
    w.sendToBox()->click();
    EXPECT_FALSE(fs::exists(sendTo.link()));
    EXPECT_TRUE(h.dialogs.of("critical").empty());
}

}  // namespace
}  // namespace morvane::test
