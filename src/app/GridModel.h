#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <map>
#include <utility>

namespace tarvelo {

// The cells of StringGrid1. The commands address the fixed header row as row 0 and the body from
// row 1; the view shows row 0 in its horizontal header, which never scrolls away, and row r of
// the grid as row r - 1 of this model. Cells outside the current counts are kept, as the
// commands may set them before they size the grid.
class GridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    GridModel(int colCount, int rowCount, QObject* parent = nullptr);

    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    int ColCount() const { return colCount_; }
    int GridRowCount() const { return rowCount_; }
    void SetColCount(int count);
    void SetRowCount(int count);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::map<std::pair<int, int>, QString> cells_; // (column, row)
    int colCount_;
    int rowCount_;
};

} // namespace tarvelo
