// The shell on POSIX: the build's version and the desktop's URL handler.
#include "platform/platform.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <string>
#include <thread>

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

void openUrl(std::u16string_view url) {
    std::string arg = toUtf8(url);
    char name[] = "xdg-open";
    char* argv[] = {name, arg.data(), nullptr};
    pid_t pid = 0;
    // No shell: the URL is one argument whatever it holds. Failure is not reported.
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
    // xdg-open may run as long as the browser does; reap it without blocking the caller.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace morvane::platform
