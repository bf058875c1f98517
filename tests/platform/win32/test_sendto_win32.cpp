// Send To registration against a temporary "SendTo" value of the current user.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.hpp"
#include "support.hpp"
#include "win32_test_support.hpp"

using namespace morvane;
namespace pf = morvane::platform;
namespace fs = std::filesystem;

namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct Link {
    std::wstring path, workingDirectory;
};

Link readLink(const fs::path& file) {
    Link out;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return out;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
            wchar_t buf[MAX_PATH * 2] = {};
            if (SUCCEEDED(link->GetPath(buf, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) out.path = buf;
            buf[0] = 0;
            if (SUCCEEDED(link->GetWorkingDirectory(buf, MAX_PATH * 2))) out.workingDirectory = buf;
        }
        persist->Release();
    }
    link->Release();
    return out;
}

// Sets the user's "SendTo" value for one test and puts the old one back afterwards.
class SendToTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key_, &disposition),
                  ERROR_SUCCESS);
        DWORD size = 0;
        if (RegQueryValueExW(key_, L"SendTo", nullptr, &oldType_, nullptr, &size) ==
            ERROR_SUCCESS) {
            old_.emplace(size, 0);
            RegQueryValueExW(key_, L"SendTo", nullptr, &oldType_, old_->data(), &size);
        }
    }
    void TearDown() override {
        if (old_)
            RegSetValueExW(key_, L"SendTo", 0, oldType_, old_->data(),
                           static_cast<DWORD>(old_->size()));
        else
            RegDeleteValueW(key_, L"SendTo");
        RegCloseKey(key_);
        CoUninitialize();
    }
    void setValue(DWORD type, const void* data, std::size_t size) {
        ASSERT_EQ(RegSetValueExW(key_, L"SendTo", 0, type, static_cast<const BYTE*>(data),
                                 static_cast<DWORD>(size)),
                  ERROR_SUCCESS);
    }
    void setFolder(const std::wstring& text, DWORD type = REG_SZ) {
        setValue(type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }

    HKEY key_{};
    DWORD oldType_ = 0;
    std::optional<std::vector<BYTE>> old_;
    test::TempDir dir_;
};

std::wstring withBackslash(const fs::path& p) {
    std::wstring s = p.native();
    return s.back() == L'\\' ? s : s + L'\\';
}

}  // namespace

TEST_F(SendToTest, WritesReplacesAndRemovesTheLink) {
    setFolder(dir_.path().native());
    const fs::path lnk = dir_.path() / "Morvane.lnk";
    EXPECT_EQ(pf::sendto::folder(), pf::pathText(dir_.path()));
    EXPECT_FALSE(pf::sendto::exists());

    test::writeAll(lnk, "made by another copy");
    EXPECT_TRUE(pf::sendto::exists());
    pf::sendto::write();
    const Link link = readLink(lnk);
    EXPECT_EQ(link.path, pf::executablePath().native());
    EXPECT_EQ(link.workingDirectory, withBackslash(pf::executableDir()));

    pf::sendto::remove();
    EXPECT_FALSE(pf::sendto::exists());
    EXPECT_FALSE(fs::exists(lnk));
    EXPECT_NO_THROW(pf::sendto::remove());
}

TEST_F(SendToTest, FolderIsTheValueAsStored) {
    setFolder(L"%TEMP%\\SendTo", REG_EXPAND_SZ);
    EXPECT_EQ(pf::sendto::folder(), u"%TEMP%\\SendTo");
    const wchar_t withTail[] = L"C:\\SendTo\0tail";
    setValue(REG_SZ, withTail, sizeof withTail);
    EXPECT_EQ(pf::sendto::folder(), u"C:\\SendTo");
    setValue(REG_SZ, L"", 0);
    EXPECT_EQ(pf::sendto::folder(), u"");
    RegDeleteValueW(key_, L"SendTo");
    EXPECT_EQ(pf::sendto::folder(), u"");
    EXPECT_FALSE(pf::sendto::exists());
    EXPECT_NO_THROW(pf::sendto::write());
    EXPECT_NO_THROW(pf::sendto::remove());
}

