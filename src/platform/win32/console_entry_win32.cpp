// morvane-cli's entry on Windows: the wide arguments, whatever the ANSI code page.
#include "platform/platform.hpp"

int wmain(int argc, wchar_t** argv) {
    return morvane::platform::consoleMain(
        std::vector<morvane::platform::Path>(argv + 1, argv + argc));
}
