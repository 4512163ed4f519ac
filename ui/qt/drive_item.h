#pragma once

#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>
#include <array>
#include <string>

// A row of the drive list: its cells' texts and picture as the list keeps
// them, its cells' alignment and one tooltip for all its cells without a
// copy in each, and the row of the scan's table it shows.
class DriveItem : public QTreeWidgetItem {
 public:
  explicit DriveItem(int tableRow) : tableRow_(tableRow) {}

  // A column's alignment in the list, its header's too.
  static Qt::Alignment CellAlignment(int column);

  int TableRow() const { return tableRow_; }
  // The tooltip's lines, shown as the list shows names: the whole mount
  // point, its source and its file system, each where there is one.
  void SetTip(std::string mount, std::string source, std::string fileSystem) {
    tip_ = {std::move(mount), std::move(source), std::move(fileSystem)};
  }

  QVariant data(int column, int role) const override;

 private:
  int tableRow_;
  // Made into the tooltip only when it is shown.
  std::array<std::string, 3> tip_;
};
