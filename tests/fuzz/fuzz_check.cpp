// The check's reading of hostile bytes: the inspection's pass gives the same facts whatever
// the pieces it reads, and every list and value stays within its bound.
#include <algorithm>
#include <vector>

#include "check/check.hpp"
#include "fuzz_support.hpp"
#include "inspect/inspect.hpp"

namespace {

using morvane::CheckReader;
using morvane::XmpLimits;

bool bounded(const std::vector<std::u16string>& items, std::size_t most) {
    if (items.size() > XmpLimits::kItems) return false;
    for (const auto& s : items) {
        if (s.size() > most) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto cp = morvane::platform::codePage(morvane::fuzz::pickCodePage(bytes).number);
    // The next two bytes choose the sizes of the pieces, 64 to 319 bytes each.
    unsigned seed = 1;
    for (int k = 0; k < 2 && !bytes.empty(); ++k) {
        seed = seed * 257 + static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
    }
    std::vector<std::size_t> pieces(16);
    for (auto& p : pieces) {
        seed = seed * 1103515245u + 12345u;
        p = 64 + (seed >> 16) % 256;
    }

    const morvane::CheckResult whole = morvane::checkBytes(bytes, cp);
    if (morvane::checkBytes(bytes, cp, pieces) != whole) morvane::fuzz::broken();
    if (morvane::checkBytes(bytes, cp, 64) != whole) morvane::fuzz::broken();

    // A value keeps at most its bytes' worth of units: an XMP value 4096 bytes, a comment
    // line 4096 bytes.
    const std::size_t most = std::max(XmpLimits::kValue, CheckReader::kLine);
    if (!bounded(whole.fonts, most) || !bounded(whole.links, most) ||
        !bounded(whole.plates, most) || whole.colourMode.size() > 4)
        morvane::fuzz::broken();
    if (whole.artboards && (*whole.artboards < 0 || *whole.artboards > 1000000))
        morvane::fuzz::broken();
    return 0;
}
