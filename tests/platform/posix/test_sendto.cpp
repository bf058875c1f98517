// The freedesktop Send To registration, in a temporary data home. The launch tests run the
// written files the way each file manager does, against a fake program that records argv.
#include "platform/platform.hpp"
#include "platform/posix/sendto_posix.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace morvane;
namespace sendto = morvane::platform::sendto;

namespace {

using Args = std::vector<std::string>;

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Key-file string unescaping; any other escape is invalid and fails the test.
std::string keyFileUnescape(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            out += v[i];
            continue;
        }
        if (++i == v.size()) {
            ADD_FAILURE() << "value ends in a backslash: " << v;
            break;
        }
        switch (v[i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                ADD_FAILURE() << "invalid escape \\" << v[i] << " in " << v;
        }
    }
    return out;
}

// group -> key -> raw value
std::map<std::string, std::map<std::string, std::string>> readKeyFile(const fs::path& p) {
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::string group, line;
    const std::string text = test::readAll(p);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line.substr(1, line.find(']') - 1);
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << "not a key line in " << p << ": " << line;
            continue;
        }
        groups[group][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return groups;
}

// Word splitting by the rules GLib's g_shell_parse_argv applies after field codes are
// expanded; desktop-entry quoting is a subset of them.
Args splitWords(const std::string& s) {
    Args words;
    std::string cur;
    bool inWord = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(cur);
            cur.clear();
            inWord = false;
        } else if (c == '\'') {
            inWord = true;
            const auto close = s.find('\'', i + 1);
            if (close == std::string::npos) {
                ADD_FAILURE() << "unterminated ' in " << s;
                return words;
            }
            cur += s.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            inWord = true;
            for (++i;; ++i) {
                if (i >= s.size()) {
                    ADD_FAILURE() << "unterminated \" in " << s;
                    return words;
                }
                if (s[i] == '"') break;
                if (s[i] == '\\' && i + 1 < s.size() &&
                    std::string_view("$`\"\\\n").find(s[i + 1]) != std::string_view::npos) {
                    if (s[i + 1] != '\n') cur += s[i + 1];
                    ++i;
                } else {
                    cur += s[i];
                }
            }
        } else if (c == '\\' && i + 1 < s.size()) {
            inWord = true;
            if (s[++i] != '\n') cur += s[i];
        } else {
            inWord = true;
            cur += c;
        }
    }
    if (inWord) words.push_back(cur);
    return words;
}

// The desktop-entry Exec rules, strictly: inside double quotes only \" \` \$ \\ escapes and none
// of those four bare; outside quotes no reserved character; %% is '%' and %F stays a field code.
// KDE hands a line that breaks them to a shell, so a lenient parse would hide an injection.
Args parseDesktopExec(const std::string& exec) {
    Args args;
    std::string cur;
    bool inArg = false;
    auto percent = [&](std::size_t& i) {
        if (i + 1 < exec.size() && exec[i + 1] == '%') {
            cur += '%';
            ++i;
        } else if (i + 1 < exec.size() && exec[i + 1] == 'F') {
            cur += "%F";
            ++i;
        } else {
            ADD_FAILURE() << "stray % in " << exec;
        }
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == ' ') {
            if (inArg) args.push_back(cur);
            cur.clear();
            inArg = false;
        } else if (c == '"') {
            inArg = true;
            for (++i;; ++i) {
                if (i >= exec.size()) {
                    ADD_FAILURE() << "unterminated quote in " << exec;
                    return args;
                }
                const char q = exec[i];
                if (q == '"') break;
                if (q == '\\') {
                    const char n = i + 1 < exec.size() ? exec[i + 1] : '\0';
                    if (std::string_view("\"`$\\").find(n) == std::string_view::npos || n == '\0')
                        ADD_FAILURE() << "invalid escape in " << exec;
                    cur += n;
                    ++i;
                } else if (q == '`' || q == '$') {
                    ADD_FAILURE() << "bare " << q << " inside quotes in " << exec;
                    cur += q;
                } else if (q == '%') {
                    percent(i);
                } else {
                    cur += q;
                }
            }
        } else if (std::string_view("\t\n'\\><~|&;$*?#()`").find(c) != std::string_view::npos) {
            ADD_FAILURE() << "reserved character " << c << " outside quotes in " << exec;
        } else if (c == '%') {
            inArg = true;
            percent(i);
        } else {
            inArg = true;
            cur += c;
        }
    }
    if (inArg) args.push_back(cur);
    return args;
}

