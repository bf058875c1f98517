// The command line and the console on POSIX: arguments are bytes, output is bytes.
#include "platform/platform.hpp"

#include <cstdio>

namespace morvane::platform {

std::vector<Path> programArguments(int argc, char** argv, const std::vector<std::u16string>&) {
    return std::vector<Path>(argv + 1, argv + argc);
}

std::string argumentUtf8(const Path& argument) { return argument.native(); }

void writeErrorLine(const std::string& utf8) { std::fputs((utf8 + "\n").c_str(), stderr); }

void writeOutput(const std::string& utf8) { std::fputs(utf8.c_str(), stdout); }

void setBinaryStdout() {}

}  // namespace morvane::platform
