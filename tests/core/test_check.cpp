#include <gtest/gtest.h>

#include "check/check.hpp"
#include "inspect/inspect.hpp"
#include "support.hpp"
#include "views/views.hpp"

using namespace morvane;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<const CodePageTable> cp(int n) { return platform::codePage(n); }

std::string fixture(const char* name) { return test::readAll(test::dataDir() / "check" / name); }

// The cells after the file name, with the links counted against no file at all.
std::vector<std::string> cells(const CheckResult& r) {
    std::vector<std::string> out;
    for (const auto& c :
         checkCells(r, linkStatus(r.links, "/nowhere/x.ai", [](auto&) { return false; })))
        out.push_back(toUtf8(c));
    return out;
}

std::vector<std::string> utf8(const std::vector<std::u16string>& v) {
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(toUtf8(s));
    return out;
}

const std::string kEps = "%!PS-Adobe-3.0 EPSF-3.0\r\n";

// An XMP packet around the given properties of the document.
std::string packet(const std::string& props) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:xmpTPg=\"http://ns.adobe.com/xap/1.0/t/pg/\"\n"
           "    xmlns:stDim=\"http://ns.adobe.com/xap/1.0/sType/Dimensions#\"\n"
           "    xmlns:stFnt=\"http://ns.adobe.com/xap/1.0/sType/Font#\"\n"
           "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
           "    xmlns:stMfs=\"http://ns.adobe.com/xap/1.0/sType/ManifestItem#\"\n"
           "    xmlns:stRef=\"http://ns.adobe.com/xap/1.0/sType/ResourceRef#\">\n" +
           props +
           "  </rdf:Description>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>\n";
}

std::string pageSize(const std::string& w, const std::string& h, const std::string& unit) {
    return "<xmpTPg:MaxPageSize rdf:parseType=\"Resource\">\n<stDim:w>" + w +
           "</stDim:w>\n<stDim:h>" + h + "</stDim:h>\n<stDim:unit>" + unit +
           "</stDim:unit>\n</xmpTPg:MaxPageSize>\n";
}

std::string linkItem(const std::string& path, const std::string& form = "EmbedByReference") {
    return "<rdf:li rdf:parseType=\"Resource\">\n<stMfs:linkForm>" + form +
           "</stMfs:linkForm>\n<stMfs:reference rdf:parseType=\"Resource\">\n<stRef:filePath>" +
           path + "</stRef:filePath>\n</stMfs:reference>\n</rdf:li>\n";
}

}  // namespace

