#include "convlist/convlist.hpp"

#include <filesystem>

#include <algorithm>
#include <unordered_map>

#include "textfile/comma.hpp"
#include "textfile/textfile.hpp"
#include "versions/versions.hpp"

namespace morvane {

platform::Path listPath() { return platform::executableDir() / "mrv.ini"; }

Table emptyList() { return Table(2, 2); }

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// Writes the rows into the list in place (a window's grid follows the table).
void fill(Table& list, const Rows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        if (list.rowCount() < row + 1) list.setRowCount(row + 1);
        list.setRow(row, rows[i]);  // fields after the second are dropped
        list.setRowCount(row + 1);
    }
    // A heading needs a row below it to stay fixed: a list of one line gets an empty entry.
    if (list.rowCount() < 2) list.setRowCount(2);
    list.setFixedRows(1);
}

}  // namespace

void loadBuiltInList(Table& list) {
    Rows rows{{u"元の表記", u"表示名"}};
    for (const VersionNumber& v : headerFormats()) {
        const std::u16string number =
            fromUtf8(std::to_string(v.major) + "." + std::to_string(v.minor));
        // Illustrator 7 files are met with either mark: (TM) before it, (R) after it.
        if (v.major <= 7) rows.push_back({u"Adobe Illustrator(TM) " + number, versionName(v)});
        if (v.major >= 7) rows.push_back({u"Adobe Illustrator(R) " + number, versionName(v)});
    }
    fill(list, rows);
}

Table builtInList() {
    Table t = emptyList();
    loadBuiltInList(t);
    return t;
}

TextEncoding newListEncoding(const Table& list, const CodePageTable& cp) {
    for (int r = 0; r < list.rowCount(); ++r)
        for (const std::u16string& cell : list.row(r))
            if (decode(cp, encode(cp, cell)) != cell) return TextEncoding::Utf8Bom;
    return TextEncoding::Ansi;
}

ListLoad loadList(Table& list, const platform::Path& path, const CodePageTable& cp,
                  TextEncoding* encoding) {
    TextEncoding found = TextEncoding::Ansi;
    Rows rows;
    // Scripts name the empty device for "no list": it reads as an empty file.
    if (!platform::isNullDevice(path)) {
        // Missing as Windows counts files: nothing there, or a folder. A device or pipe
        // goes to the reading, which refuses a device in words of its own.
        std::error_code ec;
        const auto st = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(st) || std::filesystem::is_directory(st))
            return ListLoad::Missing;
        for (const std::u16string& line : readTextFile(path, cp, found))
            rows.push_back(DelimitedText(line));
    }
    if (encoding) *encoding = found;
    fill(list, rows);
    return ListLoad::Loaded;
}

std::string listUnreadable(const platform::Path& path, std::string_view reason) {
    return "変換リスト \"" + platform::shownPath(path) + "\" を読み込めません。" +
           std::string(reason);
}

void saveList(const Table& list, const platform::Path& path, const CodePageTable& cp,
              TextEncoding encoding) {
    std::vector<std::u16string> lines;
    for (int r = 0; r < list.rowCount(); ++r) lines.push_back(CommaText(list.row(r)));
    writeTextFile(path, lines, cp, encoding);
}

ListConversion::ListConversion(const Table& list) {
    // The first entry of a key wins.
    for (int k = 1; k < list.rowCount(); ++k) first_.try_emplace(list.cell(0, k), &list.cell(1, k));
}

const std::u16string* ListConversion::converted(const std::u16string& cell) const {
    const auto it = first_.find(cell);
    return it == first_.end() ? nullptr : it->second;
}

void ListConvert(Table& simple, const Table& list) {
    const ListConversion conversion(list);
    for (int r = 1; r < simple.rowCount(); ++r) {
        for (int c = 1; c < simple.columnCount(); ++c)
            if (const std::u16string* to = conversion.converted(simple.cell(c, r)))
                simple.setCell(c, r, *to);
    }
}

void insertListRow(Table& list, int& actRow) {
    list.setRowCount(list.rowCount() + 1);
    if (actRow < 1) actRow = 1;
    for (int r = list.rowCount() - 1; r > actRow; --r) list.setRow(r, list.row(r - 1));
    list.clearRow(actRow);
}

void deleteListRow(Table& list, int& actRow) {
    if (actRow < 1) actRow = 1;
    // The heading keeps one entry row below it: deleting the last one empties it.
    if (list.rowCount() <= 2) {
        if (list.rowCount() == 2) list.clearRow(1);
        actRow = 1;
        return;
    }
    const int last = list.rowCount() - 1;
    for (int r = actRow; r < last; ++r) list.setRow(r, list.row(r + 1));
    list.clearRow(last);
    list.setRowCount(last);
    actRow = std::min(actRow, list.rowCount() - 1);
}

std::u16string deleteQuestion(const Table& list, int actRow) {
    const std::u16string& key = list.cell(0, std::max(actRow, 1));
    std::u16string q = key.empty() ? std::u16string(u"空白") : u"『" + key + u"』";
    q += u" の行を削除します\r\rよろしいですか？\r\r１度削除すると元には戻りません";
    return q;
}

}  // namespace morvane
