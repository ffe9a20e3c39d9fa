#include "app/GridModel.h"

#include <algorithm>

namespace tarvelo {

GridModel::GridModel(int colCount, int rowCount, QObject* parent)
    : QAbstractTableModel(parent), colCount_(std::max(colCount, 0)),
      rowCount_(std::max(rowCount, 1)) {}

QString GridModel::Cell(int column, int row) const {
    const auto it = cells_.find({column, row});
    return it == cells_.end() ? QString() : it->second;
}

void GridModel::SetCell(int column, int row, const QString& text) {
    if (text.isEmpty())
        cells_.erase({column, row});
    else
        cells_[{column, row}] = text;
    if (column < 0 || column >= colCount_)
        return;
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
    else if (row > 0 && row < rowCount_)
        emit dataChanged(index(row - 1, column), index(row - 1, column));
}

void GridModel::SetColCount(int count) {
    count = std::max(count, 0);
    if (count == colCount_)
        return;
    if (count > colCount_) {
        beginInsertColumns(QModelIndex(), colCount_, count - 1);
        colCount_ = count;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), count, colCount_ - 1);
        colCount_ = count;
        endRemoveColumns();
    }
}

void GridModel::SetRowCount(int count) {
    // The header row always stays.
    count = std::max(count, 1);
    if (count == rowCount_)
        return;
    if (count > rowCount_) {
        beginInsertRows(QModelIndex(), rowCount_ - 1, count - 2);
        rowCount_ = count;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), count - 1, rowCount_ - 2);
        rowCount_ = count;
        endRemoveRows();
    }
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_ - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colCount_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return Cell(index.column(), index.row() + 1);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return Cell(section, 0);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace tarvelo
