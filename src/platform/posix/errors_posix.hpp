// The host's error numbers as Windows' codes, so every message reads as on Windows.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace morvane::platform::detail {

// Windows' code for errno `err` on `path` (ENOENT is 2 or 3 by whether the folder exists).
// Every errno gets a code the program has a Japanese reason for.
long windowsCode(int err, const Path& path);
// The Japanese reason for errno `err` on `path`.
std::string errnoReason(int err, const Path& path);

}  // namespace morvane::platform::detail
