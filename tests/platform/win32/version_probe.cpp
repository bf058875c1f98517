// Prints the version line the about box would show for this executable.
#include <cstdio>
#include <string>

#include "platform/platform.hpp"

int main() {
    const auto v = morvane::platform::versionString();
    const std::string line = !v           ? "Version nothing"
                             : v->empty() ? "Version:0.0.0"
                                          : "Version " + morvane::toUtf8(*v);
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
}
