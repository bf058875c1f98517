#include "inspect/views.hpp"

#include "convlist/convlist.hpp"

namespace morvane {

void setUpSimpleView(Table& t) {
    t.setRow(0, {u"ファイル名", u"作成バージョン", u"保存バージョン"});
    t.setColumnWidth(0, 350);
    t.setColumnWidth(1, 200);
    t.setColumnWidth(2, 160);
}

void setUpDetailView(Table& t) {
    t.setRow(0, {u"ファイル名", u"xmp:CreatorTool", u"AI8_CreatorVersion", u"Creator",
                 u"リンクファイル"});
    const int widths[] = {185, 200, 110, 140, 70};
    for (int c = 0; c < 5; ++c) t.setColumnWidth(c, widths[c]);
}

void ViewsSink::name(const std::u16string& fileName) {
    // The row is read afresh at each write: the simple view decides it for both.
    simple_.setCell(0, simple_.rowCount() - 1, fileName);
    detail_.setCell(0, simple_.rowCount() - 1, fileName);
    if (check_) check_->setCell(kCheckName, simple_.rowCount() - 1, fileName);
}

void ViewsSink::results(const InspectionResult& r) {
    auto row = [&] { return simple_.rowCount() - 1; };
    simple_.setCell(2, row(), r.creator);
    simple_.setCell(1, row(), r.creatorTool.empty() ? r.ai8 : r.creatorTool);
    detail_.setCell(1, row(), r.creatorTool);
    detail_.setCell(2, row(), r.ai8);
    detail_.setCell(3, row(), r.creator);
    std::u16string count;
    for (char c : std::to_string(r.linkCount)) count.push_back(static_cast<char16_t>(c));
    detail_.setCell(4, row(), count);
    if (check_) {
        const auto cells = checkCells(r.check ? *r.check : CheckResult{}, r.links);
        for (int c = kCheckFonts; c < kCheckColumns; ++c)
            check_->setCell(c, row(), cells[static_cast<std::size_t>(c - 1)]);
        check_->setRowCount(simple_.rowCount() + 1);
    }
    simple_.setRowCount(simple_.rowCount() + 1);
    detail_.setRowCount(detail_.rowCount() + 1);
}

void ViewsSink::skipped() {
    simple_.clearRow(simple_.rowCount() - 1);
    detail_.clearRow(detail_.rowCount() - 1);
    if (check_) check_->clearRow(check_->rowCount() - 1);
}

void ViewsSink::done() { ListConvert(simple_, list_); }

}  // namespace morvane
