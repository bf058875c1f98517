// morvane-cli: inspects files without a window and writes a view as the CSV export does.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "convlist/convlist.hpp"
#include "export/csv_export.hpp"
#include "inspect/inspect.hpp"
#include "platform/platform.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

using namespace morvane;
namespace pf = morvane::platform;

namespace {

// Printed as it stands by run. The defaults and view names it gives are repeated in run's code, so
// the two must be changed together.
constexpr const char* kUsage =
    "Usage: morvane-cli [--view simple|detail] [--list FILE] [--codepage N] [--output FILE] "
    "PATH...\n"
    "\n"
    "Inspects each Illustrator (.ai) or EPS file PATH, in order, as one batch: the version\n"
    "that created it, the version that last saved it, and how many linked files it lists.\n"
    "Then the conversion list is applied to the simple view, and the chosen view is written\n"
    "byte for byte as the program's CSV export writes it: heading row, one row per file,\n"
    "and a trailing empty row, in the ANSI code page with CR LF line ends.\n"
    "\n"
    "  --view simple|detail  the view to write (default simple): file name, created-with\n"
    "                        and saved-with versions; or file name, xmp:CreatorTool,\n"
    "                        AI8_CreatorVersion, Creator and the linked-file count\n"
    "  --list FILE           the conversion list (default: mrv.ini beside this program);\n"
    "                        a missing list is reported on standard error and ignored\n"
    "  --codepage N          the Windows code page of files and output (default: the\n"
    "                        system's ANSI code page; elsewhere MORVANE_CODEPAGE, then the\n"
    "                        locale's language, then 1252)\n"
    "  --output FILE         write to FILE (replaced whole) instead of standard output\n"
    "  --help                show this help\n"
    "\n"
    "A path that cannot be inspected (missing, a folder, unreadable) is reported on\n"
    "standard error and skipped; the others are still inspected and converted.\n"
    "Exit status: 0 when every path was inspected, 1 when any was skipped or the output\n"
    "or the list could not be used, 2 for bad options.\n";

#ifdef _WIN32
using Arg = std::wstring;
// wchar_t is 16 bits wide on Windows, so the units copy one to one and surrogate pairs stay whole
// before the conversion.
std::string argUtf8(const Arg& a) { return toUtf8(std::u16string(a.begin(), a.end())); }
#else
using Arg = std::string;
// Taken to be UTF-8 already; the bytes pass through unchanged.
std::string argUtf8(const Arg& a) { return a; }
#endif

void say(const std::string& utf8) {
#ifdef _WIN32
    HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // Succeeds only for a real console. When standard error goes to a file or pipe it fails, and
    // the line is written below as UTF-8 bytes.
    if (GetConsoleMode(h, &mode)) {
        // WriteConsoleW takes UTF-16, which shows Japanese messages whatever code page the console
        // is set to.
        const std::u16string w = fromUtf8(utf8 + "\n");
        DWORD done = 0;
        WriteConsoleW(h, reinterpret_cast<const wchar_t*>(w.data()), static_cast<DWORD>(w.size()),
                      &done, nullptr);
        return;
    }
#endif
    std::fputs((utf8 + "\n").c_str(), stderr);
}

// Does not return, which lets value() and the code page lookup in run go on without a fallback
// result.
[[noreturn]] void usageError(const std::string& msg) {
    say("morvane-cli: " + msg);
    say("Try 'morvane-cli --help'.");
    std::exit(2);
}

// Does the whole job and returns the exit status: options, code page, list, inspection of each
// path, conversion, export. The arguments must not include the program's name.
int run(const std::vector<Arg>& args) {
    std::string view = "simple";
    std::optional<pf::Path> list, output;
    std::optional<int> codePageNumber;
    std::vector<pf::Path> paths;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string a = argUtf8(args[i]);
        // Advances the loop's index past the value, so call it once per option; for "--view detail
        // a.ai" the loop goes on at a.ai.
        auto value = [&]() -> const Arg& {
            if (i + 1 >= args.size()) usageError("option " + a + " needs a value");
            return args[++i];
        };
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            // Leaves before the path check, so --help works alone. Options before it have already
            // been checked.
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && a == "--view") {
            view = argUtf8(value());
            if (view != "simple" && view != "detail")
                usageError("--view takes simple or detail, not '" + view + "'");
        } else if (options && a == "--list") {
            list = pf::Path(value());
        } else if (options && a == "--output") {
            output = pf::Path(value());
        } else if (options && a == "--codepage") {
            const std::string v = argUtf8(value());
            int n = 0;
            try {
                std::size_t used = 0;
                n = std::stoi(v, &used);
                // Rejects trailing text that std::stoi ignores: "1252a" gives 1252 with 4 of 5
                // characters used.
                if (used != v.size()) throw std::invalid_argument(v);
            } catch (const std::exception&) {
                usageError("--codepage takes a code page number, not '" + v + "'");
            }
            codePageNumber = n;
        } else if (options && a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here; it is taken as a path.
            usageError("unknown option '" + a + "'");
        } else {
            paths.emplace_back(args[i]);
        }
    }
    if (paths.empty()) usageError("no file to inspect");

    std::shared_ptr<const CodePageTable> cp;
    const int number = codePageNumber ? *codePageNumber : pf::ansiCodePage();
    const auto supported = pf::supportedCodePages();
    // Applies to the system's number as well as to one given with --codepage.
    if (std::find(supported.begin(), supported.end(), number) == supported.end()) {
        std::string names;
        for (int n : supported) names += (names.empty() ? "" : " ") + std::to_string(n);
        usageError("code page " + std::to_string(number) +
                   " is not supported (supported: " + names + ")");
    }
    try {
        cp = pf::codePage(number);
    } catch (const Error& e) {
        usageError(e.what());
    }

    // The first numbers are the columns: three for the file name and two versions, five for the
    // detail view's values, two for the conversion list. Both views are filled whichever is
    // chosen.
    Table simple(3, 2), detail(5, 2), conv(2, 2);
    setUpSimpleView(simple);
    setUpDetailView(detail);
    try {
        // A missing list only brings a warning, and the run goes on; one that fails to load ends
        // it before any file is inspected.
        if (loadList(conv, list ? *list : listPath(), *cp) == ListLoad::Missing)
            say(toUtf8(kListMissingWarning));
    } catch (const Error& e) {
        say(e.what());
        return 1;
    }

    // Refers to both tables and is pointed to by the context, so all of them must live until the
    // loop is over.
    ViewsSink sink(simple, detail);
    InspectionContext ctx;
    ctx.codePage = cp;
    ctx.sink = &sink;
    int status = 0;
    const auto n = static_cast<std::int32_t>(paths.size());
    for (std::int32_t k = 0; k < n; ++k) {
        try {
            // Places count from 1: of three paths the first is called with 3 and 1, the last with
            // 3 and 3.
            IllustratorSearch(paths[static_cast<std::size_t>(k)], n, k + 1, ctx);
        } catch (const Error& e) {
            say(e.what());
            // Skipped: its name leaves the empty last row.
            simple.clearRow(simple.rowCount() - 1);
            detail.clearRow(detail.rowCount() - 1);
            // Stays 1 for the rest of the run, while the loop goes on to the next path.
            status = 1;
        }
    }
    // Runs once, after every row is in, and on the simple view alone; the detail view keeps the
    // values as they were read.
    ListConvert(simple, conv);

    const Table& chosen = view == "simple" ? simple : detail;
    try {
        if (output) {
            exportView(chosen, *output, *cp);
        } else {
            const std::string bytes = exportBytes(chosen, *cp);
#ifdef _WIN32
            // In text mode each LF would gain a CR, turning the CR LF line ends into CR CR LF. It
            // must be set before the first byte is written.
            _setmode(_fileno(stdout), _O_BINARY);
#endif
            // A short count or a failed flush both mean lost output; the flush brings out errors
            // that buffering would hide until exit.
            if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
                std::fflush(stdout) != 0)
                throw Error("標準出力に書き込めません。");
        }
    } catch (const Error& e) {
        say(e.what());
        return 1;
    }
    return status;
}

}  // namespace

#ifdef _WIN32
// The wide entry point receives names as UTF-16, so characters outside the ANSI code page survive.
// Starting at argv + 1 leaves out the program's name.
int wmain(int argc, wchar_t** argv) {
    std::vector<Arg> args(argv + 1, argv + argc);
    return run(args);
}
#else
// Drops the program's name, as run expects.
int main(int argc, char** argv) {
    std::vector<Arg> args(argv + 1, argv + argc);
    return run(args);
}
#endif
