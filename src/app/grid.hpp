// A string grid: a QTableView over a core Table. Row 0 of the table, while it is a
// heading row, is drawn as the horizontal header, so it never scrolls and cannot be edited.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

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
    int headingRows() const { return fixed_; }
    int tableRow(int viewRow) const { return viewRow + fixed_; }
    int viewRow(int tableRow) const { return tableRow - fixed_; }

signals:
    void layoutFollowed();  // heading rows or widths changed in the table

private:
    void follow();
    Table& table_;
    int fixed_ = 0;
    int shown_ = 0;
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

signals:
    // The current cell moved, in table coordinates (StringGrid2SelectCell).
    void cellSelected(int column, int tableRow);

private:
    void applyLayout();
    TableModel* model_;
    bool applying_ = false;
};

}  // namespace morvane
