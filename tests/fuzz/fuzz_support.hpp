// What the fuzz targets share: the code page picked by the input's first byte.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/platform.hpp"

namespace morvane::fuzz {

// Splits off the first byte to choose one of the supported code pages.
inline const CodePageTable& pickCodePage(std::string_view& input) {
    static const auto pages = platform::supportedCodePages();
    const auto k = input.empty() ? 0u : static_cast<unsigned char>(input.front());
    if (!input.empty()) input.remove_prefix(1);
    return *platform::codePage(pages[k % pages.size()]);
}

// A broken property: libFuzzer keeps the input that shows it.
[[noreturn]] inline void broken() { std::abort(); }

}  // namespace morvane::fuzz
