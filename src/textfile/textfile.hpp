// The program's text files: lines in the ANSI code page, CR LF on every written line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace morvane {

// Splits bytes into lines: LF and CR LF end a line, a lone CR is dropped, Ctrl-Z ends the file.
std::vector<std::string> splitTextLines(std::string_view bytes);
std::vector<std::u16string> readTextFile(const platform::Path& path, const CodePageTable& cp);
// Every line followed by CR LF, no byte-order mark.
std::string encodeTextLines(const std::vector<std::u16string>& lines, const CodePageTable& cp);
void writeTextFile(const platform::Path& path, const std::vector<std::u16string>& lines,
                   const CodePageTable& cp);

}  // namespace morvane
