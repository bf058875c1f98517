// A view written as comma-separated lines, heading first, the trailing empty row last.
#pragma once

#include <string>

#include "base/table.hpp"
#include "platform/platform.hpp"

namespace morvane {

// The export's readers expect the ANSI code page; scripts may ask for UTF-8 instead.
enum class CsvEncoding { Ansi, Utf8 };

std::string exportBytes(const Table& view, const CodePageTable& cp,
                        CsvEncoding encoding = CsvEncoding::Ansi);
void exportView(const Table& view, const platform::Path& path, const CodePageTable& cp,
                CsvEncoding encoding = CsvEncoding::Ansi);

}  // namespace morvane
