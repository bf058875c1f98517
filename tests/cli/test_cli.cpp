// morvane-cli as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "support.hpp"
#include "textfile/comma.hpp"

namespace fs = std::filesystem;
using morvane::test::readAll;
using morvane::test::TempDir;
using morvane::test::writeAll;

namespace {

struct CliRun {
    int status;
    std::string out, err;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

CliRun run(const std::string& args, const fs::path& exe = MORVANE_CLI,
           const std::vector<std::pair<std::string, std::string>>& env = {}) {
    TempDir tmp;
    std::string cmd = "cd " + quote(tmp.path().string()) + " && ";
    for (const auto& [name, value] : env) cmd += name + "=" + quote(value) + " ";
    cmd += quote(exe.string()) + " " + args + " >out 2>err";
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readAll(tmp.path() / "out"),
            readAll(tmp.path() / "err")};
}

const std::string kSimpleHeading1252 = "?????,???????,???????\r\n";

}  // namespace

TEST(Cli, InspectsABatchAndConvertsTheSimpleView) {
    TempDir dir;
    writeAll(dir.path() / "a.eps",
             "%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n"
             "%%AI8_CreatorVersion: 16.0.3\r\n%%DocumentFiles:x\r\n%%+y\r\n");
    writeAll(dir.path() / "b c.ai",
             "<xmp:CreatorTool>Adobe Illustrator CS6 (Windows)</xmp:CreatorTool>");
    writeAll(dir.path() / "mrv.ini",
             "raw,name\r\n16.0.3,CS6\r\nAdobe Illustrator(R) 16.0,CS6 (file)\r\n");
    const std::string a = quote((dir.path() / "a.eps").string());
    const std::string b = quote((dir.path() / "b c.ai").string());
    const std::string list = " --list " + quote((dir.path() / "mrv.ini").string());

    CliRun r = run("--codepage 1252" + list + " " + a + " " + b);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kSimpleHeading1252 +
                         "a.eps,CS6,\"CS6 (file)\"\r\n"
                         "\"b c.ai\",\"Adobe Illustrator CS6 (Windows)\",\r\n,,\r\n");

    r = run("--codepage 1252 --view detail" + list + " " + a + " " + b);
    EXPECT_EQ(r.out.substr(r.out.find("\r\n") + 2),
              "a.eps,,16.0.3,\"Adobe Illustrator(R) 16.0\",2\r\n"
              "\"b c.ai\",\"Adobe Illustrator CS6 (Windows)\",,,0\r\n,,,,\r\n");

    // --output replaces the file whole and writes the same bytes.
    const fs::path out = dir.path() / "out.csv";
    writeAll(out, std::string(5000, 'z'));
    r = run("--codepage 1252 --output " + quote(out.string()) + list + " " + a + " " + b);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readAll(out), kSimpleHeading1252 +
                                "a.eps,CS6,\"CS6 (file)\"\r\n"
                                "\"b c.ai\",\"Adobe Illustrator CS6 (Windows)\",\r\n,,\r\n");
}

TEST(Cli, SkipsWhatCannotBeInspectedAndGoesOn) {
    TempDir dir;
    writeAll(dir.path() / "a.eps", "%!PS-Adobe-3.0\n%%Creator: A\n");
    const std::string a = quote((dir.path() / "a.eps").string());
    const std::string missing = quote((dir.path() / "missing.ai").string());
    const std::string folder = quote(dir.path().string());
    const CliRun r = run("--codepage 1252 --list /nonexistent/mrv.ini " + a + " " + missing + " " +
                         folder + " " + a + " " + missing);
    EXPECT_EQ(r.status, 1);
    // The folder stands for the a.eps in it.
    EXPECT_EQ(r.out, kSimpleHeading1252 + "a.eps,,A\r\na.eps,,A\r\na.eps,,A\r\n,,\r\n");
    EXPECT_NE(r.err.find("変換リスト [/nonexistent/mrv.ini] が見つかりません。"),
              std::string::npos);
    EXPECT_NE(r.err.find((dir.path() / "missing.ai").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("指定されたファイルが見つかりません。"), std::string::npos) << r.err;
}

// mrv.ini beside the program, in whatever encoding Notepad saved it; without it the
// built-in list names Illustrator's formats, silently.
TEST(Cli, ReadsTheListBesideItself) {
    TempDir dir;
    const fs::path exe = dir.path() / "morvane-cli";
    fs::copy_file(MORVANE_CLI, exe);
    fs::permissions(exe, fs::perms::owner_all);
    writeAll(dir.path() / "a.eps", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n");
    const std::string a = quote((dir.path() / "a.eps").string());
    const std::string utf8 = "元,名\r\n\"Adobe Illustrator(R) 24.0\",イラレ2020\r\n";
    const auto cp932 = morvane::platform::codePage(932);
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "2020"},
        {morvane::encode(*cp932, morvane::fromUtf8(utf8)), "イラレ2020"},
        {utf8, "イラレ2020"},
        {"\xEF\xBB\xBF" + utf8, "イラレ2020"},
    };
    for (const auto& [list, saved] : cases) {
        fs::remove(dir.path() / "mrv.ini");
        if (list) writeAll(dir.path() / "mrv.ini", *list);
        const CliRun r = run("--codepage 932 --encoding utf-8 " + a, exe);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.substr(r.out.find("\r\n") + 2), "a.eps,," + saved + "\r\n,,\r\n");
    }
}

