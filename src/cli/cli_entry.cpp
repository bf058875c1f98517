// morvane-cli: inspects files without a window and writes a view as the CSV export does.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "convlist/convlist.hpp"
#include "export/csv_export.hpp"
#include "export/json_export.hpp"
#include "inspect/batch.hpp"
#include "platform/platform.hpp"
#include "versions/versions.hpp"
#include "views/views.hpp"

using namespace morvane;
namespace pf = morvane::platform;

namespace {

// Printed whole by consoleMain unless the system's code page is 932. Nothing ties the text to the
// code: the defaults it names are set in Options and execute, and the accepted words are compared
// in parseOptions, so a change there needs the same change here and in kUsageJapanese.
constexpr const char* kUsage =
    "Usage: morvane-cli [--view simple|detail|check] [--format csv|json] [--opens NAME]\n"
    "                   [--list FILE | --no-list] [--codepage N]\n"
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
    "                        of all, missing linked files, colour mode, artboard size,\n"
    "                        plates, transparency, overprint, number of artboards, the\n"
    "                        Illustrator that saved it, the format it was saved in, and\n"
    "                        the notes: every mark of the row in short words\n"
    "  --format csv|json     csv (default) writes the view; json writes, in UTF-8, one\n"
    "                        object per file in batch order with every view's values\n"
    "                        (\"error\" for a file that could not be inspected)\n"
    "  --opens NAME          the newest Illustrator format the shop opens (default CS6):\n"
    "                        a file saved in a newer one is marked so in the check's\n"
    "                        notes. NAME as the check shows formats: Illustrator 8,\n"
    "                        Illustrator 10, CS, CS2 ... CS6, CC, CC 2014 ... CC 2019,\n"
    "                        2020, 2021 ...\n"
    "  --list FILE           the conversion list (default: mrv.ini beside this program,\n"
    "                        else the built-in list of Illustrator's formats); a list\n"
    "                        FILE that is missing is reported and ignored; /dev/null\n"
    "                        (NUL on Windows) is an empty list\n"
    "  --no-list             convert nothing\n"
    "  --codepage N          the Windows code page of files and output (default: the\n"
    "                        system's ANSI code page; elsewhere MORVANE_CODEPAGE, then the\n"
    "                        locale's language, then 1252)\n"
    "  --encoding ansi|utf-8 the CSV's encoding (default ansi: the code page above)\n"
    "  --output FILE         write to FILE (replaced whole; a device or pipe is written\n"
    "                        to) instead of standard output\n"
    "  --version             show the program's version\n"
    "  --help                show this help\n"
    "\n"
    "A path that cannot be inspected (missing, unreadable, a device or pipe, too large) is\n"
    "reported on standard error and skipped, and so is a folder that cannot be read; the\n"
    "others are still inspected and converted. Links inside a folder are not followed.\n"
    "An output that is one of the files or the list, or whose folder is missing, is\n"
    "refused before anything is read.\n"
    "Messages on standard error are UTF-8; on Windows they are shown in the console's own\n"
    "characters, and written in the system's ANSI code page to a file or pipe.\n"
    "Exit status: 0 when every path was inspected, 1 when any was skipped or the output\n"
    "or the list could not be used, 2 for bad options or a refused output.\n";

// The same for a Japanese system (code page 932).
constexpr const char* kUsageJapanese =
    "使い方: morvane-cli [--view simple|detail|check] [--format csv|json] [--opens 形式名]\n"
    "                    [--list ファイル | --no-list] [--codepage 番号]\n"
    "                    [--encoding ansi|utf-8] [--output ファイル] パス...\n"
    "\n"
    "Illustrator（.ai）と EPS のファイルを指定の順に 1 回の処理で調べ、作成した\n"
    "バージョン、最後に保存したバージョン、リンクファイルの数を示します。フォルダーは\n"
    "その中（サブフォルダーも含む）の .ai と .eps をパス順に調べます。簡易表示には\n"
    "変換リストを当てはめ、選んだ表示を「CSV出力」と同じバイト列で書き出します:\n"
    "見出し行、1 ファイル 1 行、最後に空の行。ANSI コードページ、改行は CR LF です。\n"
    "\n"
    "  --view simple|detail|check\n"
    "                        書き出す表示（既定は simple）: 簡易表示（ファイル名、\n"
    "                        作成バージョン、保存バージョン）、詳細表示（ファイル名、\n"
    "                        xmp:CreatorTool、AI8_CreatorVersion、Creator、\n"
    "                        リンク数）、チェック（ファイル名、使用フォント、リンク、\n"
    "                        リンク切れ、カラーモード、アートボードサイズ、版、透明、\n"
    "                        オーバープリント、アートボード、アプリ、保存形式、注意）\n"
    "  --format csv|json     csv（既定）は表示を書き出します。json は UTF-8 で\n"
    "                        1 ファイル 1 オブジェクトを処理順に、すべての表示の値\n"
    "                        とともに書き出します（調べられなかったファイルは\n"
    "                        \"error\"）\n"
    "  --opens 形式名        お使いの Illustrator が開ける最も新しい形式（既定 CS6）。\n"
    "                        それより新しい形式で保存されたファイルは注意に示します。\n"
    "                        形式名はチェックの表記: Illustrator 8、Illustrator 10、\n"
    "                        CS、CS2 … CS6、CC、CC 2014 … CC 2019、2020、2021 …\n"
    "  --list ファイル       変換リスト（既定: このプログラムと同じフォルダーの\n"
    "                        mrv.ini、なければ内蔵の Illustrator 形式名リスト）。\n"
    "                        指定のファイルがなければ知らせて変換しません。\n"
    "                        /dev/null（Windows では NUL）は空のリストです\n"
    "  --no-list             変換しません\n"
    "  --codepage 番号       ファイルと出力の Windows コードページ（既定: システム\n"
    "                        の ANSI コードページ。Windows 以外では\n"
    "                        MORVANE_CODEPAGE、ロケールの言語、1252 の順）\n"
    "  --encoding ansi|utf-8 CSV の文字コード（既定 ansi: 上のコードページ）\n"
    "  --output ファイル     標準出力の代わりにファイルへ書き出します（全体を\n"
    "                        置き換えます。デバイスやパイプにはそのまま書き込みます）\n"
    "  --version             バージョンを表示します\n"
    "  --help                この説明を表示します\n"
    "\n"
    "調べられないパス（存在しない、読めない、デバイスやパイプ、大きすぎる）と\n"
    "読めないフォルダーは標準エラーに知らせて飛ばし、ほかのファイルは調べて変換\n"
    "します。フォルダーの中のリンクはたどりません。出力先が調べるファイルや変換\n"
    "リストと同じとき、または出力先のフォルダーがないときは、何も読まずに中止します。\n"
    "標準エラーのメッセージは UTF-8 です。Windows ではコンソールにはその文字で表示し、\n"
    "ファイルやパイプにはシステムの ANSI コードページで書き出します。\n"
    "終了コード: 0 すべて調べた、1 飛ばしたファイルがある・出力先や変換リストが\n"
    "使えない、2 オプションの誤り・出力先の拒否。\n";

// Takes UTF-8, which is what the literals in this source and the texts from argumentUtf8 and
// shownPath are joined in.
void say(const std::string& utf8) { pf::writeErrorLine(utf8); }

// Never returns, so callers need no return or fallback value after it. std::exit does not unwind
// the stack: call it only while no local object has work to finish, as during option parsing,
// before any file is read or written.
[[noreturn]] void usageError(const std::string& msg) {
    say("morvane-cli: " + msg);
    say("Try 'morvane-cli --help'.");
    std::exit(2);
}

// Filled once by parseOptions and read-only afterwards. When help or version is set, parsing
// stopped early: codePage is then null and paths may be empty, so such options must not reach
// execute.
struct Options {
    bool help = false, version = false;
    std::string view = "simple";
    bool json = false;
    bool noList = false;
    CsvEncoding encoding = CsvEncoding::Ansi;
    // Empty means not given: the list then comes from listPath() unless noList is set, and the
    // output goes to standard output.
    std::optional<pf::Path> list, output;
    CheckRules rules;
    std::shared_ptr<const CodePageTable> codePage;
    bool codePageGiven = false;  // else MORVANE_CODEPAGE may need a word
    std::vector<pf::Path> paths;
};

// Picks the number given, else the system's, and loads its table. Either failure ends the program
// with status 2 through usageError.
std::shared_ptr<const CodePageTable> codePageOption(std::optional<int> codePageNumber) {
    const int number = codePageNumber ? *codePageNumber : pf::ansiCodePage();
    const auto supported = pf::supportedCodePages();
    // The system's own number is tested as well, so a run without --codepage can also stop here.
    // The message joins the supported numbers with single spaces, none before the first.
    if (std::find(supported.begin(), supported.end(), number) == supported.end()) {
        std::string names;
        for (int n : supported) names += (names.empty() ? "" : " ") + std::to_string(n);
        usageError("code page " + std::to_string(number) +
                   " is not supported (supported: " + names + ")");
    }
    try {
        // A supported number can still fail to load; that is reported as a bad option too, not as
        // a failed run.
        return pf::codePage(number);
    } catch (const Error& e) {
        usageError(e.what());
    }
}

// Bad options end the program with status 2.
Options parseOptions(const std::vector<pf::Path>& args) {
    Options o;
    std::optional<int> codePageNumber;
    // Turned off by "--", after which every argument is a path: in "-- --help" the second one
    // names a file.
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The UTF-8 text serves for comparing and for messages. Paths are kept from args itself,
        // so a file name does not depend on a conversion there and back.
        const std::string a = pf::argumentUtf8(args[i]);
        // Moves the loop's own index, so the value is not read again as an option: for "--list
        // a.ini b.ai", i goes from 0 to 1 here and the loop goes on at 2. Call it once per option.
        // A value may begin with '-', so "--output --help" names an output called --help.
        auto value = [&]() -> const pf::Path& {
            if (i + 1 >= args.size()) usageError("option " + a + " needs a value");
            return args[++i];
        };
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            o.help = true;
            // Returned before the checks after the loop, so --help needs no path. Arguments after
            // it are not looked at, but a bad option before it has already ended the program.
            return o;
        } else if (options && a == "--version") {
            o.version = true;
            return o;
        } else if (options && a == "--format") {
            const std::string v = pf::argumentUtf8(value());
            if (v != "csv" && v != "json")
                usageError("--format takes csv or json, not '" + v + "'");
            // Assigned rather than only set, so that the last of several --format options wins, as
            // with the other options that take a value.
            o.json = v == "json";
        } else if (options && a == "--no-list") {
            o.noList = true;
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
        } else if (options && a == "--opens") {
            const std::string v = pf::argumentUtf8(value());
            // Kept under the name as typed. versionOfName decides whether the name is known; if it
            // is not, the message lists the names from namedVersions, separated by commas.
            o.rules.opens = fromUtf8(v);
            if (!versionOfName(o.rules.opens)) {
                std::string names;
                for (const NamedVersion& n : namedVersions())
                    names += (names.empty() ? "" : ", ") + toUtf8(n.name);
                usageError("--opens takes the name of an Illustrator format (" + names +
                           "), not '" + v + "'");
            }
        } else if (options && a == "--list") {
            o.list = value();
        } else if (options && a == "--output") {
            o.output = value();
        } else if (options && a == "--codepage") {
            const std::string v = pf::argumentUtf8(value());
            int n = 0;
            try {
                // std::stoi stops at the first character that is not a digit: "932x" gives 932
                // with used at 3 of 4, so the comparison is what rejects it. Text without digits
                // and numbers too large for int throw from stoi itself, and one handler serves all
                // three cases. Whether the code page exists is left to codePageOption.
                std::size_t used = 0;
                n = std::stoi(v, &used);
                if (used != v.size()) throw std::invalid_argument(v);
            } catch (const std::exception&) {
                usageError("--codepage takes a code page number, not '" + v + "'");
            }
            codePageNumber = n;
        } else if (options && a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short to count as an option and is taken as a path, as is an empty
            // argument.
            usageError("unknown option '" + a + "'");
        } else {
            o.paths.push_back(args[i]);
        }
    }
    // Tested after the loop because the two options may come in either order.
    if (o.list && o.noList) usageError("--list and --no-list exclude each other");
    if (o.paths.empty()) usageError("no file to inspect");
    // Comes last, so that mistakes in the options and a missing path are reported before a table
    // is loaded.
    o.codePage = codePageOption(codePageNumber);
    o.codePageGiven = codePageNumber.has_value();
    return o;
}

