// Internals of the POSIX code page backend, shared with its tests and with the
// generators in tools/.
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

// FNV-1a over everything a table maps; recorded with the patches for every code page.
inline std::uint64_t tableChecksum(const CodePageTable& t) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto add = [&h](unsigned v) {
        for (int i = 0; i < 2; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ULL;
        }
    };
    add(static_cast<unsigned>(t.number));
    add(t.doubleByte);
    add(t.substitute);
    for (char16_t c : t.single) add(c);
    for (bool b : t.lead) add(b);
    for (char16_t c : t.pairs) add(c);
    for (std::uint16_t c : t.fromUnicode) add(c);
    return h;
}
// The checksum recorded when the patches were generated, or nothing for an unknown code page.
std::optional<std::uint64_t> recordedChecksum(int number);

}  // namespace morvane::platform::detail
