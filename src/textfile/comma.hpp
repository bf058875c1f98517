// One table row as one comma-separated line, and back.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// Quotes a field holding a comma, a double quote or any of U+0001..U+0020.
std::u16string CommaText(std::span<const std::u16string> fields);
// The same, after what `line` holds.
void appendCommaText(std::span<const std::u16string> fields, std::u16string& line);
// Splits on commas only (StrictDelimiter); a double quote opens a field only as its first
// character.
std::vector<std::u16string> DelimitedText(std::u16string_view line);

}  // namespace morvane
