/*
 * Serves a list view from the recorder's rows without copying them: Show sets which table rows
 * appear and in what order, and data looks each cell up through that order when the view asks.
 * RowAt turns a view row into a table row, and a row that either side lacks gives an empty answer.
 * Header texts are kept apart from the table, set by SetHeader and read by headerData. The table
 * is held by reference, so it must outlive the model.
 */
#include "ui/qt/drive_table_model.h"

#include "texts/shown_name.h"
#include "ui/qt/dialog_placement.h"
#include "ui/qt/pictures.h"
#include "ui/qt/qt_text.h"

QString ListText(const std::string& text) {
  return FromSystemText(ShownName(text, NameView::List));
}

namespace {

QString TipOf(const TableRecorder::Row& row, const TableRecorder::KeptDrive& drive) {
  // The file-system cell is empty where the volume query failed.
  const std::string& fileSystem = row.cells[ColumnIndex(Column::FileSystem)];
  QString tip;
  for (const std::string* line : {&drive.name, &drive.source, &fileSystem}) {
    if (line->empty()) continue;
    if (!tip.isEmpty()) tip += QLatin1Char('\n');
    tip += ListText(*line);
  }
  return tip;
}

}  // namespace

DriveTableModel::DriveTableModel(const TableRecorder& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

Qt::Alignment DriveTableModel::CellAlignment(int column) {
  return ToQtAlignment(kColumns[column].alignments.nativeList, Qt::AlignVCenter);
}

void DriveTableModel::Show(std::vector<int> order) {
  // The order is replaced only between the two reset calls: they make the view drop its old
  // indexes and ask for counts and cells afresh.
  beginResetModel();
  order_ = std::move(order);
  endResetModel();
}

void DriveTableModel::SetHeader(int column, const QString& text) {
  // A column out of range throws here, before any signal is sent for it.
  headers_.at(static_cast<std::size_t>(column)) = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

int DriveTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and the cells of a table have no children.
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int DriveTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

const TableRecorder::Row* DriveTableModel::RowAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= order_.size()) return nullptr;
  // With the order {4, 0, 2}, view row 1 is table row 0. A negative entry turns into a huge number
  // in the cast and fails the range test below like one past the table's end.
  const auto shown = static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]);
  return shown < table_.rows.size() ? &table_.rows[shown] : nullptr;
}

QVariant DriveTableModel::data(const QModelIndex& index, int role) const {
  const TableRecorder::Row* row = RowAt(index.row());
  if (row == nullptr || index.column() < 0 || index.column() >= kColumnCount) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ListText(row->cells[static_cast<std::size_t>(index.column())]);
    case Qt::DecorationRole:
      return index.column() == 0 ? QVariant(DrivePicture(row->image)) : QVariant();
    case Qt::TextAlignmentRole:
      return static_cast<int>(CellAlignment(index.column()));
    case Qt::ToolTipRole:
      return TipOf(*row, table_.DriveOf(*row));
    default:
      return {};
  }
}

QVariant DriveTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return headers_[static_cast<std::size_t>(section)];
  if (role == Qt::TextAlignmentRole) return static_cast<int>(CellAlignment(section));
  return {};
}
