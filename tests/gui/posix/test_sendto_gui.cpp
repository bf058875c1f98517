// The Send To check box on the real Linux registration, in a temporary data home.
#include <QCheckBox>
#include <cstdlib>

#include "gui_support.hpp"

namespace morvane::test {
namespace {

namespace fs = std::filesystem;

// Points the registration at a temporary data home for one test.
struct DataHome {
    TempDir dir;
    std::string oldHome, oldData;
    DataHome() {
        if (const char* h = std::getenv("HOME")) oldHome = h;
        if (const char* d = std::getenv("XDG_DATA_HOME")) oldData = d;
        ::setenv("HOME", dir.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    }
    ~DataHome() {
        ::setenv("HOME", oldHome.c_str(), 1);
        if (oldData.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    }
    fs::path file(const char* rel) const { return dir.path() / "data" / rel; }
};

const char* const kFiles[] = {"kio/servicemenus/morvane.desktop", "nautilus/scripts/Morvane",
                              "Thunar/sendto/morvane.desktop", "nemo/actions/morvane.nemo_action"};

TEST(SendToBox, RoundTripOnTheRealRegistration) {
    DataHome home;
    {
        Harness h;
        TF_main w(h.realSendToOptions());
        EXPECT_FALSE(w.sendToBox()->isChecked());
        for (const char* f : kFiles) EXPECT_FALSE(fs::exists(home.file(f))) << f;
    }
    // One stale file from an older copy: ticked at start, and every file now names us.
    fs::create_directories(home.file("kio/servicemenus"));
    writeAll(home.file(kFiles[0]), "[Desktop Entry]\nExec=/old/place/morvane %F\n");
    Harness h;
    TF_main w(h.realSendToOptions());
    EXPECT_TRUE(w.sendToBox()->isChecked());
    const std::string exe = platform::executablePath().string();
    for (const char* f : kFiles) {
        ASSERT_TRUE(fs::is_regular_file(home.file(f))) << f;
        EXPECT_EQ(readAll(home.file(f)).find("/old/place"), std::string::npos) << f;
    }
    EXPECT_NE(readAll(home.file("nautilus/scripts/Morvane")).find(exe), std::string::npos);
    // Unticking removes the registration whole.
    w.sendToBox()->click();
    EXPECT_FALSE(w.sendToBox()->isChecked());
    for (const char* f : kFiles) EXPECT_FALSE(fs::exists(home.file(f))) << f;
}

TEST(SendToBox, AFolderInThePlaceOfTheRegistrationCountsAsAbsent) {
    DataHome home;
    fs::create_directories(home.file(kFiles[1]));
    Harness h;
    TF_main w(h.realSendToOptions());
    EXPECT_FALSE(w.sendToBox()->isChecked());
    EXPECT_TRUE(fs::is_directory(home.file(kFiles[1])));
    EXPECT_TRUE(h.dialogs.of("critical").empty());
}

}  // namespace
}  // namespace morvane::test
