#include "app/grid.hpp"

#include <QCollator>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include "look/look.hpp"

namespace morvane {

namespace {

// Every keystroke in a cell reaches the table at once, so a save, an export or a batch
// sees exactly what the grid shows, even while the cell is still being edited. Esc gives
// the cell back the text it had when the editing began.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(QAbstractItemView* view, bool drawFocusSelected)
        : QStyledItemDelegate(view), view_(view), drawFocusSelected_(drawFocusSelected) {
        connect(this, &QAbstractItemDelegate::closeEditor, this,
                [this](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                    if (hint == QAbstractItemDelegate::RevertModelCache && editor == open_.editor &&
                        open_.cell.isValid())
                        view_->model()->setData(open_.cell, open_.before, Qt::EditRole);
                    if (editor == open_.editor) open_ = {};
                });
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            auto* self = const_cast<CellDelegate*>(this);
            connect(e, &QLineEdit::textEdited, self, [self, e] { emit self->commitData(e); });
            self->open_ = {e, index, index.data(Qt::EditRole)};
        }
        return w;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The table echoing the editor's own text must not move its cursor.
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            if (e->text() == index.data(Qt::EditRole).toString()) return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view has already filled a selected cell's row panel with the highlight
        // (Fusion does): the current cell that is not drawn selected covers it first.
        if (plainCurrent(index))
            painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (plainCurrent(index)) option->state &= ~QStyle::State_Selected;
    }

private:
    bool plainCurrent(const QModelIndex& index) const {
        return !drawFocusSelected_ && index == view_->currentIndex();
    }

    QAbstractItemView* view_;
    bool drawFocusSelected_;
    // A view edits one cell at a time.
    struct Open {
        QPointer<QWidget> editor;
        QPersistentModelIndex cell;
        QVariant before;
    } open_;
};

}  // namespace

// The rows of a grid sorted and filtered: sorting compares texts as a Japanese reader
// would, numbers by their value; the table's last row, where the next file goes, stays last.
class GridRows : public QSortFilterProxyModel {
public:
    GridRows(TableModel* source, QObject* parent) : QSortFilterProxyModel(parent), source_(source) {
        setSourceModel(source);
        setDynamicSortFilter(true);
        collator_.setNumericMode(true);
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }
    std::function<bool(int tableRow)> accept;
    void refilter() { invalidateRowsFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        return !accept || accept(source_->tableRow(row));
    }
    bool lessThan(const QModelIndex& l, const QModelIndex& r) const override {
        const int last = source_->rowCount() - 1;
        // Descending sorts compare the other way round: the last row is put last either way.
        const bool ascending = sortOrder() == Qt::AscendingOrder;
        if (l.row() == last) return r.row() != last && !ascending;
        if (r.row() == last) return ascending;
        const Table& t = source_->table();
        const std::u16string& a = t.cell(l.column(), source_->tableRow(l.row()));
        const std::u16string& b = t.cell(r.column(), source_->tableRow(r.row()));
        return collator_.compare(QStringView(a), QStringView(b)) < 0;
    }

private:
    TableModel* source_;
    QCollator collator_{QLocale(QLocale::Japanese, QLocale::Japan)};
};

TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
    fixed_ = table_.fixedRows();
    shown_ = table_.rowCount() - fixed_;
    Table::Listener l;
    l.cellChanged = [this](int column, int row) {
        if (!editing_ && !before_.empty()) before_.erase({row, column});
        if (row < fixed_) {
            emit headerDataChanged(Qt::Horizontal, column, column);
        } else if (row - fixed_ < shown_) {
            // With notes, a cell's text may change what its neighbours say.
            const QModelIndex i = index(row - fixed_, notes_ ? 0 : column);
            const QModelIndex j = notes_ ? index(row - fixed_, table_.columnCount() - 1) : i;
            emit dataChanged(i, j);
        }
    };
    l.rowCountChanged = [this](int, int rows) {
        before_.erase(before_.lower_bound({rows, 0}), before_.end());
        const bool onlyGrew = table_.fixedRows() == fixed_ && table_.rowCount() - fixed_ >= shown_;
        if (!holdNew_ || !onlyGrew) follow();
    };
    l.layoutChanged = [this] {
        follow();
        emit layoutFollowed();
    };
    table_.setListener(std::move(l));
}

