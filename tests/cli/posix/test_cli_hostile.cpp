// morvane-cli as a careless script runs it: devices, pipes, links, the output naming an
// input, a full disk, a file too large to hold. Each case gives a clear message naming the
// file, and everything on disk that it was not asked to write stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "support.hpp"

namespace fs = std::filesystem;
using morvane::test::readAll;
using morvane::test::TempDir;
using morvane::test::writeAll;

namespace {

const std::string kEps = "%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n";
const std::string kList = "raw,name\r\nAdobe Illustrator(R) 16.0,CS6\r\n";

// The folder every case starts from.
void makeFixture(const fs::path& d) {
    writeAll(d / "a.eps", kEps);
    writeAll(d / "b.ai", "<xmp:CreatorTool>Adobe Illustrator CC</xmp:CreatorTool>");
    writeAll(d / "mrv.ini", kList);
    writeAll(d / "out.csv", "old export\r\n");
    fs::create_hard_link(d / "a.eps", d / "same.eps");
    fs::create_symlink("loop.ai", d / "loop.ai");
    fs::create_directory(d / "sub");
    ::mkfifo((d / "pipe.ai").c_str(), 0644);
    ::mkfifo((d / "pipe.csv").c_str(), 0644);
    // Names like the writer's temporary files, which no save may take for its own.
    writeAll(d / "~mrvnotes-final.tmp", "notes");
    writeAll(d / "~mrv1234-report.tmp", "report");
    writeAll(d / ".out.csv~mrv1234.a1B2c3", "old form");
    // A folder with a link back up, a link to itself and a folder only root may read.
    fs::create_directories(d / "tree" / "sub");
    fs::create_directories(d / "tree" / "locked");
    writeAll(d / "tree" / "c.eps", kEps);
    writeAll(d / "tree" / "sub" / "d.ai", kEps);
    writeAll(d / "tree" / "locked" / "e.eps", kEps);
    fs::create_symlink("..", d / "tree" / "sub" / "up");
    fs::create_symlink(".", d / "tree" / "here");
    fs::permissions(d / "tree" / "locked", fs::perms::none);
}

// Every entry of the folder and of its folders: its kind and, for a file, its bytes.
void snapshot(const fs::path& d, const fs::path& base, std::map<std::string, std::string>& out) {
    for (const auto& e : fs::directory_iterator(d)) {
        const auto st = e.symlink_status();
        std::string what = std::to_string(static_cast<int>(st.type()));
        if (st.type() == fs::file_type::regular) what += ":" + readAll(e.path());
        out[e.path().lexically_relative(base).string()] = what;
        if (st.type() == fs::file_type::directory) snapshot(e.path(), base, out);
    }
}

std::map<std::string, std::string> snapshot(const fs::path& d) {
    std::map<std::string, std::string> out;
    snapshot(d, d, out);
    return out;
}

struct Outcome {
    int status;
    std::string out, err;
    double seconds;
};

Outcome run(const fs::path& fixture, const fs::path& io, const std::string& command) {
    const std::string cmd =
        "cd '" + fixture.string() + "' && " + command + " 2>'" + (io / "err").string() + "'";
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(("bash -c \"" + cmd + "\"").c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readAll(io / "out"), readAll(io / "err"),
            took.count()};
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
    return s;
}

struct Case {
    const char* what;
    // After "morvane-cli --codepage 1252": {d} is the fixture folder, {o} the captured
    // standard output (unless the case sends it elsewhere itself).
    std::string args;
    int status;
    std::vector<std::string> says;          // each on standard error, {d} as above
    std::vector<std::string> rows = {};     // each in the CSV written
    std::vector<std::string> written = {};  // entries of the fixture the case may change
    std::string env = "";                   // variables for the program
    bool noCodePage = false;                // leave the code page to the environment
    bool onlySays = false;                  // standard error holds nothing but `says`
    bool asNobody = false;                  // run unprivileged, so that permissions bind
};

}  // namespace

