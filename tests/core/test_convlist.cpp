/*
 * Checks the mrv.ini conversion list and the CSV export from the bottom layer up: fields to one
 * comma line and back, lines to file bytes and back, then a whole list loaded, saved, edited and
 * applied to the simple view. The list tests lean on the lower layers, so when CommaText or
 * splitTextLines fails, look there before the list failures. Expected values are written out as
 * literal rows or bytes, and Table contents are compared through rowsOf. Tests that touch the disk
 * make their own temporary directory, so no test depends on another having run.
 */
#include <gtest/gtest.h>

#include "convlist/convlist.hpp"
#include "export/csv_export.hpp"
#include "support.hpp"
#include "textfile/comma.hpp"
#include "textfile/textfile.hpp"
#include "versions/versions.hpp"
#include "views/views.hpp"

#include <algorithm>

using namespace morvane;
using Fields = std::vector<std::u16string>;

namespace {
using test::cp1252;
using test::cp932;

// Builds a two-column table in which rows[0] becomes the heading row. The row count is set up
// front, so setRow only fills rows that exist.
Table listOf(const std::vector<Fields>& rows) {
    Table t(2, static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) t.setRow(static_cast<int>(r), rows[r]);
    return t;
}
// Copies out the whole table, heading included, so one comparison catches a wrong row count as
// well as a wrong cell.
std::vector<Fields> rowsOf(const Table& t) {
    std::vector<Fields> out;
    for (int r = 0; r < t.rowCount(); ++r) out.push_back(t.row(r));
    return out;
}
}  // namespace

TEST(CommaText, QuotesOnlyWhatNeedsIt) {
    // Quotes are needed for a comma, a quote, or any unit from 0x01 to 0x20; 0x7F and full-width
    // text go bare. A single empty field is written as two quotes because an empty line already
    // stands for no fields at all.
    const std::pair<Fields, std::u16string> cases[] = {
        {{u"a", u"b"}, u"a,b"},
        {{u"", u""}, u","},
        {{u"", u"", u"", u"", u""}, u",,,,"},
        {{u""}, u"\"\""},
        {{}, u""},
        {{u"a,b", u"x\"y"}, u"\"a,b\",\"x\"\"y\""},
        {{u" lead", u"tab\there", u"line\r\nbreak"}, u"\" lead\",\"tab\there\",\"line\r\nbreak\""},
        {{u"テスト", u"16.0.0", u"Adobe(R)"}, u"テスト,16.0.0,Adobe(R)"},
        {{u"Adobe Illustrator CC"}, u"\"Adobe Illustrator CC\""},
        {{std::u16string(1, u'\x01'), u"\x7F"}, u"\"\x01\",\x7F"},
    };
    for (const auto& [fields, line] : cases) EXPECT_EQ(CommaText(fields), line);
}

// Long fields are scanned eight units at a time: a unit that needs quotes is found wherever
// it stands, and one that only looks alike (U+8001 is 0x01 in its low byte) is not.
TEST(CommaText, QuotesALongFieldWhereverTheUnitStands) {
    // The text is 30 units long, so the planted unit lands in each position of three full groups
    // of eight and in the six units left over.
    const std::u16string_view text = u"Seven letters, then eight more";
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (char16_t unit : {u',', u'"', u'\x01', u'\x20', u'\x21', u'\x7F', u'\u8001', u'\u8020',
                              u'\uFF0C', u'\uFFFF'}) {
            std::u16string field(text);
            // The sample's own comma and spaces would force quotes by themselves. With them
            // replaced, the unit planted at `at` is the only possible reason for quoting.
            std::replace(field.begin(), field.end(), u',', u'-');
            std::replace(field.begin(), field.end(), u' ', u'_');
            field[at] = unit;
            const bool quoted = unit == u',' || unit == u'"' || (unit >= 1 && unit <= 0x20);
            std::u16string want = field;
            // The quote is doubled before the outer quotes go on, while `at` still points at the
            // planted unit.
            if (unit == u'"') want.insert(at, 1, u'"');
            if (quoted) want = u'"' + want + u'"';
            // Starting from a line that already holds text shows that appendCommaText adds to it
            // rather than replacing it, and that the tested field is followed by its separator.
            std::u16string line = u"x,";
            appendCommaText(Fields{field, u"y"}, line);
            ASSERT_EQ(line, u"x," + want + u",y") << at << " " << unsigned(unit);
        }
    }
}

