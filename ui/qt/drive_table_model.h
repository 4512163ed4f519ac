#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "columns/column_table.h"
#include "survey/table_recorder.h"

// A name as the list shows it, escaped as in the report.
QString ListText(const std::string& text);

// Rows of a scan's table as a list shows them, in the order given: the
// cells' texts escaped as the list shows names, the drive pictures, each
// column's alignment and a tooltip with the whole mount point, its source
// and its file system. It reads the table, which it does not copy, and
// makes a cell's text only when the list asks for it.
class DriveTableModel : public QAbstractTableModel {
 public:
  explicit DriveTableModel(const TableRecorder& table, QObject* parent = nullptr);

  // A column's alignment in the list, its header's too.
  static Qt::Alignment CellAlignment(int column);

  // Shows the table's rows `order`, by their index in the table; before the
  // table changes, nothing.
  void Show(std::vector<int> order);
  void SetHeader(int column, const QString& text);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const TableRecorder::Row* RowAt(int row) const;

  const TableRecorder& table_;
  std::vector<int> order_;
  std::array<QString, kColumnCount> headers_;
};