TEST(CliHostile, EachCaseSaysWhyAndLosesNothing) {
    const std::string fifoOut = "出力ファイル \"{d}/pipe.csv\" に書き込めません。";
    const std::vector<Case> cases = {
        {"an input that is a pipe nobody writes is refused at once; the batch goes on",
         "a.eps pipe.ai b.ai >{o}",
         1,
         {"ファイル \"{d}/pipe.ai\" を開けません。名前付きパイプは調べられません。"},
         {"a.eps,,CS6\r\n", "b.ai,\"Adobe Illustrator CC\",\r\n"}},
        {"devices as inputs are refused at once",
         "/dev/zero a.eps /dev/urandom >{o}",
         1,
         {"ファイル \"/dev/zero\" を開けません。デバイスは調べられません。",
          "ファイル \"/dev/urandom\" を開けません。デバイスは調べられません。"},
         {"a.eps,,CS6\r\n"}},
        {"a link that leads to itself",
         "loop.ai a.eps >{o}",
         1,
         {"ファイル \"{d}/loop.ai\" を開けません。システムはファイル名を解決できません。"},
         {"a.eps,,CS6\r\n"}},
        {"the output is one of the inputs",
         "--output a.eps b.ai a.eps >{o}",
         2,
         {"出力ファイル \"{d}/a.eps\" は調べるファイル \"{d}/a.eps\" と同じです。"
          "何も書き込みません。"}},
        {"the output is an input by another name",
         "--output same.eps b.ai ./a.eps >{o}",
         2,
         {"出力ファイル \"{d}/same.eps\" は調べるファイル \"{d}/./a.eps\" と同じです。"}},
        {"the output is the conversion list",
         "--output mrv.ini a.eps >{o}",
         2,
         {"出力ファイル \"{d}/mrv.ini\" は変換リスト \"{d}/mrv.ini\" と同じです。"}},
        {"standard output appends to an input",
         "a.eps b.ai >>a.eps",
         2,
         {"標準出力は調べるファイル \"{d}/a.eps\" と同じです。"}},
        {"/dev/stdout appends to an input",
         "--output /dev/stdout a.eps >>a.eps",
         2,
         {"出力ファイル \"/dev/stdout\" は調べるファイル \"{d}/a.eps\" と同じです。"}},
        {"/dev/stdout into a pipe is written, at once",
         "--output /dev/stdout a.eps | cat >{o}",
         0,
         {},
         {"a.eps,,CS6\r\n"}},
        {"/dev/null is written to, never replaced", "--output /dev/null a.eps >{o}", 0, {}},
        {"a pipe nobody reads as the output",
         "--output pipe.csv a.eps >{o}",
         1,
         {fifoOut + "デバイスの準備ができていません。"}},
        {"standard output on a full disk, said once",
         "a.eps b.ai >/dev/full",
         1,
         {"標準出力に書き込めません。"}},
        {"standard output refused after rows were handed on (4,096 of them asked): the batch "
         "stops, said once",
         "--view check {,}{,}{,}{,}{,}{,}{,}{,}{,}{,}{,}{,}a.eps >/dev/full",
         1,
         {"標準出力に書き込めません。"}},
        {"a full disk",
         "--output /dev/full a.eps >{o}",
         1,
         {"出力ファイル \"/dev/full\" に書き込めません。ディスクに十分な空き領域がありません。"}},
        {"the output in a folder that is not there: said before any input is read",
         "--output none/x.csv a.eps missing.ai >{o}",
         1,
         {"出力ファイル \"{d}/none/x.csv\" に書き込めません。フォルダー \"{d}/none\" "
          "が見つかりません。"},
         {},
         {},
         "",
         false,
         true},
        {"the output is a folder",
         "--output sub a.eps >{o}",
         1,
         {"出力ファイル \"{d}/sub\" に書き込めません。指定されたパスはフォルダーです。"}},
        {"standard output opened for reading and writing on an input",
         "a.eps b.ai 1<>a.eps",
         2,
         {"標準出力は調べるファイル \"{d}/a.eps\" と同じです。"}},
        {"a folder: links are not followed, each file comes once",
         "tree >{o}",
         0,
         {},
         {"c.eps,,CS6\r\n", "e.eps,,CS6\r\n", "d.ai,,CS6\r\n"}},
        {"a folder that cannot be read is reported; the rest is inspected",
         "tree >{o}",
         1,
         {"フォルダー \"{d}/tree/locked\" を読み込めません。アクセスが拒否されました。"},
         {"c.eps,,CS6\r\n", "d.ai,,CS6\r\n"},
         {},
         "",
         false,
         true,
         true},
        {"the output replaces a file whole", "--output out.csv a.eps >{o}", 0, {}, {}, {"out.csv"}},
        {"the conversion list is a device",
         "--list /dev/zero a.eps >{o}",
         1,
         {"変換リスト \"/dev/zero\" を読み込めません。デバイスは読み込めません。"}},
        {"the conversion list is missing",
         "--list none.ini a.eps >{o}",
         0,
         {"変換リスト [{d}/none.ini] が見つかりません。"},
         {"a.eps,,\"Adobe Illustrator(R) 16.0\""}},
        {"the conversion list is a pipe nobody writes: read as empty",
         "--list pipe.csv a.eps >{o}",
         0,
         {},
         {"a.eps,,\"Adobe Illustrator(R) 16.0\""}},
        {"an unusable MORVANE_CODEPAGE is said once",
         "a.eps >{o}",
         0,
         {"環境変数 MORVANE_CODEPAGE の \"65001\" は対応しているコード ページの番号ではありません。"
          "コード ページ 1252 を使います。"},
         {"a.eps,,CS6\r\n"},
         {},
         "MORVANE_CODEPAGE=65001 LC_ALL=C.UTF-8",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path fixture = dir.path() / "f", io = dir.path() / "io";
        fs::create_directories(fixture);
        fs::create_directories(io);
        makeFixture(fixture);
        const auto before = snapshot(fixture);
        const std::string d = fixture.string();
        std::string args = replaceAll(c.args, "{o}", "'" + (io / "out").string() + "'");
        args = replaceAll(args, "{d}", d);
        if (c.asNobody) fs::permissions(io, fs::perms::all);
        const bool asNobody = c.asNobody && ::geteuid() == 0;
        const std::string nobody =
            asNobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        // The build may lie where nobody cannot reach (a clone in a private folder).
        fs::path cli = MORVANE_CLI;
        if (asNobody) {
            const fs::path bin = dir.path() / "bin";
            fs::create_directories(bin);
            fs::copy_file(cli, bin / cli.filename());
            cli = bin / cli.filename();
        }
        const std::string command =
            nobody + (c.env.empty() ? "" : "env " + c.env + " ") + "timeout 30 '" + cli.string() +
            "'" + (c.noCodePage ? " " : " --codepage 1252 ") + "--list mrv.ini " + args;
        const Outcome r = run(fixture, io, command);

        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_LT(r.seconds, 10.0) << "waited instead of refusing";
        for (const std::string& said : c.says) {
            const std::string text = replaceAll(said, "{d}", d);
            const auto at = r.err.find(text);
            EXPECT_NE(at, std::string::npos) << "want: " << text << "\ngot: " << r.err;
            if (at != std::string::npos) {
                EXPECT_EQ(r.err.find(text, at + 1), std::string::npos) << "said twice";
            }
        }
        if (c.says.empty()) {
            EXPECT_EQ(r.err, "");
        }
        if (c.onlySays) {
            std::string all;
            for (const std::string& said : c.says) all += replaceAll(said, "{d}", d) + "\n";
            EXPECT_EQ(r.err, all);
        }
        for (const std::string& row : c.rows) {
            const auto at = r.out.find(row);
            EXPECT_NE(at, std::string::npos) << r.out;
            if (at != std::string::npos) {
                EXPECT_EQ(r.out.find(row, at + 1), std::string::npos) << "twice: " << r.out;
            }
        }

        auto after = snapshot(fixture);
        auto expected = before;
        for (const std::string& w : c.written) expected.erase(w), after.erase(w);
        EXPECT_EQ(after, expected) << "something on disk changed";
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}