TableModel::~TableModel() { table_.setListener({}); }

void TableModel::holdNewRows(bool hold) {
    holdNew_ = hold;
    if (!hold) follow();
}

void TableModel::follow() {
    const int fixed = table_.fixedRows();
    const int shown = table_.rowCount() - fixed;
    if (fixed != fixed_) {
        beginResetModel();
        fixed_ = fixed;
        shown_ = shown;
        endResetModel();
        return;
    }
    if (shown > shown_) {
        const int wasLast = shown_ - 1;
        beginInsertRows({}, shown_, shown - 1);
        shown_ = shown;
        endInsertRows();
        // The row that was last is a row like the others now: a sorted view places it anew.
        if (wasLast >= 0) emit dataChanged(index(wasLast, 0), index(wasLast, columnCount() - 1));
    } else if (shown < shown_) {
        beginRemoveRows({}, shown, shown_ - 1);
        shown_ = shown;
        endRemoveRows();
    }
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

void TableModel::setCellNotes(CellNotes notes, QColor colour) {
    beginResetModel();
    notes_ = std::move(notes);
    noteColour_ = colour;
    endResetModel();
}

void TableModel::notesChanged() {
    if (shown_ > 0)
        emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
}

void TableModel::setRowTips(std::function<std::u16string(int)> tips) { tips_ = std::move(tips); }

void TableModel::markEdits(QColor colour) { editColour_ = colour; }

bool TableModel::edited(int column, int tableRow) const {
    return before_.count({tableRow, column}) > 0;
}

std::vector<std::u16string> TableModel::notes(int tableRow) const {
    if (!notes_) return {};
    return notes_(tableRow, table_.row(tableRow));
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = tableRow(index.row());
    const auto c = static_cast<std::size_t>(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdU16String(table_.cell(index.column(), row));
        case Qt::BackgroundRole: {
            const auto why = notes(row);
            if (c < why.size() && !why[c].empty()) return noteColour_;
            return {};
        }
        case Qt::ForegroundRole:
            if (editColour_.isValid() && edited(index.column(), row)) return editColour_;
            return {};
        case Qt::ToolTipRole: {
            const auto why = notes(row);
            QString tip = c < why.size() ? QString::fromStdU16String(why[c]) : QString();
            if (index.column() == 0 && tips_)
                if (const std::u16string path = tips_(row); !path.empty())
                    tip = tip.isEmpty() ? QString::fromStdU16String(path)
                                        : QString::fromStdU16String(path) + u'\n' + tip;
            if (tip.isEmpty()) return {};
            return tip;
        }
        default:
            return {};
    }
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int row = tableRow(index.row());
    std::u16string text = value.toString().toStdU16String();
    if (editColour_.isValid()) {
        // The first keystroke notes what was there; typing it back forgets the edit.
        const auto key = std::make_pair(row, index.column());
        auto it = before_.find(key);
        if (it == before_.end()) {
            if (text != table_.cell(index.column(), row))
                before_.emplace(key, table_.cell(index.column(), row));
        } else if (it->second == text) {
            before_.erase(it);
        }
    }
    editing_ = true;
    table_.setCell(index.column(), row, std::move(text));
    editing_ = false;
    emit cellEdited(index.column(), row);
    return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || fixed_ < 1) return {};
    return QString::fromStdU16String(table_.cell(section, 0));
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

StringGrid::StringGrid(Table& table, GridColours colours, QWidget* parent)
    : QTableView(parent), model_(new TableModel(table, this)) {
    setModel(model_);
    setItemDelegate(new CellDelegate(this, colours.drawFocusSelected));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the grid for the next control; the arrow keys move between cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setMinimumSectionSize(10);
    QHeaderView* h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setMinimumSectionSize(0);
    h->setFixedHeight(24);
    h->setStretchLastSection(false);

    const QFont f = pixelFont("Arial", 11);
    setFont(f);
    h->setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Base, colours.cell);
    p.setColor(QPalette::Window, colours.cell);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    h->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: black; "
                                    "border: none; border-right: 1px solid #a0a0a0; "
                                    "border-bottom: 1px solid #a0a0a0; padding-left: 3px; }")
                         .arg(colours.heading.name()));

    connect(h, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        const auto c = static_cast<std::size_t>(column);
        if (!applying_ && c < widths_.size()) widths_[c] = size;
    });
    connect(model_, &TableModel::layoutFollowed, this, &StringGrid::applyLayout);
    connect(model_, &QAbstractItemModel::modelReset, this, &StringGrid::applyLayout);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid()) emit cellSelected(current.column(), tableRow(current));
            });
    applyLayout();
}

