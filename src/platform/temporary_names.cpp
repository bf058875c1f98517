// The atomic writer's temporary names, one form on every system, so that a later save can
// tell its own leftovers from the user's files by the name alone.
#include <cstdio>

#include "platform/platform.hpp"

namespace morvane::platform::detail {

namespace {

constexpr std::u16string_view kStart = u"~mrv", kEnd = u".tmp";
constexpr std::size_t kDigits = 8;
constexpr std::size_t kLength = kStart.size() + kDigits + 1 + kDigits + kEnd.size();

// The value of exactly kDigits lowercase hexadecimal digits, as temporaryName writes them.
std::optional<std::uint32_t> hex(std::u16string_view digits) {
    std::uint32_t v = 0;
    for (const char16_t c : digits) {
        std::uint32_t d = 0;
        if (c >= u'0' && c <= u'9') {
            d = static_cast<std::uint32_t>(c - u'0');
        } else if (c >= u'a' && c <= u'f') {
            d = static_cast<std::uint32_t>(c - u'a' + 10);
        } else {
            return std::nullopt;
        }
        v = v << 4 | d;
    }
    return v;
}

}  // namespace

std::string temporaryName(std::uint32_t pid, std::uint32_t n) {
    char name[kLength + 1];
    std::snprintf(name, sizeof name, "~mrv%08x-%08x.tmp", static_cast<unsigned>(pid),
                  static_cast<unsigned>(n));
    return name;
}

std::optional<std::uint32_t> temporaryNameOwner(std::u16string_view name) {
    if (name.size() != kLength || !name.starts_with(kStart) || !name.ends_with(kEnd) ||
        name[kStart.size() + kDigits] != u'-')
        return std::nullopt;
    const auto pid = hex(name.substr(kStart.size(), kDigits));
    if (!pid || !hex(name.substr(kStart.size() + kDigits + 1, kDigits))) return std::nullopt;
    return pid;
}

}  // namespace morvane::platform::detail
