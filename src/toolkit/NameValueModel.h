#pragma once
// The lines behind the name/value list. Each line is split at its first "=" into
// the Login (column 0) and Pass (column 1) cells; an empty list still has one
// row, with two empty cells, as the list always shows one.
#include <QAbstractTableModel>
#include <QStringList>

#include "core/LineStore.h"
#include <functional>

namespace kv::ui {

class NameValueModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QStringList& lines);
    // The old lines are let go before the new ones are made, so a large file
    // is never held twice. When making them fails the list is empty.
    void makeLines(const std::function<LineStore()>& make);
    // These lines in place of the ones held, which are given back.
    LineStore swapLines(LineStore lines);
    QStringList lines() const { return lines_.toStringList(); }
    QString cellText(int col, int row) const;
    QString line(int row) const;
    // The row of that line nearest to `near`; -1 when no row holds it.
    int nearestRow(const QString& line, int near) const;
    // Both cells empty: an empty line or a line that is only "=".
    bool isEmptyRow(int row) const;
    // Takes one line out; the rows below move up.
    void removeLine(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    LineStore lines_;
};

} // namespace kv::ui
