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

// Writes into the last row of the simple and the detail view, then appends a row to each.
// A skipped file's row is cleared; at the batch's end the list converts the simple view.
class ViewsSink : public ResultSink {
public:
    // The check view is written too when given; its rows follow the simple view's.
    ViewsSink(Table& simple, Table& detail, const Table& list, Table* check = nullptr)
        : simple_(simple), detail_(detail), list_(list), check_(check) {}
    void name(const std::u16string& fileName) override;
    void results(const InspectionResult& r) override;
    void skipped() override;
    void done() override;

private:
    Table& simple_;
    Table& detail_;
    const Table& list_;
    Table* check_;
};

}  // namespace morvane
