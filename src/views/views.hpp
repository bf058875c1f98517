// The views the program shows and writes: the simple, the detail and the check view.
// Their headings, the cells of a file's row and the check view's marks live here, for
// both front ends.
#pragma once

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
    kCheckColumns
};

// The check view's cells after the file name: fonts, links, missing links, colour mode,
// artboard.
std::vector<std::u16string> checkCells(const CheckResult& r, const LinkStatus& links);

// Why a cell of a check row needs a look, per column (empty: nothing to say): live text in
// the fonts cell, missing links in the links cells, RGB in the colour cell. Read from the
// cells themselves, so it follows what the view shows.
std::vector<std::u16string> checkWarnings(const std::vector<std::u16string>& row);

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
    // it. With rows (the window) it keeps its name, its other cells stay empty, and rows
    // say why; rows also keep every row's file.
    ViewsSink(Table& simple, Table& detail, const Table& list, Table* check = nullptr,
              FileRows* rows = nullptr)
        : simple_(simple), detail_(detail), list_(list), check_(check), rows_(rows) {}
    void name(const platform::Path& path, const std::u16string& fileName) override;
    void results(const InspectionResult& r) override;
    void failed(const Error& error) override;
    void abandoned() override;
    void done() override;

private:
    int lastRow() const { return simple_.rowCount() - 1; }
    void clearLastRow();
    void appendRow();
    Table& simple_;
    Table& detail_;
    const Table& list_;
    Table* check_;
    FileRows* rows_;
};

}  // namespace morvane
