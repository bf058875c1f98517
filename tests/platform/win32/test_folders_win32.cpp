// Windows' own hazards: paths past 260 characters, junctions, the "\\?\" forms, trailing
// dots and spaces, and the standard output's file however it was opened.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <map>

#include "inspect/batch.hpp"
#include "platform/platform.hpp"
#include "support.hpp"

using namespace morvane;
namespace pf = morvane::platform;
namespace fs = std::filesystem;
using test::TempDir;

namespace {

std::string utf8(const fs::path& p) { return toUtf8(pf::pathText(p)); }

std::wstring longName(const fs::path& p) { return L"\\\\?\\" + p.native(); }

void makeFolder(const fs::path& p) { ASSERT_TRUE(CreateDirectoryW(longName(p).c_str(), nullptr)); }

void makeFile(const fs::path& p, std::string_view bytes) {
    HANDLE h = CreateFileW(longName(p).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << utf8(p);
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

// A junction at `link` to the folder `target`, as "mklink /J" makes it; false where the
// system makes none (Wine).
bool makeJunction(const fs::path& link, const fs::path& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const std::wstring substitute = L"\\??\\" + target.native(), print = target.native();
    const auto sBytes = static_cast<WORD>(substitute.size() * 2),
               pBytes = static_cast<WORD>(print.size() * 2);
    // The mount point layout: tag, sizes, then both names, each ending in a zero.
    std::vector<BYTE> data(16 + sBytes + 2 + pBytes + 2, 0);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const auto length = static_cast<WORD>(data.size() - 8);
    const WORD fields[] = {length, 0, 0, sBytes, static_cast<WORD>(sBytes + 2), pBytes};
    std::memcpy(data.data(), &tag, 4);
    std::memcpy(data.data() + 4, &fields[0], 2);
    std::memcpy(data.data() + 8, &fields[2], 8);
    std::memcpy(data.data() + 16, substitute.data(), sBytes);
    std::memcpy(data.data() + 16 + sBytes + 2, print.data(), pBytes);
    DWORD done = 0;
    const BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(),
                                    static_cast<DWORD>(data.size()), nullptr, 0, &done, nullptr);
    CloseHandle(h);
    if (!ok) RemoveDirectoryW(link.c_str());
    return ok && (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::vector<std::string> below(const fs::path& base, const std::vector<pf::Path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) {
        const std::wstring& s = p.native();
        out.push_back(s.rfind(base.native() + L"\\", 0) == 0
                          ? toUtf8(pf::pathText(s.substr(base.native().size() + 1)))
                          : "(elsewhere) " + utf8(p));
    }
    return out;
}

// Removes a tree whatever its paths' length.
void removeTree(const fs::path& p) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((longName(p) + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring n = found.cFileName;
            if (n == L"." || n == L"..") continue;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                removeTree(p / n);
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(longName(p / n).c_str());
            else
                DeleteFileW(longName(p / n).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(longName(p).c_str());
}

}  // namespace

// A subfolder past 260 characters: the files before, in and after it are all listed, can be
// opened, and an output may be written there.
TEST(Win32Folders, ALongSubfolderLosesNothing) {
    TempDir dir;
    const fs::path root = dir.path() / "in";
    const fs::path deep = root / "b-long" / std::wstring(120, L'x') / std::wstring(120, L'y');
    makeFolder(root);
    makeFolder(root / "b-long");
    makeFolder(root / "b-long" / std::wstring(120, L'x'));
    makeFolder(deep);
    ASSERT_GT(deep.native().size(), 260u);
    makeFile(root / "a.ai", "%!PS-Adobe-3.0\r\n");
    const std::string deepBytes = "%!PS-Adobe-3.0\r\n%%Creator: deep\r\n";
    makeFile(deep / "in.eps", deepBytes);
    makeFile(root / "c.eps", "%!PS-Adobe-3.0\r\n");
    int unreadable = 0;
    const auto files = expandFolders({root}, [&](const Error&) { ++unreadable; });
    EXPECT_EQ(below(root, files),
              (std::vector<std::string>{"a.ai",
                                        utf8(fs::path(L"b-long") / std::wstring(120, L'x') /
                                             std::wstring(120, L'y') / L"in.eps"),
                                        "c.eps"}));
    EXPECT_EQ(unreadable, 0);
    ASSERT_EQ(files.size(), 3u);
    pf::InputFile f = pf::InputFile::open(files[1]);
    EXPECT_EQ(f.size(), deepBytes.size());
    EXPECT_TRUE(pf::isFolder(deep));

    const fs::path out = deep / "report.csv";
    EXPECT_EQ(test::errorOf([&] { pf::checkOutputPath(out); }), "(no error)");
    pf::writeFileAtomic(out, "a,b\r\n");
    pf::writeFileAtomic(out, "c,d\r\n");
    EXPECT_EQ(pf::readTextFileBytes(out), "c,d\r\n");
    EXPECT_EQ(pf::sameFile(out, fs::path(longName(out))), pf::Same::Yes);
    removeTree(root);
}

// A junction is a link: never followed inside a walk, so a junction back up is no loop.
// Wine makes no junctions; there the test says so and checks nothing.
TEST(Win32Folders, AJunctionIsNeverFollowed) {
    TempDir dir;
    const fs::path root = dir.path() / "in";
    fs::create_directories(root / "sub");
    test::writeAll(root / "a.ai", "x");
    test::writeAll(root / "sub" / "b.eps", "x");
    if (!makeJunction(root / "sub" / "up", root))
        GTEST_SKIP() << "no junction can be made here (error " << GetLastError() << ")";
    ASSERT_TRUE(makeJunction(root / "outside.ai", dir.path()));
    using Kind = pf::FolderEntry::Kind;
    std::map<std::string, Kind> kinds;
    for (const auto& e : pf::listFolder(root / "sub", false).entries) kinds[utf8(e.name)] = e.kind;
    EXPECT_EQ(kinds, (std::map<std::string, Kind>{{"b.eps", Kind::File}, {"up", Kind::Link}}));
    EXPECT_NE(test::errorOf([&] { pf::listFolder(root / "sub" / "up", false); }), "(no error)");
    // The junction named .ai is listed, for the inspection to refuse as a folder.
    EXPECT_EQ(below(root, expandFolders({root})),
              (std::vector<std::string>{"a.ai", "outside.ai", "sub\\b.eps"}));
    // One the user names is read.
    EXPECT_EQ(below(root / "sub" / "up", expandFolders({root / "sub" / "up"})),
              (std::vector<std::string>{"a.ai", "sub\\b.eps"}));
}

TEST(Win32Folders, EntriesAndTheFoldersIdentity) {
    TempDir dir;
    fs::create_directories(dir.path() / "Sub");
    test::writeAll(dir.path() / "a.ai", "x");
    const pf::FolderListing one = pf::listFolder(dir.path(), true);
    const pf::FolderListing two = pf::listFolder(fs::path(longName(dir.path()) + L"\\."), true);
    EXPECT_EQ(one.device, two.device);
    EXPECT_EQ(one.index, two.index);
    EXPECT_NE(one.index, pf::listFolder(dir.path() / "sub", false).index);
    using Kind = pf::FolderEntry::Kind;
    std::map<std::string, Kind> kinds;
    for (const auto& e : one.entries) kinds[utf8(e.name)] = e.kind;
    EXPECT_EQ(kinds, (std::map<std::string, Kind>{{"Sub", Kind::Folder}, {"a.ai", Kind::File}}));
    const std::string missing = test::errorOf([&] { pf::listFolder(dir.path() / "none", false); });
    EXPECT_EQ(missing, "フォルダー \"" + utf8(dir.path() / "none") + "\" を読み込めません。" +
                           pf::systemReason(2));
    EXPECT_NE(test::errorOf([&] { pf::listFolder(dir.path() / "a.ai", false); }), "(no error)");
}

// Paths the user may give in Windows' own forms are shown plainly, never garbled.
TEST(Win32Paths, MessagesShowThePlainFullPath) {
    TempDir dir;
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    const std::wstring here = dir.path().native();
    const struct {
        std::wstring given, shown;
    } cases[] = {
        {L"\\\\?\\" + here + L"\\a.ai", here + L"\\a.ai"},
        {L"\\\\?\\UNC\\server\\share\\a.ai", L"\\\\server\\share\\a.ai"},
        {L"\\\\.\\pipe\\nosuch", L"\\\\.\\pipe\\nosuch"},
        {L"\\\\server\\share\\a.ai", L"\\\\server\\share\\a.ai"},
        {L"a.ai", here + L"\\a.ai"},
        {L"sub\\..\\a.ai", here + L"\\a.ai"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pf::shownPath(c.given), toUtf8(pf::pathText(c.shown))) << utf8(c.given);
    fs::current_path(old);
}

// Windows opens "a.ai." and "a.ai " as a.ai: the views show the file that was inspected.
TEST(Win32Paths, TrailingDotsAndSpacesLeaveTheNameShown) {
    const struct {
        std::u16string path, name;
    } cases[] = {
        {u"C:\\w\\a.ai.", u"a.ai"},  {u"C:\\w\\a.ai ", u"a.ai"},         {u"a.ai. . ", u"a.ai"},
        {u"C:/w/b.eps..", u"b.eps"}, {u"\\\\?\\C:\\w\\a.ai.", u"a.ai."}, {u"C:\\w\\...", u"..."},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::fileNameOf(c.path), c.name) << toUtf8(c.path);
}

// The standard output however a shell opened it: appended to, opened for reading and
// writing, by another spelling. Anything but that file is another.
TEST(Win32Files, StandardOutputIdentities) {
    TempDir dir;
    const fs::path a = dir.path() / "a.ai", b = dir.path() / "b.ai";
    test::writeAll(a, "x");
    test::writeAll(b, "x");
    auto open = [](const std::wstring& p, DWORD access) {
        return CreateFileW(p.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const struct {
        const char* what;
        HANDLE h;
        pf::Same same;
    } cases[] = {
        {">>a.ai", open(a.native(), FILE_APPEND_DATA), pf::Same::Yes},
        {"1<>a.ai", open(a.native(), GENERIC_READ | GENERIC_WRITE), pf::Same::Yes},
        {"> \\\\?\\...\\A.AI", open(L"\\\\?\\" + (dir.path() / L"A.AI").native(), GENERIC_WRITE),
         pf::Same::Yes},
        {"> b.ai", open(b.native(), GENERIC_WRITE), pf::Same::No},
        {"> NUL", open(L"NUL", GENERIC_WRITE), pf::Same::No},
        {"| pipe", writeEnd, pf::Same::No},
        {"no standard output", nullptr, pf::Same::No},
    };
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    for (const auto& c : cases) {
        SetStdHandle(STD_OUTPUT_HANDLE, c.h);
        const pf::Same same = pf::sameFile({}, a);
        SetStdHandle(STD_OUTPUT_HANDLE, saved);
        EXPECT_EQ(same, c.same) << c.what;
        if (c.h && c.h != INVALID_HANDLE_VALUE) CloseHandle(c.h);
    }
    CloseHandle(readEnd);
}

// A file another program holds (a spreadsheet with the export open) says so.
TEST(Win32Files, AnOutputInUseSaysSo) {
    TempDir dir;
    const fs::path file = dir.path() / "out.csv";
    test::writeAll(file, "old\r\n");
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(test::errorOf([&] { pf::writeFileAtomic(file, "new\r\n"); }), pf::systemReason(32));
    CloseHandle(held);
    EXPECT_EQ(test::readAll(file), "old\r\n");
    EXPECT_EQ(test::entryCount(dir.path()), 1u) << "temporary file left behind";
}

TEST(Win32Files, OutputPathCheckedBeforeAnythingIsRead) {
    TempDir dir;
    test::writeAll(dir.path() / "file", "x");
    fs::create_directory(dir.path() / "folder");
    const std::string folderMissing =
        "フォルダー \"" + utf8(dir.path() / "none") + "\" が見つかりません。";
    const struct {
        fs::path path;
        std::string says;
    } cases[] = {
        {dir.path() / "new.csv", "(no error)"},
        {dir.path() / "file", "(no error)"},
        {L"NUL", "(no error)"},
        {L"\\\\.\\pipe\\any", "(no error)"},
        {dir.path() / "new.csv.", "(no error)"},
        {dir.path() / "none" / "x.csv", folderMissing},
        {fs::path(L"\\\\?\\" + (dir.path() / "none" / "x.csv").native()), folderMissing},
        {dir.path() / "file" / "x.csv",
         "フォルダー \"" + utf8(dir.path() / "file") + "\" が見つかりません。"},
        {dir.path() / "folder", "指定されたパスはフォルダーです。"},
        {fs::path(dir.path().native() + L"\\a:b.csv"), pf::systemReason(123)},
        {fs::path(dir.path().native() + L"\\a?.csv"), pf::systemReason(123)},
        {dir.path() / std::wstring(256, L'n'), pf::systemReason(206)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::errorOf([&] { pf::checkOutputPath(c.path); }), c.says) << utf8(c.path);
}