std::string shellEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (std::string_view(" \t\n'\"\\$`").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// Field codes as desktop-entry launchers expand them: %% is '%', %F the files.
std::string expandDesktopFieldCodes(const std::string& exec, const Args& files) {
    std::string out;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%' || i + 1 == exec.size()) {
            out += exec[i];
            continue;
        }
        const char code = exec[++i];
        if (code == '%') {
            out += '%';
        } else if (code == 'F') {
            for (std::size_t k = 0; k < files.size(); ++k)
                out += (k ? " " : "") + shellEscape(files[k]);
        } else {
            ADD_FAILURE() << "unexpected field code %" << code << " in " << exec;
        }
    }
    return out;
}

// Older Nemo: only the first '%' is examined; when it is not %F nothing is expanded.
std::string expandNemoTokens(const std::string& exec, const Args& files) {
    const auto pos = exec.find('%');
    if (pos == std::string::npos || exec.compare(pos, 2, "%F") != 0) return exec;
    std::string list;
    for (std::size_t k = 0; k < files.size(); ++k) list += (k ? " " : "") + shellEscape(files[k]);
    return exec.substr(0, pos) + list + expandNemoTokens(exec.substr(pos + 2), {});
}

// Runs argv in cwd and waits for it; the exit status.
int spawnWait(const Args& argv, const fs::path& cwd) {
    std::vector<char*> cargv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execvp(cargv[0], cargv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// What the fake program recorded: the path it was started as, then its arguments.
std::optional<Args> readRecord(const fs::path& log) {
    if (!fs::exists(log)) return std::nullopt;
    Args recorded;
    const std::string bytes = test::readAll(log);
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        recorded.push_back(bytes.substr(start, end - start));
    return recorded;
}

std::optional<Args> runRecorded(const Args& argv, const fs::path& cwd, const fs::path& log) {
    fs::remove(log);
    const int status = spawnWait(argv, cwd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " for " << argv[0];
    return readRecord(log);
}

class SendToTest : public ::testing::Test {
protected:
    test::TempDir tmp;
    fs::path home = tmp.path() / "home";
    fs::path data = tmp.path() / "data";
    fs::path log = tmp.path() / "argv.log";
    ScopedEnv homeEnv{"HOME", home.c_str()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", data.c_str()};
    ScopedEnv logEnv{"MORVANE_ARGV_LOG", log.c_str()};

    fs::path dolphin() const { return data / "kio/servicemenus/morvane.desktop"; }
    fs::path nautilus() const { return data / "nautilus/scripts/Morvane"; }
    fs::path thunar() const { return data / "Thunar/sendto/morvane.desktop"; }
    fs::path nemo() const { return data / "nemo/actions/morvane.nemo_action"; }
    std::vector<fs::path> all() const { return {dolphin(), nautilus(), thunar(), nemo()}; }

    // A stand-in for the program that records the path it was started as and its arguments.
    void makeFakeProgram(const fs::path& p) {
        fs::create_directories(p.parent_path());
        test::writeAll(p,
                       "#!/bin/sh\n"
                       "printf '%s\\000' \"$0\" \"$@\" > \"$MORVANE_ARGV_LOG.part\"\n"
                       "mv \"$MORVANE_ARGV_LOG.part\" \"$MORVANE_ARGV_LOG\"\n");
        fs::permissions(p, fs::perms::owner_all);
    }
};

// Paths a user's install could have, the hostile characters of each format among them.
const std::vector<std::string> kProgramNames = {
    "plain/morvane",
    "My Tools/Morvane App/morvane",
    "it's \"quoted\"/$HOME `id` $(id)/back\\slash\\\\/100% %F %f %%/morvane",
    "モルヴァーン ツール/tab\there;&|<>*?#~/morvane",
    "new\nline/morvane",
    "50% モルヴァーン\n'x'/morvane ",
};

}  // namespace

TEST_F(SendToTest, DataHomeFollowsXdgThenHome) {
    EXPECT_EQ(sendto::detail::dataHome(), data);
    EXPECT_EQ(platform::pathText(sendto::detail::dataHome()), sendto::folder());
    {
        ScopedEnv unset{"XDG_DATA_HOME", nullptr};
        EXPECT_EQ(sendto::detail::dataHome(), home / ".local/share");
    }
    {
        ScopedEnv relative{"XDG_DATA_HOME", "relative/data"};  // invalid by the XDG rules
        EXPECT_EQ(sendto::detail::dataHome(), home / ".local/share");
    }
}

TEST_F(SendToTest, RoundTripWritesEveryFileAndRemovesThem) {
    EXPECT_FALSE(sendto::exists());
    sendto::remove();  // nothing there: not an error
    sendto::write();
    EXPECT_TRUE(sendto::exists());
    for (const auto& p : all()) EXPECT_TRUE(fs::is_regular_file(p)) << p;
    // KDE and Nautilus only run their entries when executable.
    for (const auto& p : {dolphin(), nautilus()}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << p;
    }
    // Never an "Open With" handler: nothing in the applications folder.
    EXPECT_FALSE(fs::exists(data / "applications"));
    EXPECT_EQ(readKeyFile(dolphin())["Desktop Entry"]["MimeType"],
              "application/illustrator;image/x-eps;application/postscript;");
    // No temporary files left beside them.
    for (const auto& p : all()) EXPECT_EQ(test::entryCount(p.parent_path()), 1u) << p.parent_path();

    sendto::remove();
    EXPECT_FALSE(sendto::exists());
    for (const auto& p : all()) EXPECT_FALSE(fs::exists(p)) << p;
}

TEST_F(SendToTest, AnyOneFileCountsAsRegisteredAndRemoveTakesTheRest) {
    for (const auto& only : all()) {
        fs::create_directories(only.parent_path());
        test::writeAll(only, "left by another copy\n");
        EXPECT_TRUE(sendto::exists()) << only;
        sendto::write();  // start-up rewrite replaces it
        EXPECT_NE(test::readAll(only), "left by another copy\n");
        sendto::remove();
        EXPECT_FALSE(sendto::exists());
    }
}

TEST_F(SendToTest, DirectoriesInPlaceCountAsAbsentAndStay) {
    for (const auto& p : all()) fs::create_directories(p);
    EXPECT_FALSE(sendto::exists());
    sendto::write();  // fails quietly for each file
    sendto::remove();
    for (const auto& p : all()) EXPECT_TRUE(fs::is_directory(p)) << p;
    EXPECT_FALSE(sendto::exists());

    // One directory does not stop the other files.
    for (const auto& p : {dolphin(), thunar(), nemo()}) fs::remove(p);
    sendto::write();
    EXPECT_TRUE(sendto::exists());
    EXPECT_TRUE(fs::is_directory(nautilus()));
    EXPECT_TRUE(fs::is_regular_file(dolphin()));
}

TEST_F(SendToTest, UnusableDataHomeIsNotAnError) {
    test::writeAll(data, "a file where the folder should be");  // fails for root too
    EXPECT_NO_THROW(sendto::write());
    EXPECT_FALSE(sendto::exists());
    EXPECT_NO_THROW(sendto::remove());
}

// Dolphin and Thunar expand field codes, then split the line by desktop-entry quoting.
TEST_F(SendToTest, DesktopEntryExecStartsExactlyTheProgram) {
    const Args files = {"/x/a file.ai", "/x/it's $1 100%.eps"};
    for (const auto& name : kProgramNames) {
        SCOPED_TRACE(name);
        const fs::path program = tmp.path() / "bin" / name;
        makeFakeProgram(program);
        sendto::detail::writeFor(program);
        for (const auto& [file, group] : {std::pair{dolphin(), "Desktop Action morvane"},
                                          std::pair{thunar(), "Desktop Entry"}}) {
            const std::string exec = keyFileUnescape(readKeyFile(file)[group]["Exec"]);
            // The quoted program and the bare field code, nothing else. (Thunar's line runs
            // a path with '%' through a shell, which the launch below covers.)
            if (file == dolphin() || name.find('%') == std::string::npos) {
                EXPECT_EQ(parseDesktopExec(exec), (Args{program.native(), "%F"})) << exec;
            }
            const auto seen =
                runRecorded(splitWords(expandDesktopFieldCodes(exec, files)), tmp.path(), log);
            ASSERT_TRUE(seen) << file;
            Args expected{program.native()};
            expected.insert(expected.end(), files.begin(), files.end());
            EXPECT_EQ(*seen, expected) << file;
        }
    }
}

// The real GLib launcher (the one Thunar uses), where installed.
TEST_F(SendToTest, GioLaunchesThunarEntryWithTheProgram) {
    if (::access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio not installed";
    const Args files = {"/x/a file.ai", "/x/b$c'd.eps"};
    for (const auto& name : kProgramNames) {
        SCOPED_TRACE(name);
        const fs::path program = tmp.path() / "bin" / name;
        makeFakeProgram(program);
        sendto::detail::writeFor(program);
        Args argv{"/usr/bin/gio", "launch", thunar().native()};
        argv.insert(argv.end(), files.begin(), files.end());
        fs::remove(log);
        const int status = spawnWait(argv, tmp.path());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // gio returns before the program ends: wait for its record.
        for (int i = 0; i < 250 && !readRecord(log); ++i) ::usleep(20000);
        Args expected{program.native()};
        expected.insert(expected.end(), files.begin(), files.end());
        EXPECT_EQ(readRecord(log), expected);
    }
}

// Nemo reads the key, replaces its tokens in the raw line and splits it by shell rules.
TEST_F(SendToTest, NemoExecStartsExactlyTheProgram) {
    const Args files = {"/x/a file.ai", "/x/b.eps"};
    for (const auto& name : kProgramNames) {
        SCOPED_TRACE(name);
        const fs::path program = tmp.path() / "bin" / name;
        makeFakeProgram(program);
        sendto::detail::writeFor(program);
        const auto action = readKeyFile(nemo())["Nemo Action"];
        EXPECT_EQ(action.at("Selection"), "notnone");
        const std::string exec = keyFileUnescape(action.at("Exec"));
        const auto seen = runRecorded(splitWords(expandNemoTokens(exec, files)), tmp.path(), log);
        ASSERT_TRUE(seen) << exec;
        ASSERT_FALSE(seen->empty());
        EXPECT_EQ(seen->front(), program.native()) << exec;
        EXPECT_EQ(Args(seen->begin() + 1, seen->end()), files) << exec;
    }
}

// Nautilus runs the script in the folder shown, with the selected names relative to it.
TEST_F(SendToTest, NautilusScriptPassesAbsolutePaths) {
    const fs::path folder = tmp.path() / "work 'dir' $x";
    fs::create_directories(folder);
    const fs::path cwd = fs::canonical(folder);
    for (const auto& name : kProgramNames) {
        SCOPED_TRACE(name);
        const fs::path program = tmp.path() / "bin" / name;
        makeFakeProgram(program);
        sendto::detail::writeFor(program);
        const auto seen = runRecorded(
            {"/bin/sh", nautilus().native(), "a.ai", "sub dir/b c.eps", "/abs/x.ai", "-n.ai", "*"},
            folder, log);
        ASSERT_TRUE(seen);
        EXPECT_EQ(*seen, (Args{program.native(), (cwd / "a.ai").native(),
                               (cwd / "sub dir/b c.eps").native(), "/abs/x.ai",
                               (cwd / "-n.ai").native(), (cwd / "*").native()}));
        // Executed directly, as Nautilus does.
        EXPECT_EQ(runRecorded({nautilus().native()}, folder, log), (Args{program.native()}));
    }
    // From the root folder no doubled slash appears.
    const auto seen = runRecorded({"/bin/sh", nautilus().native(), "etc"}, "/", log);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->back(), "/etc");
}
