#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <new>
#include <random>
#include <thread>

#include "base/text.hpp"
#include "convlist/convlist.hpp"
#include "export/csv_export.hpp"
#include "inspect/batch.hpp"
#include "inspect/inspect.hpp"
#include "reference.hpp"
#include "support.hpp"
#include "views/views.hpp"

using namespace morvane;

namespace {

using test::cp1252;
using test::cp932;
using test::inspectText;
using test::keptValues;
using test::Memo;
using test::PosAfter;

InspectionResult fast(std::string_view bytes, const CodePageTable& cp = cp1252()) {
    return inspectBytes(bytes, cp);
}
InspectionResult literal(std::string_view bytes, const CodePageTable& cp = cp1252()) {
    return inspectText(inspectionText(bytes, cp));
}
// The literal algorithm's values, each cut after kValueLimit units as the program keeps them.
InspectionResult literalCut(std::string_view bytes, const CodePageTable& cp = cp1252()) {
    return keptValues(literal(bytes, cp));
}

std::string show(const InspectionResult& r) {
    auto esc = [](const std::u16string& s) {
        std::string o;
        for (char16_t c : s) {
            if (c >= 0x20 && c < 0x7F)
                o.push_back(static_cast<char>(c));
            else {
                char b[12];
                std::snprintf(b, sizeof b, "\\u%04X", unsigned(c));
                o += b;
            }
        }
        return o;
    };
    return "{" + esc(r.creatorTool) + " | " + esc(r.ai8) + " | " + esc(r.creator) + " | " +
           std::to_string(r.linkCount) + "}";
}

struct Case {
    const char* name;
    std::string bytes;
    std::u16string creatorTool, ai8, creator;
    std::int64_t count;
};

const std::string PS = "%!PS-Adobe-3.0 EPSF-3.0\r\n";

}  // namespace

TEST(Text, Utf8IsReadAcrossTheAsciiBlocks) {
    // ASCII is skimmed eight bytes at a time: what follows a block, or stands in one, is read
    // all the same.
    const std::pair<std::string_view, std::u16string_view> cases[] = {
        {"", u""},
        {"abcdefgh", u"abcdefgh"},
        {"abcdefgh\xC3\xA9", u"abcdefgh\u00E9"},
        {"abcdefg\xE3\x81\x82hijklmnop", u"abcdefg\u3042hijklmnop"},
        {"abcdefghijklmnop\xFF", u"abcdefghijklmnop\uFFFD"},
        {"\xF0\x9F\x98\x80"
         "abcdefghi",
         u"\U0001F600abcdefghi"},
    };
    for (const auto& [utf8, utf16] : cases) EXPECT_EQ(fromUtf8(utf8), utf16) << utf8;
}