// Every rule on the fixture made for it: fonts, links, colour mode, artboard.
TEST(Check, EachRuleOnItsFixture) {
    struct Case {
        const char* file;
        int codePage;
        std::vector<std::string> links;
        std::vector<std::string> cells;  // fonts, links, missing, colour, artboard
    };
    const Case cases[] = {
        // The manifest's linked items, a path listed twice being one; an embedded item and
        // the %%DocumentFiles list (which a manifest overrides) do not count. UTF-8 paths.
        {"links-manifest.ai",
         1252,
         {"C:\\Users\\user\\Desktop\\map.png", "/Users/user/Pictures/photo.psd",
          "\\\\server\\share\\ロゴ & 地図.tif",
          "C:\\Users\\user\\Documents\\デザイン素材\\写真.jpg"},
         {"", "0/4", "map.png, photo.psd, ロゴ & 地図.tif, 写真.jpg", "CMYK", ""}},
        // CS2-CS3 prefixes (xapTPg:) read by namespace; the XMP overrides the PostScript
        // font list and the bounding box; names are UTF-8 and sorted.
        {"fonts-xap.eps",
         1252,
         {},
         {"3: ArialMT, KozGoPr6N-Regular, ヒラギノ角ゴ Pro W3", "0/0", "", "", "210.0 × 297.0 mm"}},
        // Attribute forms and odd prefixes; the Pantry's placed documents do not count.
        {"fonts-attributes.ai",
         1252,
         {},
         {"2: Helvetica-Bold, Times-Roman", "0/0", "", "RGB", "215.9 × 279.4 mm"}},
        // No XMP: the header's font resources and fonts, (atend) values from the trailer,
        // %%DocumentFiles with its %%+ lines, the HiRes box in points.
        {"dsc-atend.eps",
         1252,
         {"C:\\My Documents\\photo one.psd", "D:\\work\\logo.eps"},
         {"4: GothicBBB-Medium-83pv-RKSJ-H, Helvetica, Ryumin-Light-83pv-RKSJ-H, Times-Roman",
          "0/2", "photo one.psd, logo.eps", "CMYK", "210.0 × 297.0 mm"}},
        // Comment lines in the ANSI code page: a trail byte 0x5C is no path separator.
        {"dsc-sjis.eps",
         932,
         {"C:\\デザイン\\表ソ.psd", "C:\\デザイン\\地図.png"},
         {"1: ＭＳ明朝", "0/2", "表ソ.psd, 地図.png", "", "35.3 × 70.6 mm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = fixture(c.file);
        const CheckResult r = checkBytes(bytes, cp(c.codePage));
        EXPECT_EQ(utf8(r.links), c.links);
        EXPECT_EQ(cells(r), c.cells);
        // The pass gives the same result whatever the size of the pieces it reads.
        for (std::size_t piece : {64u, 65u, 71u, 97u, 200u, 4096u})
            EXPECT_EQ(checkBytes(bytes, cp(c.codePage), piece), r) << "pieces of " << piece;
    }
}

TEST(Check, ColourModeFromThePrivateHeader) {
    const std::pair<std::string, std::string> cases[] = {
        {"%AI9_ColorModel: 1\r\n", "RGB"},
        {"%AI9_ColorModel: 2\n", "CMYK"},
        {"%AI9_ColorModel: 2", "CMYK"},  // at the end of the file
        {"%AI9_ColorModel: 3\r", ""},
        {"%AI9_ColorModel: 1\r%AI9_ColorModel: 2\r", "RGB"},  // the first one
        {"%AI5_FileFormat 14.0\r%AI3_ColorUsage: Color\r", ""},
    };
    for (const auto& [bytes, mode] : cases) {
        EXPECT_EQ(toUtf8(checkBytes("%!PS-Adobe-3.0 \r" + bytes, cp(1252)).colourMode), mode)
            << bytes;
    }
}

TEST(Check, ArtboardFromMaxPageSizeOrTheBoundingBox) {
    const std::pair<std::string, std::string> cases[] = {
        {"%PDF-1.5\n" + packet(pageSize("612.000000", "792.000000", "Points")), "215.9 × 279.4 mm"},
        {"%PDF-1.5\n" + packet(pageSize("1024.000000", "1280.000000", "Pixels")),
         "361.2 × 451.6 mm"},
        {"%PDF-1.5\n" + packet(pageSize("39.000000", "10.000000", "Inches")), "990.6 × 254.0 mm"},
        {"%PDF-1.5\n" + packet(pageSize("21", "29.7", "Centimeters")), "210.0 × 297.0 mm"},
        {"%PDF-1.5\n" + packet(pageSize("51", "66", "Picas")), "215.9 × 279.4 mm"},
        {"%PDF-1.5\n" + packet(pageSize("210.04", "296.96", "Millimeters")), "210.0 × 297.0 mm"},
        {"%PDF-1.5\n" + packet(pageSize("100", "100", "Furlongs")), ""},
        {"%PDF-1.5\n" + packet(pageSize("wide", "100", "Points")), ""},
        // An EPS without it: the HiRes box, else the box, in points; (atend) in the trailer.
        {kEps + "%%BoundingBox: 0 0 596 843\r\n%%HiResBoundingBox: 0 0 595.2756 841.8898\r\n",
         "210.0 × 297.0 mm"},
        {kEps + "%%BoundingBox: 100 100 172 172\r\n", "25.4 × 25.4 mm"},
        {kEps + "%%BoundingBox: (atend)\r\n%%Trailer\r\n%%BoundingBox: 0 0 72 144\r\n",
         "25.4 × 50.8 mm"},
        {kEps + "%%HiResBoundingBox: 0 0 0 0\r\n%%BoundingBox: 0 0 72 72\r\n", "25.4 × 25.4 mm"},
        {kEps + packet(pageSize("100", "50", "Millimeters")) + "%%BoundingBox: 0 0 72 72\r\n",
         "100.0 × 50.0 mm"},
        {std::string("\xC5\xD0\xD3\xC6", 4) + "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 72 72\r",
         "25.4 × 25.4 mm"},
        // Not an EPS: a bounding box is the art's, not the artboard.
        {"%!PS-Adobe-3.0\r\n%%BoundingBox: 0 0 72 72\r\n", ""},
        {"%PDF-1.4\r%!PS-Adobe-3.0 \r%%BoundingBox: 0 0 72 72\r", ""},
    };
    for (const auto& [bytes, size] : cases) {
        EXPECT_EQ(cells(checkBytes(bytes, cp(1252)))[4], size) << bytes;
    }
}

TEST(Check, FontsFromXmpOrTheHeader) {
    const std::string fonts =
        "<xmpTPg:Fonts>\n<rdf:Bag>\n<rdf:li rdf:parseType=\"Resource\">\n"
        "<stFnt:fontName>Ryumin &amp; Co&#x2122;</stFnt:fontName>\n"
        "</rdf:li>\n<rdf:li><stFnt:fontName><![CDATA[A&B]]></stFnt:fontName></rdf:li>\n"
        "<rdf:li stFnt:fontName=\"Emoji&#128512;&#x1F600;&bogus;\"/>\n"
        "</rdf:Bag>\n</xmpTPg:Fonts>\n";
    const std::pair<std::string, std::string> cases[] = {
        {kEps + "%%DocumentNeededResources: procset Adobe_AGM_Core 2.0 0\r\n%%+ font Courier\r\n",
         "1: Courier"},
        {kEps + "%%DocumentNeededResources: font A B\r\n%%+ C\r\n%%+ file x.eps\r\n", "3: A, B, C"},
        {kEps + "%%DocumentFonts: Helvetica Times-Roman\n%%+ Helvetica\n",
         "2: Helvetica, Times-Roman"},
        {kEps + "%%DocumentFonts:Helvetica-Bold\r", "1: Helvetica-Bold"},
        {kEps + "%%DocumentFonts: \r\n%%DocumentNeededResources: \r\n", ""},
        // A file with XMP says there which fonts it uses, or that it uses none.
        {kEps + "%%DocumentFonts: Courier\r\n" + packet(""), ""},
        {kEps + packet(fonts), "3: A&B, Emoji😀😀&bogus;, Ryumin & Co™"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(cells(checkBytes(bytes, cp(1252)))[0], text) << bytes;
    }
}

// A link is present beside the file, in Links beside it, or at its own path; a folder or a
// device of that name is not, and nothing is opened to find out.
TEST(Check, LinkedFilesPresentOrMissing) {
    test::TempDir tmp;
    const fs::path dir = tmp.path() / platform::pathFromText(u"入稿");
    fs::create_directories(dir / "Links");
    fs::create_directories(dir / "logo.tif");  // a folder, not a file
    fs::create_directories(tmp.path() / "far");
    test::writeAll(dir / "map.png", "x");
    test::writeAll(dir / "Links" / "photo.psd", "x");
    test::writeAll(dir / "Links" / platform::pathFromText(u"写真.jpg"), "x");
    test::writeAll(tmp.path() / "far" / "far.png", "x");
    const std::u16string farPath = platform::pathText(tmp.path() / "far" / "far.png");

    const std::vector<std::u16string> links = {
        u"C:\\Users\\user\\Desktop\\map.png",   // beside
        u"/Users/user/Pictures/photo.psd",      // in Links
        u"Macintosh HD:Users:user:写真.jpg",    // old macOS form, in Links
        farPath,                                // at the path itself
        u"\\\\server\\share\\logo.tif",         // a folder beside: missing
        u"C:\\Users\\user\\Desktop\\gone.png",  // nowhere
        u"C:\\Users\\user\\NUL",                // a device
        u"C:\\Users\\user\\con.png",            // a device, whatever the extension
        u"/dev/zero",                           // a device at its own path
        u"C:\\Users\\user\\Desktop\\",          // no name at all
    };
    const LinkStatus s = linkStatus(links, dir / platform::pathFromText(u"表紙.ai"));
    EXPECT_EQ(s.total, 10);
    EXPECT_EQ(s.present, 4);
    EXPECT_EQ(utf8(s.missing), (std::vector<std::string>{"logo.tif", "gone.png", "NUL", "con.png",
                                                         "zero", "C:\\Users\\user\\Desktop\\"}));
    EXPECT_EQ(toUtf8(checkCells({}, s)[1]), "4/10");
}

// Where each link is looked for: the probe sees every place, and devices never reach it.
TEST(Check, LinkProbesAskOnlyForFiles) {
    std::vector<fs::path> asked;
    const FileProbe probe = [&](const fs::path& p) {
        asked.push_back(p);
        return false;
    };
    linkStatus({u"C:\\a\\b.png", u"\\\\server\\share\\c.png", u"D:\\x\\AUX.txt"}, "/in/d.ai",
               probe);
    for (const auto& p : asked) {
        const std::string t = toUtf8(platform::pathText(p));
        EXPECT_EQ(t.find("AUX"), std::string::npos) << t;
        EXPECT_EQ(t.find("server"), std::string::npos) << t;  // no network paths
    }
    EXPECT_GE(asked.size(), 4u);  // b.png and c.png, each beside and in Links
}

// Bad input gives a result and nothing more: bounded time and memory, no crash.
TEST(Check, HostileInput) {
    const auto big = [](const std::string& head, const std::string& item, std::size_t n,
                        const std::string& tail) {
        std::string s = head;
        s.reserve(head.size() + item.size() * n + tail.size());
        for (std::size_t k = 0; k < n; ++k) s += item;
        return s + tail;
    };
    // A manifest with many thousands of items, all of them distinct.
    {
        std::string items;
        for (int k = 0; k < 20000; ++k) items += linkItem("C:\\l\\" + std::to_string(k) + ".png");
        const CheckResult r = checkBytes(
            packet("<xmpMM:Manifest>\n<rdf:Seq>\n" + items + "</rdf:Seq>\n</xmpMM:Manifest>\n"),
            cp(1252));
        EXPECT_EQ(r.links.size(), XmpLimits::kItems);
    }
    // Font lists that never end, in the header and in the XMP.
    {
        std::string s = kEps + "%%DocumentFonts: F\r\n";
        for (int k = 0; k < 200000; ++k) s += "%%+ F" + std::to_string(k) + "\r\n";
        EXPECT_EQ(checkBytes(s, cp(1252)).fonts.size(), XmpLimits::kItems);
        std::string x = "<xmpTPg:Fonts><rdf:Bag>";
        for (int k = 0; k < 50000; ++k)
            x += "<rdf:li stFnt:fontName=\"F" + std::to_string(k) + "\"/>";
        EXPECT_EQ(checkBytes(packet(x), cp(1252)).fonts.size(), XmpLimits::kItems);
    }
    // Invalid UTF-8 in a path: replacement characters, and the link is simply missing.
    {
        const CheckResult r =
            checkBytes(packet("<xmpMM:Manifest><rdf:Seq>" + linkItem("C:\\a\\\xFF\xC0\x80.png") +
                              "</rdf:Seq></xmpMM:Manifest>"),
                       cp(1252));
        ASSERT_EQ(r.links.size(), 1u);
        EXPECT_EQ(r.links[0], u"C:\\a\\\uFFFD\uFFFD\uFFFD.png");
        EXPECT_EQ(linkStatus(r.links, "/in/x.ai").present, 0);
    }
    // A packet cut anywhere keeps what it said before the cut.
    {
        const std::string bytes = fixture("links-manifest.ai");
        const CheckResult whole = checkBytes(bytes, cp(1252));
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const CheckResult r = checkBytes(bytes.substr(0, cut), cp(1252));
            ASSERT_LE(r.links.size(), whole.links.size()) << cut;
            for (std::size_t k = 0; k < r.links.size(); ++k) ASSERT_EQ(r.links[k], whole.links[k]);
        }
    }
    // Malformed or hostile XML stops the packet; what came before stays.
    const std::string sized = pageSize("72", "72", "Points");
    const std::pair<std::string, std::string> broken[] = {
        {sized + "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>", "25.4 × 25.4 mm"},
        {sized + "</wrong>", "25.4 × 25.4 mm"},
        {sized + big("", "<a>", 100000, ""), "25.4 × 25.4 mm"},
        {sized + "<a b=\"" + std::string(10 << 20, 'v') + "\"/>", "25.4 × 25.4 mm"},
        {sized + "<a " + big("", "b=\"1\" ", 100000, "/>"), "25.4 × 25.4 mm"},
        {sized + "<" + std::string(1 << 20, 'n') + ">", "25.4 × 25.4 mm"},
        {"<xmpTPg:MaxPageSize stDim:w=\"72\" stDim:h=\"72\" stDim:unit=\"Points\"/>" +
             big("", "<x xmlns:p=\"u\">", 100000, ""),
         "25.4 × 25.4 mm"},
    };
    for (const auto& [props, size] : broken) {
        EXPECT_EQ(cells(checkBytes("%PDF-1.5\n" + packet(props), cp(1252)))[4], size)
            << props.substr(0, 200);
    }
    // A comment line that never ends, and a bounding box made of garbage.
    EXPECT_EQ(cells(checkBytes(kEps + "%%BoundingBox: " + std::string(5 << 20, '9'), cp(1252)))[4],
              "");
    EXPECT_EQ(cells(checkBytes(kEps + "%%BoundingBox: 0 0 1e999 5\r", cp(1252)))[4], "");
}

// The corpus shows each rule on files made by Illustrator and others.
TEST(Check, CorpusFiles) {
    MORVANE_REQUIRE_CORPUS();
    struct Case {
        const char* file;
        std::vector<std::string> cells;  // fonts, links, missing, colour, artboard
    };
    const Case cases[] = {
        {"cc24-n877rv-panel.ai",
         {"2: Arial-BoldMT, ArialMT", "0/0", "", "RGB", "990.6 × 254.0 mm"}},
        {"cc17-requests-logo.ai",
         {"2: OperatorMonoSSm-BookItalic, Palatino-Bold", "0/0", "", "RGB", "361.2 × 451.6 mm"}},
        {"cs4-imagemagick-logo.ai", {"1: Helvetica-Bold", "0/0", "", "CMYK", "215.9 × 279.4 mm"}},
        {"cs5-from-cs3-splash.ai",
         {"2: ArialMT, FranklinGothic-Roman", "0/0", "", "RGB", "282.2 × 175.7 mm"}},
        {"cs3-cascadelms.ai", {"", "0/0", "", "RGB", "5080.0 × 5080.0 mm"}},  // xapTPg:
        {"cs3-gs-ghost.eps", {"", "0/0", "", "", "215.9 × 279.4 mm"}},
        {"cc13-rutitlepage-bin.eps", {"", "0/0", "", "", "210.0 × 297.0 mm"}},
        {"cc15-delta-logo-bin.eps", {"", "0/0", "", "", "185.9 × 35.3 mm"}},
        {"ai9-dentaku-logo.ai", {"", "0/0", "", "CMYK", ""}},
        {"ai1-golfer.eps", {"1: Helvetica-Bold", "0/0", "", "", "201.1 × 245.2 mm"}},
        {"gnuplot-zero-bb.eps", {"1: Helvetica", "0/0", "", "", "162.3 × 124.2 mm"}},
        {"photoshop7-cr.eps", {"", "0/0", "", "", "2.8 × 2.8 mm"}},
        {"ai8-poster-logo.eps", {"", "0/0", "", "", "122.0 × 22.7 mm"}},
        {"tcpdf-box.ai", {"", "0/0", "", "", "174.0 × 115.2 mm"}},
        {"fuzz-dosheader.eps", {"", "0/0", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = test::corpusDir() / c.file;
        const std::string bytes = test::readAll(path);
        const CheckResult r = checkBytes(bytes, cp(1252));
        EXPECT_EQ(cells(r), c.cells);
        EXPECT_EQ(checkBytes(bytes, cp(1252), 71), r);
    }
}

// The cells that need a look, and why, follow the cells themselves.
TEST(Check, WarningsFollowTheCells) {
    const std::vector<std::u16string> clean = {u"a.ai", u"",     u"2/2",
                                               u"",     u"CMYK", u"210.0 × 297.0 mm"};
    EXPECT_EQ(checkWarnings(clean), std::vector<std::u16string>(kCheckColumns));
    const auto why = checkWarnings({u"a.ai", u"2: A, B", u"1/2", u"map.png", u"RGB", u""});
    EXPECT_EQ(toUtf8(why[kCheckFonts]),
              "アウトライン化されていない文字があります。フォントが必要です（2 書体）。");
    EXPECT_EQ(toUtf8(why[kCheckLinks]), "リンクファイルが見つかりません: map.png");
    EXPECT_EQ(why[kCheckMissing], why[kCheckLinks]);
    EXPECT_EQ(toUtf8(why[kCheckColour]), "カラーモードが RGB です。印刷には CMYK が必要です。");
    EXPECT_TRUE(why[kCheckName].empty() && why[kCheckArtboard].empty());
    EXPECT_EQ(checkWarnings({u"short row"}).size(), std::size_t(kCheckColumns));
}

// Inside the inspection's pass the check reads the same as on its own, across the pass's
// pieces, and the inspection's own values do not change.
TEST(Check, ReadInTheInspectionsPass) {
    test::TempDir tmp;
    std::vector<fs::path> files;
    for (const char* f : {"links-manifest.ai", "fonts-xap.eps", "fonts-attributes.ai",
                          "dsc-atend.eps", "dsc-sjis.eps"})
        files.push_back(test::dataDir() / "check" / f);
    // Markers and a packet across the end of the pass's first piece, which leaves the
    // check's look-ahead for the next one.
    const std::size_t firstEnd = kReadPiece - CheckReader::kLookahead;
    const std::string filler(kReadPiece, 'k');
    for (std::size_t back : {1u, 5u, 20u, 33u, 200u}) {
        const std::string head = kEps + "%%BoundingBox: (atend)\r\n";
        std::string bytes = head + filler.substr(0, firstEnd - back - head.size()) +
                            "%%DocumentFonts: Courier\r\n%%+ Times-Roman\r\n" + filler +
                            "%!PS-Adobe-3.0\r\n%%Creator: X\r\n%%AI8_CreatorVersion: 24\r\n";
        bytes += filler.substr(0, kReadPiece - back % 7) + packet(pageSize("72", "72", "Points")) +
                 "%%BoundingBox: 0 0 72 72\r\n";
        files.push_back(tmp.path() / ("f" + std::to_string(back) + ".eps"));
        test::writeAll(files.back(), bytes);
    }
    if (!test::corpusDir().empty()) {
        for (const auto& e : fs::directory_iterator(test::corpusDir()))
            if (e.path().extension() == ".ai" || e.path().extension() == ".eps")
                files.push_back(e.path());
    }
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        CheckReader reader(cp(932));
        const InspectionResult r = inspectFile(f, test::cp932(), &reader);
        EXPECT_EQ(r, inspectFile(f, test::cp932()));
        EXPECT_EQ(reader.finish(), checkBytes(test::readAll(f), cp(932), kAllAtOnce));
    }
}
