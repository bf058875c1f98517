// The freedesktop Send To registration: one small action file per file manager.
#pragma once

#include "platform/platform.hpp"

#include <string>
#include <vector>

namespace morvane::platform::sendto::detail {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
Path dataHome();
// Every file of the registration, under the data home.
std::vector<Path> registrationFiles();
// write() for a given program path, so tests can use a path with hostile characters.
void writeFor(const Path& executable);

}  // namespace morvane::platform::sendto::detail
