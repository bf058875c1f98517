// The command line and the console on Windows: wide arguments, UTF-16 on a console, the
// ANSI code page on a redirected standard error.
#include "platform/win32/win32.hpp"  // windows.h before the other system headers

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace morvane::platform {

std::vector<Path> programArguments(int, char**, const std::vector<std::u16string>& utf16) {
    std::vector<Path> out;
    for (const auto& a : utf16) out.push_back(pathFromText(a));
    return out;
}

std::string argumentUtf8(const Path& argument) { return win32::utf8(argument.native()); }

namespace {

// A console takes UTF-16 whatever its code page.
void writeText(DWORD which, std::FILE* stream, const std::string& utf8) {
    HANDLE h = GetStdHandle(which);
    DWORD mode = 0;
    if (GetConsoleMode(h, &mode)) {
        const std::u16string w = fromUtf8(utf8);
        DWORD done = 0;
        WriteConsoleW(h, reinterpret_cast<const wchar_t*>(w.data()), static_cast<DWORD>(w.size()),
                      &done, nullptr);
        return;
    }
    // A file or pipe gets the ANSI code page, as other Windows programs write it there;
    // UTF-8 only where the system's code page is none the program has tables for.
    std::string bytes = utf8;
    try {
        bytes = encode(*codePage(ansiCodePage()), fromUtf8(bytes));
    } catch (const Error&) {
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

}  // namespace

void writeErrorLine(const std::string& utf8) { writeText(STD_ERROR_HANDLE, stderr, utf8 + "\n"); }

void writeOutput(const std::string& utf8) { writeText(STD_OUTPUT_HANDLE, stdout, utf8); }

void setBinaryStdout() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace morvane::platform