TEST(DelimitedText, SplitsAsTheReaderDoes) {
    // A quote opens a quoted field only at the field's start; in ab"cd it is plain text. Text
    // right after a closing quote begins a new field, so "ab"cd,e gives ab, cd and e. An unclosed
    // quote runs to the end of the line, a trailing comma adds an empty field, and an empty line
    // has no fields.
    const std::pair<std::u16string, Fields> cases[] = {
        {u"a,b", {u"a", u"b"}},
        {u"a,", {u"a", u""}},
        {u",", {u"", u""}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u" a , b", {u" a ", u" b"}},
        {u"\"a,b\",c", {u"a,b", u"c"}},
        {u"\"x\"\"y\"", {u"x\"y"}},
        {u"\"\"", {u""}},
        {u"\"abc", {u"abc"}},
        {u"\"ab\"cd,e", {u"ab", u"cd", u"e"}},
        {u"ab\"cd", {u"ab\"cd"}},
        {u"", {}},
        {u"a\tb, c", {u"a\tb", u" c"}},
    };
    for (const auto& [line, fields] : cases) EXPECT_EQ(DelimitedText(line), fields) << toUtf8(line);
}

TEST(DelimitedText, ReadsBackWhatCommaTextWrites) {
    // These rows hold what a careless reader would lose: outer spaces, commas, quotes, and an
    // empty first or last field. The row x plus an empty field is written as "x," and must come
    // back as two fields.
    const Fields rows[] = {{u" a", u"b "},
                           {u"a,b", u"\"q\""},
                           {u"", u"x"},
                           {u"x", u""},
                           {u"全角　スペース", u"tab\t"}};
    for (const auto& f : rows) EXPECT_EQ(DelimitedText(CommaText(f)), f);
}

TEST(TextFile, FindsLinesByTheReadersRules) {
    // A line end closes a line and does not open another, so "a\r\nb\r\n" is two lines, while an
    // empty line in the middle is kept. Some literals are split because a hex escape takes every
    // hex digit after it: \x1A followed directly by c would be read as one escape.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\nc", {"ab", "c"}},  // a lone CR is dropped
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\nb\x1A"
         "c\r\nd",
         {"a", "b"}},  // Ctrl-Z ends the file
        {"\x1A"
         "a",
         {}},
        {"\xEF\xBB\xBF"
         "a",
         {"\xEF\xBB\xBF"
          "a"}},  // no byte-order mark is recognised
    };
    for (const auto& [bytes, lines] : cases) EXPECT_EQ(splitTextLines(bytes), lines);
}

TEST(TextFile, WritesCrLfAfterEveryLineInTheCodePage) {
    // Three lines give three line ends, the empty last line included. Each kana takes two bytes in
    // CP932.
    EXPECT_EQ(encodeTextLines({u"a", u"テスト", u""}, cp932()),
              "a\r\n\x83\x65\x83\x58\x83\x67\r\n\r\n");
    // Characters the code page lacks are replaced, and what is written reads back.
    const std::string bytes = encodeTextLines({u"テスト€"}, cp1252());
    // Each of the three kana becomes one question mark, while the euro sign exists in CP1252 as
    // byte 0x80.
    EXPECT_EQ(bytes, "???\x80\r\n");
}

TEST(TextFile, ErrorsUseTheProgramsMessages) {
    test::TempDir dir;
    EXPECT_EQ(test::errorOf([&] { platform::readTextFileBytes(dir.path() / "none.ini"); }),
              "指定されたファイルが見つかりません");
    const auto deep = dir.path() / "no" / "such" / "x.csv";
    EXPECT_EQ(test::errorOf([&] { writeTextFile(deep, {u"a"}, cp1252()); }),
              "不正なファイル名 - " + deep.string());
    // The target here is the directory itself, which exists but cannot be written as a file, so
    // the message differs from the one for a missing folder.
    EXPECT_EQ(test::errorOf([&] { writeTextFile(dir.path(), {u"a"}, cp1252()); }),
              "ファイルへのアクセスが拒否されました");
    // The messages for codes 4 and 32 do not include the name passed in, unlike the invalid file
    // name message above.
    EXPECT_EQ(platform::textFileMessage(4, "x"), "開かれたファイルが多すぎます。");
    EXPECT_EQ(platform::textFileMessage(32, "x"),
              "プロセスはファイルにアクセスできません。別のプロセスが使用中です。");
    // Writing replaces the old content whole.
    const auto f = dir.path() / "x.csv";
    // The old content is longer than the new, so a write that failed to truncate would leave a
    // visible tail.
    test::writeAll(f, "a much longer old content\r\n");
    writeTextFile(f, {u"b"}, cp1252());
    EXPECT_EQ(test::readAll(f), "b\r\n");
}