// Each value exactly as the selection rules cut it, odd corners included.
TEST(Inspection, ValuesAsTheRulesCutThem) {
    const Case cases[] = {
        {"empty file", "", u"", u"", u"", 0},
        {"no markers", "hello\r\nworld\r\n", u"", u"", u"", 0},
        {"creator tool", "<xmp:CreatorTool>Adobe Illustrator CC (Windows)</xmp:CreatorTool>",
         u"Adobe Illustrator CC (Windows)", u"", u"", 0},
        {"creator tool without closing tag runs to the end", "x<xmp:CreatorTool>abc\ndef",
         u"abc\r\ndef", u"", u"", 0},
        {"creator tool spans lines", "<xmp:CreatorTool>a\rb\nc\r\nd</xmp:CreatorTool>",
         u"a\r\nb\r\nc\r\nd", u"", u"", 0},
        {"ai8 after the anchor", PS + "%%AI8_CreatorVersion: 16.0.0\r\n", u"", u"16.0.0", u"", 0},
        {"ai8 before the anchor only is not found",
         "%%AI8_CreatorVersion: 9\r\n%%Creator: x\r\n" + PS, u"", u"", u"", 0},
        {"creator without a space loses a letter", PS + "%%Creator:Adobe\r\n", u"", u"", u"dobe",
         0},
        {"marker ending its line gives LF and the next line", PS + "%%Creator:\r\nnext line\r\nz",
         u"", u"", u"\nnext line", 0},
        {"lone LF ends a line too", "%!PS-Adobe-3.0\n%%Creator: A B\n%%AI8_CreatorVersion: 1\n",
         u"", u"1", u"A B", 0},
        {"lone CR ends a line too", "%!PS-Adobe-3.0\r%%Creator: A B\r", u"", u"", u"A B", 0},
        {"last line without a break", PS + "%%Creator: tail", u"", u"", u"tail", 0},
        {"marker at the very end", PS + "%%Creator:", u"", u"", u"", 0},
        {"marker and one character at the end", PS + "%%Creator: ", u"", u"", u"", 0},
        {"character right after the anchor is passed over",
         "%!PS-Adobe-3.0%%Creator: a\r\n%%Creator: b\r\n", u"", u"", u"b", 0},
        {"anchor 3.1 is no anchor", "%!PS-Adobe-3.1\r\n%%Creator: a\r\n", u"", u"", u"", 0},
        {"zero byte in a value is a comma", PS + "%%Creator: a" + std::string(1, '\0') + "b\r\n",
         u"", u"", u"a,b", 0},
        {"zero byte in a marker hides it", PS + "%%Crea" + std::string(1, '\0') + "tor: a\r\n", u"",
         u"", u"", 0},
        {"list of three", "%%DocumentFiles:a.ai\r\n%%+b.ai\r\n%%+c.ai\r\n%%EOF\r\n", u"", u"", u"",
         3},
        {"list without continuation", "%%DocumentFiles: a\r\nx\r\n", u"", u"", u"", 1},
        {"list marker ending its line passes over the next line",
         "%%DocumentFiles:\r\n%%+a\r\n%%+b\r\nx\r\n", u"", u"", u"", 2},
        {"LF CR is two breaks", "%%DocumentFiles: a\n\r%%+b\r\n", u"", u"", u"", 1},
        {"last continuation without a break counts", "%%DocumentFiles: a\r\n%%+b", u"", u"", u"",
         2},
        {"list marker at the end", "%%DocumentFiles:", u"", u"", u"", 1},
        {"short last line", "%%DocumentFiles: a\r\n%%", u"", u"", u"", 1},
        // CR CR LF is two breaks: the empty line between ends the run.
        {"mixed breaks in the list", "%%DocumentFiles: a\r%%+b\n%%+c\r\n%%+d\r\r\n%%+e", u"", u"",
         u"", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InspectionResult want{c.creatorTool, c.ai8, c.creator, c.count, {}, {}};
        EXPECT_EQ(show(literal(c.bytes)), show(want));
        EXPECT_EQ(show(fast(c.bytes)), show(want));
    }
}

TEST(Inspection, LineEndStylesGiveTheSameValues) {
    const std::string lines[] = {"%!PS-Adobe-3.0 EPSF-3.0",
                                 "%%Creator: Adobe Illustrator(R) 13.0",
                                 "%%AI8_CreatorVersion: 13.0.1",
                                 "%%DocumentFiles:a.tif",
                                 "%%+b.tif",
                                 "%%EOF"};
    InspectionResult first;
    bool haveFirst = false;
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        std::string s;
        for (const auto& l : lines) s += l + eol;
        const auto r = fast(s);
        EXPECT_EQ(show(r), show(literal(s)));
        if (haveFirst) {
            EXPECT_EQ(show(r), show(first));
        }
        first = r;
        haveFirst = true;
    }
    EXPECT_EQ(first.linkCount, 2);
    EXPECT_EQ(first.creator, u"Adobe Illustrator(R) 13.0");
}

TEST(Inspection, ShiftJisValuesAndMarkersAfterLeadBytes) {
    // "テスト" in CP932, a lead byte whose next byte is a marker, and an unmapped pair.
    const std::string sjis = "\x83\x65\x83\x58\x83\x67";
    const std::string s = PS + "%%Creator: " + sjis +
                          "\r\n\x82%%AI8_CreatorVersion: \x85\x40z\r\n" +
                          "<xmp:CreatorTool>\x82</xmp:CreatorTool>";
    const auto r = fast(s, cp932());
    EXPECT_EQ(r.creator, u"テスト");
    EXPECT_EQ(r.ai8, u"\u30FB@z");  // 0x85 0x40 is no character: one substitute, then '@'
    EXPECT_EQ(r.creatorTool, u"\u30FB");
    EXPECT_EQ(show(r), show(literal(s, cp932())));
}

