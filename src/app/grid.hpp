// A string grid: a QTableView over a core Table. Row 0 of the table, while it is a
// heading row, is drawn as the horizontal header, so it never scrolls and cannot be edited.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "base/table.hpp"

namespace morvane {

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(Table& table, QObject* parent = nullptr);
    ~TableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Table& table() { return table_; }
    // Notes on cells: for a row's texts, a reason per column (empty: none). A cell with a
    // reason is drawn in the colour given and shows the reason as its tooltip.
    using CellNotes =
        std::function<std::vector<std::u16string>(const std::vector<std::u16string>&)>;
    void setCellNotes(CellNotes notes, QColor colour);
    int headingRows() const { return fixed_; }
    int tableRow(int viewRow) const { return viewRow + fixed_; }
    int viewRow(int tableRow) const { return tableRow - fixed_; }
    // While held, rows appended to the table are announced together when the hold ends.
    void holdNewRows(bool hold);

signals:
    void layoutFollowed();  // the table's heading rows changed

private:
    void follow();
    Table& table_;
    CellNotes notes_;
    QColor noteColour_;
    int fixed_ = 0;
    int shown_ = 0;
    bool holdNew_ = false;
};

struct GridColours {
    QColor cell;
    QColor heading;
    bool drawFocusSelected = true;  // the current cell is drawn as selected
};

class StringGrid : public QTableView {
    Q_OBJECT
public:
    StringGrid(Table& table, GridColours colours, QWidget* parent = nullptr);
    TableModel* tableModel() const { return model_; }
    Table& table() const { return model_->table(); }
    // The table row of the current cell, or -1.
    int currentTableRow() const;
    void setCurrentCell(int column, int tableRow);
    // Column widths in pixels, from column 0 on.
    void setColumnWidths(const std::vector<int>& pixels);

signals:
    // The current cell moved, in table coordinates (StringGrid2SelectCell).
    void cellSelected(int column, int tableRow);

private:
    void applyLayout();
    TableModel* model_;
    std::vector<int> widths_;  // as set or dragged; a model reset would forget them
    bool applying_ = false;
};

}  // namespace morvane