TEST(ConversionList, LoadsEveryLineAsARow) {
    test::TempDir dir;
    const auto file = dir.path() / "mrv.ini";
    // A loaded list has exactly two columns and at least two rows. Short lines are filled with
    // empty cells, a third field is dropped (a,b,c becomes a and b), and a blank line still
    // becomes a row.
    const std::pair<std::string, std::vector<Fields>> cases[] = {
        {"key,value\r\nCS6,Illustrator CS6\r\n16.0.0,CS6\r\n",
         {{u"key", u"value"}, {u"CS6", u"Illustrator CS6"}, {u"16.0.0", u"CS6"}}},
        {"", {{u"", u""}, {u"", u""}}},           // empty: two empty rows
        {"h1,h2", {{u"h1", u"h2"}, {u"", u""}}},  // heading alone gets an entry row
        {"h\r\n\r\nonly\r\na,b,c\r\n", {{u"h", u""}, {u"", u""}, {u"only", u""}, {u"a", u"b"}}},
        {"h,h\r\n\" a\",\"x,\"\"y\"\"\"\r\n", {{u"h", u"h"}, {u" a", u"x,\"y\""}}},
        {"h,h\n\x83\x65\x83\x58\x83\x67,ok\n", {{u"h", u"h"}, {u"テスト", u"ok"}}},
    };
    for (const auto& [bytes, rows] : cases) {
        test::writeAll(file, bytes);
        Table list(2, 2);
        EXPECT_EQ(loadList(list, file, cp932()), ListLoad::Loaded);
        EXPECT_EQ(rowsOf(list), rows);
        // The first row is the heading whatever the file held, even when it was empty.
        EXPECT_EQ(list.fixedRows(), 1);
    }
    Table list(2, 2);
    // A missing file yields the same two empty rows as an empty one, so only the return value
    // tells them apart.
    EXPECT_EQ(loadList(list, dir.path() / "none.ini", cp932()), ListLoad::Missing);
    EXPECT_EQ(rowsOf(list), (std::vector<Fields>{{u"", u""}, {u"", u""}}));
    // The empty device is an empty list, not a missing one nor a device refused.
    int nulls = 0;
    for (const char* device : {"/dev/null", "NUL"}) {
        if (!platform::isNullDevice(device)) continue;
        ++nulls;
        Table none(2, 2);
        EXPECT_EQ(loadList(none, device, cp932()), ListLoad::Loaded);
        EXPECT_EQ(rowsOf(none), (std::vector<Fields>{{u"", u""}, {u"", u""}}));
    }
    // Exactly one of the two names must count as the null device on the platform running the test.
    // Without this check the loop could skip both names and pass without loading anything.
    EXPECT_EQ(nulls, 1);
}

TEST(ConversionList, SavedListLoadsBackCellForCell) {
    test::TempDir dir;
    const auto file = dir.path() / "mrv.ini";
    // Each row carries one hazard for the round trip: a leading space, a comma, a quote, an empty
    // key, and two-byte text.
    const Table list = listOf({{u"raw", u"name"},
                               {u" lead", u"a,b"},
                               {u"q\"q", u""},
                               {u"", u"empty key"},
                               {u"テスト", u"ＣＳ６"}});
    saveList(list, file, cp932());
    Table back(2, 2);
    loadList(back, file, cp932());
    EXPECT_EQ(rowsOf(back), rowsOf(list));
    // A mark after a leading CR is the first cell's text, and stays so when saved as UTF-8.
    test::writeAll(file,
                   "\r\xEF\xBB\xBF"
                   "a,b\r\n");
    Table marked(2, 2);
    TextEncoding found = TextEncoding::Ansi;
    loadList(marked, file, cp932(), &found);
    // The CR is dropped as a lone CR, which leaves the mark at the head of the first cell as
    // U+FEFF. The round trip below relies on this, so the test stops here if it fails.
    ASSERT_EQ(marked.cell(0, 0), u"\uFEFFa");
    // Written plainly, this cell would put the mark's bytes at the very start of the file, where
    // loading takes them for an encoding mark and not for text. The reload below checks that the
    // cell survives.
    saveList(marked, file, cp932(), found);
    loadList(back, file, cp932());
    EXPECT_EQ(rowsOf(back), rowsOf(marked));
    // Saving the empty start list writes two lines of one comma each.
    saveList(Table(2, 2), file, cp932());
    EXPECT_EQ(test::readAll(file), ",\r\n,\r\n");
}

