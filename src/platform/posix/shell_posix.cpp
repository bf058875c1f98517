// The shell on POSIX: the build's version and the desktop's URL handler.
#include "platform/platform.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace morvane::platform {

// POSIX executables carry no version record: the build's own version stands in.
std::optional<std::u16string> versionString() {
#ifdef MORVANE_VERSION
    return fromUtf8(MORVANE_VERSION);
#else
    return std::nullopt;
#endif
}

namespace {

// Starts a program with its arguments, no shell between, its output going nowhere; -1
// when it cannot be started.
pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&quiet);
    return rc == 0 ? pid : -1;
}

// The program's exit status, or -1.
int wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file URI: every byte but the unreserved ones and '/' percent-encoded (a comma
// would split dbus-send's array).
std::string fileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

void openUrl(std::u16string_view url) {
    // No shell: the URL is one argument whatever it holds. Failure is not reported.
    const pid_t pid = spawn({"xdg-open", toUtf8(url)});
    if (pid < 0) return;
    // xdg-open may run as long as the browser does; reap it without blocking the caller.
    std::thread([pid] { wait(pid); }).detach();
}

void removeEmptyUserKey(std::u16string_view) {}

std::u16string settingsLocation() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is to be ignored.
    const std::string folder = config && *config == '/' ? config
                               : home                   ? std::string(home) + "/.config"
                                                        : std::string(".config");
    return fromUtf8(folder + "/Morvane/Morvane.conf");
}

void showInFolder(const Path& file) {
    const Path full = std::filesystem::absolute(file);
    // The freedesktop file manager interface selects the file (Dolphin, Files, Nemo,
    // Thunar); without one the folder opens in the desktop's handler.
    std::thread([full] {
        const pid_t pid =
            spawn({"dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                   "--dest=org.freedesktop.FileManager1", "--type=method_call",
                   "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                   "array:string:" + fileUri(full.string()), "string:"});
        if (pid >= 0 && wait(pid) == 0) return;
        const pid_t open = spawn({"xdg-open", fileUri(full.parent_path().string())});
        if (open >= 0) wait(open);
    }).detach();
}

}  // namespace morvane::platform