TEST_F(SendToTest, ValueOfAnotherTypeIsAReadError) {
    const DWORD number = 7;
    const BYTE binary[] = {'C', 0, ':', 0, 0, 0};
    for (auto [type, data, size] :
         {std::tuple<DWORD, const void*, std::size_t>{REG_DWORD, &number, sizeof number},
          {REG_BINARY, binary, sizeof binary},
          {REG_MULTI_SZ, L"C:\\a\0", 6 * sizeof(wchar_t)}}) {
        setValue(type, data, size);
        for (auto op : {+[] { pf::sendto::folder(); }, +[] { pf::sendto::exists(); },
                        +[] { pf::sendto::write(); }}) {
            EXPECT_EQ(test::errorOf(op), "'SendTo' のデータ型が不正です") << "type " << type;
        }
    }
}

TEST_F(SendToTest, DirectoryNamedLikeTheLinkCountsAsAbsent) {
    setFolder(dir_.path().native());
    fs::create_directory(dir_.path() / "Morvane.lnk");
    EXPECT_FALSE(pf::sendto::exists());
    EXPECT_NO_THROW(pf::sendto::write());
    EXPECT_TRUE(fs::is_directory(dir_.path() / "Morvane.lnk"));
    EXPECT_NO_THROW(pf::sendto::remove());
    EXPECT_TRUE(fs::is_directory(dir_.path() / "Morvane.lnk"));
}

TEST_F(SendToTest, LinkObjectFailureNamesTheClass) {
    setFolder(dir_.path().native());
    std::string message = "(no error)";
    // A thread of its own has no COM apartment, so the link object cannot be made.
    std::thread([&] {
        try {
            pf::sendto::write();
        } catch (const Error& e) {
            message = e.what();
        }
    }).join();
    const std::string tail = ", ClassID: {00021401-0000-0000-C000-000000000046}";
    ASSERT_GT(message.size(), tail.size()) << message;
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    EXPECT_FALSE(fs::exists(dir_.path() / "Morvane.lnk"));
}

// The test executable copied under a name with spaces and non-ASCII letters writes the link.
// Wine keeps a link's path in the ANSI code page only, so the letters are the code page's.
TEST_F(SendToTest, ExecutablePathIsStoredUnchanged) {
    if (GetEnvironmentVariableW(L"MORVANE_SENDTO_CHILD", nullptr, 0)) GTEST_SKIP() << "child run";
    setFolder(dir_.path().native());
    const fs::path folder =
        dir_.path() / pf::pathFromText(GetACP() == 932 ? u"送る テスト" : u"Envoyé à test");
    fs::create_directory(folder);
    const fs::path exe = folder / "platform_tests.exe";
    fs::copy_file(pf::executablePath(), exe);
    SetEnvironmentVariableW(L"MORVANE_SENDTO_CHILD", L"1");
    const auto r = test::runChild(L"\"" + exe.native() +
                                  L"\" --gtest_filter=SendToChild.WritesTheLink --gtest_brief=1");
    SetEnvironmentVariableW(L"MORVANE_SENDTO_CHILD", nullptr);
    ASSERT_EQ(r.exitCode, 0u) << r.output;
    const Link link = readLink(dir_.path() / "Morvane.lnk");
    EXPECT_EQ(link.path, exe.native());
    EXPECT_EQ(link.workingDirectory, withBackslash(folder));
}

TEST(SendToChild, WritesTheLink) {
    if (!GetEnvironmentVariableW(L"MORVANE_SENDTO_CHILD", nullptr, 0))
        GTEST_SKIP() << "run by SendToTest.ExecutablePathIsStoredUnchanged";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    pf::sendto::write();
    CoUninitialize();
}