// The same list as Shift_JIS (CP932), UTF-8 and UTF-8 with a byte-order mark, as
// Notepad saves it: read alike, and saved back in the encoding it came in.
TEST(ConversionList, ReadsAndSavesAListInTheEncodingItWasSavedIn) {
    test::TempDir dir;
    const auto file = dir.path() / "mrv.ini";
    const std::vector<Fields> rows = {{u"変換前", u"変換後"},
                                      {u"Adobe Illustrator(R) 24.0", u"イラレ2020"},
                                      {u"16.0.0", u"ＣＳ６"}};
    // The key with spaces is quoted just as saving quotes it, and the last line ends in CR LF;
    // otherwise the byte-for-byte comparison after saving could not hold.
    const std::string utf8 =
        "変換前,変換後\r\n\"Adobe Illustrator(R) 24.0\",イラレ2020\r\n16.0.0,ＣＳ６\r\n";
    const std::string sjis = encodeTextLines(
        {u"変換前,変換後", u"\"Adobe Illustrator(R) 24.0\",イラレ2020", u"16.0.0,ＣＳ６"}, cp932());
    const struct {
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {sjis, TextEncoding::Ansi},
        {utf8, TextEncoding::Utf8},
        {"\xEF\xBB\xBF" + utf8, TextEncoding::Utf8Bom},
    };
    for (const auto& c : cases) {
        test::writeAll(file, c.bytes);
        Table list(2, 2);
        TextEncoding found = TextEncoding::Ansi;
        EXPECT_EQ(loadList(list, file, cp932(), &found), ListLoad::Loaded);
        EXPECT_EQ(found, c.encoding);
        EXPECT_EQ(rowsOf(list), rows);
        saveList(list, file, cp932(), found);
        EXPECT_EQ(test::readAll(file), c.bytes);
    }
    // ASCII alone, and bytes that are no UTF-8, stay in the code page as before.
    const std::pair<std::string, Fields> ansi[] = {
        {"raw,name\r\n", {u"raw", u"name"}},
        {"caf\xE9,\x80\r\n", {u"café", u"€"}},
        {"\xEF\xBB,x\r\n", {u"ï»", u"x"}},  // a mark cut short
    };
    for (const auto& [bytes, heading] : ansi) {
        test::writeAll(file, bytes);
        Table list(2, 2);
        // Starts at a value the load must change, so a load that left `found` untouched would
        // fail. In the second sample 0xE9 would open a longer UTF-8 sequence, but a comma follows,
        // so the bytes can only be code page text.
        TextEncoding found = TextEncoding::Utf8;
        loadList(list, file, cp1252(), &found);
        EXPECT_EQ(found, TextEncoding::Ansi);
        EXPECT_EQ(list.row(0), heading);
    }
}

