// Whole files, text files and paths through the Win32 calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>
#include <thread>

#include "inspect/inspect.hpp"
#include "platform/platform.hpp"
#include "support.hpp"

using namespace morvane;
namespace pf = morvane::platform;
namespace fs = std::filesystem;
using test::errorOf;
using test::TempDir;

namespace {

// Another process's handle on a file, for as long as the object lives.
class OtherHandle {
public:
    OtherHandle(const fs::path& p, DWORD access, DWORD share)
        : h_(CreateFileW(p.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~OtherHandle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

std::string utf8(const fs::path& p) { return toUtf8(pf::pathText(p)); }

// The reason as a Japanese Windows gives it, whatever the system's language.
std::string systemText(DWORD code) { return pf::systemReason(static_cast<long>(code)); }

}  // namespace

TEST(Win32Files, ReadsWholeFilesWithAnyBytesAndNames) {
    TempDir dir;
    const std::string bytes("%!PS\0\x82\xA0\r\n\xFF", 10);
    const fs::path p = dir.path() / pf::pathFromText(u"日本語 ファイル.ai");
    test::writeAll(p, bytes);
    EXPECT_EQ(morvane::readWholeFile(p), bytes);
    EXPECT_EQ(pf::pathText(p).substr(pf::pathText(p).size() - 11), u"日本語 ファイル.ai");
    test::writeAll(dir.path() / "empty.eps", "");
    EXPECT_TRUE(morvane::readWholeFile(dir.path() / "empty.eps").empty());
}

// Read sharing only: a writer elsewhere keeps us out, a reader does not.
TEST(Win32Files, FileOpenForWritingElsewhereCannotBeRead) {
    TempDir dir;
    const fs::path p = dir.path() / "locked.ai";
    test::writeAll(p, "data");
    {
        OtherHandle reader(p, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(morvane::readWholeFile(p), "data");
    }
    OtherHandle writer(p, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(writer.ok());
    for (const std::string& message :
         {errorOf([&] { morvane::readWholeFile(p); }), errorOf([&] { pf::InputFile::open(p); })}) {
        EXPECT_NE(message.find("\"" + utf8(p) + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(systemText(ERROR_SHARING_VIOLATION)), std::string::npos) << message;
    }
}

TEST(Win32Files, InputFileReadsPiecesAtOffsets) {
    TempDir dir;
    const fs::path p = dir.path() / "a.eps";
    test::writeAll(p, "0123456789");
    pf::InputFile f = pf::InputFile::open(p);
    char buf[8] = {};
    EXPECT_EQ(f.readAt(2, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "234");
    EXPECT_EQ(f.readAt(7, buf, 8), 3u);  // short only at the end
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(f.readAt(10, buf, 8), 0u);
    EXPECT_EQ(f.readAt(100, buf, 8), 0u);
    pf::InputFile moved = std::move(f);
    EXPECT_EQ(moved.readAt(0, buf, 1), 1u);
}

TEST(Win32Files, ReadErrorsNameTheFullPath) {
    TempDir dir;
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    const std::string missing[] = {errorOf([] { morvane::readWholeFile("missing.ai"); }),
                                   errorOf([] { pf::InputFile::open("missing.ai"); })};
    const std::string folder[] = {errorOf([&] { morvane::readWholeFile(dir.path()); }),
                                  errorOf([&] { pf::InputFile::open(dir.path()); })};
    fs::current_path(old);
    for (const auto& m : missing) {
        EXPECT_NE(m.find(utf8(dir.path() / "missing.ai")), std::string::npos) << m;
        EXPECT_NE(m.find(systemText(ERROR_FILE_NOT_FOUND)), std::string::npos) << m;
    }
    for (const auto& m : folder) EXPECT_NE(m.find(utf8(dir.path())), std::string::npos) << m;
}

TEST(Win32Files, TextFileMessagesBySystemCode) {
    const fs::path p = "C:\\data\\mrv.ini";
    const struct {
        long code;
        const char* message;
    } cases[] = {
        {2, "指定されたファイルが見つかりません"},
        {3, "不正なファイル名 - C:\\data\\mrv.ini"},
        {4, "開かれたファイルが多すぎます。"},
        {5, "ファイルへのアクセスが拒否されました"},
        {32, "プロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
        {112, "ディスクに十分な空き領域がありません。"},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::textFileMessage(c.code, p), c.message) << c.code;
    EXPECT_EQ(pf::textFileMessage(3, "rel\\mrv.ini"),
              "不正なファイル名 - " + utf8(fs::current_path() / "rel\\mrv.ini"));
}

// The system's own failures reach the same messages.
TEST(Win32Files, TextFileErrorsFromTheSystem) {
    TempDir dir;
    const fs::path file = dir.path() / "mrv.ini";
    test::writeAll(file, "a,b\r\n");
    const fs::path noFolder = dir.path() / "none" / "mrv.ini";
    const fs::path longName = dir.path() / std::string(260, 'x');
    const std::string badName = "不正なファイル名 - ";

    EXPECT_EQ(errorOf([&] { pf::readTextFileBytes(dir.path() / "missing.ini"); }),
              "指定されたファイルが見つかりません");
    EXPECT_EQ(errorOf([&] { pf::readTextFileBytes(noFolder); }), badName + utf8(noFolder));
    EXPECT_EQ(errorOf([&] { pf::writeFileAtomic(noFolder, "x"); }), badName + utf8(noFolder));
    EXPECT_EQ(errorOf([&] { pf::readTextFileBytes(longName); }), badName + utf8(longName));
    EXPECT_EQ(errorOf([&] { pf::writeFileAtomic(longName, "x"); }), badName + utf8(longName));
    EXPECT_EQ(errorOf([&] { pf::readTextFileBytes(dir.path()); }),
              "ファイルへのアクセスが拒否されました");
    {
        OtherHandle exclusive(file, GENERIC_READ, 0);
        ASSERT_TRUE(exclusive.ok());
        EXPECT_EQ(errorOf([&] { pf::readTextFileBytes(file); }), systemText(32));
    }
    EXPECT_EQ(pf::readTextFileBytes(file), "a,b\r\n");
}

TEST(Win32Files, AtomicWriteReplacesOrLeavesTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir.path() / "mrv.ini";
    pf::writeFileAtomic(file, "old\r\n");
    EXPECT_EQ(test::readAll(file), "old\r\n");
    pf::writeFileAtomic(file, std::string("new\0\r\n", 6));
    EXPECT_EQ(test::readAll(file), std::string("new\0\r\n", 6));
    {
        // A reader that allows no renaming over the file makes the replacement fail.
        OtherHandle reader(file, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(errorOf([&] { pf::writeFileAtomic(file, "lost\r\n"); }), systemText(32));
    }
    EXPECT_EQ(test::readAll(file), std::string("new\0\r\n", 6));
    EXPECT_EQ(test::entryCount(dir.path()), 1u) << "temporary file left behind";
}

TEST(Win32Files, RegularFileExistsOnlyForFiles) {
    TempDir dir;
    test::writeAll(dir.path() / "a.ai", "x");
    fs::create_directory(dir.path() / "Morvane.lnk");
    EXPECT_TRUE(pf::regularFileExists(dir.path() / "a.ai"));
    EXPECT_FALSE(pf::regularFileExists(dir.path() / "Morvane.lnk"));
    EXPECT_FALSE(pf::regularFileExists(dir.path() / "b.ai"));
}

TEST(Win32Paths, FileNameIsAfterTheLastSeparatorOrColon) {
    const struct {
        std::u16string path, name;
    } cases[] = {
        {u"C:\\work\\a.ai", u"a.ai"},
        {u"C:a.ai", u"a.ai"},
        {u"a.ai", u"a.ai"},
        {u"C:\\work\\", u""},
        {u"\\\\srv\\s\\図.eps", u"図.eps"},
        // As Qt gives them from drops and the file dialog.
        {u"C:/work/ai10.eps", u"ai10.eps"},
        {u"/dir/ai10.eps", u"ai10.eps"},
        {u"C:/work\\sub/a b.ai", u"a b.ai"},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::fileNameOf(c.path), c.name) << toUtf8(c.path);
}

TEST(Win32Paths, ExecutableFromTheModule) {
    const fs::path exe = pf::executablePath();
    EXPECT_TRUE(exe.is_absolute());
    EXPECT_EQ(exe.filename(), "platform_tests.exe");
    EXPECT_EQ(pf::executableDir(), exe.parent_path());
    EXPECT_EQ(pf::pathFromText(pf::pathText(exe)), exe);
}

// Devices and pipes are refused as input at once, and written (never replaced) as output.
TEST(Win32Files, DevicesAndPipesAreRefusedAsInputAndWrittenAsOutput) {
    const std::wstring pipeName =
        L"\\\\.\\pipe\\morvane-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 2, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const std::pair<fs::path, std::string> cases[] = {
        {fs::path(pipeName), "名前付きパイプ"},
        {fs::path(L"\\\\.\\NUL"), "デバイス"},
        {fs::path(L"NUL"), "デバイス"},
        {fs::path(L"CON"), "デバイス"},
    };
    for (const auto& [path, kind] : cases) {
        const std::string message = errorOf([&] { pf::InputFile::open(path); });
        EXPECT_NE(message.find("を開けません。" + kind + "は調べられません。"), std::string::npos)
            << utf8(path) << ": " << message;
    }
    EXPECT_NE(errorOf([] { pf::readTextFileBytes(L"CON"); }).find("デバイスは読み込めません。"),
              std::string::npos);

    // NUL, in any folder and letter case, is the empty device scripts name for "no file".
    TempDir names;
    test::writeAll(names.path() / "NUL-list.ini", "");
    const std::pair<fs::path, bool> nulls[] = {
        {L"NUL", true},
        {L"nul", true},
        {L"\\\\.\\NUL", true},
        {names.path() / L"NUL", true},
        {L"CON", false},
        {fs::path(pipeName), false},
        {names.path() / L"NUL-list.ini", false},
        {names.path(), false},
    };
    for (const auto& [path, null] : nulls) EXPECT_EQ(pf::isNullDevice(path), null) << utf8(path);

    // Written into, as a shell writes "> NUL" or into a pipe.
    TempDir dir;
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_EQ(errorOf([] { pf::writeFileAtomic(L"NUL", "a,b\r\n"); }), "(no error)");
    fs::current_path(old);
    EXPECT_EQ(test::entryCount(dir.path()), 0u);

    std::string got;
    std::thread reader([&] {
        ConnectNamedPipe(server, nullptr);
        char buf[64];
        DWORD n = 0;
        while (ReadFile(server, buf, sizeof buf, &n, nullptr) && n) got.append(buf, n);
    });
    std::string error = "(not tried)";
    for (int i = 0; i < 200 && error != "(no error)"; ++i) {
        error = errorOf([&] { pf::writeFileAtomic(fs::path(pipeName), "a,b\r\n"); });
        if (error != "(no error)") Sleep(10);
    }
    reader.join();
    CloseHandle(server);
    EXPECT_EQ(error, "(no error)");
    EXPECT_EQ(got, "a,b\r\n");
}

// What a killed save left is removed by the next save; nothing else is.
TEST(Win32Files, NextSaveRemovesWhatAKilledSaveLeft) {
    TempDir dir;
    const fs::path file = dir.path() / "mrv.ini";
    test::writeAll(file, "old\r\n");
    auto named = [&](std::uint32_t pid, std::uint32_t n) {
        return dir.path() / pf::detail::temporaryName(pid, n);
    };
    constexpr std::uint32_t gone = 0xfffffff0;  // no such process
    const fs::path stale = named(gone, 1);
    // This process's own, the user's and older versions' names.
    const fs::path kept[] = {named(GetCurrentProcessId(), 2),
                             dir.path() / L"~mrvnotes-final.tmp",
                             dir.path() / L"~mrv1234-report.tmp",
                             dir.path() / L"~mrvfffffff0-1.tmp",
                             dir.path() / L"~MRVFFFFFFF0-00000005.TMP",
                             dir.path() / L"mrv.ini.bak",
                             named(gone, 3)};
    test::writeAll(stale, "half");
    for (const auto& k : kept) test::writeAll(k, "keep");
    fs::create_directory(named(gone, 4));  // a folder, whatever its name
    {
        // A save on another computer holds its file open until it is renamed.
        OtherHandle held(kept[6], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.ok());
        pf::writeFileAtomic(file, "new\r\n");
    }
    EXPECT_EQ(test::readAll(file), "new\r\n");
    EXPECT_FALSE(fs::exists(stale));
    for (const auto& k : kept) EXPECT_EQ(test::readAll(k), "keep") << utf8(k);
    EXPECT_TRUE(fs::is_directory(named(gone, 4)));
}

TEST(Win32Files, SameFileHoweverSpelt) {
    TempDir dir;
    const fs::path a = dir.path() / "a.ai", b = dir.path() / "b.ai";
    test::writeAll(a, "x");
    test::writeAll(b, "x");
    const pf::Same yes = pf::Same::Yes, no = pf::Same::No;
    EXPECT_EQ(pf::sameFile(a, dir.path() / L"A.AI"), yes);
    EXPECT_EQ(pf::sameFile(dir.path() / L"." / L"a.ai", a), yes);
    EXPECT_EQ(pf::sameFile(fs::path(L"\\\\?\\" + a.native()), a), yes);
    EXPECT_EQ(pf::sameFile(fs::path(a.native() + L". "), a), yes);
    EXPECT_EQ(pf::sameFile(a, b), no);
    EXPECT_EQ(pf::sameFile(a, dir.path() / "missing.ai"), no);
    EXPECT_EQ(pf::sameFile(L"NUL", L"NUL"), no);
    EXPECT_EQ(pf::sameFile(dir.path(), dir.path()), no);
}