// Scripts say "no list" with --no-list or the empty device; a list named and missing is
// said and not replaced; one that cannot be read stops the run, named.
TEST(Cli, ListOptions) {
    TempDir dir;
    writeAll(dir.path() / "a.eps", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 16.0\n");
    const std::string a = quote((dir.path() / "a.eps").string());
    const std::string none = (dir.path() / "none.ini").string();
    const std::string raw = "\"Adobe Illustrator(R) 16.0\"";
    const struct {
        std::string options;
        int status;
        std::string saved, err;
    } cases[] = {
        {"", 0, "CS6", ""},
        {"--no-list", 0, raw, ""},
        {"--list /dev/null", 0, raw, ""},
        {"--list " + quote(none), 0, raw, "変換リスト [" + none + "] が見つかりません。\n"},
        {"--list /dev/zero", 1, "",
         "変換リスト \"/dev/zero\" を読み込めません。デバイスは読み込めません。\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = run("--codepage 1252 " + c.options + " " + a);
        EXPECT_EQ(r.status, c.status) << c.options;
        EXPECT_EQ(r.err, c.err) << c.options;
        EXPECT_EQ(r.out, c.status ? "" : kSimpleHeading1252 + "a.eps,," + c.saved + "\r\n,,\r\n")
            << c.options;
    }
}

TEST(Cli, RefusesBadOptions) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no file"},
        {"--view wide a.ai", "--view"},
        {"--codepage x a.ai", "--codepage"},
        {"--codepage 99999 a.ai", "99999"},
        {"--frobnicate a.ai", "--frobnicate"},
        {"a.ai --list", "--list"},
        {"--format xml a.ai", "--format"},
        {"--no-list --list x a.ai", "--no-list"},
    };
    for (const auto& [args, says] : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(says), std::string::npos) << args << ": " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// The help speaks Japanese where the code page is Japanese's; the version is the about box's.
TEST(Cli, HelpAndVersion) {
    const std::pair<const char*, const char*> helps[] = {
        {"1252", "Usage: morvane-cli [--view simple|detail|check] [--format csv|json]"},
        {"932", "使い方: morvane-cli [--view simple|detail|check] [--format csv|json]"},
    };
    for (const auto& [codePage, first] : helps) {
        const CliRun help = run("--help", MORVANE_CLI, {{"MORVANE_CODEPAGE", codePage}});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.substr(0, help.out.find('\n')), first);
        for (const char* option : {"--format csv|json", "--no-list", "--list", "--version"})
            EXPECT_NE(help.out.find(option), std::string::npos) << codePage << " " << option;
    }
    const CliRun version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("Morvane Version ") + MORVANE_VERSION + "\n");
}

