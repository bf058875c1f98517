// Code page tables filled from the system's own conversion.
#include <map>
#include <mutex>

#include "platform/win32/win32.hpp"

namespace morvane::platform {

int ansiCodePage() { return static_cast<int>(GetACP()); }

std::string codePageSettingWarning() { return {}; }  // Windows has its own: nothing to set

std::vector<int> supportedCodePages() {
    std::vector<int> out;
    for (int n : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
        if (IsValidCodePage(static_cast<UINT>(n))) out.push_back(n);
    return out;
}

namespace {

// One character for the bytes, or kNone. The plain conversion decides, as the program
// decodes with no flags (0xA0 in 932 is U+F8F0); only when it gives its default character
// does the strict call tell that character's own bytes from a replacement.
char16_t toUnit(UINT cp, char16_t defaultChar, const char* bytes, int length) {
    wchar_t w[4];
    if (MultiByteToWideChar(cp, 0, bytes, length, w, 4) != 1 || w[0] == CodePageTable::kNone)
        return CodePageTable::kNone;
    if (static_cast<char16_t>(w[0]) != defaultChar) return static_cast<char16_t>(w[0]);
    return MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes, length, w, 4) == 1
               ? defaultChar
               : CodePageTable::kNone;
}

std::shared_ptr<const CodePageTable> build(int number) {
    const auto cp = static_cast<UINT>(number);
    CPINFOEXW info{};
    // Tables hold one or two bytes per character: UTF-8, UTF-7 and the ISO 2022 pages do not fit.
    if (number <= 0 || number == CP_UTF7 || number == CP_UTF8 || !IsValidCodePage(cp) ||
        !GetCPInfoExW(cp, 0, &info) || info.MaxCharSize > 2)
        throw Error(unsupportedCodePage(number));

    auto t = std::make_shared<CodePageTable>();
    t->number = number;
    t->doubleByte = info.MaxCharSize == 2;
    t->substitute = static_cast<char16_t>(info.UnicodeDefaultChar);
    for (int i = 0; i + 1 < MAX_LEADBYTES && (info.LeadByte[i] || info.LeadByte[i + 1]); i += 2)
        for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) t->lead[b] = true;

    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        t->single[b] = t->lead[b] ? CodePageTable::kNone : toUnit(cp, t->substitute, &c, 1);
    }
    if (t->doubleByte) {
        t->pairs.assign(256 * 256, CodePageTable::kNone);
        for (int l = 0; l < 256; ++l) {
            if (!t->lead[l]) continue;
            for (int tr = 0; tr < 256; ++tr) {
                const char pair[2] = {static_cast<char>(l), static_cast<char>(tr)};
                t->pairs[static_cast<std::size_t>(l * 256 + tr)] =
                    toUnit(cp, t->substitute, pair, 2);
            }
        }
    }

    // Best fit on: what the code page lacks becomes its nearest character or its default.
    t->fromUnicode.resize(0x10000);
    const auto fallback = static_cast<std::uint16_t>(
        info.DefaultChar[1] ? info.DefaultChar[0] << 8 | info.DefaultChar[1] : info.DefaultChar[0]);
    for (unsigned u = 0; u < 0x10000; ++u) {
        const wchar_t w = static_cast<wchar_t>(u);
        unsigned char out[4];
        const int n =
            WideCharToMultiByte(cp, 0, &w, 1, reinterpret_cast<char*>(out), 4, nullptr, nullptr);
        t->fromUnicode[u] = n == 1   ? out[0]
                            : n == 2 ? static_cast<std::uint16_t>(out[0] << 8 | out[1])
                                     : fallback;
    }
    t->asciiAsItself = encodesAsciiAsItself(*t);
    return t;
}

}  // namespace

std::shared_ptr<const CodePageTable> codePage(int number) {
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<const CodePageTable>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    auto& slot = tables[number];
    if (!slot) slot = build(number);
    return slot;
}

}  // namespace morvane::platform