// The fast search on bytes must give exactly what the literal algorithm gives on the
// decoded text, on many generated files built from the pieces that make trouble.
TEST(Inspection, BytesAgreeWithTheLiteralAlgorithmOnGeneratedFiles) {
    const std::vector<std::string> pieces = {"%!PS-Adobe-3.0",
                                             "%!PS-Adobe-3.0 EPSF-3.0",
                                             "%%AI8_CreatorVersion:",
                                             "%%AI8_CreatorVersion: 25.4.1",
                                             "%%Creator:",
                                             "%%Creator: Adobe Illustrator(R) 24.0",
                                             "%%Creator:Adobe",
                                             "%%DocumentFiles:",
                                             "%%DocumentFiles: a.ai",
                                             "%%+",
                                             "%%+ b.psd",
                                             "<xmp:CreatorTool>",
                                             "</xmp:CreatorTool>",
                                             "Adobe Illustrator 28.3 (Macintosh)",
                                             "\r",
                                             "\n",
                                             "\r\n",
                                             "\n\r",
                                             std::string(1, '\0'),
                                             "\x82",
                                             "\x82\xA0",
                                             "\x83\x65\x83\x58",
                                             "\x85\x40",
                                             "\x81",
                                             "\xFF",
                                             "\x80\xA0\xFD",
                                             "%",
                                             "%%",
                                             "<",
                                             "x",
                                             " ",
                                             ",",
                                             "\"",
                                             "\x1A",
                                             "\xE9t\xE9",
                                             "\x87\x40\xED\x40\xFA\x40"};
    std::mt19937 rng(20261217);
    for (int number : platform::supportedCodePages()) {
        const auto cp = platform::codePage(number);
        const int runs = number == 932 || number == 1252 ? 4000 : 800;
        for (int n = 0; n < runs; ++n) {
            std::string s;
            const int len = static_cast<int>(rng() % 24);
            for (int k = 0; k < len; ++k) s += pieces[rng() % pieces.size()];
            // Some random bytes too, for the double-byte code pages' own lead bytes.
            for (int k = static_cast<int>(rng() % 4); k > 0; --k)
                s.insert(rng() % (s.size() + 1), 1, static_cast<char>(0x80 + rng() % 0x80));
            const auto a = fast(s, *cp), b = literal(s, *cp);
            if (a != b) {
                ADD_FAILURE() << "code page " << number << ": bytes give " << show(a)
                              << ", literal text gives " << show(b);
                return;
            }
        }
    }
}

TEST(PosAfter, SearchesFromAnOffset) {
    const std::u16string s =
        u"ab\xD83D\xDE00"
        u"ab";  // a surrogate pair at offsets 2 and 3
    EXPECT_EQ(PosAfter(u"ab", s, 0), 1);
    EXPECT_EQ(PosAfter(u"ab", s, -5), 1);
    EXPECT_EQ(PosAfter(u"ab", s, 1), 5);
    EXPECT_EQ(PosAfter(u"ab", s, 6), 0);  // at the end
    EXPECT_EQ(PosAfter(u"ab", s, 9), 0);  // past the end
    EXPECT_EQ(PosAfter(u"", s, 0), 0);
    // Index 3 passes over the high surrogate: the low surrogate is not a place to begin.
    EXPECT_EQ(PosAfter(u"\xDE00", s, 3), 0);
    EXPECT_EQ(PosAfter(u"\xDE00", s, 2), 4);
}

TEST(Inspection, StatusTextBeginsWithASpace) {
    EXPECT_EQ(statusText(2, 5, platform::fileNameOf(u"a.ai")), u" [ 2 / 5 ] a.ai");
}

TEST(Inspection, CorpusFilesAgreeWithTheLiteralAlgorithm) {
    MORVANE_REQUIRE_CORPUS();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(test::corpusDir())) {
        const auto ext = e.path().extension();
        if (ext != ".ai" && ext != ".eps") continue;
        const std::string bytes = test::readAll(e.path());
        for (const CodePageTable* cp : {&cp932(), &cp1252()}) {
            SCOPED_TRACE(e.path().filename().string() + " cp" + std::to_string(cp->number));
            EXPECT_EQ(show(fast(bytes, *cp)), show(literal(bytes, *cp)));
        }
        ++files;
    }
    EXPECT_GT(files, 40);
}

TEST(Inspection, CorpusShowsWhatRealFilesHold) {
    MORVANE_REQUIRE_CORPUS();
    struct Want {
        const char* file;
        const char16_t* tool;
        const char16_t* ai8;
        const char16_t* creator;
    };
    const Want wants[] = {
        // CR-only Mac file whose anchor sits deep inside the private data.
        {"cs3-cascadelms.ai", u"", u"13.0.2", u"Adobe Illustrator(R) 13.0"},
        {"cc21-minijinja-logo.ai", u"Adobe Illustrator 25.4 (Macintosh)", u"25.4.1",
         u"Adobe Illustrator(R) 24.0"},
        // A DOS binary header before the PostScript.
        {"ai10as8-fithesis-bin.eps", u"", u"10.0", u"Adobe Illustrator(R) 8.0"},
        // Header says 3.1, so the anchor is the first 3.0 later on.
        {"cc13-rutitlepage-bin.eps", u"Adobe Illustrator CC (Macintosh)", u"17.1.0",
         u"Adobe Illustrator(R) 11.0"},
        {"ai9-winamp.eps", u"", u"", u""},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.file);
        const auto r = fast(test::readAll(test::corpusDir() / w.file));
        EXPECT_EQ(r.creatorTool, w.tool);
        EXPECT_EQ(r.ai8, w.ai8);
        EXPECT_EQ(r.creator, w.creator);
    }
}

