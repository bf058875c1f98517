// Files that are not what they seem: devices, pipes, sockets, the process's own streams,
// folders without write permission and saves killed half-way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <thread>

#include "platform/platform.hpp"
#include "platform/posix/errors_posix.hpp"
#include "posix_test_support.hpp"
#include "support.hpp"

using namespace morvane;
namespace pf = morvane::platform;
namespace fs = std::filesystem;
using test::asUnprivileged;
using test::entryCount;
using test::errorOf;
using test::TempDir;

namespace {

// Fails the test (by SIGALRM) instead of hanging it when a call blocks.
struct Deadline {
    explicit Deadline(unsigned seconds) { ::alarm(seconds); }
    ~Deadline() { ::alarm(0); }
};

}  // namespace

// Every errno a file operation can give has a Japanese reason: no strerror English.
TEST(PosixReasons, EveryErrorNumberHasAJapaneseReason) {
    const std::regex latin("[A-Za-z]");
    for (int err = 1; err < 134; ++err) {
        std::string reason = pf::detail::errnoReason(err, "/tmp/x");
        ASSERT_FALSE(reason.empty()) << err;
        for (const char* allowed : {"I/O", "CRC"})
            if (const auto at = reason.find(allowed); at != std::string::npos)
                reason.erase(at, std::strlen(allowed));
        EXPECT_FALSE(std::regex_search(reason, latin)) << err << ": " << reason;
    }
    EXPECT_EQ(pf::detail::errnoReason(ENOSPC, "/x"), "ディスクに十分な空き領域がありません。");
    EXPECT_EQ(pf::detail::errnoReason(ELOOP, "/x"), "システムはファイル名を解決できません。");
    EXPECT_EQ(pf::textFileMessage(112, "/x"), "ディスクに十分な空き領域がありません。");
}

// Pipes, devices, sockets and folders are refused at once, naming the file and what it is.
TEST(PosixFiles, InputThatIsNoRegularFileIsRefusedAtOnce) {
    TempDir dir;
    const fs::path fifo = dir.path() / "pipe.ai";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socket = dir.path() / "socket.eps";
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const fs::path link = dir.path() / "zero.ai";
    fs::create_symlink("/dev/zero", link);

    const std::pair<fs::path, std::string> cases[] = {
        {fifo, "名前付きパイプは調べられません。"},
        {"/dev/zero", "デバイスは調べられません。"},
        {"/dev/urandom", "デバイスは調べられません。"},
        {"/dev/null", "デバイスは調べられません。"},
        {link, "デバイスは調べられません。"},
        {socket, "ソケットは調べられません。"},
        {dir.path(), "指定されたパスはフォルダーです。"},
        {"/proc/self/status", "システムのファイルは調べられません。"},
    };
    Deadline deadline(20);
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { pf::InputFile::open(c.first); }),
                  "ファイル \"" + c.first.string() + "\" を開けません。" + c.second);
    ::close(s);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(PosixFiles, TextFilesAreNeverReadFromADevice) {
    Deadline deadline(20);
    EXPECT_EQ(errorOf([] { pf::readTextFileBytes("/dev/zero"); }), "デバイスは読み込めません。");
    // A pipe is read to its end (a shell's "<(...)"); with no writer that is at once.
    TempDir dir;
    const fs::path fifo = dir.path() / "mrv.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(pf::readTextFileBytes(fifo), "");
}

// Scripts name /dev/null for "no file"; no other device or file is taken for it.
TEST(PosixFiles, OnlyTheNullDeviceIsTheNullDevice) {
    TempDir dir;
    test::writeAll(dir.path() / "null", "");
    const fs::path link = dir.path() / "to-null";
    fs::create_symlink("/dev/null", link);
    const std::pair<fs::path, bool> cases[] = {
        {"/dev/null", true},          {link, true},
        {"/dev/zero", false},         {"/dev/tty", false},
        {dir.path() / "null", false}, {dir.path(), false},
        {"/no/such/null", false},
    };
    for (const auto& [path, null] : cases) EXPECT_EQ(pf::isNullDevice(path), null) << path;
}

