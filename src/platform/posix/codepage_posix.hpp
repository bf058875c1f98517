// Internals of the POSIX code page backend, shared with its tests and with
// tools/gen_cp_patches.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.hpp"

namespace morvane::platform::detail {

// The ANSI code page Windows assigns to a locale's language: "ja_JP.UTF-8" -> 932,
// "sr_RS@latin" -> 1250. 1252 for C, POSIX, empty and unknown languages.
int codePageForLocale(std::string_view locale);

// The code page chosen from these environment values (any may be null):
// MORVANE_CODEPAGE when it names a supported code page, else the first non-empty
// of LC_ALL, LC_CTYPE, LANG mapped by codePageForLocale, else 1252.
int codePageFromEnvironment(const char* override, const char* lcAll, const char* lcCtype,
                            const char* lang);

// The tables as glibc's iconv gives them, before Windows' differences are applied.
// Units iconv cannot encode become defaultChar. Throws Error when iconv lacks the code page.
CodePageTable iconvBaseTable(int number, std::uint16_t defaultChar);

// FNV-1a over everything a table maps; the generator records it for every code page.
std::uint64_t tableChecksum(const CodePageTable& t);
// The checksum recorded when the patches were generated, or nothing for an unknown code page.
std::optional<std::uint64_t> recordedChecksum(int number);

}  // namespace morvane::platform::detail
