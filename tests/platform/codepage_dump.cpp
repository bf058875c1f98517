// Prints a code page's tables as text, so the Windows and Linux builds can be compared.
// Usage: codepage_dump [N...] (default: every supported one)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/text.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    std::vector<int> pages;
    for (int i = 1; i < argc; ++i) pages.push_back(std::atoi(argv[i]));
    if (pages.empty()) {
        pages = morvane::platform::supportedCodePages();
        std::printf("supported");
        for (int n : pages) std::printf(" %d", n);
        std::printf("\n");
    }
    for (int n : pages) {
        const auto cp = morvane::platform::codePage(n);
        std::printf("cp %d double %d substitute %04X\n", cp->number, cp->doubleByte ? 1 : 0,
                    static_cast<unsigned>(cp->substitute));
        for (int b = 0; b < 256; ++b)
            std::printf("byte %02X lead %d single %04X\n", b, cp->lead[b] ? 1 : 0,
                        static_cast<unsigned>(cp->single[b]));
        for (std::size_t k = 0; k < cp->pairs.size(); ++k)
            if (cp->pairs[k] != morvane::CodePageTable::kNone)
                std::printf("pair %04zX %04X\n", k, static_cast<unsigned>(cp->pairs[k]));
        for (std::size_t u = 0; u < cp->fromUnicode.size(); ++u)
            std::printf("unit %04zX %04X\n", u, static_cast<unsigned>(cp->fromUnicode[u]));
    }
    return 0;
}