// The program's messages may end without a full stop; a line on the error stream has one.
std::string sentence(std::string m) {
    // Three bytes in UTF-8, so the end of the message is compared as bytes. The size test must
    // come first: for a shorter message the subtraction would wrap round and compare would throw.
    // An empty message becomes the stop alone.
    const std::string stop = "。";
    if (m.size() < stop.size() || m.compare(m.size() - stop.size(), stop.size(), stop) != 0)
        m += stop;
    return m;
}

// Shared by the check made before the batch and the write made after it, so both failures read the
// same. The reason passes through sentence and needs no full stop of its own.
std::string outputFailure(const pf::Path& output, const std::string& why) {
    return "出力ファイル \"" + pf::shownPath(output) + "\" に書き込めません。" + sentence(why);
}

// The export would overwrite a file the run reads: refused before anything is read.
std::optional<std::string> overwritesAnInput(const Options& o, const std::vector<pf::Path>& paths,
                                             const std::optional<pf::Path>& listFile) {
    // With no --output the subject is standard output and an empty path is handed on. An empty
    // result means the run may go on.
    const std::string subject =
        o.output ? "出力ファイル \"" + pf::shownPath(*o.output) + "\" " : std::string("標準出力");
    return overwriteRefusal(subject, o.output ? *o.output : pf::Path(), paths, "調べるファイル",
                            listFile);
}