// The whole corpus in one batch: every file gives a row, in order.
TEST(Cli, CorpusInOneBatch) {
    MORVANE_REQUIRE_CORPUS();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(morvane::test::corpusDir()))
        if (e.path().extension() == ".ai" || e.path().extension() == ".eps")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string args = "--codepage 932 --view detail --list /nonexistent ";
    for (const auto& f : files) args += quote(f.string()) + " ";
    const CliRun r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t lines = 0;
    for (std::size_t p = 0; (p = r.out.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    // Values may hold line breaks of their own, so count at least one line per file.
    EXPECT_GE(lines, files.size() + 2);
    EXPECT_NE(r.out.find("cs6-hydra-cover.ai,\"Adobe Illustrator CS6 (Windows)\",16.0.0,"
                         "\"Adobe Illustrator(R) 16.0\",0\r\n"),
              std::string::npos);
}

// The check view, written like the others; a folder is its .ai and .eps files, sorted by
// path; UTF-8 when asked; links found beside the file or in its Links folder.
TEST(Cli, CheckViewOfAFolder) {
    TempDir dir;
    const fs::path data = fs::path(MORVANE_TEST_DATA) / "check";
    fs::create_directories(dir.path() / "b" / "Links");
    fs::copy_file(data / "links-manifest.ai", dir.path() / "b" / "Z.AI");
    writeAll(dir.path() / "b" / "map.png", "x");
    writeAll(dir.path() / "b" / "Links" / "photo.psd", "x");
    fs::copy_file(data / "dsc-sjis.eps", dir.path() / "a.eps");
    fs::copy_file(data / "fonts-xap.eps", dir.path() / "b" / "c.eps");
    writeAll(dir.path() / "b" / "notes.txt", "not inspected");
    const std::string args = "--list /nonexistent --view check " + quote(dir.path().string());

    const std::string utf8 =
        "ファイル名,使用フォント,リンク,リンク切れ,カラーモード,アートボードサイズ,版,透明,"
        "オーバープリント,アートボード,アプリ,保存形式,注意\r\n"
        "a.eps,\"1: ＭＳ明朝\",\"0 / 2 件\",\"表ソ.psd, 地図.png\",,\"35.3 × 70.6 mm\",,,,,,"
        "\"Illustrator 10\",\"フォント 1、リンク切れ 2\"\r\n"
        "Z.AI,,\"2 / 4 件\",\"ロゴ & 地図.tif, 写真.jpg\",CMYK,,,,,,,2020,"
        "\"リンク切れ 2、CS6 で開けない\"\r\n"
        "c.eps,\"3: ArialMT, KozGoPr6N-Regular, ヒラギノ角ゴ Pro W3\",\"0 / 0 件\",,,\"210.0 × "
        "297.0 mm\",,,,,,,\"フォント 3\"\r\n"
        ",,,,,,,,,,,,\r\n";
    CliRun r = run("--codepage 932 --encoding utf-8 " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, utf8);

    // By default in the ANSI code page, as the export writes it.
    r = run("--codepage 932 " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto cp = morvane::platform::codePage(932);
    EXPECT_EQ(r.out, morvane::encode(*cp, morvane::fromUtf8(utf8)));

    // The newest format the shop opens decides which files it cannot open.
    r = run("--codepage 932 --encoding utf-8 --opens 2020 " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(",2020,\"リンク切れ 2\"\r\n"), std::string::npos) << r.out;
    r = run("--codepage 932 --encoding utf-8 --opens \"Illustrator 8\" " + args);
    EXPECT_NE(
        r.out.find(",\"Illustrator 10\",\"フォント 1、リンク切れ 2、Illustrator 8 で開けない\""),
        std::string::npos)
        << r.out;
}

// --opens takes a name of the version table, and nothing else.
TEST(Cli, OpensTakesAFormatsName) {
    for (const char* bad : {"cs6", "16", "CS7", "\"\""}) {
        const CliRun r = run(std::string("--opens ") + bad + " x.ai");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--opens takes the name of an Illustrator format (Illustrator 1, "),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(run("--opens").status, 2);
}

// --format json: one object per file in batch order, a failure included, valid UTF-8
// whatever the names' bytes, and field for field what the CSV views of the same batch say.
TEST(Cli, JsonAgreesWithTheViews) {
    TempDir dir;
    const fs::path data = fs::path(MORVANE_TEST_DATA) / "check";
    fs::copy_file(data / "links-manifest.ai", dir.path() / "日本語 ファイル.ai");
    writeAll(dir.path() / "map.png", "x");
    fs::copy_file(data / "dsc-sjis.eps", dir.path() / "\x83\x65\x83X\x83g.eps");  // CP932 name
    fs::copy_file(data / "fonts-xap.eps", dir.path() / "c.eps");
    writeAll(dir.path() / "d.eps",
             "%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n"
             "%%AI8_CreatorVersion: 16.0.0\r\n%%DocumentFiles:x\r\n%%+y\r\n");
    std::string batch;
    for (const char* name :
         {"日本語 ファイル.ai", "missing.ai", "\x83\x65\x83X\x83g.eps", "c.eps", "d.eps"})
        batch += " " + quote((dir.path() / name).string());

    const CliRun json = run("--codepage 932 --format json" + batch);
    EXPECT_EQ(json.status, 1);
    const auto files = nlohmann::json::parse(json.out);  // throws on invalid UTF-8
    ASSERT_EQ(files.size(), 5u);
    auto rows = [&](const char* view) {
        const CliRun r = run(std::string("--codepage 932 --encoding utf-8 --view ") + view + batch);
        std::vector<std::vector<std::string>> out;
        for (std::size_t p = r.out.find("\r\n") + 2, e;
             (e = r.out.find("\r\n", p)) != std::string::npos; p = e + 2) {
            std::vector<std::string> cells;
            for (const auto& c : morvane::DelimitedText(morvane::fromUtf8(r.out.substr(p, e - p))))
                cells.push_back(morvane::toUtf8(c));
            out.push_back(cells);
        }
        return out;
    };
    const auto simple = rows("simple"), detail = rows("detail"), check = rows("check");
    auto joined = [](const nlohmann::json& a) {
        std::string s;
        for (const auto& x : a) s += (s.empty() ? "" : ", ") + x.get<std::string>();
        return s;
    };
    std::size_t row = 0;
    for (const auto& f : files) {
        EXPECT_EQ(fs::path(f["path"].get<std::string>()).filename().string(),
                  f["file"].get<std::string>());
        if (f.contains("error")) {
            EXPECT_EQ(f["file"], "missing.ai");
            EXPECT_NE(json.err.find(f["error"].get<std::string>()), std::string::npos);
            continue;
        }
        ASSERT_LT(row, simple.size());
        EXPECT_EQ(simple[row], (std::vector<std::string>{f["file"], f["simple"]["created"],
                                                         f["simple"]["saved"]}));
        const auto& d = f["detail"];
        EXPECT_EQ(detail[row], (std::vector<std::string>{
                                   f["file"], d["creator_tool"], d["ai8_creator_version"],
                                   d["creator"], std::to_string(d["link_count"].get<int>())}));
        const auto& c = f["check"];
        char artboard[64] = "";
        if (!c["artboard_mm"].is_null())
            std::snprintf(artboard, sizeof artboard, "%.1f × %.1f mm",
                          c["artboard_mm"]["width"].get<double>(),
                          c["artboard_mm"]["height"].get<double>());
        const std::string fonts =
            c["fonts"].empty() ? "" : std::to_string(c["fonts"].size()) + ": " + joined(c["fonts"]);
        EXPECT_EQ(
            check[row],
            (std::vector<std::string>{
                f["file"], fonts,
                std::to_string(c["links"]["found"].get<int>()) + "/" +
                    std::to_string(c["links"]["total"].get<int>()),
                joined(c["links"]["missing"]),
                c["colour_mode"].is_null() ? "" : c["colour_mode"].get<std::string>(), artboard}));
        ++row;
    }
    EXPECT_EQ(row, 4u);
    EXPECT_EQ(files[0]["check"]["links"]["found"], 1);
    EXPECT_EQ(files[2]["file"],
              "\xEF\xBF\xBD"
              "e\xEF\xBF\xBDX\xEF\xBF\xBDg.eps");
    EXPECT_EQ(files[4]["simple"]["saved"], "CS6");
    EXPECT_EQ(files[4]["detail"]["link_count"], 2);
}

// The samples a fresh clone shows (scripts/run.sh and the README's quick start): each
// shows what it was made for, with the built-in list naming the formats.
TEST(Cli, SamplesShowWhatTheyWereMadeFor) {
    const std::string samples = " " + quote(MORVANE_SAMPLES);
    CliRun r = run("--codepage 932 --encoding utf-8" + samples);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "ファイル名,作成バージョン,保存バージョン\r\n"
              "flyer-cs6.ai,\"Adobe Illustrator CS6 (Windows)\",CS6\r\n"
              "logo-2024-as-cs5.ai,\"Adobe Illustrator 28.3 (Macintosh)\",CS5\r\n"
              "mac-logo-ai55.eps,,\"Illustrator 5.5\"\r\n"
              "stamp-ai10-as-ai8-bin.eps,10.0,\"Illustrator 8\"\r\n"
              "ポスター_A4.ai,\"Adobe Illustrator CC 23.0 (Windows)\",CC\r\n"
              ",,\r\n");
    r = run("--codepage 932 --encoding utf-8 --view check" + samples);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "ファイル名,使用フォント,リンク,リンク切れ,カラーモード,アートボードサイズ\r\n"
              "flyer-cs6.ai,,0/0,,RGB,\"297.0 × 210.0 mm\"\r\n"
              "logo-2024-as-cs5.ai,\"1: HiraginoSans-W6\",0/0,,CMYK,\"100.0 × 50.0 mm\"\r\n"
              "mac-logo-ai55.eps,\"2: GothicBBB-Medium-83pv-RKSJ-H, Ryumin-Light-83pv-RKSJ-H\","
              "0/0,,,\"60.0 × 20.1 mm\"\r\n"
              "stamp-ai10-as-ai8-bin.eps,\"1: Helvetica-Bold\",0/0,,,\"100.0 × 50.0 mm\"\r\n"
              "ポスター_A4.ai,\"2: KozGoPr6N-Bold, KozMinPr6N-Regular\",1/2,背景.tif,CMYK,"
              "\"210.0 × 297.0 mm\"\r\n"
              ",,,,,\r\n");
}
