// morvane-cli as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "base/text.hpp"
#include "support.hpp"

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

CliRun run(const std::string& args, const fs::path& exe = MORVANE_CLI) {
    TempDir tmp;
    const std::string cmd = "cd " + quote(tmp.path().string()) + " && " + quote(exe.string()) +
                            " " + args + " >out 2>err";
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

TEST(Cli, ReadsTheListBesideItself) {
    TempDir dir;
    const fs::path exe = dir.path() / "morvane-cli";
    fs::copy_file(MORVANE_CLI, exe);
    fs::permissions(exe, fs::perms::owner_all);
    writeAll(dir.path() / "mrv.ini", "h,h\r\nA,converted\r\n");
    writeAll(dir.path() / "a.eps", "%!PS-Adobe-3.0\n%%Creator: A\n");
    const CliRun r = run("--codepage 932 " + quote((dir.path() / "a.eps").string()), exe);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("a.eps,,converted\r\n,,\r\n"), std::string::npos);
}

TEST(Cli, RefusesBadOptions) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no file"},
        {"--view wide a.ai", "--view"},
        {"--codepage x a.ai", "--codepage"},
        {"--codepage 99999 a.ai", "99999"},
        {"--frobnicate a.ai", "--frobnicate"},
        {"a.ai --list", "--list"},
    };
    for (const auto& [args, says] : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(says), std::string::npos) << args << ": " << r.err;
        EXPECT_EQ(r.out, "");
    }
    const CliRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--view simple|detail"), std::string::npos);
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
