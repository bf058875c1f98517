// A view written as comma-separated lines, heading first, the trailing empty row last.
#pragma once

#include <string>

#include "base/table.hpp"
#include "platform/platform.hpp"

namespace morvane {

std::string exportBytes(const Table& view, const CodePageTable& cp);
void exportView(const Table& view, const platform::Path& path, const CodePageTable& cp);

}  // namespace morvane
