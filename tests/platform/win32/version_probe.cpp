// Prints the version line of an executable that carries no version record.
#include <cstdio>
#include <string>

#include "platform/platform.hpp"

int main() {
    const auto v = morvane::platform::versionString();
    const std::string line = v ? "Version " + morvane::toUtf8(*v) : "Version nothing";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
}
