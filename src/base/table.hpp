// A grid of text cells with the rules every view of the program relies on.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace morvane {

class Table {
public:
    Table(int columns, int rows);

    int columnCount() const { return columns_; }
    int rowCount() const { return static_cast<int>(cells_.size()) / columns_; }
    // Appends empty rows, or removes rows from the end. Never below 1; the heading
    // rows are lowered to stay fewer than the rows.
    void setRowCount(int rows);
    // Room for this many rows, so that appending them one by one moves no cell.
    void reserveRows(int rows) {
        cells_.reserve(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows));
    }
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);

    // A cell never written reads as empty. Out-of-range reads are empty too.
    const std::u16string& cell(int column, int row) const;
    void setCell(int column, int row, std::u16string text);
    void clearRow(int row);
    std::vector<std::u16string> row(int row) const;
    // The cells of a row in place; empty out of range.
    std::span<const std::u16string> rowCells(int row) const;
    // Writes texts from column 0 on; extra texts are dropped, cells past the list keep theirs.
    void setRow(int row, const std::vector<std::u16string>& texts);

    // Lets a view follow the model.
    struct Listener {
        std::function<void(int column, int row)> cellChanged;
        std::function<void(int oldRows, int newRows)> rowCountChanged;
        std::function<void()> layoutChanged;  // heading rows
    };
    void setListener(Listener l) { listener_ = std::move(l); }

private:
    int columns_;
    int fixedRows_ = 1;
    std::vector<std::u16string> cells_;
    Listener listener_;
};

}  // namespace morvane
