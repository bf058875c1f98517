// A string grid: a QTableView over a core Table. Row 0 of the table, while it is a
// heading row, is drawn as the horizontal header, so it never scrolls and cannot be edited.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <functional>
#include <map>
#include <string>
#include <utility>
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
    // Notes on cells: for a table row and its texts, a reason per column (empty: none). A
    // cell with a reason is drawn in the colour given and shows the reason as its tooltip.
    using CellNotes = std::function<std::vector<std::u16string>(
        int tableRow, const std::vector<std::u16string>& texts)>;
    void setCellNotes(CellNotes notes, QColor colour);
    // The tooltip of a row's first cell (the file's full path), shown above any note.
    void setRowTips(std::function<std::u16string(int tableRow)> tips);
    // Cells the user typed into are drawn in this colour while their text differs from
    // what was there before; anything else writing a cell forgets its edit.
    void markEdits(QColor colour);
    bool edited(int column, int tableRow) const;
    // The notes of a table row, as the cells show them (empty: none).
    std::vector<std::u16string> notes(int tableRow) const;
    // What the notes say may have changed for any row (their rule changed).
    void notesChanged();
    int headingRows() const { return fixed_; }
    int tableRow(int viewRow) const { return viewRow + fixed_; }
    int viewRow(int tableRow) const { return tableRow - fixed_; }
    // While held, rows appended to the table are announced together when the hold ends.
    void holdNewRows(bool hold);

signals:
    void layoutFollowed();  // the table's heading rows changed
    // The user changed a cell's text (each keystroke while editing).
    void cellEdited(int column, int tableRow);

private:
    void follow();
    Table& table_;
    CellNotes notes_;
    QColor noteColour_;
    std::function<std::u16string(int)> tips_;
    QColor editColour_;
    // The text an edited cell had before the user's first keystroke, by (row, column).
    std::map<std::pair<int, int>, std::u16string> before_;
    bool editing_ = false;
    int fixed_ = 0;
    int shown_ = 0;
    bool holdNew_ = false;
};

struct GridColours {
    QColor cell;
    QColor heading;
    bool drawFocusSelected = true;  // the current cell is drawn as selected
};

class GridRows;

class StringGrid : public QTableView {
    Q_OBJECT
public:
    StringGrid(Table& table, GridColours colours, QWidget* parent = nullptr);
    TableModel* tableModel() const { return model_; }
    Table& table() const { return model_->table(); }
    // The table row of the current cell, or -1.
    int currentTableRow() const;
    void setCurrentCell(int column, int tableRow);
    // The table row of a cell as the view shows it, or -1.
    int tableRow(const QModelIndex& shown) const;
    // Column widths in pixels, from column 0 on; as set, or as the user dragged them.
    void setColumnWidths(const std::vector<int>& pixels);
    const std::vector<int>& columnWidths() const { return widths_; }

    // A click on a heading sorts by its column, a second one descending, a third restores
    // the table's order. The table's last row (where the next file goes) stays last.
    void allowSorting();
    void showTableOrder();
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;
    // Shows only the rows the filter accepts (none: every row), in the order shown.
    void setRowFilter(std::function<bool(int tableRow)> accept);
    // The filter's answers may have changed.
    void refilter();
    // The table rows in the order shown.
    std::vector<int> shownTableRows() const;

signals:
    // The current cell moved, in table coordinates (StringGrid2SelectCell).
    void cellSelected(int column, int tableRow);

private:
    void applyLayout();
    void headingClicked(int column);
    QModelIndex shownIndex(int column, int tableRow) const;
    TableModel* model_;
    GridRows* rows_ = nullptr;  // sorting and filtering, once allowed
    std::vector<int> widths_;   // as set or dragged; a model reset would forget them
    bool applying_ = false;
};

}  // namespace morvane
