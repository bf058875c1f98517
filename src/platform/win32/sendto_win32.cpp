// Send To registration: a shell link in the folder the per-user registry names.
#include "platform/win32/win32.hpp"  // windows.h before the other system headers

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>

namespace morvane::platform::sendto {

namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class Key {
public:
    ~Key() {
        if (open_) RegCloseKey(key_);
    }
    HKEY key_{};
    bool open_ = false;
};

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    void** out() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

std::wstring linkPath(const std::u16string& dir) { return win32::wide(dir) + L"\\Morvane.lnk"; }

[[noreturn]] void comError(HRESULT hr) {
    wchar_t clsid[40] = {};
    StringFromGUID2(CLSID_ShellLink, clsid, 40);
    throw Error(comFailure(hr, win32::utf8(clsid)));
}

}  // namespace

std::u16string folder() {
    Key key;
    // KEY_ALL_ACCESS although only reading, as the program always asked; the key is never created.
    key.open_ = RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_ALL_ACCESS, &key.key_) ==
                ERROR_SUCCESS;
    if (!key.open_) return {};
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.key_, L"SendTo", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.key_, L"SendTo", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw Error(sendToFolderTypeWrong());
    data.resize(std::wcslen(data.c_str()));
    return win32::u16(data);
}

// Without a Send To folder there is nowhere to register: nothing exists and nothing is written.
bool exists() {
    const std::u16string dir = folder();
    return !dir.empty() && regularFileExists(Path(linkPath(dir)));
}

void write() {
    const std::u16string dir = folder();
    if (dir.empty()) return;
    ComPtr<IUnknown> object;
    HRESULT hr =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                         IID_IUnknown, object.out());
    if (FAILED(hr)) comError(hr);
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(hr = object->QueryInterface(IID_IShellLinkW, link.out()))) comError(hr);
    if (FAILED(hr = object->QueryInterface(IID_IPersistFile, file.out()))) comError(hr);

    const std::wstring exe = executablePath().native();
    const auto cut = exe.find_last_of(L"\\:");
    const std::wstring workDir =
        cut == std::wstring::npos ? std::wstring() : exe.substr(0, cut + 1);
    // Failures of the link's own methods pass silently; the next start shows the outcome.
    link->SetPath(exe.c_str());
    link->SetWorkingDirectory(workDir.c_str());
    file->Save(linkPath(dir).c_str(), FALSE);
}

void remove() {
    const std::u16string dir = folder();
    if (!dir.empty()) DeleteFileW(linkPath(dir).c_str());
}

}  // namespace morvane::platform::sendto
