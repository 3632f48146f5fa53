#include "toolkit/NameValueGrid.h"

#include "toolkit/ItemViewAccessible.h"
#include "toolkit/NameValueModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace kv::ui {

namespace {

constexpr int kGridExtra = 2; // the Pass column leaves this much of the width free
constexpr int kTextInset = 2; // cell text starts this far right of and below the corner

// The part of a cell's text that can be seen in `room` pixels, elided at the
// right when it is cut. No glyph is narrower than a pixel, so the text is cut
// to that many characters before it is measured: a cell may hold a whole
// megabyte, and laying all of it out for a 120-pixel cell froze the list.
QString visibleText(const QString& text, const QFontMetrics& metrics, int room) {
    if (room <= 0)
        return QString();
    QStringView head(text);
    if (head.size() > room + 1) {
        head = head.first(room + 1);
        if (head.back().isHighSurrogate())
            head.chop(1);
    }
    return metrics.elidedText(head.toString(), Qt::ElideRight, room);
}

// Draws a cell as the Windows grid does: plain text from near the top left
// corner, the current cell highlighted. It never opens an editor.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text is taken from the model as it is: the style option would copy
    // and scan all of it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect textRect = option.rect.adjusted(kTextInset, kTextInset, 0, 0);
        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect,
                          option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QString text = visibleText(index.data(Qt::DisplayRole).toString(),
                                         QFontMetrics(option.font), textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        return nullptr;
    }
};

} // namespace

NameValueGrid::NameValueGrid(QWidget* parent)
    : QTableView(parent), model_(new NameValueModel(this)) {
    answerForItemViews();
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    setUpLook();
    setCurrentQuietly(1, 0);
}

void NameValueGrid::setUpLook() {
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(ScrollPerItem);
    verticalScrollBar()->setTracking(true);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);

    // Fixed, uniform rows: no per-row sizing, so a huge list stays fast.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setSectionsMovable(false);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setFixedHeight(kRowHeight);
    titles->resizeSection(0, kLoginWidth);
    connect(titles, &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (logical == 0)
            fitPassColumn();
    });
    fitPassColumn();
}

void NameValueGrid::setStrings(const QStringList& lines) {
    makeStrings([&lines] { return LineStore(lines); });
}

void NameValueGrid::makeStrings(const std::function<LineStore()>& make) {
    const int col = currentCol() < 0 ? 1 : currentCol();
    const int row = qMax(0, currentRow());
    replaceLines([&] { model_->makeLines(make); });
    const int last = model_->rowCount() - 1;
    if (row <= last) {
        setCurrentQuietly(col, row);
        return;
    }
    emit selectCell(col, last);
    setCurrentQuietly(col, last);
}

LineStore NameValueGrid::followStrings(LineStore lines) {
    const int col = currentCol() < 0 ? 1 : currentCol();
    const int row = qMax(0, currentRow());
    const QString line = model_->line(row);
    replaceLines([&] { lines = model_->swapLines(std::move(lines)); });
    const int found = model_->nearestRow(line, row);
    setCurrentQuietly(col, found >= 0 ? found : qMin(row, model_->rowCount() - 1));
    return lines;
}

// The model's reset moves the current cell: that move is no selection.
void NameValueGrid::replaceLines(const std::function<void()>& change) {
    ++generation_;
    quiet_ = true;
    try {
        change();
    } catch (...) {
        quiet_ = false;
        throw;
    }
    quiet_ = false;
}

QStringList NameValueGrid::strings() const {
    return model_->lines();
}

int NameValueGrid::rowCountShown() const {
    return model_->rowCount();
}

QString NameValueGrid::cellText(int col, int row) const {
    return model_->cellText(col, row);
}

int NameValueGrid::currentCol() const {
    return currentIndex().column();
}

int NameValueGrid::currentRow() const {
    return currentIndex().row();
}

void NameValueGrid::setCurrentQuietly(int col, int row) {
    const bool was = quiet_;
    quiet_ = true;
    selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::ClearAndSelect);
    quiet_ = was;
}

void NameValueGrid::moveCurrent(int col, int row) {
    const int from = currentRow();
    const quint64 generation = generation_;
    emit selectCell(col, row);
    if (generation != generation_)
        return; // the handler replaced the contents; its own rules have run
    setCurrentQuietly(col, row);
    dropIfEmptyRow(from, row);
}

void NameValueGrid::dropIfEmptyRow(int leftRow, int newRow) {
    if (leftRow != newRow && model_->isEmptyRow(leftRow))
        model_->removeLine(leftRow); // the current cell moves up with its row
}

// A move from outside (setCurrentIndex by a caller) follows the same rules,
// only the signal comes just after the move.
void NameValueGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (quiet_ || !current.isValid())
        return;
    const quint64 generation = generation_;
    emit selectCell(current.column(), current.row());
    if (generation == generation_ && previous.isValid())
        dropIfEmptyRow(previous.row(), current.row());
}