// Large files are streamed in pieces: a marker or a value across a piece's edge must
// come out as it does from memory.
TEST(Inspection, StreamedFilesAgreeAcrossPieceEdges) {
    test::TempDir dir;
    const std::size_t edge = kReadPiece;
    const std::string tail =
        "%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 25.4.1\r\n"
        "%%DocumentFiles:a.psd\r\n%%+b.psd\r\n%%+c.psd\r\n<xmp:CreatorTool>Adobe Illustrator 28.3 "
        "(Macintosh)</xmp:CreatorTool>\r\n";
    for (std::size_t shift : {0u, 1u, 5u, 13u, 20u, 21u, 22u, 40u, 90u, 150u}) {
        std::string s(edge - shift, 'x');
        s.replace(10, 16, "%!PS-Adobe-3.0\r\n");
        s += tail;
        s += std::string(edge + 7, '\x83');  // a long run of lead bytes after the values
        const auto file = dir.path() / ("f" + std::to_string(shift) + ".eps");
        test::writeAll(file, s);
        SCOPED_TRACE("shift " + std::to_string(shift));
        const auto want = fast(s, cp932());
        EXPECT_EQ(want.linkCount, 3);
        EXPECT_EQ(show(inspectFile(file, cp932())), show(want));
    }
}

// Around the limit, every value is the literal algorithm's value cut after kValueLimit
// units, from memory and from a file, whatever character or line break falls on the cut.
TEST(Inspection, LongValuesAreCutAtTheLimitAsTheLiteralAlgorithmCutsThem) {
    struct Filler {
        std::string bytes;
        std::size_t units;  // in the inspection text
        bool breaks;
    };
    const Filler fillers[] = {
        {"a", 1, false},   {"\x83\x65", 1, false},           {"\r", 2, true},
        {"\r\n", 2, true}, {std::string(1, '\0'), 1, false}, {"\x82 ", 2, false}};
    test::TempDir dir;
    std::mt19937 rng(65536);
    int n = 0;
    for (const char* marker : {"<xmp:CreatorTool>", "%%Creator: ", "%%AI8_CreatorVersion:\r\n"}) {
        const bool line = marker[0] == '%';  // line values end at the first break
        for (std::size_t k = 0; k < 12; ++k) {
            // Units before the last filler: from three short of the limit to one past it.
            const std::size_t before = kValueLimit - 3 + k % 5;
            std::string value;
            for (std::size_t units = 0; units < before;) {
                const Filler* f = &fillers[rng() % 3 ? 0 : rng() % std::size(fillers)];
                if ((line && f->breaks) || units + f->units > before) f = &fillers[0];
                value += f->bytes;
                units += f->units;
            }
            const Filler& last = fillers[k % std::size(fillers)];
            value += line && last.breaks ? "a" : last.bytes;
            const std::string end = k % 2 ? "</xmp:CreatorTool>" : "";
            const std::string s =
                PS + marker + value + "zz" + end + "\r\n%%DocumentFiles: a\r\n%%+ b";
            SCOPED_TRACE(std::string(marker) + " case " + std::to_string(k));
            const auto want = literalCut(s, cp932());
            EXPECT_EQ(show(fast(s, cp932())), show(want));
            const auto file = dir.path() / ("v" + std::to_string(n++) + ".eps");
            test::writeAll(file, s);
            EXPECT_EQ(show(inspectFile(file, cp932())), show(want));
        }
    }
}

// A value left open in a huge file keeps kValueLimit units; the rest is passed over and
// the markers after it are still found.
TEST(Inspection, ValueLeftOpenToTheEndOfAHugeSparseFile) {
    test::TempDir dir;
    const auto file = dir.path() / "open.eps";
    const std::uint64_t size = std::uint64_t{256} << 20;
    {
        std::ofstream out(file, std::ios::binary);
        out << "%!PS-Adobe-3.0\r\n%%DocumentFiles: a\r\n%%+ b\r\n<xmp:CreatorTool>Adobe ";
        out.seekp(static_cast<std::streamoff>(size / 2));
        out << "\r\n%%Creator: ";  // this line runs to the end of the file too
        out.seekp(static_cast<std::streamoff>(size - 1));
        out << 'x';
    }
    const auto r = inspectFile(file, cp1252());
    ASSERT_EQ(r.creatorTool.size(), kValueLimit);
    EXPECT_EQ(r.creatorTool.substr(0, 7), u"Adobe ,");  // the hole's zero bytes read as commas
    ASSERT_EQ(r.creator.size(), kValueLimit);
    EXPECT_EQ(r.creator, std::u16string(kValueLimit, u','));
    EXPECT_EQ(r.linkCount, 2);
}

TEST(Inspection, UnreadablePathsNameTheFullPath) {
    test::TempDir dir;
    for (const auto& p : {dir.path() / "missing.ai", dir.path()}) {
        const std::string message = test::errorOf([&] { inspectFile(p, cp1252()); });
        EXPECT_NE(message.find(p.string()), std::string::npos) << message << " for " << p;
    }
}

