// The tables glibc's iconv gives for a Windows code page, before Windows' own
// differences (cp_patches.inc) are applied. Used by the generators only: the program
// itself carries the finished tables.
#pragma once

#include <cstdint>

#include "base/error.hpp"
#include "base/text.hpp"

namespace morvane::tools {

// Units iconv cannot encode become defaultChar. Throws Error when iconv lacks the code page.
CodePageTable iconvBaseTable(int number, std::uint16_t defaultChar);

}  // namespace morvane::tools
