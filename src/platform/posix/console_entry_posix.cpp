// morvane-cli's entry on POSIX: the arguments' bytes as they are.
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    return morvane::platform::consoleMain(
        std::vector<morvane::platform::Path>(argv + 1, argv + argc));
}
