// Decoding and encoding with a code page's tables.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace morvane {

// Bytes to UTF-16. A lead byte that is last, or whose next byte does not make a
// character with it, gives one substitute; that next byte is decoded on its own.
std::u16string decode(const CodePageTable& cp, std::string_view bytes);
void decodeAppend(const CodePageTable& cp, std::string_view bytes, std::u16string& out);
// UTF-16 to bytes; a unit the code page lacks is written as its replacement.
std::string encode(const CodePageTable& cp, std::u16string_view text);

}  // namespace morvane
