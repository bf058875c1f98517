// The program's text files: lines in the ANSI code page (or UTF-8 where a file was saved
// so), CR LF on every written line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace morvane {

// How a text file's characters are written.
enum class TextEncoding { Ansi, Utf8, Utf8Bom };

// A file that starts with a UTF-8 byte-order mark, or is valid UTF-8 and holds non-ASCII
// text (text in a double-byte code page almost never is), is UTF-8; any other is ANSI.
TextEncoding detectEncoding(std::string_view bytes);

// Splits bytes into lines: LF and CR LF end a line, a lone CR is dropped, Ctrl-Z ends the file.
std::vector<std::string> splitTextLines(std::string_view bytes);
// A text file's lines, in the encoding it was saved in (detectEncoding), which is given back.
std::vector<std::u16string> readTextFile(const platform::Path& path, const CodePageTable& cp,
                                         TextEncoding& found);
// Every line followed by CR LF; a byte-order mark for Utf8Bom, and for Utf8 whose first line
// begins with U+FEFF (which would otherwise read back as the mark).
std::string encodeTextLines(const std::vector<std::u16string>& lines, const CodePageTable& cp,
                            TextEncoding encoding = TextEncoding::Ansi);
void writeTextFile(const platform::Path& path, const std::vector<std::u16string>& lines,
                   const CodePageTable& cp, TextEncoding encoding = TextEncoding::Ansi);

}  // namespace morvane
