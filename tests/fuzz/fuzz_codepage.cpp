// Decoding and encoding: decoded text survives encoding, and encoded bytes survive decoding.
#include "base/text.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const morvane::CodePageTable& cp = morvane::fuzz::pickCodePage(bytes);
    const std::u16string text = morvane::decode(cp, bytes);
    if (morvane::decode(cp, morvane::encode(cp, text)) != text) morvane::fuzz::broken();
    // The same bytes read as UTF-16 text: once encoded, a second round changes nothing.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    const std::string encoded = morvane::encode(cp, units);
    if (morvane::encode(cp, morvane::decode(cp, encoded)) != encoded) morvane::fuzz::broken();
    return 0;
}
