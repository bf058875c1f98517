// The views the program shows and writes: the simple, the detail and the check view.
// Their headings, the cells of a file's row and the check view's marks live here, for
// both front ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/table.hpp"
#include "check/check.hpp"
#include "inspect/batch.hpp"

namespace morvane {

enum class View { Simple, Detail, Check };

// A view's table as a batch finds it: the heading row and one empty row below it.
Table makeView(View view);

enum CheckColumn {
    kCheckName,
    kCheckFonts,
    kCheckLinks,
    kCheckMissing,
    kCheckColour,
    kCheckArtboard,
    kCheckPlates,
    kCheckTransparency,
    kCheckOverprint,
    kCheckArtboardCount,
    kCheckApp,
    kCheckFormat,
    kCheckNotes,
    kCheckColumns
};

// What the shop can take, which decides some of the marks. The window passes its
// setting; the headless inspector its option.
struct CheckRules {
    // The newest Illustrator format the shop can open, by its name in the version table.
    std::u16string opens = u"CS6";
};

// The check view's cells after the file name, in the columns' order, the 注意 cell last.
// Cells never begin with a character a spreadsheet would read as a formula.
std::vector<std::u16string> checkCells(const InspectionResult& r, const CheckRules& rules);

// Why a cell of a check row needs a look, per column (empty: nothing to say): live text in
// the fonts cell, missing links in the links cells, RGB in the colour cell, a spot colour
// in the plates, transparency, overprint, more than one artboard, a format newer than the
// shop opens. Read from the cells themselves, so it follows what the view shows.
std::vector<std::u16string> checkWarnings(const std::vector<std::u16string>& row,
                                          const CheckRules& rules);

// Whether the shop's format opens a file saved in the format a 保存形式 cell names;
// nothing when either name is unknown.
std::optional<bool> opensFormat(std::u16string_view format, const CheckRules& rules);

// The 注意 cell of a row: a short word for each of its marks, in the columns' order,
// joined by 、 (for example リンク切れ 1、RGB、特色、透明、CS6 で開けない); empty without a mark.
std::u16string checkNotes(const std::vector<std::u16string>& row, const CheckRules& rules);

// Millimetres as the check view shows them: to one decimal ("210.0").
std::string millimetreText(double mm);

// A cell a spreadsheet keeps as text: one beginning with = + - @ (or a tab or CR, or their
// full-width forms) gets a leading apostrophe.
std::u16string spreadsheetText(std::u16string cell);

// A file's row in a view: its name cell, then the cells of what was read, as ViewsSink
// writes them (the simple view's before the list converts them). The cells are written into
// a whole row, after its name cell, which is left as it is; the row's cells keep their memory
// from the row before (morvane-cli writes every row so).
std::u16string nameCell(View view, const std::u16string& fileName);
void nameCellInto(View view, std::u16string_view fileName, std::u16string& cell);
void resultCellsInto(View view, const InspectionResult& r, const CheckRules& rules,
                     std::vector<std::u16string>& row);

// What a view row holds beyond its cells: the file it shows and, when the file could not
// be read, why (the error's message, which names the file by its full path).
struct FileRow {
    platform::Path path;
    std::u16string failure;
};
// Indexed by the views' table row; rows without a file (the heading, the empty last row,
// rows typed in) have an empty path.
using FileRows = std::vector<FileRow>;

// Writes into the last row of the simple and the detail view, then appends a row to each.
// At the batch's end, stopped or not, the list converts the simple view.
class ViewsSink : public ResultSink {
public:
    // The check view is written too when given; its rows follow the simple view's.
    // Without rows (morvane-cli) a failing file's row is cleared and the next file takes
    // it. With rows (the window) it keeps its name, its other cells stay empty but for the
    // check view's 注意, which says why, and rows say why too; rows also keep every row's
    // file.
    ViewsSink(Table& simple, Table& detail, const Table& list, Table* check = nullptr,
              CheckRules rules = {}, FileRows* rows = nullptr)
        : simple_(simple),
          detail_(detail),
          list_(list),
          check_(check),
          rules_(std::move(rules)),
          rows_(rows) {}
    void name(const platform::Path& path, const std::u16string& fileName) override;
    void results(const InspectionResult& r) override;
    void failed(const Error& error) override;
    void abandoned() override;
    void done() override;
    // For the rows still to come.
    void setRules(CheckRules rules) { rules_ = std::move(rules); }

private:
    int lastRow() const { return simple_.rowCount() - 1; }
    void clearLastRow();
    void appendRow();
    Table& simple_;
    Table& detail_;
    const Table& list_;
    Table* check_;
    CheckRules rules_;
    FileRows* rows_;
};

}  // namespace morvane