namespace {
struct Recorder : ProgressObserver {
    std::vector<std::string> events;
    void step() override { events.push_back("step"); }
    void status(const std::u16string& t) override { events.push_back("status" + toUtf8(t)); }
    void repaint() override { events.push_back("repaint"); }
};
}  // namespace

// A batch as the program runs it: six steps a file, the name written before the file is
// read, and a failing file leaving its name in the empty last row.
TEST(IllustratorSearch, WritesRowsAndLeavesAFailingNameInTheLastRow) {
    test::TempDir dir;
    test::writeAll(dir.path() / "a.eps",
                   "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n"
                   "%%AI8_CreatorVersion: 25.4.1\n");
    test::writeAll(dir.path() / "c.ai",
                   "<xmp:CreatorTool>X</xmp:CreatorTool>%%DocumentFiles:\n%%+");
    Table simple = makeView(View::Simple), detail = makeView(View::Detail);
    const Table list = emptyList();
    ViewsSink sink(simple, detail, list);
    Recorder rec;
    InspectionContext ctx{platform::codePage(1252), &rec, &sink, nullptr};

    IllustratorSearch(dir.path() / "a.eps", 3, 1, ctx);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"step", "status [ 1 / 3 ] a.eps", "repaint",
                                                    "step", "step", "step", "step", "step"}));
    rec.events.clear();
    EXPECT_THROW(IllustratorSearch(dir.path() / "b.ai", 3, 2, ctx), Error);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"step", "status [ 2 / 3 ] b.ai", "repaint"}));
    EXPECT_EQ(simple.rowCount(), 3);
    EXPECT_EQ(simple.row(2), (std::vector<std::u16string>{u"b.ai", u"", u""}));
    EXPECT_EQ(detail.row(2)[0], u"b.ai");

    IllustratorSearch(dir.path() / "c.ai", 3, 3, ctx);  // writes over the failed name
    EXPECT_EQ(simple.rowCount(), 4);
    EXPECT_EQ(simple.row(1),
              (std::vector<std::u16string>{u"a.eps", u"25.4.1", u"Adobe Illustrator(R) 24.0"}));
    EXPECT_EQ(simple.row(2), (std::vector<std::u16string>{u"c.ai", u"X", u""}));
    EXPECT_EQ(detail.row(2), (std::vector<std::u16string>{u"c.ai", u"X", u"", u"", u"1"}));
    EXPECT_EQ(detail.row(3), (std::vector<std::u16string>(5)));
}

// The one batch loop goes on past a failing file and converts every row at the end.
// The headless inspector's views clear the failing row, so the next file takes it; the
// window's keep its name, leave its other cells empty and say why beside the cells.
TEST(InspectBatch, GoesOnPastAFailingFile) {
    test::TempDir dir;
    test::writeAll(dir.path() / "a.eps", "%!PS-Adobe-3.0\n%%Creator: old\n");
    test::writeAll(dir.path() / "c.eps", "%!PS-Adobe-3.0\n%%Creator: old\n");
    const std::vector<platform::Path> paths{dir.path() / "a.eps", dir.path() / "b.ai",
                                            dir.path() / "c.eps"};
    Table list(2, 3);
    list.setRow(1, {u"old", u"new"});
    using Rows = std::vector<std::vector<std::u16string>>;
    auto rows = [](const Table& t) {
        Rows out;
        for (int r = 1; r < t.rowCount(); ++r) out.push_back(t.row(r));
        return out;
    };

    Table simple = makeView(View::Simple), detail = makeView(View::Detail);
    ViewsSink sink(simple, detail, list);
    InspectionContext ctx{platform::codePage(1252), nullptr, &sink, nullptr};
    std::vector<std::string> failed;
    EXPECT_FALSE(inspectBatch(paths, ctx, [&](const Error& e) { failed.push_back(e.what()); }));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find((dir.path() / "b.ai").string()), std::string::npos);
    EXPECT_EQ(rows(simple),
              (Rows{{u"a.eps", u"", u"new"}, {u"c.eps", u"", u"new"}, {u"", u"", u""}}));
    EXPECT_EQ(detail.row(2)[0], u"c.eps");

    Table simple2 = makeView(View::Simple), detail2 = makeView(View::Detail),
          check2 = makeView(View::Check);
    // Text typed into the empty row before the batch does not stay beside a failing name.
    check2.setCell(kCheckColour, 1, u"typed");
    FileRows files;
    ViewsSink sink2(simple2, detail2, list, &check2, {}, &files);
    InspectionContext ctx2{platform::codePage(1252), nullptr, &sink2, nullptr};
    EXPECT_FALSE(inspectBatch(paths, ctx2));
    EXPECT_EQ(rows(simple2), (Rows{{u"a.eps", u"", u"new"},
                                   {u"b.ai", u"", u""},
                                   {u"c.eps", u"", u"new"},
                                   {u"", u"", u""}}));
    EXPECT_EQ(check2.rowCount(), simple2.rowCount());
    ASSERT_EQ(files.size(), 4u);
    // The check row says why in its 注意.
    std::vector<std::u16string> failedRow(kCheckColumns);
    failedRow[kCheckName] = u"b.ai";
    failedRow[kCheckNotes] = files[2].failure;
    EXPECT_EQ(check2.row(2), failedRow);
    EXPECT_EQ(files[1].path, paths[0]);
    EXPECT_EQ(files[2].path, paths[1]);
    EXPECT_EQ(toUtf8(files[2].failure), failed[0]);
    EXPECT_EQ(files[3].path, paths[2]);
    for (std::size_t r : {1u, 3u}) EXPECT_EQ(files[r].failure, u"") << r;
}

