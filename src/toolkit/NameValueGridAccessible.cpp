#include "toolkit/NameValueGridAccessible.h"

#include "toolkit/AccessibleReach.h"
#include "toolkit/NameValueGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

#include <memory>

namespace kv::ui {

namespace {

constexpr int kTitleRow = -1;  // the column titles, above the first row
constexpr int kHeaderCol = -1; // the row headers, left of the first column (hidden)
constexpr int kNoCell = -2;    // what a question about a cell past the end gets

// One cell, one column title, one (hidden) row header or the corner between
// the headers, read live from the list by its place: a cell asked for after
// the contents changed reads what is there now, and none past the end is valid.
class CellInterface : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellInterface(NameValueGrid* grid, int row, int col) : grid_(grid), row_(row), col_(col) {}

    bool isValid() const override {
        return grid_ && row_ >= kTitleRow && row_ < grid_->model()->rowCount() &&
               col_ >= kHeaderCol && col_ < grid_->model()->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return table(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid() || col_ == kHeaderCol)
            return QString();
        if (row_ == kTitleRow)
            return grid_->model()->headerData(col_, Qt::Horizontal, Qt::DisplayRole).toString();
        return grid_->cellText(col_, row_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid() || col_ == kHeaderCol)
            return {};
        if (row_ == kTitleRow) {
            const QHeaderView* titles = grid_->horizontalHeader();
            const QRect local(titles->sectionViewportPosition(col_), 0, titles->sectionSize(col_),
                              titles->height());
            return local.translated(titles->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        return grid_->visualRect(grid_->model()->index(row_, col_))
            .translated(grid_->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override {
        if (col_ == kHeaderCol)
            return row_ == kTitleRow ? QAccessible::Pane : QAccessible::RowHeader;
        return row_ == kTitleRow ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.readOnly = true;
        if (col_ == kHeaderCol) {
            s.invisible = true;
            return s;
        }
        const QRect area(grid_->viewport()->mapToGlobal(QPoint(0, 0)), grid_->viewport()->size());
        if (!rect().intersects(area) && row_ != kTitleRow) {
            s.invisible = true;
            s.offscreen = true;
        }
        if (row_ == kTitleRow)
            return s;
        s.selectable = true;
        s.focusable = true;
        if (isSelected()) {
            s.selected = true;
            s.focused = grid_->hasFocus();
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override {
        return isValid() && row_ == grid_->currentRow() && col_ == grid_->currentCol();
    }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    int columnIndex() const override { return isValid() && col_ >= 0 ? col_ : -1; }
    int rowIndex() const override { return isValid() && row_ >= 0 ? row_ : -1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    QAccessibleInterface* table() const override {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }

    int row() const { return row_; }
    int col() const { return col_; }

private:
    QPointer<NameValueGrid> grid_;
    int row_;
    int col_;
};

// The list as a table. Its children are laid out as Qt's views count them
// when they tell of a move of the current cell: the corner, the column
// titles, then each row as its (hidden) header and its cells.
class GridInterface : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridInterface(NameValueGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table),
          noCell_(std::make_unique<CellInterface>(grid, kNoCell, kNoCell)) {
        // The cells known to clients are for places that may hold other lines
        // after a change, told to assistive tools or not.
        const QAbstractItemModel* model = grid->model();
        const auto drop = [this] { dropCells(); };
        QObject::connect(model, &QAbstractItemModel::modelReset, &changes_, drop);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &changes_, drop);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &changes_, drop);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &changes_, drop);
    }
    ~GridInterface() override { dropCells(); }

    NameValueGrid* grid() const { return static_cast<NameValueGrid*>(widget()); }

    // A cell, a title (row -1), a row header (column -1) or, past the end,
    // the one that is no cell.
    CellInterface* cell(int row, int col) const {
        if (row < kTitleRow || row >= rowCount() || col < kHeaderCol || col >= columnCount())
            return noCell_.get();
        const qint64 key = (qint64(row) << 32) | quint32(col);
        if (const auto found = cells_.constFind(key); found != cells_.constEnd())
            if (auto* known = static_cast<CellInterface*>(QAccessible::accessibleInterface(*found)))
                return known;
        auto* made = new CellInterface(grid(), row, col);
        cells_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // QAccessibleInterface
    int childCount() const override { return (rowCount() + 1) * (columnCount() + 1); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        const int perRow = columnCount() + 1;
        return cell(index / perRow - 1, index % perRow - 1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* c = dynamic_cast<const CellInterface*>(child);
        if (!c || c == noCell_.get() || c->parent() != this || !c->isValid())
            return -1;
        return (c->row() + 1) * (columnCount() + 1) + c->col() + 1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at(x, y);
        const QHeaderView* titles = grid()->horizontalHeader();
        if (titles->isVisible() && titles->rect().contains(titles->mapFromGlobal(at)))
            return cell(kTitleRow, titles->logicalIndexAt(titles->mapFromGlobal(at)));
        const QModelIndex index = grid()->indexAt(grid()->viewport()->mapFromGlobal(at));
        return index.isValid() ? cell(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return grid()->hasFocus() ? current() : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return row < 0 || column < 0 ? noCell_.get() : cell(row, column);
    }
    int selectedCellCount() const override { return current() ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override {
        if (QAccessibleInterface* c = current())
            return {c};
        return {};
    }
    QString columnDescription(int column) const override {
        return grid()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return grid()->model()->columnCount(); }
    int rowCount() const override { return grid()->model()->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // The list is read by cells; a click on one copies it, a client's choice does not.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { dropCells(); }

private:
    QAccessibleInterface* current() const {
        const int row = grid()->currentRow();
        const int col = grid()->currentCol();
        if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
            return nullptr;
        return cell(row, col);
    }
    void dropCells() {
        const QHash<qint64, QAccessible::Id> known = std::exchange(cells_, {});
        for (const QAccessible::Id id : known)
            QAccessible::deleteAccessibleInterface(id);
    }

    mutable QHash<qint64, QAccessible::Id> cells_;
    QObject changes_; // holds the connections to the model's changes
    std::unique_ptr<CellInterface> noCell_;
};

QList<QAccessibleInterface*> CellInterface::columnHeaderCells() const {
    if (!isValid() || row_ == kTitleRow || col_ == kHeaderCol)
        return {};
    auto* table = dynamic_cast<GridInterface*>(this->table());
    return table ? QList<QAccessibleInterface*>{table->cell(kTitleRow, col_)}
                 : QList<QAccessibleInterface*>{};
}

QAccessibleInterface* gridFactory(const QString&, QObject* object) {
    auto* grid = qobject_cast<NameValueGrid*>(object);
    if (!grid || !ownInterfaceAllowed(object))
        return nullptr; // out of reach a stand-in answers
    return new GridInterface(grid);
}

} // namespace

void answerForNameValueGrids() {
    static const bool installed = (QAccessible::installFactory(gridFactory), true);
    (void)installed;
}

} // namespace kv::ui
