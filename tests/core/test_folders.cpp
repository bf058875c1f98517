// A folder as a batch takes it: its .ai and .eps files, in one order on every system.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "inspect/batch.hpp"
#include "support.hpp"

using namespace morvane;
namespace fs = std::filesystem;

namespace {

// The paths below `base`, with '/' between names, as UTF-8.
std::vector<std::string> below(const fs::path& base, const std::vector<platform::Path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) {
        std::string s;
        for (const auto& part : p.lexically_relative(base))
            s += (s.empty() ? "" : "/") + toUtf8(platform::pathText(part));
        out.push_back(s);
    }
    return out;
}

fs::path named(const fs::path& folder, std::u16string_view name) {
    return folder / platform::pathFromText(name);
}

}  // namespace

// Name by name, each by its UTF-16 code units: capitals first, a folder's files where its
// name sorts, a character beyond U+FFFF (a surrogate pair) before U+FF21, as Windows
// sorts it, though its UTF-8 bytes come after.
TEST(ExpandFolders, FilesOfEveryFolderInOneOrder) {
    test::TempDir dir;
    const fs::path root = dir.path() / "in";
    for (const char* sub : {"a", "a b", "d.ai", "empty", "Z"}) fs::create_directories(root / sub);
    for (const char* file : {"a.ai", "b.AI", "A.EPS", "c.Eps", "a/x.ai", "a b/y.eps",
                             "d.ai/inside.ai", "Z/z.ai", "notes.txt", "a.ai.bak", "ai"})
        test::writeAll(root / file, "%!PS-Adobe-3.0\n");
    for (const std::u16string_view name :
         {std::u16string_view(u"Ａ.ai"), std::u16string_view(u"😀.ai"),
          std::u16string_view(u"日本語.eps")})
        test::writeAll(named(root, name), "%!PS-Adobe-3.0\n");

    std::vector<std::string> unreadable;
    const auto files =
        expandFolders({root}, [&](const Error& e) { unreadable.push_back(e.what()); });
    EXPECT_EQ(below(root, files),
              (std::vector<std::string>{"A.EPS", "Z/z.ai", "a/x.ai", "a b/y.eps", "a.ai", "b.AI",
                                        "c.Eps", "d.ai/inside.ai", "日本語.eps", "😀.ai", "Ａ.ai"}));
    EXPECT_TRUE(unreadable.empty());
}

// Paths that are no folder stay as they are, in their place; a folder given twice is walked
// twice; a missing folder is a missing file, for the inspection to report.
TEST(ExpandFolders, OtherPathsStayWhereTheyAre) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "f");
    test::writeAll(dir.path() / "f" / "a.ai", "x");
    test::writeAll(dir.path() / "notes.txt", "x");
    const std::vector<platform::Path> given = {dir.path() / "missing", dir.path() / "f",
                                               dir.path() / "notes.txt", dir.path() / "f"};
    int calls = 0;
    EXPECT_EQ(below(dir.path(), expandFolders(given, [&](const Error&) { ++calls; })),
              (std::vector<std::string>{"missing", "f/a.ai", "notes.txt", "f/a.ai"}));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(expandFolders({}), std::vector<platform::Path>{});
}
