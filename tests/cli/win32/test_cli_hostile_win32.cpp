// morvane-cli.exe as a careless script on Windows runs it: the output named in Windows' other
// spellings, the standard output opened on an input, paths past 260 characters, a file in
// use, names with trailing dots. Each case gives a clear message, and everything on disk
// that it was not asked to write stays as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "platform/platform.hpp"
#include "support.hpp"

namespace fs = std::filesystem;
namespace pf = morvane::platform;
using morvane::test::TempDir;
using morvane::test::writeAll;

namespace {

const std::string kEps = "%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n";
const std::wstring kLongName(120, L'l');

std::wstring longName(const fs::path& p) { return L"\\\\?\\" + p.native(); }

void makeFile(const fs::path& p, std::string_view bytes) {
    HANDLE h = CreateFileW(longName(p).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

// The folder every case starts from.
void makeFixture(const fs::path& d) {
    writeAll(d / "a.eps", kEps);
    writeAll(d / "b.ai", "<xmp:CreatorTool>Adobe Illustrator CC</xmp:CreatorTool>");
    writeAll(d / "mrv.ini", "raw,name\r\nAdobe Illustrator(R) 16.0,CS6\r\n");
    writeAll(d / "out.csv", "old export\r\n");
    // Names like the writer's temporary files, which no save may take for its own.
    for (const char* name :
         {"~mrvnotes-final.tmp", "~mrv1234-report.tmp", "~mrv4d2-1.tmp", "~mrv000004d2-report.tmp"})
        writeAll(d / name, "the user's");
    // A folder with a subfolder past 260 characters between two files.
    const fs::path deep = d / "tree" / "b" / kLongName;
    for (const fs::path& p : {d / "tree", d / "tree" / "b", deep})
        ASSERT_TRUE(CreateDirectoryW(longName(p).c_str(), nullptr));
    makeFile(d / "tree" / "a.eps", kEps);
    makeFile(deep / "deep.ai", kEps);
    makeFile(d / "tree" / "c.eps", kEps);
}

// Every entry below the folder, whatever its path's length: its kind and a file's bytes.
void snapshot(const fs::path& d, const std::wstring& rel,
              std::map<std::wstring, std::string>& out) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((longName(d) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring n = found.cFileName;
        if (n == L"." || n == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[rel + n] = "folder";
            snapshot(d / n, rel + n + L"\\", out);
        } else {
            std::string bytes;
            HANDLE h = CreateFileW(longName(d / n).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
            char buf[4096];
            DWORD got = 0;
            while (h != INVALID_HANDLE_VALUE && ReadFile(h, buf, sizeof buf, &got, nullptr) && got)
                bytes.append(buf, got);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
            out[rel + n] = bytes;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void removeTree(const fs::path& d) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((longName(d) + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring n = found.cFileName;
            if (n == L"." || n == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(d / n);
            else
                DeleteFileW(longName(d / n).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(longName(d).c_str());
}

struct Outcome {
    DWORD status = ~0u;
    std::string out, err;
};

HANDLE inheritable(const fs::path& p, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(p.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs morvane-cli.exe in `folder` with its standard output on `out` (a file of its own
// when null) and its standard error on a file; waits 30 seconds at most.
Outcome run(const fs::path& folder, const fs::path& io, const std::wstring& args, HANDLE out) {
    const fs::path exe = pf::executableDir() / L"morvane-cli.exe";
    std::wstring line = L"\"" + exe.native() + L"\" --codepage 1252 --list mrv.ini " + args;
    HANDLE own = out ? nullptr : inheritable(io / "out", GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(io / "err", GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out ? out : own;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    Outcome r;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                       &si, &pi)) {
        if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, INFINITE);
        }
        GetExitCodeProcess(pi.hProcess, &r.status);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    if (own) CloseHandle(own);
    CloseHandle(err);
    r.out = morvane::test::readAll(io / "out");
    r.err = morvane::test::readAll(io / "err");
    return r;
}

std::wstring replaceAll(std::wstring s, const std::wstring& from, const std::wstring& to) {
    for (std::size_t p = 0; (p = s.find(from, p)) != std::wstring::npos; p += to.size())
        s.replace(p, from.size(), to);
    return s;
}

std::wstring wide(std::string_view utf8) {
    const std::u16string u = morvane::fromUtf8(utf8);
    return {u.begin(), u.end()};
}

struct Case {
    const char* what;
    std::wstring args;  // {d} is the fixture folder, {long} the subfolder past 260 characters
    DWORD status;
    std::vector<std::string> says;           // each on standard error (UTF-8 here), {d} as above
    std::vector<std::string> rows = {};      // each once in the CSV written
    std::vector<std::wstring> written = {};  // entries of the fixture the case may change
    enum class Out { File, AppendInput, ReadWriteInput } out = Out::File;
    bool onlySays = false;  // standard error holds nothing but `says`
    bool hold = false;      // another program holds out.csv, as a spreadsheet does
};

}  // namespace

TEST(CliHostileWin32, EachCaseSaysWhyAndLosesNothing) {
    const std::wstring deepRel = L"tree\\b\\" + kLongName;
    const std::string same = "は調べるファイル \"{d}\\a.eps\" と同じです。何も書き込みません。";
    const std::vector<Case> cases = {
        {"the output replaces a file whole; names like its temporary files stay",
         L"--output out.csv a.eps",
         0,
         {},
         {},
         {L"out.csv"}},
        {"the output is an input by letter case",
         L"--output A.EPS b.ai a.eps",
         2,
         {"出力ファイル \"{d}\\A.EPS\" " + same}},
        {"the output is an input with a trailing dot",
         L"--output a.eps. b.ai a.eps",
         2,
         {"出力ファイル \"{d}\\a.eps\" " + same}},
        {"the output is an input in the \\\\?\\ form, shown plainly",
         L"--output \\\\?\\{d}\\a.eps b.ai a.eps",
         2,
         {"出力ファイル \"{d}\\a.eps\" " + same}},
        {"standard output appends to an input",
         L"b.ai a.eps",
         2,
         {"標準出力" + same},
         {},
         {},
         Case::Out::AppendInput},
        {"standard output is read and written on an input",
         L"b.ai a.eps",
         2,
         {"標準出力" + same},
         {},
         {},
         Case::Out::ReadWriteInput},
        {"NUL is written to, never replaced", L"--output NUL a.eps", 0, {}},
        {"the output's folder is missing: said before any input is read",
         L"--output none\\x.csv a.eps missing.ai",
         1,
         {"出力ファイル \"{d}\\none\\x.csv\" に書き込めません。フォルダー \"{d}\\none\" "
          "が見つかりません。"},
         {},
         {},
         Case::Out::File,
         true},
        {"an output past 260 characters",
         L"--output {long}\\report.csv a.eps",
         0,
         {},
         {},
         {deepRel + L"\\report.csv"}},
        {"a folder with a subfolder past 260 characters loses nothing",
         L"tree",
         0,
         {},
         {"a.eps,,CS6\r\n", "deep.ai,,CS6\r\n", "c.eps,,CS6\r\n"}},
        {"names with a trailing dot or space show the file inspected",
         L"a.eps. \"b.ai \"",
         0,
         {},
         {"a.eps,,CS6\r\n", "b.ai,\"Adobe Illustrator CC\",\r\n"}},
        {"paths in Windows' own forms are shown plainly",
         L"\\\\?\\{d}\\missing.ai \\\\.\\pipe\\nosuch a.eps",
         1,
         {"ファイル \"{d}\\missing.ai\" を開けません。指定されたファイルが見つかりません。",
          "ファイル \"\\\\.\\pipe\\nosuch\" を開けません。名前付きパイプは調べられません。"},
         {"a.eps,,CS6\r\n"}},
        {"an output another program holds says so",
         L"--output out.csv a.eps",
         1,
         {"出力ファイル \"{d}\\out.csv\" に書き込めません。プロセスはファイルにアクセスできません。"
          "別のプロセスが使用中です。"},
         {},
         {},
         Case::Out::File,
         false,
         true},
    };
    // Messages go to a redirected standard error in the ANSI code page.
    const auto acp = pf::codePage(static_cast<int>(GetACP()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path fixture = dir.path() / "f", io = dir.path() / "io";
        fs::create_directories(fixture);
        fs::create_directories(io);
        makeFixture(fixture);
        std::map<std::wstring, std::string> before, after;
        snapshot(fixture, L"", before);
        const std::wstring d = fixture.native();
        std::wstring args = replaceAll(c.args, L"{long}", d + L"\\" + deepRel);
        args = replaceAll(args, L"{d}", d);

        HANDLE out = nullptr, held = INVALID_HANDLE_VALUE;
        if (c.out == Case::Out::AppendInput)
            out = inheritable(fixture / "a.eps", FILE_APPEND_DATA, OPEN_EXISTING);
        if (c.out == Case::Out::ReadWriteInput)
            out = inheritable(fixture / "a.eps", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
        if (c.hold)
            held = CreateFileW((fixture / "out.csv").c_str(), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        const Outcome r = run(fixture, io, args, out);
        if (out) CloseHandle(out);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

        EXPECT_EQ(r.status, c.status) << r.err;
        std::string all;
        for (const std::string& said : c.says) {
            const std::wstring w = replaceAll(wide(said), L"{d}", d);
            const std::string text = morvane::encode(*acp, std::u16string(w.begin(), w.end()));
            all += text + "\r\n";
            const auto at = r.err.find(text);
            EXPECT_NE(at, std::string::npos) << "want: " << text << "\ngot: " << r.err;
            if (at != std::string::npos) {
                EXPECT_EQ(r.err.find(text, at + 1), std::string::npos) << "said twice";
            }
        }
        if (c.says.empty()) {
            EXPECT_EQ(r.err, "");
        }
        if (c.onlySays) {
            EXPECT_EQ(r.err, all);
        }
        for (const std::string& row : c.rows) {
            const auto at = r.out.find(row);
            EXPECT_NE(at, std::string::npos) << r.out;
            if (at != std::string::npos) {
                EXPECT_EQ(r.out.find(row, at + 1), std::string::npos) << "twice: " << r.out;
            }
        }

        snapshot(fixture, L"", after);
        for (const std::wstring& w : c.written) before.erase(w), after.erase(w);
        EXPECT_EQ(after, before) << "something on disk changed";
        removeTree(fixture);
    }
}
