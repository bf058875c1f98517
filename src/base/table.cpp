#include "base/table.hpp"

#include <algorithm>
#include <stdexcept>

namespace morvane {

namespace {
const std::u16string kEmpty;
}

Table::Table(int columns, int rows) : columns_(std::max(columns, 1)) {
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(std::max(rows, 1)));
    if (fixedRows_ >= rowCount()) fixedRows_ = rowCount() - 1;
}

void Table::setRowCount(int rows) {
    rows = std::max(rows, 1);
    const int old = rowCount();
    if (rows == old) return;
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows));
    const bool fixedChanged = fixedRows_ >= rows;
    if (fixedChanged) fixedRows_ = rows - 1;
    if (listener_.rowCountChanged) listener_.rowCountChanged(old, rows);
    if (fixedChanged && listener_.layoutChanged) listener_.layoutChanged();
}

void Table::setFixedRows(int rows) {
    fixedRows_ = std::clamp(rows, 0, rowCount() - 1);
    if (listener_.layoutChanged) listener_.layoutChanged();
}

const std::u16string& Table::cell(int column, int row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rowCount()) return kEmpty;
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
}

void Table::setCell(int column, int row, std::u16string text) {
    if (column < 0 || column >= columns_ || row < 0 || row >= rowCount())
        throw std::out_of_range("cell outside the table");
    auto& c = cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                     static_cast<std::size_t>(column)];
    if (c == text) return;
    c = std::move(text);
    if (listener_.cellChanged) listener_.cellChanged(column, row);
}

void Table::clearRow(int row) {
    for (int c = 0; c < columns_; ++c) setCell(c, row, {});
}

std::vector<std::u16string> Table::row(int row) const {
    std::vector<std::u16string> out;
    out.reserve(static_cast<std::size_t>(columns_));
    for (int c = 0; c < columns_; ++c) out.push_back(cell(c, row));
    return out;
}

std::span<const std::u16string> Table::rowCells(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return std::span<const std::u16string>(cells_).subspan(
        static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_),
        static_cast<std::size_t>(columns_));
}

void Table::setRow(int row, const std::vector<std::u16string>& texts) {
    const int n = std::min(columns_, static_cast<int>(texts.size()));
    for (int c = 0; c < n; ++c) setCell(c, row, texts[static_cast<std::size_t>(c)]);
}

}  // namespace morvane
