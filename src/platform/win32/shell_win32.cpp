// The shell's URL handler and the executable's own version record.
#include "platform/win32/win32.hpp"  // windows.h before the other system headers

#include <shellapi.h>
#include <shlobj.h>
#include <winver.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace morvane::platform {

void openUrl(std::u16string_view url) {
    // The result is not tested: no mail program or browser is not reported.
    ShellExecuteW(nullptr, L"open", win32::wide(url).c_str(), nullptr, nullptr, SW_SHOW);
}

namespace {
// Deletes the key's empty subkeys, then the key when nothing is left in it.
bool removeIfEmpty(HKEY parent, const std::wstring& name) {
    HKEY key{};
    if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    DWORD values = 0;
    std::vector<std::wstring> children;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        wchar_t child[256];
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            if (RegEnumKeyExW(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            children.emplace_back(child, length);
        }
    } else {
        values = 1;  // unknown: kept
    }
    bool empty = values == 0;
    for (const std::wstring& c : children) empty = removeIfEmpty(key, c) && empty;
    RegCloseKey(key);
    return empty && RegDeleteKeyW(parent, name.c_str()) == ERROR_SUCCESS;
}
}  // namespace

void removeEmptyUserKey(std::u16string_view key) {
    removeIfEmpty(HKEY_CURRENT_USER, win32::wide(key));
}

std::u16string settingsLocation() { return u"HKEY_CURRENT_USER\\Software\\Morvane"; }

void showInFolder(const Path& file) {
    const std::wstring full = win32::fullPath(file);
    // COM is the window thread's already; a thread without it gets it for the call.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PIDLIST_ABSOLUTE item = nullptr;
    bool shown = false;
    if (SUCCEEDED(SHParseDisplayName(full.c_str(), nullptr, &item, 0, nullptr))) {
        shown = SUCCEEDED(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
        CoTaskMemFree(item);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    if (!shown) {
        const std::wstring folder = Path(full).parent_path().native();
        ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOW);
    }
}

std::optional<std::u16string> versionString() {
    const std::wstring exe = executablePath().native();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> buf(size);
    GetFileVersionInfoW(exe.c_str(), 0, size, buf.data());

    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(buf.data(), L"\\VarFileInfo\\Translation", &value, &length) || length == 0)
        return std::u16string();
    DWORD first = 0;
    std::memcpy(&first, value, sizeof first);
    // The entry reads as code page in the high half: exchange the halves, language first.
    wchar_t hex[9];
    std::swprintf(hex, 9, L"%08lX", static_cast<unsigned long>(first));
    const std::wstring block = std::wstring(hex + 4, 4) + std::wstring(hex, 4);

    const std::wstring query = L"\\StringFileInfo\\" + block + L"\\FileVersion";
    if (!VerQueryValueW(buf.data(), query.c_str(), &value, &length) || length == 0)
        return std::u16string();
    const auto* text = static_cast<const wchar_t*>(value);
    std::size_t n = 0;
    while (n < length && text[n] != L'\0') ++n;
    return win32::u16(std::wstring_view(text, n));
}

}  // namespace morvane::platform