// The headless inspector writes a view's rows as they come, without its table: the bytes
// are those of the table a batch fills, exported, with the list applied to every row (the
// empty last one too) and no row for a file that failed; handed on as it goes, the same.
TEST(InspectBatch, StreamedExportIsTheFilledTablesExport) {
    test::TempDir dir;
    test::writeAll(dir.path() / "=a.eps",
                   "%!PS-Adobe-3.0\n%%Creator: old\n%%AI8_CreatorVersion: 16.0.3\n");
    const std::vector<platform::Path> paths{
        dir.path() / "=a.eps", dir.path() / "missing.ai", test::dataDir() / "check" / "pantry.ai",
        test::dataDir() / "check" / "dsc-sjis.eps", test::dataDir() / "check" / "spot-colours.ai"};
    Table list(2, 4);
    list.setRow(1, {u"old", u"new, \"quoted\""});
    list.setRow(2, {u"", u"(empty)"});
    list.setRow(3, {u"old", u"second entry, unused"});
    CheckRules rules;
    rules.opens = u"CS3";
    for (const int codePage : {932, 1252}) {
        InspectionContext ctx{platform::codePage(codePage), nullptr, nullptr, nullptr, true};
        Table simple = makeView(View::Simple), detail = makeView(View::Detail),
              check = makeView(View::Check);
        ViewsSink views(simple, detail, list, &check, rules);
        ctx.sink = &views;
        EXPECT_FALSE(inspectBatch(paths, ctx));
        for (const auto& [view, table] : {std::pair<View, const Table*>{View::Simple, &simple},
                                          {View::Detail, &detail},
                                          {View::Check, &check}}) {
            for (const CsvEncoding encoding : {CsvEncoding::Ansi, CsvEncoding::Utf8}) {
                CsvStream csv(view, list, rules, *ctx.codePage, encoding);
                InspectionContext streamed{ctx.codePage, nullptr, &csv, nullptr,
                                           view == View::Check};
                EXPECT_FALSE(inspectBatch(paths, streamed));
                EXPECT_EQ(csv.bytes(), exportBytes(*table, *ctx.codePage, encoding))
                    << codePage << " " << static_cast<int>(view);
                // Handed on row by row, whole rows and nothing twice; the rest is kept.
                CsvStream spilled(view, list, rules, *ctx.codePage, encoding);
                std::string handed;
                std::size_t rows = 0;
                spilled.spillTo([&](std::string_view b) { handed += b, ++rows; }, 60);
                streamed.sink = &spilled;
                EXPECT_FALSE(inspectBatch(paths, streamed));
                EXPECT_GE(rows, 2u);
                EXPECT_TRUE(handed.ends_with("\r\n"));
                EXPECT_EQ(handed + spilled.take(), csv.bytes());
            }
        }
        // The list did its work, the empty cells included.
        EXPECT_EQ(simple.cell(2, 1), u"new, \"quoted\"");
        EXPECT_EQ(simple.cell(1, simple.rowCount() - 1), u"(empty)");
    }
}

