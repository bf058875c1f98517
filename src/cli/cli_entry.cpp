// morvane-cli: inspects files without a window and writes a view as the CSV export does.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "convlist/convlist.hpp"
#include "export/csv_export.hpp"
#include "inspect/batch.hpp"
#include "platform/platform.hpp"
#include "views/views.hpp"

using namespace morvane;
namespace pf = morvane::platform;

namespace {

constexpr const char* kUsage =
    "Usage: morvane-cli [--view simple|detail|check] [--list FILE] [--codepage N]\n"
    "                   [--encoding ansi|utf-8] [--output FILE] PATH...\n"
    "\n"
    "Inspects each Illustrator (.ai) or EPS file PATH, in order, as one batch: the version\n"
    "that created it, the version that last saved it, and how many linked files it lists.\n"
    "A folder stands for the .ai and .eps files in it and its subfolders, sorted by path.\n"
    "Then the conversion list is applied to the simple view, and the chosen view is written\n"
    "byte for byte as the program's CSV export writes it: heading row, one row per file,\n"
    "and a trailing empty row, in the ANSI code page with CR LF line ends.\n"
    "\n"
    "  --view simple|detail|check\n"
    "                        the view to write (default simple): file name, created-with\n"
    "                        and saved-with versions; or file name, xmp:CreatorTool,\n"
    "                        AI8_CreatorVersion, Creator and the linked-file count; or\n"
    "                        the check: file name, fonts of live text, linked files found\n"
    "                        of all, missing linked files, colour mode, artboard size\n"
    "  --list FILE           the conversion list (default: mrv.ini beside this program);\n"
    "                        a missing list is reported on standard error and ignored\n"
    "  --codepage N          the Windows code page of files and output (default: the\n"
    "                        system's ANSI code page; elsewhere MORVANE_CODEPAGE, then the\n"
    "                        locale's language, then 1252)\n"
    "  --encoding ansi|utf-8 the output's encoding (default ansi: the code page above)\n"
    "  --output FILE         write to FILE (replaced whole; a device or pipe is written\n"
    "                        to) instead of standard output\n"
    "  --help                show this help\n"
    "\n"
    "A path that cannot be inspected (missing, unreadable, a device or pipe, too large) is\n"
    "reported on standard error and skipped; the others are still inspected and converted.\n"
    "An output that is one of the files or the list is refused before anything is read.\n"
    "Exit status: 0 when every path was inspected, 1 when any was skipped or the output\n"
    "or the list could not be used, 2 for bad options or a refused output.\n";

void say(const std::string& utf8) { pf::writeErrorLine(utf8); }

[[noreturn]] void usageError(const std::string& msg) {
    say("morvane-cli: " + msg);
    say("Try 'morvane-cli --help'.");
    std::exit(2);
}

struct Options {
    bool help = false;
    std::string view = "simple";
    CsvEncoding encoding = CsvEncoding::Ansi;
    std::optional<pf::Path> list, output;
    std::shared_ptr<const CodePageTable> codePage;
    bool codePageGiven = false;  // else MORVANE_CODEPAGE may need a word
    std::vector<pf::Path> paths;
};

std::shared_ptr<const CodePageTable> codePageOption(std::optional<int> codePageNumber) {
    const int number = codePageNumber ? *codePageNumber : pf::ansiCodePage();
    const auto supported = pf::supportedCodePages();
    if (std::find(supported.begin(), supported.end(), number) == supported.end()) {
        std::string names;
        for (int n : supported) names += (names.empty() ? "" : " ") + std::to_string(n);
        usageError("code page " + std::to_string(number) +
                   " is not supported (supported: " + names + ")");
    }
    try {
        return pf::codePage(number);
    } catch (const Error& e) {
        usageError(e.what());
    }
}

// Bad options end the program with status 2.
Options parseOptions(const std::vector<pf::Path>& args) {
    Options o;
    std::optional<int> codePageNumber;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string a = pf::argumentUtf8(args[i]);
        auto value = [&]() -> const pf::Path& {
            if (i + 1 >= args.size()) usageError("option " + a + " needs a value");
            return args[++i];
        };
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            o.help = true;
            return o;
        } else if (options && a == "--view") {
            o.view = pf::argumentUtf8(value());
            if (o.view != "simple" && o.view != "detail" && o.view != "check")
                usageError("--view takes simple, detail or check, not '" + o.view + "'");
        } else if (options && a == "--encoding") {
            const std::string v = pf::argumentUtf8(value());
            if (v == "utf-8" || v == "UTF-8" || v == "utf8") {
                o.encoding = CsvEncoding::Utf8;
            } else if (v == "ansi") {
                o.encoding = CsvEncoding::Ansi;
            } else {
                usageError("--encoding takes ansi or utf-8, not '" + v + "'");
            }
        } else if (options && a == "--list") {
            o.list = value();
        } else if (options && a == "--output") {
            o.output = value();
        } else if (options && a == "--codepage") {
            const std::string v = pf::argumentUtf8(value());
            int n = 0;
            try {
                std::size_t used = 0;
                n = std::stoi(v, &used);
                if (used != v.size()) throw std::invalid_argument(v);
            } catch (const std::exception&) {
                usageError("--codepage takes a code page number, not '" + v + "'");
            }
            codePageNumber = n;
        } else if (options && a.size() > 1 && a[0] == '-') {
            usageError("unknown option '" + a + "'");
        } else {
            o.paths.push_back(args[i]);
        }
    }
    if (o.paths.empty()) usageError("no file to inspect");
    o.codePage = codePageOption(codePageNumber);
    o.codePageGiven = codePageNumber.has_value();
    return o;
}

