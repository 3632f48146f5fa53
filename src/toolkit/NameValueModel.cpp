#include "toolkit/NameValueModel.h"

#include "core/CredentialFile.h"

namespace kv::ui {

void NameValueModel::setLines(const QStringList& lines) {
    beginResetModel();
    lines_ = LineStore(lines);
    endResetModel();
}

void NameValueModel::makeLines(const std::function<LineStore()>& make) {
    beginResetModel();
    lines_ = LineStore();
    try {
        lines_ = make();
    } catch (...) {
        // The reset is closed on failure too; otherwise attached views would wait for its end.
        endResetModel();
        throw;
    }
    endResetModel();
}

LineStore NameValueModel::swapLines(LineStore lines) {
    beginResetModel();
    std::swap(lines_, lines);
    endResetModel();
    return lines;
}

QString NameValueModel::cellText(int col, int row) const {
    if (row < 0 || row >= lines_.size())
        return QString();
    const RecordCells cells = splitRecord(lines_.at(row));
    return (col == 0 ? cells.login : cells.pass).toString();
}

QString NameValueModel::line(int row) const {
    return row < 0 || row >= lines_.size() ? QString() : lines_.at(row).toString();
}

int NameValueModel::nearestRow(const QString& line, int near) const {
    const auto n = int(lines_.size());
    // Searches outward from near, the upper side first, so a tie goes up: with near 3 and matches
    // in rows 2 and 4, d = 1 returns 2. near may lie outside the list: from 10 with 4 rows, d = 7
    // reaches row 3.
    for (int d = 0; near - d >= 0 || near + d < n; ++d) {
        if (near - d >= 0 && near - d < n && lines_.at(near - d) == line)
            return near - d;
        if (d > 0 && near + d < n && near + d >= 0 && lines_.at(near + d) == line)
            return near + d;
    }
    return -1;
}

bool NameValueModel::isEmptyRow(int row) const {
    if (row < 0 || row >= lines_.size())
        return false;
    const QStringView line = lines_.at(row);
    return line.isEmpty() || line == u"=";
}

void NameValueModel::removeLine(int row) {
    if (row < 0 || row >= lines_.size())
        return;
    if (lines_.size() == 1) {
        // The last line goes, but the list still shows its one empty row.
        lines_ = LineStore();
        // rowCount() is 1 before and after, so no row removal may be announced, only new cell
        // contents.
        emit dataChanged(index(0, 0), index(0, 1));
        return;
    }
    beginRemoveRows({}, row, row);
    lines_.removeAt(row);
    endRemoveRows();
}

int NameValueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(qMax<qsizetype>(1, lines_.size()));
}

int NameValueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant NameValueModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.column(), index.row());
}

QVariant NameValueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return section == 0 ? QStringLiteral("  Login") : QStringLiteral("  Pass");
}

Qt::ItemFlags NameValueModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace kv::ui
