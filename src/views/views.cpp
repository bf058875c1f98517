#include "views/views.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "base/text.hpp"
#include "convlist/convlist.hpp"
#include "versions/versions.hpp"

namespace morvane {

namespace {

// ASCII after what `out` holds: sized once and copied (append from char iterators would make
// a string first).
void appendAscii(std::string_view ascii, std::u16string& out) {
    const std::size_t at = out.size();
    out.resize(at + ascii.size());
    std::copy(ascii.begin(), ascii.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void appendNumber(std::u16string& out, long long n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    appendAscii(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), out);
}

std::u16string number(long long n) {
    std::u16string s;
    appendNumber(s, n);
    return s;
}

// Room for any double written out whole: a file may give a size of 1e300.
constexpr std::size_t kMillimetreChars = std::numeric_limits<double>::max_exponent10 + 8;

// mm to one decimal at buf (kMillimetreChars long); the end of what was written.
char* writeMillimetres(double mm, char* buf) {
    // Most sizes lie well clear of a tie between two tenths. Below 1e12 the product is off
    // the exact value by less than 1e-4, so a whole number of tenths within 0.49 of it is
    // the one nearest the exact value too: the exact rounding's own.
    const double tenths = mm * 10;
    if (tenths > 0 && tenths < 1e12) {
        const auto whole = static_cast<long long>(tenths + 0.5);
        const double off = tenths - static_cast<double>(whole);
        if (off > -0.49 && off < 0.49) {
            char* end = std::to_chars(buf, buf + 24, whole / 10).ptr;
            *end++ = '.';
            *end++ = static_cast<char>('0' + whole % 10);
            return end;
        }
    }
    return std::to_chars(buf, buf + kMillimetreChars, mm, std::chars_format::fixed, 1).ptr;
}

void appendMillimetres(std::u16string& out, double v) {
    char buf[kMillimetreChars];
    const char* end = writeMillimetres(v, buf);
    appendAscii(std::string_view(buf, static_cast<std::size_t>(end - buf)), out);
}

// The items joined into `out`, after what it holds.
template <class Strings>
void join(std::u16string& out, const Strings& items, std::u16string_view by = u", ") {
    bool first = true;
    for (const auto& s : items) {
        if (!first) out += by;
        out += s;
        first = false;
    }
}

// A cell a spreadsheet keeps as text, in place.
void makeSpreadsheetText(std::u16string& cell) {
    if (cell.empty()) return;
    // A switch, not a search of the list: every cell of every row comes here.
    switch (cell.front()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\t':
        case u'\r':
        case u'＝':
        case u'＋':
        case u'－':
        case u'＠':
            cell.insert(cell.begin(), u'\'');
    }
}

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// A whole cell as a count: digits only.
std::optional<long long> countIn(std::u16string_view s) {
    if (s.empty() || s.size() > 12) return std::nullopt;
    long long n = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return n;
}

constexpr std::u16string_view kLinksUnit = u" 件";
constexpr std::u16string_view kPlateJoin = u" + ";
constexpr std::u16string_view kYes = u"あり";
constexpr std::u16string_view kNo = u"なし";

// The process plates by name, and the letters that stand for them, in the order printed.
constexpr std::pair<std::u16string_view, char16_t> kProcess[] = {
    {u"Cyan", u'C'}, {u"Magenta", u'M'}, {u"Yellow", u'Y'}, {u"Black", u'K'}};

// Which process plate p names, or the end of kProcess.
const auto* processPlate(std::u16string_view p) {
    return std::find_if(std::begin(kProcess), std::end(kProcess),
                        [&](const auto& k) { return sameUnits(k.first, p); });
}

// "CMYK", "K", "CMY + TCL RED", "PANTONE 185 C + DIC 156", after what `out` holds.
void appendPlates(std::u16string& out, const std::vector<std::u16string>& plates) {
    const std::size_t start = out.size();
    bool process[std::size(kProcess)] = {};
    for (const auto& p : plates)
        if (const auto* k = processPlate(p); k != std::end(kProcess))
            process[k - std::begin(kProcess)] = true;
    for (std::size_t k = 0; k < std::size(kProcess); ++k)
        if (process[k]) out.push_back(kProcess[k].second);
    for (const auto& p : plates) {
        if (processPlate(p) != std::end(kProcess)) continue;
        if (out.size() > start) out += kPlateJoin;
        out += p;
    }
}

// "CMYK", "K", "MY": process letters, each once, in their order.
bool processLetters(std::u16string_view s) {
    std::size_t k = 0;
    for (char16_t c : s) {
        while (k < std::size(kProcess) && kProcess[k].second != c) ++k;
        if (k++ == std::size(kProcess)) return false;
    }
    return !s.empty();
}

// f(name) for the plates of a 版 cell that are no process plate, in order, until it
// returns true; whether it did.
template <class F>
bool anySpotPlate(std::u16string_view cell, F&& f) {
    for (std::size_t from = 0;;) {
        const std::size_t at = cell.find(kPlateJoin, from);
        const std::u16string_view part =
            cell.substr(from, at == std::u16string_view::npos ? at : at - from);
        // The letters of the process plates come first, when there are any.
        if (!part.empty() && !(from == 0 && processLetters(part)) && f(part)) return true;
        if (at == std::u16string_view::npos) return false;
        from = at + kPlateJoin.size();
    }
}

std::u16string_view yesNo(const std::optional<bool>& v) {
    return v ? (*v ? kYes : kNo) : std::u16string_view();
}

// The Illustrator version that last saved the file, by name, with its number when the
// file gives one: %%AI8_CreatorVersion, else an Illustrator's xmp:CreatorTool.
void appendApp(std::u16string& out, const InspectionResult& r) {
    const std::u16string_view ai8 = trimmed(r.ai8);
    auto withNumber = [&](std::u16string_view name, std::u16string_view number) {
        out += name;
        if (number.empty()) return;
        out += u" (";
        out += number;
        out += u")";
    };
    if (const auto v = parseVersionNumber(ai8)) {
        withNumber(versionName(*v), versionNumberText(ai8));
    } else if (const auto tool = illustratorVersion(trimmed(r.creatorTool))) {
        withNumber(tool->name, tool->number);
    }
}

// Every mark of a row, in the columns' order: `mark(column, word, more, why)` for each, where
// the 注意 cell says word and then more, and why() says it in full, for a tooltip.
template <class Mark>
void marksOf(const std::vector<std::u16string>& row, const CheckRules& rules, Mark&& mark) {
    auto cell = [&](int c) -> std::u16string_view {
        return static_cast<std::size_t>(c) < row.size()
                   ? std::u16string_view(row[static_cast<std::size_t>(c)])
                   : std::u16string_view();
    };
    if (!cell(kCheckFonts).empty()) {
        const std::u16string_view fonts = cell(kCheckFonts).substr(0, cell(kCheckFonts).find(u':'));
        mark(kCheckFonts, u"フォント ", fonts, [&] {
            return u"アウトライン化されていない文字があります。フォントが必要です（" +
                   std::u16string(fonts) + u" 書体）。";
        });
    }
    if (!cell(kCheckMissing).empty()) {
        // How many: the links cell's "present / total 件", else the names.
        std::u16string_view links = cell(kCheckLinks);
        if (links.ends_with(kLinksUnit)) links.remove_suffix(kLinksUnit.size());
        const std::size_t slash = links.find(u" / ");
        const auto present = countIn(links.substr(0, slash));
        const auto total =
            slash == std::u16string_view::npos ? std::nullopt : countIn(links.substr(slash + 3));
        long long missing = 1;
        if (present && total && *total > *present) {
            missing = *total - *present;
        } else {
            for (std::size_t at = 0;
                 (at = cell(kCheckMissing).find(u", ", at)) != std::u16string_view::npos; at += 2)
                ++missing;
        }
        mark(kCheckMissing, u"リンク切れ ", number(missing), [&] {
            return u"リンクファイルが見つかりません: " + std::u16string(cell(kCheckMissing));
        });
    }
    if (cell(kCheckColour) == u"RGB")
        mark(kCheckColour, u"RGB", u"",
             [] { return u"カラーモードが RGB です。印刷には CMYK が必要です。"; });
    // A cell of process letters alone, or empty, has no spot colour; one name alone is one.
    const std::u16string_view plates = cell(kCheckPlates);
    if (!plates.empty() && !processLetters(plates) &&
        (plates.find(kPlateJoin) == std::u16string_view::npos ||
         anySpotPlate(plates, [](std::u16string_view) { return true; })))
        mark(kCheckPlates, u"特色", u"", [&] {
            std::u16string why = u"特色 ";
            const std::size_t start = why.size();
            anySpotPlate(plates, [&](std::u16string_view name) {
                if (why.size() > start) why += u"、";
                why += name;
                return false;
            });
            return why + u" が使われています。4 色印刷ではプロセスカラーに変換してください。";
        });
    if (cell(kCheckTransparency) == kYes)
        mark(kCheckTransparency, u"透明", u"", [] {
            return u"透明効果が使われています。出力の前に分割・統合が必要な場合があります。";
        });
    if (cell(kCheckOverprint) == kYes)
        mark(kCheckOverprint, u"オーバープリント", u"", [] {
            return u"オーバープリントが設定されています。意図したものか確認してください。";
        });
    if (const auto n = countIn(cell(kCheckArtboardCount)); n && *n > 1)
        mark(kCheckArtboardCount, u"アートボード ", number(*n),
             [&] { return u"アートボードが " + number(*n) + u" 個あります。"; });
    if (opensFormat(cell(kCheckFormat), rules) == false)
        mark(kCheckFormat, rules.opens, u" で開けない", [&] {
            return u"このファイルは " + std::u16string(cell(kCheckFormat)) +
                   u" 形式で保存されています。" + rules.opens + u" では開けません。";
        });
}

}  // namespace

std::string millimetreText(double mm) {
    char buf[kMillimetreChars];
    return std::string(buf, writeMillimetres(mm, buf));
}

Table makeView(View view) {
    std::vector<std::u16string> headings;
    switch (view) {
        case View::Simple:
            headings = {u"ファイル名", u"作成バージョン", u"保存バージョン"};
            break;
        case View::Detail:
            headings = {u"ファイル名", u"xmp:CreatorTool", u"AI8_CreatorVersion", u"Creator",
                        u"リンクファイル"};
            break;
        case View::Check:
            headings = {u"ファイル名",   u"使用フォント", u"リンク",
                        u"リンク切れ",   u"カラーモード", u"アートボードサイズ",
                        u"版",           u"透明",         u"オーバープリント",
                        u"アートボード", u"アプリ",       u"保存形式",
                        u"注意"};
            break;
    }
    Table t(static_cast<int>(headings.size()), 2);
    t.setRow(0, headings);
    return t;
}

std::u16string spreadsheetText(std::u16string cell) {
    makeSpreadsheetText(cell);
    return cell;
}

namespace {

// The 注意 words of a row's marks, joined, after what `notes` holds; the marks read only
// the cells before the 注意 cell, so it may be the row's own.
void appendNotes(const std::vector<std::u16string>& row, const CheckRules& rules,
                 std::u16string& notes) {
    const std::size_t start = notes.size();
    marksOf(row, rules, [&](CheckColumn, std::u16string_view word, std::u16string_view more, auto) {
        if (notes.size() > start) notes += u"、";
        notes += word;
        notes += more;
    });
}

// The check row's cells into `row`, after its name cell.
void checkCellsInto(const InspectionResult& r, const CheckRules& rules,
                    std::vector<std::u16string>& row) {
    static const CheckResult kNone;
    const CheckResult& c = r.check ? *r.check : kNone;
    row.resize(kCheckColumns);
    for (std::size_t k = kCheckFonts; k < kCheckColumns; ++k) row[k].clear();
    if (!c.fonts.empty()) {
        std::u16string& fonts = row[kCheckFonts];
        appendNumber(fonts, static_cast<long long>(c.fonts.size()));
        fonts += u": ";
        join(fonts, c.fonts);
    }
    std::u16string& links = row[kCheckLinks];
    appendNumber(links, r.links.present);
    links += u" / ";
    appendNumber(links, r.links.total);
    links += kLinksUnit;
    join(row[kCheckMissing], r.links.missing);
    row[kCheckColour] = c.colourMode;
    if (c.widthMm && c.heightMm) {
        std::u16string& size = row[kCheckArtboard];
        appendMillimetres(size, *c.widthMm);
        size += u" × ";
        appendMillimetres(size, *c.heightMm);
        size += u" mm";
    }
    appendPlates(row[kCheckPlates], c.plates);
    row[kCheckTransparency] = yesNo(c.transparency);
    row[kCheckOverprint] = yesNo(c.overprint);
    if (c.artboards) appendNumber(row[kCheckArtboardCount], *c.artboards);
    appendApp(row[kCheckApp], r);
    // The format the file was saved in, by name, from the private header's %%Creator.
    if (const auto v = illustratorVersion(trimmed(r.creator))) row[kCheckFormat] = v->name;
    for (std::size_t k = kCheckFonts; k < kCheckNotes; ++k) makeSpreadsheetText(row[k]);
    appendNotes(row, rules, row[kCheckNotes]);
}

}  // namespace

std::vector<std::u16string> checkCells(const InspectionResult& r, const CheckRules& rules) {
    std::vector<std::u16string> row;
    resultCellsInto(View::Check, r, rules, row);
    row.erase(row.begin());
    return row;
}

std::optional<bool> opensFormat(std::u16string_view format, const CheckRules& rules) {
    const auto saved = versionOfName(format);
    const auto opens = saved ? versionOfName(rules.opens) : std::nullopt;
    if (!saved || !opens) return std::nullopt;
    return *saved <= *opens;
}

std::vector<std::u16string> checkWarnings(const std::vector<std::u16string>& row,
                                          const CheckRules& rules) {
    std::vector<std::u16string> why(kCheckColumns);
    marksOf(row, rules,
            [&](CheckColumn column, std::u16string_view, std::u16string_view, auto reason) {
                why[column] = reason();
                // A missing link shows in both links cells.
                if (column == kCheckMissing) why[kCheckLinks] = why[column];
            });
    return why;
}

std::u16string checkNotes(const std::vector<std::u16string>& row, const CheckRules& rules) {
    std::u16string notes;
    appendNotes(row, rules, notes);
    return notes;
}

std::u16string nameCell(View view, const std::u16string& fileName) {
    std::u16string cell;
    nameCellInto(view, fileName, cell);
    return cell;
}

void nameCellInto(View view, std::u16string_view fileName, std::u16string& cell) {
    cell.assign(fileName);
    if (view == View::Check) makeSpreadsheetText(cell);
}

void resultCellsInto(View view, const InspectionResult& r, const CheckRules& rules,
                     std::vector<std::u16string>& row) {
    switch (view) {
        case View::Simple:
            row.resize(3);
            row[1] = r.creatorTool.empty() ? r.ai8 : r.creatorTool;
            row[2] = r.creator;
            return;
        case View::Detail:
            row.resize(5);
            row[1] = r.creatorTool;
            row[2] = r.ai8;
            row[3] = r.creator;
            row[4].clear();
            appendNumber(row[4], r.linkCount);
            return;
        case View::Check:
            return checkCellsInto(r, rules, row);
    }
}

void ViewsSink::name(const platform::Path& path, const std::u16string& fileName) {
    // The row is read afresh at each write: the simple view decides it for every view.
    simple_.setCell(0, lastRow(), nameCell(View::Simple, fileName));
    detail_.setCell(0, lastRow(), nameCell(View::Detail, fileName));
    if (check_) check_->setCell(kCheckName, lastRow(), nameCell(View::Check, fileName));
    if (rows_) {
        rows_->resize(static_cast<std::size_t>(simple_.rowCount()));
        rows_->back() = {path, {}};
    }
}

void ViewsSink::results(const InspectionResult& r) {
    const int row = lastRow();
    std::vector<std::u16string> cells;
    auto write = [&](Table& t, View view) {
        resultCellsInto(view, r, rules_, cells);
        for (int c = 1; c < t.columnCount(); ++c)
            t.setCell(c, row, std::move(cells[static_cast<std::size_t>(c)]));
    };
    write(simple_, View::Simple);
    write(detail_, View::Detail);
    if (check_) write(*check_, View::Check);
    appendRow();
}

void ViewsSink::failed(const Error& error) {
    if (!rows_) return clearLastRow();
    // Any text the row held before the batch reached it goes; the name stays.
    const int row = lastRow();
    for (Table* t : {&simple_, &detail_, check_})
        if (t)
            for (int c = 1; c < t->columnCount(); ++c) t->setCell(c, row, u"");
    auto& failure = (*rows_)[static_cast<std::size_t>(row)].failure;
    failure = fromUtf8(error.what());
    if (check_) check_->setCell(kCheckNotes, row, spreadsheetText(failure));
    appendRow();
}

void ViewsSink::abandoned() {
    clearLastRow();
    if (rows_ && static_cast<int>(rows_->size()) > lastRow())
        (*rows_)[static_cast<std::size_t>(lastRow())] = {};
}

void ViewsSink::clearLastRow() {
    simple_.clearRow(lastRow());
    detail_.clearRow(lastRow());
    if (check_) check_->clearRow(lastRow());
}

void ViewsSink::appendRow() {
    const int rows = simple_.rowCount() + 1;
    if (check_) check_->setRowCount(rows);
    simple_.setRowCount(rows);
    detail_.setRowCount(rows);
}

void ViewsSink::done() { ListConvert(simple_, list_); }

}  // namespace morvane
