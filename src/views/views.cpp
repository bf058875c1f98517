#include "views/views.hpp"

#include <charconv>

#include "convlist/convlist.hpp"

namespace morvane {

namespace {

std::u16string ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string number(long long n) { return ascii(std::to_string(n)); }

std::u16string millimetres(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return ascii(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

std::u16string joined(const std::vector<std::u16string>& items) {
    std::u16string out;
    for (const auto& s : items) {
        if (!out.empty()) out += u", ";
        out += s;
    }
    return out;
}

}  // namespace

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
            headings = {u"ファイル名", u"使用フォント", u"リンク",
                        u"リンク切れ", u"カラーモード", u"アートボードサイズ"};
            break;
    }
    Table t(static_cast<int>(headings.size()), 2);
    t.setRow(0, headings);
    return t;
}

std::vector<std::u16string> checkCells(const CheckResult& r, const LinkStatus& links) {
    std::vector<std::u16string> cells(kCheckColumns - 1);
    if (!r.fonts.empty())
        cells[kCheckFonts - 1] =
            number(static_cast<long long>(r.fonts.size())) + u": " + joined(r.fonts);
    cells[kCheckLinks - 1] = number(links.present) + u"/" + number(links.total);
    cells[kCheckMissing - 1] = joined(links.missing);
    cells[kCheckColour - 1] = r.colourMode;
    if (r.widthMm && r.heightMm)
        cells[kCheckArtboard - 1] =
            millimetres(*r.widthMm) + u" × " + millimetres(*r.heightMm) + u" mm";
    return cells;
}

std::vector<std::u16string> checkWarnings(const std::vector<std::u16string>& row) {
    std::vector<std::u16string> why(kCheckColumns);
    auto cell = [&](int c) -> std::u16string_view {
        return static_cast<std::size_t>(c) < row.size()
                   ? std::u16string_view(row[static_cast<std::size_t>(c)])
                   : std::u16string_view();
    };
    if (!cell(kCheckFonts).empty())
        why[kCheckFonts] =
            u"アウトライン化されていない文字があります。フォントが必要です（" +
            std::u16string(cell(kCheckFonts).substr(0, cell(kCheckFonts).find(u':'))) +
            u" 書体）。";
    if (!cell(kCheckMissing).empty()) {
        why[kCheckLinks] = why[kCheckMissing] =
            u"リンクファイルが見つかりません: " + std::u16string(cell(kCheckMissing));
    }
    if (cell(kCheckColour) == u"RGB")
        why[kCheckColour] = u"カラーモードが RGB です。印刷には CMYK が必要です。";
    return why;
}

void ViewsSink::name(const platform::Path& path, const std::u16string& fileName) {
    // The row is read afresh at each write: the simple view decides it for every view.
    simple_.setCell(0, lastRow(), fileName);
    detail_.setCell(0, lastRow(), fileName);
    if (check_) check_->setCell(kCheckName, lastRow(), fileName);
    if (rows_) {
        rows_->resize(static_cast<std::size_t>(simple_.rowCount()));
        rows_->back() = {path, {}};
    }
}

void ViewsSink::results(const InspectionResult& r) {
    const int row = lastRow();
    simple_.setCell(2, row, r.creator);
    simple_.setCell(1, row, r.creatorTool.empty() ? r.ai8 : r.creatorTool);
    detail_.setCell(1, row, r.creatorTool);
    detail_.setCell(2, row, r.ai8);
    detail_.setCell(3, row, r.creator);
    detail_.setCell(4, row, number(r.linkCount));
    if (check_) {
        const auto cells = checkCells(r.check ? *r.check : CheckResult{}, r.links);
        for (int c = kCheckFonts; c < kCheckColumns; ++c)
            check_->setCell(c, row, cells[static_cast<std::size_t>(c - 1)]);
    }
    appendRow();
}

void ViewsSink::failed(const Error& error) {
    if (!rows_) return clearLastRow();
    // Any text the row held before the batch reached it goes; the name stays.
    const int row = lastRow();
    for (Table* t : {&simple_, &detail_, check_})
        if (t)
            for (int c = 1; c < t->columnCount(); ++c) t->setCell(c, row, u"");
    (*rows_)[static_cast<std::size_t>(row)].failure = fromUtf8(error.what());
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