// A stop request: the rows inspected stay and are converted, a file being read is left
// and its row cleared, and no further file is started.
TEST(InspectBatch, StopsWhereAskedAndConvertsWhatWasInspected) {
    test::TempDir dir;
    std::vector<platform::Path> paths;
    for (const char* name : {"a.eps", "b.eps", "c.eps"}) {
        test::writeAll(dir.path() / name, "%!PS-Adobe-3.0\n%%Creator: old\n");
        paths.push_back(dir.path() / name);
    }
    Table list(2, 3);
    list.setRow(1, {u"old", u"new"});

    // Asks to stop at a call of its own choosing.
    struct Stopper : ResultSink {
        ViewsSink& views;
        std::atomic<bool> stop{false};
        std::string at;
        std::vector<std::string> calls;
        explicit Stopper(ViewsSink& v) : views(v) {}
        void call(std::string c) {
            if (c == at) stop = true;
            calls.push_back(std::move(c));
        }
        void name(const platform::Path& p, const std::u16string& n) override {
            call("name " + toUtf8(n));
            views.name(p, n);
        }
        void results(const InspectionResult& r) override {
            views.results(r);
            call("results " + toUtf8(r.creator));
        }
        void failed(const Error& e) override { views.failed(e); }
        void abandoned() override {
            call("abandoned");
            views.abandoned();
        }
        void done() override {
            call("done");
            views.done();
        }
    };
    const struct {
        const char* at;
        std::vector<std::string> calls;
    } cases[] = {
        // After a file's values: the next file is not started.
        {"results old", {"name a.eps", "results old", "done"}},
        // While a file is to be read: it is left, its row goes.
        {"name b.eps", {"name a.eps", "results old", "name b.eps", "abandoned", "done"}},
    };
    for (const auto& c : cases) {
        Table simple = makeView(View::Simple), detail = makeView(View::Detail);
        FileRows files;
        ViewsSink views(simple, detail, list, nullptr, {}, &files);
        Stopper sink(views);
        sink.at = c.at;
        InspectionContext ctx{platform::codePage(1252), nullptr, &sink, nullptr};
        ctx.stop = &sink.stop;
        EXPECT_FALSE(inspectBatch(paths, ctx));
        EXPECT_EQ(sink.calls, c.calls);
        EXPECT_EQ(simple.rowCount(), 3) << c.at;
        EXPECT_EQ(simple.row(1), (std::vector<std::u16string>{u"a.eps", u"", u"new"}));
        EXPECT_EQ(simple.row(2), std::vector<std::u16string>(3));
        EXPECT_TRUE(files.size() < 3 || files[2].path.empty()) << "the cleared row keeps no file";
    }

    // Asked before the batch: nothing is read, and the list still applies.
    Table simple = makeView(View::Simple), detail = makeView(View::Detail);
    simple.setRow(1, {u"earlier", u"old"});
    simple.setRowCount(3);
    ViewsSink views(simple, detail, list);
    std::atomic<bool> stop{true};
    InspectionContext ctx{platform::codePage(1252), nullptr, &views, nullptr};
    ctx.stop = &stop;
    EXPECT_FALSE(inspectBatch(paths, ctx));
    EXPECT_EQ(simple.rowCount(), 3);
    EXPECT_EQ(simple.cell(1, 1), u"new");

    // A file being read stops before its next piece.
    EXPECT_THROW(inspectFile(paths[0], cp1252(), nullptr, &stop), InspectionStopped);
    stop = false;
    EXPECT_EQ(inspectFile(paths[0], cp1252(), nullptr, &stop).creator, u"old");
}

// The system's own exceptions (out of memory above all) fail one file, named, in the
// program's words, and the batch goes on.
TEST(Batch, AnExceptionOfOneFileBecomesItsError) {
    test::TempDir dir;
    std::vector<platform::Path> paths;
    for (const char* name : {"a.eps", "b.eps", "c.eps"}) {
        test::writeAll(dir.path() / name, "%!PS-Adobe-3.0\n%%Creator: x\n");
        paths.push_back(dir.path() / name);
    }
    struct Throwing : ResultSink {
        std::vector<std::u16string> named;
        std::vector<std::string> failures;
        void name(const platform::Path&, const std::u16string& n) override {
            named.push_back(n);
            if (n == u"b.eps") throw std::bad_alloc();
        }
        void results(const InspectionResult&) override {}
        void failed(const Error& e) override { failures.push_back(e.what()); }
        void abandoned() override {}
        void done() override {}
    };
    const std::string b =
        "ファイル \"" + (dir.path() / "b.eps").string() +
        "\" を調べられません。このコマンドを実行するのに十分な記憶域がありません。";
    Throwing sink;
    InspectionContext ctx{platform::codePage(1252), nullptr, &sink, nullptr};
    std::vector<std::string> said;
    EXPECT_FALSE(inspectBatch(paths, ctx, [&](const Error& e) { said.push_back(e.what()); }));
    EXPECT_EQ(said, std::vector<std::string>{b});
    EXPECT_EQ(sink.failures, said);
    EXPECT_EQ(sink.named, (std::vector<std::u16string>{u"a.eps", u"b.eps", u"c.eps"}));
}