// The program's messages may end without a full stop; a line on the error stream has one.
std::string sentence(std::string m) {
    const std::string stop = "。";
    if (m.size() < stop.size() || m.compare(m.size() - stop.size(), stop.size(), stop) != 0)
        m += stop;
    return m;
}

// The export would overwrite a file the run reads: refused before anything is read.
std::optional<std::string> overwritesAnInput(const Options& o, const std::vector<pf::Path>& paths,
                                             const pf::Path& listFile) {
    const std::string target =
        o.output ? "出力ファイル \"" + pf::shownPath(*o.output) + "\" " : std::string("標準出力");
    const pf::Path written = o.output ? *o.output : pf::Path();
    for (const pf::Path& p : paths)
        if (pf::sameFile(written, p))
            return target + "は調べるファイル \"" + pf::shownPath(p) +
                   "\" と同じです。何も書き込みません。";
    if (pf::sameFile(written, listFile))
        return target + "は変換リスト \"" + pf::shownPath(listFile) +
               "\" と同じです。何も書き込みません。";
    return std::nullopt;
}

int execute(const Options& o) {
    if (!o.codePageGiven)
        if (const std::string w = pf::codePageSettingWarning(); !w.empty()) say(w);
    const pf::Path listFile = o.list ? *o.list : listPath();
    const std::vector<pf::Path> paths = expandFolders(o.paths);
    if (const auto refused = overwritesAnInput(o, paths, listFile)) {
        say(*refused);
        return 2;
    }

    const CodePageTable& cp = *o.codePage;
    Table simple = makeView(View::Simple), detail = makeView(View::Detail),
          check = makeView(View::Check), conv = emptyList();
    try {
        if (loadList(conv, listFile, cp) == ListLoad::Missing)
            say("変換リスト [" + pf::shownPath(listFile) + "] が見つかりません。");
    } catch (const std::exception& e) {
        say("変換リスト \"" + pf::shownPath(listFile) + "\" を読み込めません。" +
            sentence(e.what()));
        return 1;
    }

    // The check is read only when it is asked for: the other views stay as fast as before.
    const bool wantCheck = o.view == "check";
    ViewsSink sink(simple, detail, conv, wantCheck ? &check : nullptr);
    InspectionContext ctx;
    ctx.codePage = o.codePage;
    ctx.sink = &sink;
    ctx.check = wantCheck;
    const bool complete = inspectBatch(paths, ctx, [](const Error& e) { say(sentence(e.what())); });

    const Table& chosen = o.view == "simple" ? simple : wantCheck ? check : detail;
    try {
        if (o.output) {
            exportView(chosen, *o.output, cp, o.encoding);
        } else {
            const std::string bytes = exportBytes(chosen, cp, o.encoding);
            pf::setBinaryStdout();
            if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
                std::fflush(stdout) != 0)
                throw Error("標準出力に書き込めません。");
        }
    } catch (const Error& e) {
        say(o.output ? "出力ファイル \"" + pf::shownPath(*o.output) + "\" に書き込めません。" +
                           sentence(e.what())
                     : sentence(e.what()));
        return 1;
    } catch (const std::bad_alloc&) {
        say("出力を作れません。" + pf::systemReason(8));
        return 1;
    }
    return complete ? 0 : 1;
}

}  // namespace

int morvane::platform::consoleMain(const std::vector<Path>& arguments) {
    const Options o = parseOptions(arguments);
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return execute(o);
}
