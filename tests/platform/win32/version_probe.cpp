// Prints the version line the about box would show for this executable.
#include <cstdio>
#include <string>

#include "platform/platform.hpp"

int main() {
    namespace pf = morvane::platform;
    const std::string line = morvane::toUtf8(pf::versionLabel(pf::versionString()));
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
}
