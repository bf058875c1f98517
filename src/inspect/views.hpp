// The simple and the detail view: their headings and widths, and how a file's row is written.
// Both front ends read them from here.
#pragma once

#include <string>

#include "base/table.hpp"
#include "inspect/batch.hpp"

namespace morvane {

void setUpSimpleView(Table& t);
void setUpDetailView(Table& t);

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