// The order matters: the output path is checked, folders are expanded, an overwrite is refused,
// the list is loaded, and only then are files inspected. Each early return therefore comes before
// the batch has begun. The status is 2 for a refused output and 1 for the other failures.
int execute(const Options& o) {
    // With --codepage given, the environment's setting plays no part, so a warning about it would
    // only confuse.
    if (!o.codePageGiven)
        if (const std::string w = pf::codePageSettingWarning(); !w.empty()) say(w);
    // Three cases: nothing with --no-list, the file named with --list, else the default place.
    // Nothing is not the same as missing: it also keeps the built-in list from being loaded.
    const std::optional<pf::Path> listFile =
        o.noList ? std::nullopt : std::optional<pf::Path>(o.list ? *o.list : listPath());
    // An output that cannot be written is said before the batch is read, not after.
    if (o.output) {
        try {
            pf::checkOutputPath(*o.output);
        } catch (const Error& e) {
            say(outputFailure(*o.output, e.what()));
            return 1;
        }
    }
    // Remembers a folder that could not be read. The batch never hears of it and could end
    // complete, yet the exit status must be 1.
    bool folderSkipped = false;
    const std::vector<pf::Path> paths = expandFolders(o.paths, [&](const Error& e) {
        say(sentence(e.what()));
        folderSkipped = true;
    });
    // Needs the expanded paths: with "--output art/a.ai art" the clash shows only once the
    // folder's files are known.
    if (const auto refused = overwritesAnInput(o, paths, listFile)) {
        say(*refused);
        return 2;
    }

    const CodePageTable& cp = *o.codePage;
    // Stays as it is with --no-list and when a list named with --list is missing; nothing is
    // converted then.
    Table conv = emptyList();
    try {
        // Without mrv.ini the built-in list names Illustrator's formats; a list named
        // with --list that is missing is said and not replaced.
        if (listFile && loadList(conv, *listFile, cp) == ListLoad::Missing) {
            if (o.list)
                say("変換リスト [" + pf::shownPath(*listFile) + "] が見つかりません。");
            else
                loadBuiltInList(conv);
        }
    } catch (const std::exception& e) {
        // The list file can be dereferenced here because everything in the try block runs only
        // when it is set. An unreadable list stops the run, unlike a missing one.
        say(listUnreadable(*listFile, sentence(e.what())));
        return 1;
    }

    // The sink is set in each branch below and must be in place before inspectBatch is called. It
    // points to a local object there, so the context must not be used for a batch after that
    // branch ends.
    InspectionContext ctx;
    ctx.codePage = o.codePage;
    auto failed = [&](const Error& e) { say(sentence(e.what())); };
    bool complete = true;
    // Standard output takes the rows as they come, as bytes; once it refuses, the batch stops.
    if (!o.output) pf::setBinaryStdout();
    // Set by toStdout and watched by the batch through ctx.stop. It is never cleared: after one
    // failed write nothing more is sent, so no later rows can follow a gap.
    std::atomic<bool> outputRefused = false;
    auto toStdout = [&](std::string_view bytes) {
        if (!outputRefused && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
            outputRefused = true;
    };
    try {
        std::string bytes;
        if (o.json) {
            // Every view of every file: the views' tables, with room for every row at once
            // (growing a table row by row moves all its cells).
            Table simple = makeView(View::Simple), detail = makeView(View::Detail),
                  check = makeView(View::Check);
            // Two rows more than there are paths, for the heading and the trailing empty row: 100
            // files reserve 102.
            for (Table* t : {&simple, &detail, &check})
                t->reserveRows(static_cast<int>(paths.size()) + 2);
            // The recorder is handed the views' sink and two of its tables, so these must be
            // declared before it and outlive it. The batch talks to the recorder alone.
            ViewsSink views(simple, detail, conv, &check, o.rules);
            JsonRecorder recorder(paths, views, simple, check, o.rules);
            ctx.sink = &recorder;
            ctx.check = true;
            // A failure goes two ways: to standard error at once, and into the records so that the
            // file still has its object in the output.
            complete = inspectBatch(paths, ctx, [&](const Error& e) {
                failed(e);
                recorder.failure(sentence(e.what()));
            });
            // Built only after the batch, so with JSON nothing reaches standard output while files
            // are still being inspected.
            bytes = jsonBytes(recorder.records());
        } else {
            // The chosen view alone, its rows written as they come. The check is read only
            // when it is asked for: the other views stay as fast as before.
            const View view = o.view == "simple"   ? View::Simple
                              : o.view == "detail" ? View::Detail
                                                   : View::Check;
            CsvStream csv(view, conv, o.rules, cp, o.encoding);
            if (!o.output) {
                // Only standard output gets rows early, from 64 << 10 = 65536 bytes on. With
                // --output they stay in memory, because the file is replaced whole at the end.
                csv.spillTo(toStdout, std::size_t{64} << 10);
                ctx.stop = &outputRefused;
            }
            csv.reserveRows(paths.size() + 2);
            ctx.sink = &csv;
            ctx.check = view == View::Check;
            complete = inspectBatch(paths, ctx, failed);
            // What has not been spilled yet; with --output that is the entire CSV.
            bytes = csv.take();
        }
        if (o.output) {
            pf::writeFileAtomic(*o.output, bytes);
        } else {
            toStdout(bytes);
            // The flush is part of the write: stdio may still hold bytes, and a full disk or
            // closed pipe may show only when they leave the buffer. Without it such a run could
            // end with status 0.
            if (outputRefused || std::fflush(stdout) != 0)
                throw Error("標準出力に書き込めません。");
        }
    } catch (const Error& e) {
        say(o.output ? outputFailure(*o.output, e.what()) : sentence(e.what()));
        return 1;
    } catch (const std::bad_alloc&) {
        // The tables and the output bytes grow with the number of files; running out of memory for
        // them ends with a message and status 1 instead of an uncaught exception.
        say("出力を作れません。" + pf::systemReason(8));
        return 1;
    }
    // Skipped files and skipped folders are tracked apart, and either one makes the status 1
    // although the output was written.
    return complete && !folderSkipped ? 0 : 1;
}

}  // namespace

// Expects the arguments without the program's name, since parseOptions would take that for a path.
// Help and version must be handled before execute, which dereferences a code page table that they
// leave null.
int morvane::platform::consoleMain(const std::vector<Path>& arguments) {
    const Options o = parseOptions(arguments);
    if (o.help) {
        // The language follows the system's code page; --codepage has no say in it.
        writeOutput(ansiCodePage() == 932 ? kUsageJapanese : kUsage);
        return 0;
    }
    if (o.version) {
        // The about box's line, from the same version record.
        writeOutput("Morvane " + toUtf8(versionLabel(versionString())) + "\n");
        return 0;
    }
    return execute(o);
}
