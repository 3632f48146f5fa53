#pragma once
// The two-column name/value list (the counterpart of TValueListEditor): one row
// a line, the line split at its first "=" into the Login and Pass cells.
// Read-only; selectCell is raised each time a cell is about to become current:
// a click (also on the current cell), a drag with the left button, the keys,
// and the move when new contents leave fewer rows than the current row.
// When the current cell leaves a row whose two cells are empty, that row is
// taken out of the contents.
//
// selectCell(col, row) is emitted before the move and before any row is taken
// out, with the cell as the user sees it: inside the handler cellText(col, row)
// is the text of the cell that becomes current. When the move leaves an empty
// row above the new cell, that row goes after the signal and the new current
// cell is then found one row higher (currentRow() == row - 1).
#include <QStringList>

#include "core/LineStore.h"
#include <QTableView>
#include <functional>

namespace kv::ui {

class NameValueModel;

class NameValueGrid : public QTableView {
    Q_OBJECT
public:
    explicit NameValueGrid(QWidget* parent = nullptr);

    // Replaces the contents (the list's strings). The current cell stays where
    // it is unless the new contents are shorter; then it moves to the last row.
    void setStrings(const QStringList& lines);
    // The same, with the new contents made only once the old ones are gone.
    void makeStrings(const std::function<LineStore()>& make);
    // The same for a change made elsewhere, with lines made already: the
    // current cell stays on its line while the file still holds it (the one
    // nearest its row), else on its row or the last one; the move is no
    // selection, and copies nothing. The lines it held are given back, for
    // the caller to let go of where that does not hold up the window.
    LineStore followStrings(LineStore lines);
    QStringList strings() const;
    int rowCountShown() const; // an empty list still shows one row
    // The text of a cell, split from its line; col 0 login, col 1 pass.
    QString cellText(int col, int row) const;
    int currentCol() const;
    int currentRow() const;

    // A grey hint drawn below the single row while the list holds only its
    // design line "=" and the hint is switched on; the contents stay as they are.
    void setHintText(const QString& text);
    QString hintText() const { return hintText_; }
    void setHintShown(bool shown);
    bool hintVisible() const;

    static constexpr int kRowHeight = 18;
    static constexpr int kLoginWidth = 99;

signals:
    void selectCell(int col, int row);

    // QTableView overrides below keep the copy rules in one place.
protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* e) override;

private:
    void setUpLook();
    // A move asked for by the user: signal, move, then the empty-row rule.
    void moveCurrent(int col, int row);
    void setCurrentQuietly(int col, int row);
    void replaceLines(const std::function<void()>& change);
    void dropIfEmptyRow(int leftRow, int newRow);
    QModelIndex keyTarget(const QKeyEvent* e);
    QModelIndex dragTarget(QPoint pos) const;
    void fitPassColumn();
    void keepTopRowWhole();

    NameValueModel* model_;
    bool quiet_ = false;     // moves made by the grid itself without a selection event
    bool dragging_ = false;  // left button went down on a cell
    quint64 generation_ = 0; // counts content replacements, to notice one inside a handler
    QString hintText_;
    bool hintShown_ = false;
};

} // namespace kv::ui
