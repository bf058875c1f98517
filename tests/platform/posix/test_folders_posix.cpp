// Folders on POSIX: what a walk sees of each entry, links never followed, unreadable and
// too deep folders reported, and the output's path checked before anything is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "inspect/batch.hpp"
#include "posix_test_support.hpp"
#include "support.hpp"

using namespace morvane;
namespace pf = morvane::platform;
namespace fs = std::filesystem;
using test::TempDir;

namespace {

std::vector<std::string> names(const std::vector<pf::Path>& paths, const fs::path& base) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.lexically_relative(base).string());
    return out;
}

}  // namespace

TEST(PosixFolders, EntriesByKindWithoutFollowingLinks) {
    TempDir dir;
    test::writeAll(dir.path() / "a.ai", "x");
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink("a.ai", dir.path() / "to-file.ai");
    fs::create_symlink("sub", dir.path() / "to-folder");
    fs::create_symlink("nowhere", dir.path() / "dangling.eps");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.ai").c_str(), 0644), 0);
    using Kind = pf::FolderEntry::Kind;
    const pf::FolderListing listing = pf::listFolder(dir.path(), false);
    std::map<std::string, Kind> kinds;
    for (const auto& e : listing.entries) kinds[e.name] = e.kind;
    EXPECT_EQ(kinds, (std::map<std::string, Kind>{{"a.ai", Kind::File},
                                                  {"sub", Kind::Folder},
                                                  {"to-file.ai", Kind::Link},
                                                  {"to-folder", Kind::Link},
                                                  {"dangling.eps", Kind::Link},
                                                  {"pipe.ai", Kind::Other}}));
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(listing.device, static_cast<std::uint64_t>(st.st_dev));
    EXPECT_EQ(listing.index, static_cast<std::uint64_t>(st.st_ino));
    // A folder met on a walk that is a link is not read; one the user named is.
    EXPECT_NE(test::errorOf([&] { pf::listFolder(dir.path() / "to-folder", false); }),
              "(no error)");
    EXPECT_TRUE(pf::listFolder(dir.path() / "to-folder", true).entries.empty());
    EXPECT_TRUE(pf::isFolder(dir.path() / "to-folder"));
    EXPECT_FALSE(pf::isFolder(dir.path() / "a.ai"));
}

// A link back up is never followed, so each file comes once; a link named .ai or .eps is
// listed for the inspection to say what it is; a pipe is not.
TEST(PosixFolders, ALinkLoopGivesEachFileOnce) {
    TempDir dir;
    const fs::path root = dir.path() / "in";
    fs::create_directories(root / "sub" / "deeper");
    test::writeAll(root / "a.ai", "x");
    test::writeAll(root / "sub" / "b.eps", "x");
    test::writeAll(root / "sub" / "deeper" / "c.ai", "x");
    fs::create_symlink("..", root / "sub" / "up");
    fs::create_symlink("../..", root / "sub" / "deeper" / "top");
    fs::create_symlink("loop.ai", root / "loop.ai");
    ASSERT_EQ(::mkfifo((root / "pipe.eps").c_str(), 0644), 0);
    int unreadable = 0;
    EXPECT_EQ(names(expandFolders({root}, [&](const Error&) { ++unreadable; }), root),
              (std::vector<std::string>{"a.ai", "loop.ai", "sub/b.eps", "sub/deeper/c.ai"}));
    EXPECT_EQ(unreadable, 0);
}

// A folder the walk cannot read is reported by name, once, and the walk goes on past it;
// so is one too deep for the system's paths.
TEST(PosixFolders, UnreadableAndTooDeepFoldersAreReportedAndPassed) {
    TempDir dir;
    const fs::path root = dir.path() / "in";
    fs::create_directories(root / "b-locked" / "inside");
    test::writeAll(root / "a.ai", "x");
    test::writeAll(root / "b-locked" / "hidden.ai", "x");
    test::writeAll(root / "c.eps", "x");
    // d-deep/x/x/... beyond PATH_MAX, made a level at a time.
    fs::create_directory(root / "d-deep");
    int fd = ::open((root / "d-deep").c_str(), O_RDONLY | O_DIRECTORY);
    const std::string level(200, 'x');
    for (int i = 0; i < 25 && fd >= 0; ++i) {
        ::mkdirat(fd, level.c_str(), 0755);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(::openat(fd, "lost.ai", O_WRONLY | O_CREAT, 0644));
    ::close(fd);
    ::chmod((root / "b-locked").c_str(), 0);

    // Root reads any folder: the walk runs as nobody, in a child.
    const std::string got = test::asUnprivileged([&] {
        std::string out;
        for (const auto& p : expandFolders(
                 {root}, [&](const Error& e) { out += std::string("! ") + e.what() + "\n"; }))
            out += p.lexically_relative(root).string() + "\n";
        return out;
    });
    ::chmod((root / "b-locked").c_str(), 0755);

    // The folders as the walk met them, then the files.
    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(got.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 4u) << got;
    EXPECT_EQ(lines[0], "! フォルダー \"" + root.string() +
                            "/b-locked\" を読み込めません。アクセスが拒否されました。");
    EXPECT_EQ(lines[1].rfind("! フォルダー \"" + root.string() + "/d-deep/" + level + "/", 0), 0u);
    EXPECT_TRUE(lines[1].ends_with("\" を読み込めません。指定されたパスが見つかりません。"));
    EXPECT_EQ(lines[2], "a.ai");
    EXPECT_EQ(lines[3], "c.eps");
}

TEST(PosixFiles, OutputPathCheckedBeforeAnythingIsRead) {
    TempDir dir;
    test::writeAll(dir.path() / "file", "x");
    fs::create_directory(dir.path() / "folder");
    const struct {
        fs::path path;
        std::string says;
    } cases[] = {
        {dir.path() / "new.csv", "(no error)"},
        {dir.path() / "file", "(no error)"},
        {"/dev/null", "(no error)"},
        {dir.path() / "none" / "x.csv",
         "フォルダー \"" + (dir.path() / "none").string() + "\" が見つかりません。"},
        {dir.path() / "file" / "x.csv",
         "フォルダー \"" + (dir.path() / "file").string() + "\" が見つかりません。"},
        {dir.path() / "folder", "指定されたパスはフォルダーです。"},
        {dir.path() / std::string(256, 'n'), "ファイル名または拡張子が長すぎます。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::errorOf([&] { pf::checkOutputPath(c.path); }), c.says) << c.path;
}
