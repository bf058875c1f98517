// Helpers shared by the POSIX backend's files.
#pragma once

#include <sys/types.h>

#include <string_view>

#include "platform/platform.hpp"

namespace morvane::platform::posix {

// Writes bytes to a temporary file in target's folder with the given mode, flushed to
// disk, then renames it over target and syncs the folder: a reader never sees half a
// file, a failure leaves no temporary file, and what a killed save left is removed by
// the next. 0, or the errno of the step that failed.
int replaceFile(const Path& target, std::string_view bytes, mode_t mode);

}  // namespace morvane::platform::posix