// The list that stands in for a missing mrv.ini names every format from the one version
// table, so the simple view and the check view never disagree.
TEST(ConversionList, BuiltInListNamesEveryFormatByTheVersionTable) {
    const Table list = builtInList();
    EXPECT_EQ(list.row(0), (Fields{u"元の表記", u"表示名"}));
    EXPECT_EQ(list.fixedRows(), 1);
    std::vector<VersionNumber> covered;
    for (int r = 1; r < list.rowCount(); ++r) {
        const std::u16string key = list.cell(0, r);
        std::u16string_view number(key);
        // Strips whichever product prefix the key has, so "Adobe Illustrator(R) 24.0" leaves
        // "24.0". `number` is a view into `key`, which must therefore stay alive and unchanged.
        for (std::u16string_view mark : {u"Adobe Illustrator(R) ", u"Adobe Illustrator(TM) "})
            if (number.starts_with(mark)) number.remove_prefix(mark.size());
        const auto v = parseVersionNumber(number);
        // The size check proves that a prefix was removed, since a bare number might parse as
        // well. The assertion also guards the dereferences of v below.
        ASSERT_TRUE(v && number.size() < key.size()) << toUtf8(key);
        EXPECT_EQ(list.cell(1, r), versionName(*v)) << toUtf8(key);
        covered.push_back(*v);
    }
    // The loop above shows that each entry is right; this one shows that no format in
    // headerFormats() lacks an entry.
    for (const VersionNumber& v : headerFormats())
        EXPECT_NE(std::find(covered.begin(), covered.end(), v), covered.end()) << v.major;

    Table simple = makeView(View::Simple);
    // One heading row plus the seven samples, which is why sample r sits in row r + 1.
    simple.setRowCount(8);
    const std::pair<const char16_t*, const char16_t*> named[] = {
        {u"Adobe Illustrator(TM) 3.2", u"Illustrator 3"},
        {u"Adobe Illustrator(TM) 5.5", u"Illustrator 5.5"},
        {u"Adobe Illustrator(R) 8.0", u"Illustrator 8"},
        {u"Adobe Illustrator(R) 11.0", u"CS"},
        {u"Adobe Illustrator(R) 16.0", u"CS6"},
        {u"Adobe Illustrator(R) 17.0", u"CC"},
        {u"Adobe Illustrator(R) 24.0", u"2020"},
    };
    for (int r = 0; r < 7; ++r) simple.setRow(r + 1, {u"f.ai", u"16.0.0", named[r].first});
    ListConvert(simple, list);
    // The middle column keeps its 16.0.0 because every built-in key carries a product prefix and
    // only whole cells match.
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(simple.row(r + 1), (Fields{u"f.ai", u"16.0.0", named[r].second}));

    // Saved where the code page holds its heading; elsewhere in UTF-8, which keeps it.
    test::TempDir dir;
    const auto file = dir.path() / "mrv.ini";
    for (const CodePageTable* cp : {&cp932(), &cp1252()}) {
        const TextEncoding encoding = newListEncoding(list, *cp);
        EXPECT_EQ(encoding, cp == &cp932() ? TextEncoding::Ansi : TextEncoding::Utf8Bom);
        saveList(list, file, *cp, encoding);
        Table back(2, 2);
        // No encoding is passed in, so the load has to recognise it from the file's bytes alone.
        loadList(back, file, *cp);
        EXPECT_EQ(rowsOf(back), rowsOf(list));
    }
}

TEST(ConversionList, ConvertsVersionCellsByTheFirstMatchingEntry) {
    Table simple = makeView(View::Simple);
    simple.setRowCount(5);
    // The file name is itself a key of the list, which shows that the first column is left out of
    // the conversion.
    simple.setRow(1, {u"16.0.0", u"16.0.0", u"Adobe Illustrator(R) 16.0"});
    simple.setRow(2, {u"b.ai", u"cs6", u"16.0.0 "});
    simple.setRow(3, {u"c.ai", u"", u"x"});
    // Of the two 16.0.0 entries the upper one wins. The empty key matches empty cells, including
    // those of row 4, which is never filled.
    const Table list = listOf({{u"heading", u"never a key"},
                               {u"16.0.0", u"CS6"},
                               {u"16.0.0", u"second"},
                               {u"Adobe Illustrator(R) 16.0", u"CS6 (PS)"},
                               {u"", u"(none)"},
                               {u"CS6", u"chained"}});
    ListConvert(simple, list);
    EXPECT_EQ(simple.row(0), (Fields{u"ファイル名", u"作成バージョン", u"保存バージョン"}));
    EXPECT_EQ(simple.row(1), (Fields{u"16.0.0", u"CS6", u"CS6 (PS)"}));  // names never change
    EXPECT_EQ(simple.row(2), (Fields{u"b.ai", u"cs6", u"16.0.0 "}));     // exact match only
    EXPECT_EQ(simple.row(3), (Fields{u"c.ai", u"(none)", u"x"}));
    EXPECT_EQ(simple.row(4), (Fields{u"", u"(none)", u"(none)"}));  // the trailing row too
    // Each cell once per run: a replacement that is another key changes at the next run.
    ListConvert(simple, list);
    EXPECT_EQ(simple.row(1), (Fields{u"16.0.0", u"chained", u"CS6 (PS)"}));
}