// Reading ahead on helper threads changes nothing the targets see: every call, in the
// same order, on the calling thread, the same values and the same failures, whatever
// the failing file, and where the batch is stopped. More files than are read ahead at once.
TEST(InspectBatch, ReadingAheadOnThreadsChangesNothing) {
    test::TempDir dir;
    std::vector<platform::Path> paths;
    for (int i = 0; i < 150; ++i) {
        const auto p = dir.path() / ("f" + std::to_string(i) + (i % 3 ? ".eps" : ".ai"));
        paths.push_back(p);
        if (i == 40) continue;  // missing: fails when read
        if (i == 100)
            std::filesystem::create_directory(p);  // not a file: fails when read
        else
            test::writeAll(p, "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) " +
                                  std::to_string(i) + "\n%%DocumentFiles:a" +
                                  std::to_string(i % 7) +
                                  ".psd\n%AI9_ColorModel: " + std::to_string(i % 2 + 1) + "\n" +
                                  std::string(static_cast<std::size_t>(i) * 97, 'x'));
    }
    struct Log : ProgressObserver, ResultSink, TextHolder {
        std::vector<std::string> events;
        std::thread::id thread = std::this_thread::get_id();
        std::atomic<bool> stop{false};
        std::u16string stopAfter;  // the file whose values ask to stop
        void add(std::string e) {
            if (std::this_thread::get_id() != thread) e += " (on another thread)";
            events.push_back(std::move(e));
        }
        void step() override { add("step"); }
        void status(const std::u16string& t) override { add("status" + toUtf8(t)); }
        void repaint() override { add("repaint"); }
        void name(const platform::Path& p, const std::u16string& n) override {
            add("name " + toUtf8(n) + " " + toUtf8(platform::pathText(p)));
            if (n == u"f69.ai") throw std::bad_alloc();  // the batch's own side fails
            named = n;
        }
        void results(const InspectionResult& r) override {
            add("results " + show(r) + " " + std::to_string(r.links.total) + " " +
                toUtf8(r.check ? r.check->colourMode : u"-"));
            if (named == stopAfter) stop = true;
        }
        void failed(const Error& e) override { add(std::string("failed ") + e.what()); }
        void abandoned() override { add("abandoned"); }
        void done() override { add("done"); }
        void clear() override { add("clear"); }
        void set(std::shared_ptr<const InspectionSource> s) override {
            add("set " + toUtf8(platform::pathText(s->path())));
        }
        std::u16string named;
    };
    auto run = [&](int threads, const std::vector<platform::Path>& files,
                   const std::u16string& stopAfter) {
        Log log;
        log.stopAfter = stopAfter;
        InspectionContext ctx{platform::codePage(1252), &log, &log, &log, true, threads};
        ctx.stop = &log.stop;
        const bool complete = inspectBatch(
            files, ctx, [&](const Error& e) { log.add(std::string("error ") + e.what()); });
        log.add(complete ? "complete" : "incomplete");
        return log.events;
    };
    const std::vector<platform::Path> noFailure(paths.begin(), paths.begin() + 35);
    for (const std::vector<platform::Path>* files : {&std::as_const(paths), &noFailure})
        for (const std::u16string stopAfter : {u"", u"f20.eps", u"f41.eps"}) {
            const auto one = run(1, *files, stopAfter);
            for (int threads : {2, 4}) EXPECT_EQ(run(threads, *files, stopAfter), one) << threads;
        }
}

// Positions are 64-bit: markers past 2 GiB in a sparse file still give the right row.
TEST(Inspection, FilesBeyondTwoGibibytes) {
    test::TempDir dir;
    const auto file = dir.path() / "huge.eps";
    const std::uint64_t at = (std::uint64_t{1} << 31) + 4096;
    {
        std::ofstream out(file, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(at));
        out << "\n%!PS-Adobe-3.0\n%%Creator: far\n%%DocumentFiles: a\n%%+ b\n";
    }
    const auto r = inspectFile(file, cp1252());
    EXPECT_EQ(r.creator, u"far");
    EXPECT_EQ(r.linkCount, 2);
}

// The four rules the cutting relies on, on a text of six characters.
TEST(Memo, SelectionClampsAsTheEditControlDoes) {
    Memo memo;
    memo.setText(u"ab\r\ncd");
    EXPECT_EQ(memo.text(), u"ab\r\ncd");  // read back unchanged
    struct Sel {
        std::int64_t start, length;
        const char16_t* text;
    };
    const Sel cases[] = {
        {1, 0, u""},        {2, 3, u"\r\nc"},   {9, 0, u""},
        {9, 2, u""},        {-3, 2, u"ab"},     {2, 10, u"\r\ncd"},
        {2, -5, u"\r\ncd"}, {4, -4, u"ab\r\n"}, {0, 6, u"ab\r\ncd"},
    };
    for (const Sel& c : cases) {
        memo.setSelStart(c.start);
        memo.setSelLength(c.length);
        EXPECT_EQ(memo.selText(), c.text) << c.start << "," << c.length;
    }
    memo.clear();
    EXPECT_EQ(memo.text(), u"");
}
