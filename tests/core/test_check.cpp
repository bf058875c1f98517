#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "check/check.hpp"
#include "convlist/convlist.hpp"
#include "inspect/batch.hpp"
#include "inspect/inspect.hpp"
#include "support.hpp"
#include "views/views.hpp"

using namespace morvane;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<const CodePageTable> cp(int n) { return platform::codePage(n); }

std::string fixture(const char* name) { return test::readAll(test::dataDir() / "check" / name); }

// Links looked for nowhere: no folder holds a file.
LinkFolders nowhere() {
    return LinkFolders([](const platform::Path&) { return false; },
                       [](const platform::Path&) { return std::vector<std::u16string>(); });
}

// The check row's cells after the file name, as the view writes them, with the links
// looked for nowhere.
std::vector<std::string> cells(std::string_view bytes, int codePage) {
    InspectionResult r = inspectBytes(bytes, *cp(codePage));
    r.check = checkBytes(bytes, cp(codePage));
    r.links = nowhere().status(r.check->links, "/nowhere/x.ai");
    std::vector<std::string> out;
    for (const auto& c : checkCells(r, {})) out.push_back(toUtf8(c));
    return out;
}
// One cell of such a row.
std::string cell(const std::vector<std::string>& row, CheckColumn c) {
    return row.at(static_cast<std::size_t>(c - 1));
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

// Every rule on the fixture made for it. The row: fonts, links, missing, colour, artboard
// size, plates, transparency, overprint, artboards, app, format, notes.
TEST(Check, EachRuleOnItsFixture) {
    struct Case {
        const char* file;
        int codePage;
        std::vector<std::string> links;
        std::vector<std::string> row;
    };
    const Case cases[] = {
        // The manifest's linked items, a path listed twice being one; an embedded item and
        // the %%DocumentFiles list (which a manifest overrides) do not count. UTF-8 paths.
        {"links-manifest.ai",
         1252,
         {"C:\\Users\\user\\Desktop\\map.png", "/Users/user/Pictures/photo.psd",
          "\\\\server\\share\\ロゴ & 地図.tif",
          "C:\\Users\\user\\Documents\\デザイン素材\\写真.jpg"},
         {"", "0 / 4 件", "map.png, photo.psd, ロゴ & 地図.tif, 写真.jpg", "CMYK", "", "", "", "",
          "", "", "2020", "リンク切れ 4、CS6 で開けない"}},
        // CS2-CS3 prefixes (xapTPg:) read by namespace; the XMP overrides the PostScript
        // font list and the bounding box; names are UTF-8 and sorted.
        {"fonts-xap.eps",
         1252,
         {},
         {"3: ArialMT, KozGoPr6N-Regular, ヒラギノ角ゴ Pro W3", "0 / 0 件", "", "",
          "210.0 × 297.0 mm", "", "", "", "", "", "", "フォント 3"}},
        // Attribute forms and odd prefixes; the Pantry's placed documents do not count.
        {"fonts-attributes.ai",
         1252,
         {},
         {"2: Helvetica-Bold, Times-Roman", "0 / 0 件", "", "RGB", "215.9 × 279.4 mm", "", "", "",
          "", "", "CC", "フォント 2、RGB、CS6 で開けない"}},
        // No XMP: the header's font resources and fonts, (atend) values from the trailer,
        // %%DocumentFiles with its %%+ lines, the HiRes box in points.
        {"dsc-atend.eps",
         1252,
         {"C:\\My Documents\\photo one.psd", "D:\\work\\logo.eps"},
         {"4: GothicBBB-Medium-83pv-RKSJ-H, Helvetica, Ryumin-Light-83pv-RKSJ-H, Times-Roman",
          "0 / 2 件", "photo one.psd, logo.eps", "CMYK", "210.0 × 297.0 mm", "", "", "", "", "",
          "Illustrator 8", "フォント 4、リンク切れ 2"}},
        // Comment lines in the ANSI code page: a trail byte 0x5C is no path separator.
        {"dsc-sjis.eps",
         932,
         {"C:\\デザイン\\表ソ.psd", "C:\\デザイン\\地図.png"},
         {"1: ＭＳ明朝", "0 / 2 件", "表ソ.psd, 地図.png", "", "35.3 × 70.6 mm", "", "", "", "", "",
          "Illustrator 10", "フォント 1、リンク切れ 2"}},
        // Plates, transparency, overprint and artboards, as elements and as attributes of
        // the description (xapTPg: prefixes); the app from xmp:CreatorTool without
        // %%AI8_CreatorVersion. Every mark, in the columns' order.
        {"spot-colours.ai",
         1252,
         {},
         {"", "0 / 0 件", "", "RGB", "", "CMYK + PANTONE 185 C + DIC 156 & co", "あり", "あり", "3",
          "CC 2018 (22.1)", "CC",
          "RGB、特色、透明、オーバープリント、アートボード 3、CS6 で開けない"}},
        // A placed document's values in the Pantry (before the document's own, and in a
        // description of its own) do not leak; the XMP's plates override the DSC's.
        {"pantry.ai",
         1252,
         {},
         {"", "0 / 0 件", "", "CMYK", "", "K", "なし", "なし", "1", "2024 (28.3.0)", "2020",
          "CS6 で開けない"}},
        // No XMP: the DSC's process colours with their %%+ line, then the custom colours
        // from the trailer, in parentheses with escapes.
        {"dsc-plates.eps",
         1252,
         {},
         {"", "0 / 0 件", "", "", "25.4 × 25.4 mm",
          "CMYK + PANTONE 185 C + DIC 156 + Gold (Metallic)", "", "", "", "Illustrator 10 (10.0)",
          "Illustrator 8", "特色"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = fixture(c.file);
        const CheckResult r = checkBytes(bytes, cp(c.codePage));
        EXPECT_EQ(utf8(r.links), c.links);
        EXPECT_EQ(cells(bytes, c.codePage), c.row);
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
        EXPECT_EQ(cell(cells(bytes, 1252), kCheckArtboard), size) << bytes;
    }
}

// Millimetres are written as the exact value rounded to a tenth, ties to even.
TEST(Check, MillimetresRoundedExactly) {
    auto exact = [](double v) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
        return std::string(buf, r.ptr);
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  -2.5,
                                  0.25,
                                  0.35,
                                  0.05,
                                  2.45,
                                  1e9,
                                  1e12,
                                  99999999.95,
                                  1e14,
                                  1e300,  // a file's own figure, written out whole
                                  -std::numeric_limits<double>::max(),
                                  595.2756 * 25.4 / 72,
                                  841.8898 * 25.4 / 72};
    for (int k = 0; k < 200000; ++k) values.push_back(k / 100.0);
    for (int k = 0; k < 2000; ++k) values.push_back(std::nextafter(k * 0.05, 1e9));
    for (int k = 0; k < 2000; ++k) values.push_back(std::nextafter(k * 0.05, 0.0));
    for (const double v : values) ASSERT_EQ(millimetreText(v), exact(v)) << v;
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
        // A line goes on with the last one's resource type, also across a long list.
        {[] {
             std::string s = kEps + "%%DocumentNeededResources: font A\r\n";
             for (int k = 0; k < 20000; ++k) s += "%%+ A\r\n";
             return s + "%%+ Z\r\n";
         }(),
         "2: A, Z"},
        // A file with XMP says there which fonts it uses, or that it uses none.
        {kEps + "%%DocumentFonts: Courier\r\n" + packet(""), ""},
        {kEps + packet(fonts), "3: A&B, Emoji😀😀&bogus;, Ryumin & Co™"},
        // A prefix bound to another namespace for one item names no font there.
        {kEps + packet("<xmpTPg:Fonts><rdf:Bag><rdf:li><stFnt:fontName>A</stFnt:fontName></rdf:li>"
                       "<rdf:li xmlns:stFnt=\"http://example.com/\"><stFnt:fontName>B"
                       "</stFnt:fontName></rdf:li><rdf:li><stFnt:fontName>C</stFnt:fontName>"
                       "</rdf:li></rdf:Bag></xmpTPg:Fonts>"),
         "2: A, C"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(cell(cells(bytes, 1252), kCheckFonts), text) << bytes;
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
    const LinkStatus s = LinkFolders().status(links, dir / platform::pathFromText(u"表紙.ai"));
    EXPECT_EQ(s.total, 10);
    EXPECT_EQ(s.present, 4);
    EXPECT_EQ(utf8(s.missing), (std::vector<std::string>{"logo.tif", "gone.png", "NUL", "con.png",
                                                         "zero", "C:\\Users\\user\\Desktop\\"}));
    InspectionResult r;
    r.links = s;
    EXPECT_EQ(toUtf8(checkCells(r, {})[kCheckLinks - 1]), "4 / 10 件");
}

// A batch asks the system for the first few names of a folder, each once; past those it
// lists the folder once and finds the names in the list, asking only for a name that differs
// from a listed one in letter case alone. Devices and network paths are never asked.
TEST(Check, LinkFoldersAskFewNamesAndListEachFolderOnce) {
    const fs::path in = "/in", big = "/big";
    std::vector<fs::path> listed, asked;
    const auto evenName = [](const fs::path& p) {
        const std::string n = p.filename().string();
        return n.size() > 5 && n[0] == 'p' && (n[n.size() - 5] - '0') % 2 == 0;
    };
    LinkFolders folders(
        [&](const fs::path& p) {
            asked.push_back(p);
            // as a file system that ignores case would say
            return p == in / "logo.TIF" || p == in / "Links" / "PHOTO.PSD" ||
                   p == in / "Links" / "photo.psd" || p == in / "b.png" ||
                   (p.parent_path() == in && evenName(p)) || p == in / "P18.PNG";
        },
        [&](const fs::path& p) -> std::optional<std::vector<std::u16string>> {
            listed.push_back(p);
            if (p == in) {
                std::vector<std::u16string> names = {u"b.png", u"Logo.tif", u"d.ai"};
                for (int k = 0; k < 30; k += 2)
                    names.push_back(u"p" + fromUtf8(std::to_string(k)) + u".png");
                return names;
            }
            if (p == in / "Links") return std::vector<std::u16string>{u"photo.psd"};
            return std::nullopt;  // too large to list
        });
    const LinkStatus first =
        folders.status({u"C:\\a\\b.png", u"\\\\server\\share\\photo.psd", u"D:\\x\\AUX.txt",
                        u"C:\\a\\logo.TIF", u"img\\gone.png", u"C:\\a\\PHOTO.PSD"},
                       in / "d.ai");
    EXPECT_EQ(first.present, 4);
    EXPECT_EQ(utf8(first.missing), (std::vector<std::string>{"AUX.txt", "gone.png"}));
    EXPECT_EQ(asked,
              (std::vector<fs::path>{in / "b.png", in / "photo.psd", in / "Links" / "photo.psd",
                                     in / "logo.TIF", in / "gone.png", in / "Links" / "gone.png",
                                     in / "PHOTO.PSD", in / "Links" / "PHOTO.PSD"}));
    // The same names again: nothing is asked or listed.
    asked.clear();
    const LinkStatus second = folders.status({u"C:\\a\\b.png", u"img\\gone.png"}, in / "e.ai");
    EXPECT_EQ(second.present, 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(listed.empty());

    // Past the first names a folder is listed once, and its names are found in the list.
    std::vector<std::u16string> many;
    for (int k = 0; k < 20; ++k)
        many.push_back(u"C:\\a\\p" + fromUtf8(std::to_string(k)) + u".png");
    many.push_back(u"C:\\a\\P18.PNG");
    asked.clear();
    const LinkStatus third = folders.status(many, in / "f.ai");
    EXPECT_EQ(third.present, 11);
    EXPECT_EQ(listed, (std::vector<fs::path>{in}));
    std::vector<fs::path> besideAsked;
    for (const auto& p : asked)
        if (p.parent_path() == in) besideAsked.push_back(p.filename());
    const std::size_t askedFirst = LinkFolders::kAskFirst - 5;  // 5 were asked above
    ASSERT_EQ(besideAsked.size(), askedFirst + 1);
    EXPECT_EQ(besideAsked.back(), "P18.PNG");  // found in the list in another case alone
    EXPECT_EQ(folders.status(many, in / "g.ai").present, 11);
    EXPECT_EQ(listed, (std::vector<fs::path>{in}));

    // A folder that cannot be listed is asked name by name, and still listed only once.
    listed.clear();
    asked.clear();
    std::vector<std::u16string> names;
    for (std::size_t k = 0; k <= LinkFolders::kAskFirst; ++k)
        names.push_back(u"x" + fromUtf8(std::to_string(k)) + u".png");
    folders.status(names, big / "f.ai");
    folders.status({u"x0.png"}, big / "g.ai");
    EXPECT_EQ(listed, (std::vector<fs::path>{big, big / "Links"}));
    EXPECT_EQ(asked.size(), 2 * names.size() + 2);
    EXPECT_EQ(asked.back(), big / "Links" / "x0.png");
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
    // Plates without end, and names without end, in the XMP and in the comments.
    {
        std::string x =
            "<xmpTPg:PlateNames><rdf:Seq><rdf:li>" + std::string(1 << 20, 'n') + "</rdf:li>";
        for (int k = 0; k < 50000; ++k) x += "<rdf:li>P" + std::to_string(k) + "</rdf:li>";
        const CheckResult r = checkBytes(packet(x + "</rdf:Seq></xmpTPg:PlateNames>"), cp(1252));
        ASSERT_EQ(r.plates.size(), XmpLimits::kItems);
        EXPECT_EQ(r.plates[0].size(), XmpLimits::kValue);
        std::string d = kEps + "%%DocumentCustomColors: (" + std::string(1 << 20, 'c') + "\r\n";
        for (int k = 0; k < 200000; ++k) d += "%%+ (C" + std::to_string(k) + ")\r\n";
        const CheckResult c = checkBytes(d, cp(1252));
        ASSERT_EQ(c.plates.size(), XmpLimits::kItems);
        EXPECT_LT(c.plates[0].size(), CheckReader::kLine);
    }
    // Invalid UTF-8 in a path: replacement characters, and the link is simply missing.
    {
        const CheckResult r =
            checkBytes(packet("<xmpMM:Manifest><rdf:Seq>" + linkItem("C:\\a\\\xFF\xC0\x80.png") +
                              "</rdf:Seq></xmpMM:Manifest>"),
                       cp(1252));
        ASSERT_EQ(r.links.size(), 1u);
        EXPECT_EQ(r.links[0], u"C:\\a\\\uFFFD\uFFFD\uFFFD.png");
        EXPECT_EQ(LinkFolders().status(r.links, "/in/x.ai").present, 0);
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
        EXPECT_EQ(cell(cells("%PDF-1.5\n" + packet(props), 1252), kCheckArtboard), size)
            << props.substr(0, 200);
    }
    // A comment line that never ends, and a bounding box made of garbage.
    EXPECT_EQ(
        cell(cells(kEps + "%%BoundingBox: " + std::string(5 << 20, '9'), 1252), kCheckArtboard),
        "");
    EXPECT_EQ(cell(cells(kEps + "%%BoundingBox: 0 0 1e999 5\r", 1252), kCheckArtboard), "");
}

// The corpus shows each rule on files made by Illustrator and others: XMP plates (CM, CY,
// K), transparency, xapTPg: prefixes, DSC plates with custom colours, the app from
// %%AI8_CreatorVersion, formats written by number and by name (CS4), saved down (CS5 as CS3,
// CC as CS), and Creators that name no Illustrator version (AutoTrace, sK1, TCPDF).
TEST(Check, CorpusFiles) {
    MORVANE_REQUIRE_CORPUS();
    struct Case {
        const char* file;
        std::vector<std::string> row;  // as in EachRuleOnItsFixture
    };
    const Case cases[] = {
        {"cc24-n877rv-panel.ai",
         {"2: Arial-BoldMT, ArialMT", "0 / 0 件", "", "RGB", "990.6 × 254.0 mm", "CY", "なし",
          "なし", "1", "2024 (28.3.0)", "2020", "フォント 2、RGB、CS6 で開けない"}},
        {"cc17-requests-logo.ai",
         {"2: OperatorMonoSSm-BookItalic, Palatino-Bold", "0 / 0 件", "", "RGB", "361.2 × 451.6 mm",
          "CMYK", "なし", "なし", "1", "CC 2017 (21.0.0)", "CC",
          "フォント 2、RGB、CS6 で開けない"}},
        {"cc17-turing-icon.ai",
         {"1: HemiHeadRg-BoldItalic", "0 / 0 件", "", "RGB", "11.3 × 11.3 mm", "CM", "なし", "なし",
          "1", "CC 2017 (21.0.0)", "CC", "フォント 1、RGB、CS6 で開けない"}},
        {"cc21-minijinja-logo.ai",
         {"", "0 / 0 件", "", "RGB", "493.9 × 352.8 mm", "CMYK", "なし", "なし", "1",
          "2021 (25.4.1)", "2020", "RGB、CS6 で開けない"}},
        {"cs4-imagemagick-logo.ai",
         {"1: Helvetica-Bold", "0 / 0 件", "", "CMYK", "215.9 × 279.4 mm", "CMYK", "なし", "なし",
          "1", "CS4 (14.0.0)", "CS4", "フォント 1"}},
        {"cs4-doublecmd.ai",
         {"", "0 / 0 件", "", "RGB", "35.3 × 35.3 mm", "CMYK", "あり", "なし", "1", "CS4 (14.0.0)",
          "CS4", "RGB、透明"}},
        {"cs5-from-cs3-splash.ai",
         {"2: ArialMT, FranklinGothic-Roman", "0 / 0 件", "", "RGB", "282.2 × 175.7 mm", "CMYK",
          "あり", "なし", "1", "CS5 (15.0.2)", "CS3", "フォント 2、RGB、透明"}},
        {"cs3-cascadelms.ai",
         {"", "0 / 0 件", "", "RGB", "5080.0 × 5080.0 mm", "CMYK", "なし", "なし", "1",
          "CS3 (13.0.2)", "CS3", "RGB"}},
        {"cs3-gs-ghost.eps",
         {"", "0 / 0 件", "", "", "215.9 × 279.4 mm", "CMYK", "なし", "なし", "1", "CS3 (13.0.1)",
          "CS3", ""}},
        {"cc13-rutitlepage-bin.eps",
         {"", "0 / 0 件", "", "", "210.0 × 297.0 mm", "K", "なし", "なし", "1", "CC (17.1.0)", "CS",
          ""}},
        {"cc15-delta-logo-bin.eps",
         {"", "0 / 0 件", "", "", "185.9 × 35.3 mm", "CMYK", "なし", "なし", "1",
          "CC 2015 (19.0.0)", "CC", "CS6 で開けない"}},
        {"cc20-uantwerp-r243.eps",
         {"", "0 / 0 件", "", "", "51.2 × 15.2 mm", "", "", "", "", "", "2020", "CS6 で開けない"}},
        {"cc21-uantwerp-mac.eps",
         {"", "0 / 0 件", "", "", "137.5 × 36.0 mm", "", "", "", "", "", "2021", "CS6 で開けない"}},
        {"cs4-tud-ddc03.eps",
         {"", "0 / 0 件", "", "", "50.7 × 18.1 mm", "", "", "", "", "", "CS4", ""}},
        {"ai9-dentaku-logo.ai",
         {"", "0 / 0 件", "", "CMYK", "", "CMYK", "", "", "", "Illustrator 9 (9.0)",
          "Illustrator 9", ""}},
        {"ai10as8-fithesis-bin.eps",
         {"", "0 / 0 件", "", "", "100.0 × 100.0 mm", "K", "", "", "", "Illustrator 10 (10.0)",
          "Illustrator 8", ""}},
        {"ai55-tk-logo.eps",
         {"", "0 / 0 件", "", "", "42.0 × 63.6 mm", "CMY + TCL RED", "", "", "", "",
          "Illustrator 5.5", "特色"}},
        {"ai8-debian-color.eps",
         {"", "0 / 0 件", "", "", "51.4 × 20.8 mm", "K + PANTONE Rubine Red 2X CVC", "", "", "",
          "Illustrator 8 (8)", "Illustrator 8", "特色"}},
        {"ai3-penguin.eps",
         {"", "0 / 0 件", "", "", "81.5 × 95.2 mm", "K", "", "", "", "", "Illustrator 3", ""}},
        {"ai5-ulthese-bin-cr.eps",
         {"", "0 / 0 件", "", "", "109.5 × 45.1 mm", "CMYK", "", "", "", "Illustrator 8 (8)",
          "Illustrator 5", ""}},
        {"ai1-golfer.eps",
         {"1: Helvetica-Bold", "0 / 0 件", "", "", "201.1 × 245.2 mm", "", "", "", "", "", "",
          "フォント 1"}},
        {"gnuplot-zero-bb.eps",
         {"1: Helvetica", "0 / 0 件", "", "", "162.3 × 124.2 mm", "", "", "", "", "", "",
          "フォント 1"}},
        {"photoshop7-cr.eps",
         {"", "0 / 0 件", "", "", "2.8 × 2.8 mm", "CMYK", "", "", "", "", "", ""}},
        {"ai8-poster-logo.eps",
         {"", "0 / 0 件", "", "", "122.0 × 22.7 mm", "K", "", "", "", "Illustrator 8 (8.0.1)",
          "Illustrator 8", ""}},
        {"autotrace-europass.eps",
         {"", "0 / 0 件", "", "", "1501.4 × 829.7 mm", "", "", "", "", "", "", ""}},
        {"sk1-sample.ai", {"", "0 / 0 件", "", "", "75.6 × 26.5 mm", "", "", "", "", "", "", ""}},
        {"tcpdf-box.ai", {"", "0 / 0 件", "", "", "174.0 × 115.2 mm", "", "", "", "", "", "", ""}},
        {"fuzz-dosheader.eps", {"", "0 / 0 件", "", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = test::readAll(test::corpusDir() / c.file);
        EXPECT_EQ(cells(bytes, 1252), c.row);
        EXPECT_EQ(checkBytes(bytes, cp(1252), 71), checkBytes(bytes, cp(1252)));
    }
}

// The plates: the XMP's list when it has one (even an empty one), else the DSC's process
// colours and then its custom colours.
TEST(Check, PlatesFromXmpOrTheComments) {
    const auto plates = [](const std::string& items) {
        return "<xmpTPg:PlateNames><rdf:Seq>" + items + "</rdf:Seq></xmpTPg:PlateNames>";
    };
    const std::string dsc = kEps +
                            "%%DocumentProcessColors: Cyan Magenta Yellow Black\r\n"
                            "%%DocumentCustomColors: (PANTONE 185 C)\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {dsc + packet(plates("<rdf:li>PANTONE 185 C</rdf:li><rdf:li>DIC 156</rdf:li>")),
         "PANTONE 185 C + DIC 156"},
        {dsc + packet(plates("<rdf:li>Black</rdf:li><rdf:li>Cyan</rdf:li><rdf:li>Cyan</rdf:li>")),
         "CK"},
        {dsc + packet(plates("<rdf:li>Magenta</rdf:li><rdf:li> Yellow </rdf:li>")), "MY"},
        {dsc + packet(plates("")), ""},
        {dsc + packet(""), "CMYK + PANTONE 185 C"},
        {kEps + "%%DocumentProcessColors: Black\r%%DocumentCustomColors: (DIC 156) Gold\r",
         "K + DIC 156 + Gold"},
        {kEps + "%%DocumentCustomColors: (PANTONE 185 C)\n", "PANTONE 185 C"},
        {kEps + "%%DocumentCustomColors: (A \\050B\\051 \\(C\\) (D)) (E\n", "A (B) (C) (D) + E"},
        {kEps + "%%DocumentProcessColors: (atend)\r\n%%Trailer\r\n"
                "%%DocumentProcessColors: Cyan\r\n%%+ Black\r\n",
         "CK"},
        {kEps + "%%DocumentProcessColors:\r\n", ""},
    };
    for (const auto& [bytes, cellText] : cases)
        EXPECT_EQ(cell(cells(bytes, 1252), kCheckPlates), cellText) << bytes;

    // Names in the ANSI code page: a trail byte 0x5C (ソ, 表) escapes nothing.
    const std::string sjis =
        kEps + encode(test::cp932(), u"%%DocumentCustomColors: (特色ソ) (表\\050x\\051)\r\n");
    EXPECT_EQ(cell(cells(sjis, 932), kCheckPlates), "特色ソ + 表(x)");
}

// Transparency, overprint and the number of artboards: the document's own, as element or
// attribute; a value that is no XMP Boolean or count says nothing.
TEST(Check, DocumentPropertiesAsElementOrAttribute) {
    struct Case {
        std::string props, transparency, overprint, artboards;
    };
    const Case cases[] = {
        {"<xmpTPg:HasVisibleTransparency>True</xmpTPg:HasVisibleTransparency>"
         "<xmpTPg:HasVisibleOverprint>False</xmpTPg:HasVisibleOverprint>"
         "<xmpTPg:NPages>12</xmpTPg:NPages>",
         "あり", "なし", "12"},
        {"<xmpTPg:HasVisibleTransparency>false</xmpTPg:HasVisibleTransparency>"
         "<xmpTPg:HasVisibleOverprint>true</xmpTPg:HasVisibleOverprint>"
         "<xmpTPg:NPages> 2 </xmpTPg:NPages>",
         "なし", "あり", "2"},
        {"<xmpTPg:HasVisibleTransparency>yes</xmpTPg:HasVisibleTransparency>"
         "<xmpTPg:NPages>-1</xmpTPg:NPages>",
         "", "", ""},
        {"<xmpTPg:NPages>two</xmpTPg:NPages>", "", "", ""},
        {"<xmpTPg:NPages>99999999999</xmpTPg:NPages>", "", "", ""},
        // The first value counts.
        {"<xmpTPg:NPages>2</xmpTPg:NPages><xmpTPg:NPages>5</xmpTPg:NPages>", "", "", "2"},
        // Other documents' descriptions, deeper down, do not count.
        {"<xmpMM:Pantry><rdf:Bag><rdf:li><rdf:Description xmpTPg:NPages=\"4\" "
         "xmpTPg:HasVisibleOverprint=\"True\"/></rdf:li></rdf:Bag></xmpMM:Pantry>",
         "", "", ""},
        // After content the check does not read, whatever it declared, the document's
        // own values count; a tag that does not match stops the reading there too.
        {"<xmpMM:History><rdf:Seq><rdf:li xmlns:xmpTPg=\"http://example.com/\" "
         "xmpTPg:NPages=\"7\"/></rdf:Seq></xmpMM:History><xmpTPg:NPages>2</xmpTPg:NPages>",
         "", "", "2"},
        {"<xmpMM:History><rdf:Seq></rdf:Bag></xmpMM:History><xmpTPg:NPages>2</xmpTPg:NPages>", "",
         "", ""},
    };
    for (const Case& c : cases) {
        const auto row = cells("%PDF-1.5\n" + packet(c.props), 1252);
        EXPECT_EQ(cell(row, kCheckTransparency), c.transparency) << c.props;
        EXPECT_EQ(cell(row, kCheckOverprint), c.overprint) << c.props;
        EXPECT_EQ(cell(row, kCheckArtboardCount), c.artboards) << c.props;
    }
    // Attributes of the document's description, in any prefix bound to the namespace.
    const std::string attributes =
        "%PDF-1.5\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:p=\"http://ns.adobe.com/xap/1.0/t/pg/\" p:NPages=\"3\" "
        "p:HasVisibleTransparency=\"False\" p:HasVisibleOverprint=\"True\" "
        "xmlns:q=\"http://example.com/\" q:NPages=\"9\"/></rdf:RDF></x:xmpmeta>";
    const auto row = cells(attributes, 1252);
    EXPECT_EQ(cell(row, kCheckTransparency), "なし");
    EXPECT_EQ(cell(row, kCheckOverprint), "あり");
    EXPECT_EQ(cell(row, kCheckArtboardCount), "3");
}

// アプリ: %%AI8_CreatorVersion, else an Illustrator's xmp:CreatorTool; 保存形式: the
// Creator after %!PS-Adobe-3.0, the detail view's value.
TEST(Check, AppAndFormatByName) {
    struct Case {
        const char16_t *ai8, *creatorTool, *creator;
        const char *app, *format;
    };
    const Case cases[] = {
        {u"23.0.1", u"Adobe Illustrator CC 2019 (Windows)", u"Adobe Illustrator(R) 17.0",
         "CC 2019 (23.0.1)", "CC"},
        {u"16.0.0", u"", u"Adobe Illustrator(R) 16.0", "CS6 (16.0.0)", "CS6"},
        {u" 8 ", u"", u"Adobe Illustrator(TM) 3.2", "Illustrator 8 (8)", "Illustrator 3"},
        {u"", u"Adobe Illustrator CS6 (Windows)", u"Adobe Illustrator(R) 15.0", "CS6", "CS5"},
        {u"", u"Adobe Illustrator CC 22.1 (Macintosh)", u"", "CC 2018 (22.1)", ""},
        {u"", u"Adobe Illustrator 28.3 (Macintosh)", u"Adobe Illustrator(R) 24.0", "2024 (28.3)",
         "2020"},
        {u"", u"Adobe Illustrator CC 2015 (Macintosh)", u"Adobe Illustrator 25.0 (Macintosh)",
         "CC 2015", "2021"},
        {u"not a number", u"Adobe Photoshop CC 2019 (Windows)", u"Adobe Illustrator CS4", "",
         "CS4"},
        {u"", u"", u"Adobe Illustrator by AutoTrace version 0.31", "", ""},
        {u"", u"", u"Adobe Illustrator exported by sK1", "", ""},
        {u"", u"", u"Adobe Illustrator", "", ""},
        {u"", u"", u"CorelDRAW X6", "", ""},
        {u"31.0.1", u"", u"Adobe Illustrator(R) 31.0", "31.x (31.0.1)", "31.x"},
    };
    for (const Case& c : cases) {
        InspectionResult r;
        r.ai8 = c.ai8;
        r.creatorTool = c.creatorTool;
        r.creator = c.creator;
        const auto row = checkCells(r, {});
        EXPECT_EQ(toUtf8(row[kCheckApp - 1]), c.app) << toUtf8(c.creator);
        EXPECT_EQ(toUtf8(row[kCheckFormat - 1]), c.format) << toUtf8(c.creator);
    }
    // Illustrator 88 is version 2, named by its year: any Illustrator opens its files.
    InspectionResult old;
    old.creator = u"Adobe Illustrator 88(TM) 1.9.3";
    const auto row = checkCells(old, {});
    EXPECT_EQ(toUtf8(row[kCheckFormat - 1]), "Illustrator 88");
    EXPECT_EQ(row.back(), u"");
}

// The cells that need a look, and why, follow the cells themselves; 注意 says every mark
// in short words, in the columns' order.
TEST(Check, WarningsAndNotesFollowTheCells) {
    std::vector<std::u16string> row = {
        u"a.ai", u"",  u"2 / 2 件",     u"",    u"CMYK", u"210.0 × 297.0 mm", u"CMYK", u"なし",
        u"なし", u"1", u"CS6 (16.0.0)", u"CS6", u""};
    EXPECT_EQ(checkWarnings(row, {}), std::vector<std::u16string>(kCheckColumns));
    EXPECT_EQ(checkNotes(row, {}), u"");

    row = {u"a.ai",
           u"2: A, B",
           u"1 / 3 件",
           u"map.png, a, b.png",
           u"RGB",
           u"",
           u"CMY + PANTONE 185 C + DIC 156",
           u"あり",
           u"あり",
           u"3",
           u"2024 (28.3)",
           u"2020",
           u""};
    const auto why = checkWarnings(row, {});
    EXPECT_EQ(toUtf8(why[kCheckFonts]),
              "アウトライン化されていない文字があります。フォントが必要です（2 書体）。");
    EXPECT_EQ(toUtf8(why[kCheckLinks]), "リンクファイルが見つかりません: map.png, a, b.png");
    EXPECT_EQ(why[kCheckMissing], why[kCheckLinks]);
    EXPECT_EQ(toUtf8(why[kCheckColour]), "カラーモードが RGB です。印刷には CMYK が必要です。");
    EXPECT_EQ(toUtf8(why[kCheckPlates]),
              "特色 PANTONE 185 C、DIC 156 が使われています。4 "
              "色印刷ではプロセスカラーに変換してください。");
    EXPECT_EQ(toUtf8(why[kCheckTransparency]),
              "透明効果が使われています。出力の前に分割・統合が必要な場合があります。");
    EXPECT_EQ(toUtf8(why[kCheckOverprint]),
              "オーバープリントが設定されています。意図したものか確認してください。");
    EXPECT_EQ(toUtf8(why[kCheckArtboardCount]), "アートボードが 3 個あります。");
    EXPECT_EQ(toUtf8(why[kCheckFormat]),
              "このファイルは 2020 形式で保存されています。CS6 では開けません。");
    EXPECT_TRUE(why[kCheckName].empty() && why[kCheckArtboard].empty() && why[kCheckApp].empty() &&
                why[kCheckNotes].empty());
    EXPECT_EQ(toUtf8(checkNotes(row, {})),
              "フォント 2、リンク切れ 2、RGB、特色、透明、オーバープリント、アートボード 3、CS6 "
              "で開けない");

    // The shop's setting decides the format's mark; a process-only or spot-only cell, one
    // artboard, or an edited cell without a count decide the others.
    EXPECT_EQ(toUtf8(checkNotes(row, {u"2020"})),
              "フォント 2、リンク切れ 2、RGB、特色、透明、オーバープリント、アートボード 3");
    EXPECT_EQ(toUtf8(checkWarnings(row, {u"CC 2019"})[kCheckFormat]),
              "このファイルは 2020 形式で保存されています。CC 2019 では開けません。");
    row = {u"a.ai", u"",  u"edited", u"x.png, y.png", u"", u"", u"DIC 156", u"",
           u"",     u"1", u"",       u"CS5.1",        u""};
    EXPECT_EQ(toUtf8(checkNotes(row, {u"CS5"})), "リンク切れ 2、特色、CS5 で開けない");
    EXPECT_EQ(toUtf8(checkNotes(row, {u"CS6"})), "リンク切れ 2、特色");
    row[kCheckPlates] = u"CMYK";
    row[kCheckFormat] = u"31.x";
    EXPECT_EQ(toUtf8(checkNotes(row, {u"2026"})), "リンク切れ 2、2026 で開けない");
    EXPECT_EQ(checkWarnings({u"short row"}, {}).size(), std::size_t(kCheckColumns));
}

// Check cells are kept as text or numbers by a spreadsheet: no date for the links, and no
// cell that begins like a formula, whatever the file says.
TEST(Check, CellsASpreadsheetKeeps) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"=HYPERLINK(\"x\")", u"'=HYPERLINK(\"x\")"},
        {u"+1", u"'+1"},
        {u"-logo.png", u"'-logo.png"},
        {u"@SUM(A1)", u"'@SUM(A1)"},
        {u"\tx", u"'\tx"},
        {u"＝1+1", u"'＝1+1"},
        {u"a=b", u"a=b"},
        {u"", u""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(spreadsheetText(in), out) << toUtf8(in);

    InspectionResult r;
    r.check = CheckResult{};
    r.check->plates = {u"-Spot", u"Black"};
    r.links = nowhere().status({u"C:\\x\\=cmd|' calc'!A0.png"}, "/in/a.ai");
    const auto row = checkCells(r, {});
    EXPECT_EQ(row[kCheckLinks - 1], u"0 / 1 件");
    EXPECT_EQ(row[kCheckMissing - 1], u"'=cmd|' calc'!A0.png");
    EXPECT_EQ(row[kCheckPlates - 1], u"K + -Spot");
    r.check->plates = {u"-Spot"};
    EXPECT_EQ(checkCells(r, {})[kCheckPlates - 1], u"'-Spot");

    // The file name too, in the check view only.
    Table simple = makeView(View::Simple), detail = makeView(View::Detail),
          check = makeView(View::Check), list = emptyList();
    ViewsSink sink(simple, detail, list, &check);
    sink.name(u"=1+1.ai", u"=1+1.ai");
    sink.results(r);
    EXPECT_EQ(check.cell(kCheckName, 1), u"'=1+1.ai");
    EXPECT_EQ(simple.cell(0, 1), u"=1+1.ai");
}

// Inside the inspection's pass the check reads the same as on its own, across the pass's
// pieces, and the inspection's own values do not change.
TEST(Check, ReadInTheInspectionsPass) {
    test::TempDir tmp;
    std::vector<fs::path> files;
    for (const char* f :
         {"links-manifest.ai", "fonts-xap.eps", "fonts-attributes.ai", "dsc-atend.eps",
          "dsc-sjis.eps", "spot-colours.ai", "pantry.ai", "dsc-plates.eps"})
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
    // The same names, their prefixes bound otherwise from one file to the next.
    const std::string fontUri = "http://ns.adobe.com/xap/1.0/sType/Font#";
    for (const std::string& uri : {fontUri, std::string("http://example.com/"), fontUri}) {
        std::string p = packet(
            "<xmpTPg:Fonts><rdf:Bag><rdf:li><stFnt:fontName>A</stFnt:fontName>"
            "</rdf:li></rdf:Bag></xmpTPg:Fonts>");
        p.replace(p.find(fontUri), fontUri.size(), uri);
        files.push_back(tmp.path() / ("ns" + std::to_string(files.size()) + ".eps"));
        test::writeAll(files.back(), kEps + p);
    }
    // Names given twice or empty, which take no place in the lists.
    files.push_back(tmp.path() / "twice.eps");
    test::writeAll(files.back(),
                   kEps + packet("<xmpTPg:Fonts><rdf:Bag><rdf:li><stFnt:fontName>B</stFnt:fontName>"
                                 "</rdf:li><rdf:li><stFnt:fontName>A</stFnt:fontName></rdf:li>"
                                 "<rdf:li><stFnt:fontName>B</stFnt:fontName></rdf:li>"
                                 "</rdf:Bag></xmpTPg:Fonts><xmpTPg:PlateNames><rdf:Seq>"
                                 "<rdf:li>Cyan</rdf:li><rdf:li></rdf:li><rdf:li>Cyan</rdf:li>"
                                 "</rdf:Seq></xmpTPg:PlateNames>"));
    if (!test::corpusDir().empty()) {
        for (const auto& e : fs::directory_iterator(test::corpusDir()))
            if (e.path().extension() == ".ai" || e.path().extension() == ".eps")
                files.push_back(e.path());
    }
    // One reader and one result for every file, as a batch keeps them, read each file as new
    // ones would, whatever the files before left in them: each after longer and shorter lists.
    std::vector<fs::path> order = files;
    order.insert(order.end(), files.rbegin(), files.rend());
    CheckReader reader(cp(1252));
    InspectionResult r;
    for (const auto& f : order) {
        SCOPED_TRACE(f.string());
        reader.reset(cp(932));
        inspectFile(f, test::cp932(), r, &reader);
        if (!r.check) r.check.emplace();
        reader.finish(*r.check);
        InspectionResult alone = inspectFile(f, test::cp932());
        alone.check = checkBytes(test::readAll(f), cp(932), kAllAtOnce);
        EXPECT_EQ(r, alone);
    }
}

// A batch writes each file's values over an earlier file's, on whatever thread reads it:
// every row is the file's own, as if inspected alone, its missing links too.
TEST(InspectBatch, EachRowIsItsFileAlone) {
    test::TempDir tmp;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(test::dataDir() / "check"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const auto write = [&](const char* name, const std::string& bytes) {
        files.push_back(tmp.path() / name);
        test::writeAll(files.back(), bytes);
    };
    write("none.eps", kEps);
    write("dsc.eps", kEps + "%%DocumentFiles: (C:\\x\\here.png)\r\n%%+ gone.png\r\n");
    write("xmp.eps", kEps + packet("<xmpMM:Manifest><rdf:Seq>" + linkItem("/a/here.png") +
                                   linkItem("/a/b.psd") + linkItem("C:\\c.tif") +
                                   "</rdf:Seq></xmpMM:Manifest>"));
    test::writeAll(tmp.path() / "here.png", "");
    // Longer than the batch reads ahead: the values each thread reads into come round again.
    std::vector<platform::Path> paths;
    for (int round = 0; round < 4; ++round) {
        paths.insert(paths.end(), files.begin(), files.end());
        paths.insert(paths.end(), files.rbegin(), files.rend());
    }
    struct Rows : ResultSink {
        std::vector<InspectionResult> rows;
        void name(const platform::Path&, const std::u16string&) override {}
        void results(const InspectionResult& r) override { rows.push_back(r); }
        void failed(const Error& e) override { ADD_FAILURE() << e.what(); }
        void abandoned() override {}
        void done() override {}
    };
    std::vector<InspectionResult> alone;
    for (const auto& p : paths) {
        Rows one;
        InspectionContext ctx{cp(932), nullptr, &one, nullptr, true};
        IllustratorSearch(p, 1, 1, ctx);
        alone.push_back(one.rows.at(0));
    }
    EXPECT_EQ(alone[files.size() - 2].links.missing, std::vector<std::u16string>{u"gone.png"});
    for (int threads : {1, 3}) {
        Rows batch;
        InspectionContext ctx{cp(932), nullptr, &batch, nullptr, true, threads};
        EXPECT_TRUE(inspectBatch(paths, ctx));
        EXPECT_EQ(batch.rows, alone) << threads;
    }
}