void StringGrid::applyLayout() {
    applying_ = true;
    for (std::size_t c = 0; c < widths_.size(); ++c)
        if (horizontalHeader()->sectionSize(static_cast<int>(c)) != widths_[c])
            setColumnWidth(static_cast<int>(c), widths_[c]);
    horizontalHeader()->setVisible(model_->headingRows() > 0);
    applying_ = false;
}

void StringGrid::setColumnWidths(const std::vector<int>& pixels) {
    widths_ = pixels;
    applyLayout();
}

QModelIndex StringGrid::shownIndex(int column, int tableRow) const {
    const QModelIndex i = model_->index(model_->viewRow(tableRow), column);
    return rows_ ? rows_->mapFromSource(i) : i;
}

int StringGrid::tableRow(const QModelIndex& shown) const {
    if (!shown.isValid()) return -1;
    return model_->tableRow(rows_ ? rows_->mapToSource(shown).row() : shown.row());
}

int StringGrid::currentTableRow() const { return tableRow(currentIndex()); }

void StringGrid::setCurrentCell(int column, int tableRow) {
    const QModelIndex i = shownIndex(column, tableRow);
    if (i.isValid()) setCurrentIndex(i);
}

void StringGrid::allowSorting() {
    if (rows_) return;
    rows_ = new GridRows(model_, this);
    QItemSelectionModel* old = selectionModel();
    setModel(rows_);
    delete old;  // a view never deletes the selection model it replaces
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid()) emit cellSelected(current.column(), tableRow(current));
            });
    QHeaderView* h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    connect(h, &QHeaderView::sectionClicked, this, &StringGrid::headingClicked);
}

void StringGrid::headingClicked(int column) {
    if (column != rows_->sortColumn())
        rows_->sort(column, Qt::AscendingOrder);
    else if (rows_->sortOrder() == Qt::AscendingOrder)
        rows_->sort(column, Qt::DescendingOrder);
    else
        return showTableOrder();
    horizontalHeader()->setSortIndicator(column, rows_->sortOrder());
    horizontalHeader()->setSortIndicatorShown(true);
}

void StringGrid::showTableOrder() {
    if (!rows_) return;
    rows_->sort(-1);
    horizontalHeader()->setSortIndicatorShown(false);
}

int StringGrid::sortColumn() const { return rows_ ? rows_->sortColumn() : -1; }

Qt::SortOrder StringGrid::sortOrder() const {
    return rows_ ? rows_->sortOrder() : Qt::AscendingOrder;
}

void StringGrid::setRowFilter(std::function<bool(int tableRow)> accept) {
    allowSorting();
    rows_->accept = std::move(accept);
    rows_->refilter();
}

void StringGrid::refilter() {
    if (rows_) rows_->refilter();
}

std::vector<int> StringGrid::shownTableRows() const {
    std::vector<int> out;
    const QAbstractItemModel* m = model();
    out.reserve(static_cast<std::size_t>(m->rowCount()));
    for (int r = 0; r < m->rowCount(); ++r) out.push_back(tableRow(m->index(r, 0)));
    return out;
}

}  // namespace morvane