// A device or pipe given as the target is written to, never replaced by a file.
TEST(PosixFiles, DevicesAndPipesAreWrittenNotReplaced) {
    Deadline deadline(20);
    pf::writeFileAtomic("/dev/null", "a,b\r\n");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(errorOf([] { pf::writeFileAtomic("/dev/full", "a,b\r\n"); }),
              "ディスクに十分な空き領域がありません。");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    TempDir dir;
    const fs::path fifo = dir.path() / "out.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody reads: an error at once, not a wait.
    EXPECT_EQ(errorOf([&] { pf::writeFileAtomic(fifo, "x"); }), "デバイスの準備ができていません。");
    std::string got;
    std::thread reader([&] { got = test::readAll(fifo); });
    // The reader opens the pipe when it gets to it: try until it is there.
    std::string error;
    for (int i = 0; i < 200; ++i) {
        error = errorOf([&] { pf::writeFileAtomic(fifo, "a,b\r\n"); });
        if (error == "(no error)") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_EQ(error, "(no error)");
    EXPECT_EQ(got, "a,b\r\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

// /dev/stdout and its kin write into the stream the process has, at its end.
TEST(PosixFiles, TheProcessOwnStreamsAreWrittenAtTheirEnd) {
    TempDir dir;
    const fs::path log = dir.path() / "log.csv";
    test::writeAll(log, "earlier\r\n");
    struct stat before {};
    ::stat(log.c_str(), &before);
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    pf::writeFileAtomic("/dev/fd/" + std::to_string(fd), "a,b\r\n");
    pf::writeFileAtomic("/proc/self/fd/" + std::to_string(fd), "c\r\n");
    ::close(fd);
    EXPECT_EQ(test::readAll(log), "earlier\r\na,b\r\nc\r\n");
    struct stat st {};
    ::stat(log.c_str(), &st);
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

// What a killed save left is removed by the next save of that file; nothing else is.
TEST(PosixFiles, NextSaveRemovesWhatAKilledSaveLeft) {
    TempDir dir;
    const fs::path file = dir.path() / "mrv.ini";
    test::writeAll(file, "old\r\n");
    const auto gone = static_cast<std::uint32_t>([] {
        const pid_t p = ::fork();
        if (p == 0) ::_exit(0);
        ::waitpid(p, nullptr, 0);
        return p;
    }());
    const std::string stale = pf::detail::temporaryName(gone, 1);
    const std::string others[] = {
        pf::detail::temporaryName(static_cast<std::uint32_t>(::getppid()), 1),  // alive
        pf::detail::temporaryName(static_cast<std::uint32_t>(::getpid()), 1),   // this one
        "~mrvnotes-final.tmp",
        "~mrv1234-report.tmp",
        ".mrv.ini~mrv" + std::to_string(gone) + ".a1B2c3",
        "mrv.ini.bak"};
    test::writeAll(dir.path() / stale, "half");
    for (const auto& n : others) test::writeAll(dir.path() / n, "keep");
    // Named as a leftover, but no plain file: a link (to a file of the user's) and a folder.
    test::writeAll(dir.path() / "notes.txt", "keep");
    fs::create_symlink("notes.txt", dir.path() / pf::detail::temporaryName(gone, 2));
    fs::create_directory(dir.path() / pf::detail::temporaryName(gone, 3));
    pf::writeFileAtomic(file, "new\r\n");
    EXPECT_EQ(test::readAll(file), "new\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / stale));
    for (const auto& n : others) EXPECT_TRUE(fs::exists(dir.path() / n)) << n;
    EXPECT_TRUE(fs::is_symlink(dir.path() / pf::detail::temporaryName(gone, 2)));
    EXPECT_TRUE(fs::is_directory(dir.path() / pf::detail::temporaryName(gone, 3)));
    EXPECT_EQ(test::readAll(dir.path() / "notes.txt"), "keep");
}

// A save killed while it writes leaves the old file whole; where the system has unnamed
// files there is nothing else, and elsewhere the next save removes what is left.
TEST(PosixFiles, SaveKilledWhileWritingLeavesNothingBehind) {
    TempDir dir;
    const fs::path file = dir.path() / "export.csv";
    test::writeAll(file, "old\r\n");
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string big(std::size_t(16) << 20, 'x');
        pf::writeFileAtomic(file, big);
        ::_exit(0);
    }
    // Killed once it has a file open in the folder, whatever its name.
    const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
    for (bool writing = false; !writing;) {
        std::error_code ec;
        for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec))
            if (fs::read_symlink(it->path(), ec).string().rfind(dir.path().string(), 0) == 0)
                writing = true;
        if (ec && !fs::exists(fds)) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it could be killed";
    EXPECT_EQ(test::readAll(file), "old\r\n");
#ifdef O_TMPFILE
    if (const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600); probe >= 0) {
        ::close(probe);
        EXPECT_EQ(entryCount(dir.path()), 1u) << "temporary file left behind";
    }
#endif
    pf::writeFileAtomic(file, "new\r\n");
    EXPECT_EQ(test::readAll(file), "new\r\n");
    EXPECT_EQ(entryCount(dir.path()), 1u) << "temporary file left behind";
}

// The replacement keeps the file's mode, its links and syncs the folder; a writable file
// in a folder that takes no new file is written where it is.
TEST(PosixFiles, ReplacementKeepsModeAndLinksAndFallsBackToWritingInPlace) {
    TempDir dir;
    const fs::path real = dir.path() / "real.ini";
    test::writeAll(real, "old\r\n");
    ::chmod(real.c_str(), 0640);
    const fs::path link = dir.path() / "mrv.ini";
    fs::create_symlink(real, link);
    pf::writeFileAtomic(link, "new\r\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::readAll(real), "new\r\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    const fs::path writable = locked / "mrv.ini", readOnly = locked / "ro.ini";
    test::writeAll(writable, "old,list\r\n");
    test::writeAll(readOnly, "old,list\r\n");
    ::chmod(writable.c_str(), 0666);
    ::chmod(readOnly.c_str(), 0444);
    ::chmod(locked.c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);
    const std::string said = asUnprivileged([&] {
        return errorOf([&] { pf::writeFileAtomic(writable, "new\r\n"); }) + "|" +
               errorOf([&] { pf::writeFileAtomic(readOnly, "new\r\n"); });
    });
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(said, "(no error)|ファイルへのアクセスが拒否されました");
    EXPECT_EQ(test::readAll(writable), "new\r\n");
    EXPECT_EQ(test::readAll(readOnly), "old,list\r\n");
    EXPECT_EQ(entryCount(locked), 2u);
}

TEST(PosixCodePage, AnUnsupportedSettingIsReportedOnce) {
    const char* old = std::getenv("MORVANE_CODEPAGE");
    const std::string saved = old ? old : "";
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    ::setenv("MORVANE_CODEPAGE", "65001", 1);
    EXPECT_EQ(pf::ansiCodePage(), 932);
    EXPECT_EQ(
        pf::codePageSettingWarning(),
        "環境変数 MORVANE_CODEPAGE の \"65001\" は対応しているコード ページの番号ではありません。"
        "コード ページ 932 を使います。");
    ::setenv("MORVANE_CODEPAGE", "1251", 1);
    EXPECT_EQ(pf::codePageSettingWarning(), "");
    old ? ::setenv("MORVANE_CODEPAGE", saved.c_str(), 1) : ::unsetenv("MORVANE_CODEPAGE");
    ::unsetenv("LC_ALL");
}

TEST(PosixFiles, SameFileHoweverSpelt) {
    TempDir dir;
    const fs::path a = dir.path() / "a.ai", b = dir.path() / "b.ai";
    test::writeAll(a, "x");
    test::writeAll(b, "x");
    fs::create_hard_link(a, dir.path() / "hard.ai");
    fs::create_symlink(a, dir.path() / "soft.ai");
    const pf::Same yes = pf::Same::Yes, no = pf::Same::No;
    EXPECT_EQ(pf::sameFile(a, dir.path() / "hard.ai"), yes);
    EXPECT_EQ(pf::sameFile(dir.path() / "soft.ai", a), yes);
    EXPECT_EQ(pf::sameFile(dir.path() / "." / "a.ai", a), yes);
    EXPECT_EQ(pf::sameFile(a, b), no);
    EXPECT_EQ(pf::sameFile(a, dir.path() / "missing.ai"), no);
    EXPECT_EQ(pf::sameFile(dir.path() / "missing.ai", dir.path() / "missing.ai"), no);
    EXPECT_EQ(pf::sameFile(dir.path(), dir.path()), no);
}
