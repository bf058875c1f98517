#include "app/grid.hpp"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "look/look.hpp"

namespace morvane {

namespace {

// Every keystroke in a cell reaches the table at once, so a save, an export or a batch
// sees exactly what the grid shows, even while the cell is still being edited.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(QAbstractItemView* view, bool drawFocusSelected)
        : QStyledItemDelegate(view), view_(view), drawFocusSelected_(drawFocusSelected) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            auto* self = const_cast<CellDelegate*>(this);
            connect(e, &QLineEdit::textEdited, self, [self, e] { emit self->commitData(e); });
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
};

}  // namespace

TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
    fixed_ = table_.fixedRows();
    shown_ = table_.rowCount() - fixed_;
    Table::Listener l;
    l.cellChanged = [this](int column, int row) {
        if (row < fixed_) {
            emit headerDataChanged(Qt::Horizontal, column, column);
        } else if (row - fixed_ < shown_) {
            // With notes, a cell's text may change what its neighbours say.
            const QModelIndex i = index(row - fixed_, notes_ ? 0 : column);
            const QModelIndex j = notes_ ? index(row - fixed_, table_.columnCount() - 1) : i;
            emit dataChanged(i, j);
        }
    };
    l.rowCountChanged = [this](int, int) {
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
        beginInsertRows({}, shown_, shown - 1);
        shown_ = shown;
        endInsertRows();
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

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && notes_ && (role == Qt::BackgroundRole || role == Qt::ToolTipRole)) {
        const auto why = notes_(table_.row(tableRow(index.row())));
        const auto c = static_cast<std::size_t>(index.column());
        if (c >= why.size() || why[c].empty()) return {};
        if (role == Qt::BackgroundRole) return noteColour_;
        return QString::fromStdU16String(why[c]);
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdU16String(table_.cell(index.column(), tableRow(index.row())));
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    table_.setCell(index.column(), tableRow(index.row()), value.toString().toStdU16String());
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
                if (current.isValid())
                    emit cellSelected(current.column(), model_->tableRow(current.row()));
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

int StringGrid::currentTableRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? model_->tableRow(i.row()) : -1;
}

void StringGrid::setCurrentCell(int column, int tableRow) {
    const QModelIndex i = model_->index(model_->viewRow(tableRow), column);
    if (i.isValid()) setCurrentIndex(i);
}

}  // namespace morvane
