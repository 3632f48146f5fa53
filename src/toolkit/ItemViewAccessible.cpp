#include "toolkit/ItemViewAccessible.h"

#include "toolkit/AccessibleReach.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QTableView>

#include <memory>

namespace kv::ui {

namespace {

constexpr int kTitleRow = -1;  // the column titles, above the first row
constexpr int kHeaderCol = -1; // the row headers, left of the first column
constexpr int kNoCell = -2;    // what a question about a cell past the end gets

// A table's headers count among its children, shown or hidden, as Qt's table
// views count them when they tell of a move; a list has none.
bool hasHeaders(const QAbstractItemView* view) {
    return qobject_cast<const QTableView*>(view) != nullptr;
}
QHeaderView* titlesOf(const QAbstractItemView* view) {
    const auto* table = qobject_cast<const QTableView*>(view);
    return table ? table->horizontalHeader() : nullptr;
}

// One cell, one column title, one row header or the corner between the
// headers, read live from the view by its place: a cell asked for after the
// contents changed reads what is there now, and none past the end is valid.
class CellInterface : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellInterface(QAbstractItemView* view, int row, int col) : view_(view), row_(row), col_(col) {}

    bool isValid() const override {
        const int first = view_ && hasHeaders(view_) ? -1 : 0;
        return view_ && view_->model() && row_ >= first && row_ < rows() && col_ >= first &&
               col_ < cols();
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
            return view_->model()->headerData(col_, Qt::Horizontal, Qt::DisplayRole).toString();
        return index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid() || col_ == kHeaderCol)
            return {};
        if (row_ == kTitleRow) {
            const QHeaderView* titles = titlesOf(view_);
            const QRect local(titles->sectionViewportPosition(col_), 0, titles->sectionSize(col_),
                              titles->height());
            return local.translated(titles->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        return view_->visualRect(index()).translated(view_->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override {
        if (col_ == kHeaderCol)
            return row_ == kTitleRow ? QAccessible::Pane : QAccessible::RowHeader;
        if (row_ == kTitleRow)
            return QAccessible::ColumnHeader;
        return hasHeaders(view_) ? QAccessible::Cell : QAccessible::ListItem;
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
        const QRect area(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
        if (!rect().intersects(area) && row_ != kTitleRow) {
            s.invisible = true;
            s.offscreen = true;
        }
        if (row_ == kTitleRow)
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        s.focused = view_->hasFocus() && view_->currentIndex() == index();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override {
        return isValid() && row_ >= 0 && col_ >= 0 && view_->selectionModel() &&
               view_->selectionModel()->isSelected(index());
    }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    int columnIndex() const override { return isValid() && col_ >= 0 ? col_ : -1; }
    int rowIndex() const override { return isValid() && row_ >= 0 ? row_ : -1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    QAccessibleInterface* table() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }

    int row() const { return row_; }
    int col() const { return col_; }

private:
    int rows() const { return view_->model()->rowCount(view_->rootIndex()); }
    int cols() const { return view_->model()->columnCount(view_->rootIndex()); }
    QModelIndex index() const { return view_->model()->index(row_, col_, view_->rootIndex()); }

    QPointer<QAbstractItemView> view_;
    int row_;
    int col_;
};

// A view as a table. Its children are laid out as Qt's views count them when
// they tell of a move of the current cell: a table's corner, its column
// titles, then each row as its header and its cells; a list's rows.
class ViewInterface : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ViewInterface(QAbstractItemView* view)
        : QAccessibleWidget(view, hasHeaders(view) ? QAccessible::Table : QAccessible::List),
          noCell_(std::make_unique<CellInterface>(view, kNoCell, kNoCell)) {
        // The cells known to clients are for places that may hold other lines
        // after a change, told to assistive tools or not.
        const QAbstractItemModel* model = view->model();
        const auto drop = [this] { dropCells(); };
        QObject::connect(model, &QAbstractItemModel::modelReset, &changes_, drop);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &changes_, drop);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &changes_, drop);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &changes_, drop);
    }
    ~ViewInterface() override { dropCells(); }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    // A cell, a title (row -1), a row header (column -1) or, past the end,
    // the one that is no cell.
    CellInterface* cell(int row, int col) const {
        if (row < -headers() || row >= rowCount() || col < -headers() || col >= columnCount())
            return noCell_.get();
        const qint64 key = (qint64(row) << 32) | quint32(col);
        if (const auto found = cells_.constFind(key); found != cells_.constEnd())
            if (auto* known = static_cast<CellInterface*>(QAccessible::accessibleInterface(*found)))
                return known;
        auto* made = new CellInterface(view(), row, col);
        cells_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // QAccessibleInterface
    int childCount() const override {
        return (rowCount() + headers()) * (columnCount() + headers());
    }
    QAccessibleInterface* child(int index) const override {
        const int perRow = columnCount() + headers();
        if (index < 0 || index >= childCount() || perRow == 0)
            return nullptr;
        return cell(index / perRow - headers(), index % perRow - headers());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* c = dynamic_cast<const CellInterface*>(child);
        if (!c || c == noCell_.get() || c->parent() != this || !c->isValid())
            return -1;
        return (c->row() + headers()) * (columnCount() + headers()) + c->col() + headers();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at(x, y);
        if (const QHeaderView* titles = titlesOf(view());
            titles && titles->isVisible() && titles->rect().contains(titles->mapFromGlobal(at)))
            return cell(kTitleRow, titles->logicalIndexAt(titles->mapFromGlobal(at)));
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(at));
        return index.isValid() ? cell(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return view()->hasFocus() ? current() : nullptr;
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
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> out;
        if (const QItemSelectionModel* selection = view()->selectionModel())
            for (const QModelIndex& index : selection->selectedIndexes())
                if (index.parent() == view()->rootIndex())
                    out << cell(index.row(), index.column());
        return out;
    }
    QString columnDescription(int column) const override {
        return view()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return view()->model()->columnCount(view()->rootIndex()); }
    int rowCount() const override { return view()->model()->rowCount(view()->rootIndex()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // Read only: a client's choice of a row or column selects nothing (a cell
    // chosen in the name/value list is copied).
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { dropCells(); }

private:
    int headers() const { return hasHeaders(view()) ? 1 : 0; }
    QAccessibleInterface* current() const {
        const QModelIndex index = view()->currentIndex();
        if (!index.isValid() || index.parent() != view()->rootIndex())
            return nullptr;
        return cell(index.row(), index.column());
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
    if (!isValid() || !hasHeaders(view_) || row_ == kTitleRow || col_ == kHeaderCol)
        return {};
    auto* table = dynamic_cast<ViewInterface*>(this->table());
    return table ? QList<QAccessibleInterface*>{table->cell(kTitleRow, col_)}
                 : QList<QAccessibleInterface*>{};
}

// Table and list views with a model; tree views keep Qt's own. A scroll area
// that Qt knows only as one (a table's header) ended the program when asked
// for a child past its last; it answers as a plain widget, whose children
// are counted.
QAccessibleInterface* viewFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QAbstractScrollArea") && object->isWidgetType())
        return ownInterfaceAllowed(object)
                   ? new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client)
                   : nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(object);
    if (!view || !(qobject_cast<QTableView*>(view) || qobject_cast<QListView*>(view)) ||
        !view->model() || !ownInterfaceAllowed(object))
        return nullptr; // out of reach a stand-in answers
    return new ViewInterface(view);
}

} // namespace

void answerForItemViews() {
    static const bool installed = (QAccessible::installFactory(viewFactory), true);
    (void)installed;
}

} // namespace kv::ui