TEST(ConversionList, InsertAndDeleteMoveRowsAroundTheSelection) {
    Table list = listOf({{u"h", u"h"}, {u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}});
    int act = 0;  // nothing selected yet: row 1
    // The selection is passed by reference and corrected from 0 to 1, so the new row goes below
    // the heading and not above it.
    insertListRow(list, act);
    EXPECT_EQ(act, 1);
    EXPECT_EQ(
        rowsOf(list),
        (std::vector<Fields>{{u"h", u"h"}, {u"", u""}, {u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}}));
    act = 4;
    insertListRow(list, act);  // before the selected last entry
    EXPECT_EQ(list.row(4), (Fields{u"", u""}));
    EXPECT_EQ(list.row(5), (Fields{u"c", u"3"}));
    act = 5;
    // The question quotes the key of the selected row, here c. The later check on row 1, whose key
    // is empty, expects a word for blank in its place.
    EXPECT_EQ(deleteQuestion(list, act),
              u"『c』 の行を削除します\r\rよろしいですか？\r\r１度削除すると元には戻りません");
    // Row 5 is the last of six. Once it is gone the rows end at 4, so a selection left at 5 would
    // point past the table.
    deleteListRow(list, act);  // the last entry: the selection moves to the new last row
    EXPECT_EQ(act, 4);
    EXPECT_EQ(list.rowCount(), 5);
    act = 2;
    deleteListRow(list, act);  // a middle entry: the one below moves up into the selection
    EXPECT_EQ(act, 2);
    EXPECT_EQ(rowsOf(list),
              (std::vector<Fields>{{u"h", u"h"}, {u"", u""}, {u"b", u"2"}, {u"", u""}}));
    EXPECT_EQ(deleteQuestion(list, 1).substr(0, 3), u"空白 ");
    // The last entry row is emptied, not removed: the heading keeps a row below it.
    Table one = listOf({{u"h", u"h"}, {u"k", u"v"}});
    act = 1;
    deleteListRow(one, act);
    EXPECT_EQ(rowsOf(one), (std::vector<Fields>{{u"h", u"h"}, {u"", u""}}));
    EXPECT_EQ(one.fixedRows(), 1);
}

TEST(Export, WritesHeadingRowsAndTheTrailingEmptyRow) {
    Table simple = makeView(View::Simple), detail = makeView(View::Detail);
    // The view has no files yet, so the output is the heading line and one row of bare commas. The
    // literal is split before C because C is a hex digit and would otherwise join the \x83 escape.
    EXPECT_EQ(exportBytes(simple, cp932()),
              "\x83t\x83@\x83"
              "C\x83\x8B\x96\xBC,\x8D\xEC\x90\xAC\x83o\x81[\x83W\x83\x87\x83\x93,"
              "\x95\xDB\x91\xB6\x83o\x81[\x83W\x83\x87\x83\x93\r\n,,\r\n");
    // CP1252 has none of the Japanese characters, so the five-character and seven-character
    // headings turn into as many question marks.
    EXPECT_EQ(exportBytes(detail, cp1252()),
              "?????,xmp:CreatorTool,AI8_CreatorVersion,Creator,"
              "???????\r\n,,,,\r\n");
    // With an empty list there is nothing to convert by, so the versions should reach both views
    // as they were given.
    const Table list = emptyList();
    ViewsSink sink(simple, detail, list);
    sink.name("my file.ai", u"my file.ai");
    sink.results({u"", u"16.0.0", u"Adobe \"X\", 1", 3, {}, {}});
    // Everything up to the first CR LF is the heading line, already checked above; adding 2 steps
    // past it. The filled row is followed by an empty one, so the trailing row is still there
    // after a file is added.
    EXPECT_EQ(exportBytes(simple, cp1252()).substr(exportBytes(simple, cp1252()).find("\r\n") + 2),
              "\"my file.ai\",16.0.0,\"Adobe \"\"X\"\", 1\"\r\n,,\r\n");
    const std::string d = exportBytes(detail, cp1252());
    EXPECT_EQ(d.substr(d.find("\r\n") + 2),
              "\"my file.ai\",,16.0.0,\"Adobe \"\"X\"\", 1\",3\r\n,,,,\r\n");
}

TEST(Table, FollowsTheGridRules) {
    Table t(3, 2);
    EXPECT_EQ(t.cell(2, 1), u"");
    // The table has three columns, so the fourth text has nowhere to go and is dropped.
    t.setRow(1, {u"a", u"b", u"c", u"dropped"});
    t.setRow(1, {u"x"});  // cells past the list keep their text
    EXPECT_EQ(t.row(1), (Fields{u"x", u"b", u"c"}));
    t.clearRow(1);
    t.setRowCount(1);
    EXPECT_EQ(t.fixedRows(), 0);  // fewer heading rows than rows
    // A request for zero rows is raised to one, so a table always keeps a row.
    t.setRowCount(0);
    EXPECT_EQ(t.rowCount(), 1);
    t.setRowCount(3);
    EXPECT_EQ(t.row(2), (Fields{u"", u"", u""}));
}
