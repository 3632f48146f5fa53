#pragma once
// The two-column name/value list (the counterpart of TValueListEditor): one row
// a line, the line split at its first "=" into the Login and Pass cells.
// Read-only; selectCell is raised each time a cell is about to become current:
// a click (also on the current cell), a drag with the left button, the keys,
// and the move when new contents leave fewer rows than the current row.
// When the current cell leaves a row whose two cells are empty, that row is
// taken out of the contents.
#include <QStringList>
#include <QTableView>

namespace kv::ui {

class NameValueModel;

class NameValueGrid : public QTableView {
    Q_OBJECT
public:
    explicit NameValueGrid(QWidget* parent = nullptr);

    // Replaces the contents (the list's strings).
    void setStrings(QStringList lines);
    const QStringList& strings() const;
    int rowCountShown() const; // an empty list still shows one row
    // The text of a cell, split from its line; col 0 login, col 1 pass.
    QString cellText(int col, int row) const;
    int currentCol() const;
    int currentRow() const;

signals:
    void selectCell(int col, int row);

    // QTableView overrides below keep the copy rules in one place.
protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    NameValueModel* model_;
    bool quiet_ = false; // moves made by the grid itself without a selection event
};

} // namespace kv::ui
