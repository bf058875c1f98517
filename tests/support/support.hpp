// Helpers shared by the test executables.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace morvane::test {

// The shared corpus folder, or empty when it is absent (tests then skip).
std::filesystem::path corpusDir();
std::filesystem::path dataDir();
// A fresh, empty temporary folder removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
std::string readAll(const std::filesystem::path& p);
// How many entries the folder holds (a temporary file left behind shows here).
std::size_t entryCount(const std::filesystem::path& folder);

// Code pages are always named: tests never depend on the machine's locale.
inline const CodePageTable& cp932() { return *platform::codePage(932); }
inline const CodePageTable& cp1252() { return *platform::codePage(1252); }
void writeAll(const std::filesystem::path& p, std::string_view bytes);

// What the Error that f throws says, or "(no error)".
std::string errorOf(auto&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace morvane::test

#define MORVANE_REQUIRE_CORPUS()                                             \
    do {                                                                     \
        if (::morvane::test::corpusDir().empty())                            \
            GTEST_SKIP() << "shared corpus not found at " MORVANE_CORPUS_DIR \
                            " (set MORVANE_CORPUS_DIR)";                     \
    } while (0)