void NameValueGrid::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex cell = indexAt(e->position().toPoint());
    if (!cell.isValid())
        return;
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    moveCurrent(cell.column(), cell.row());
}

// The second press of a double click is a click as well.
void NameValueGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
}

void NameValueGrid::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!dragging_ || !(e->buttons() & Qt::LeftButton))
        return;
    const QModelIndex cell = dragTarget(e->position().toPoint());
    if (!cell.isValid() || cell == currentIndex())
        return;
    moveCurrent(cell.column(), cell.row());
}

void NameValueGrid::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton)
        dragging_ = false;
}

// Over a cell: that cell. Above or below the list: the row just past the
// visible ones, so that dragging out of the list scrolls it row by row.
QModelIndex NameValueGrid::dragTarget(QPoint pos) const {
    const QRect area = viewport()->rect();
    if (area.contains(pos))
        return indexAt(pos);
    const int x = qBound(area.left(), pos.x(), area.right());
    const int col = columnAt(x) < 0 ? (pos.x() < 0 ? 0 : 1) : columnAt(x);
    int row = -1;
    if (pos.y() < area.top())
        row = rowAt(area.top()) - 1;
    else if (pos.y() > area.bottom() && rowAt(area.bottom()) >= 0)
        row = rowAt(area.bottom()) + 1;
    else
        row = rowAt(qBound(area.top(), pos.y(), area.bottom()));
    if (row < 0 || row >= model_->rowCount())
        return {};
    return model_->index(row, col);
}

void NameValueGrid::keyPressEvent(QKeyEvent* e) {
    const QModelIndex target = keyTarget(e);
    if (!target.isValid()) {
        e->ignore();
        return;
    }
    e->accept();
    if (target != currentIndex())
        moveCurrent(target.column(), target.row());
}

// Arrows, pages, Home and End as in the Windows grid: Home and End go to the
// first and last column, with Ctrl to the first and last row. No key adds or
// deletes a row.
QModelIndex NameValueGrid::keyTarget(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return {};
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const QModelIndex here = currentIndex();
    if (!here.isValid())
        return {};
    const int last = model_->rowCount() - 1;
    int row = here.row();
    int col = here.column();
    switch (e->key()) {
    case Qt::Key_Up:
        row = qMax(0, row - 1);
        break;
    case Qt::Key_Down:
        row = qMin(last, row + 1);
        break;
    case Qt::Key_Left:
        col = 0;
        break;
    case Qt::Key_Right:
        col = 1;
        break;
    case Qt::Key_Home:
        (ctrl ? row : col) = 0;
        break;
    case Qt::Key_End:
        if (ctrl)
            row = last;
        else
            col = 1;
        break;
    case Qt::Key_PageUp:
        return moveCursor(MovePageUp, Qt::NoModifier);
    case Qt::Key_PageDown:
        return moveCursor(MovePageDown, Qt::NoModifier);
    default:
        return {};
    }
    return model_->index(row, col);
}

void NameValueGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    fitPassColumn();
}

// The viewport narrows when the vertical scroll bar comes; Pass follows.
bool NameValueGrid::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Resize)
        fitPassColumn();
    return QTableView::viewportEvent(e);
}

void NameValueGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    keepTopRowWhole();
}

void NameValueGrid::updateGeometries() {
    QTableView::updateGeometries();
    keepTopRowWhole();
}

// Rows scroll whole, as in the Windows grid: at the end of the list Qt lines
// the last row up with the bottom edge and cuts the top row; the top row stays
// whole instead, and the space below the last row stays empty.
void NameValueGrid::keepTopRowWhole() {
    QHeaderView* rows = verticalHeader();
    const int top = verticalScrollBar()->value();
    if (top >= rows->count() || rows->offset() == rows->sectionPosition(rows->logicalIndex(top)))
        return;
    rows->setOffsetToSectionPosition(top);
    viewport()->update();
}

void NameValueGrid::setHintText(const QString& text) {
    hintText_ = text;
    viewport()->update();
}

void NameValueGrid::setHintShown(bool shown) {
    hintShown_ = shown;
    viewport()->update();
}

// Asked at every paint: the one line is looked at, the list is not copied.
bool NameValueGrid::hintVisible() const {
    return hintShown_ && !hintText_.isEmpty() && model_->rowCount() == 1 &&
           model_->line(0) == QLatin1StringView("=");
}

void NameValueGrid::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    if (!hintVisible())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(6, rowHeight(0) + 8, -6, -6);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hintText_);
}

void NameValueGrid::fitPassColumn() {
    const int rest = viewport()->width() - columnWidth(0) - kGridExtra;
    const int pass = qMax(horizontalHeader()->minimumSectionSize(), rest);
    if (columnWidth(1) != pass)
        setColumnWidth(1, pass);
}

} // namespace kv::ui
