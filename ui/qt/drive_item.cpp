/*
 * Answers the list's questions about one row: alignment comes from the shared column table, the
 * tooltip is joined from the kept lines on request, and other roles fall through to what
 * QTreeWidgetItem stores.
 */
#include "ui/qt/drive_item.h"

#include "columns/column_table.h"
#include "texts/shown_name.h"
#include "ui/qt/dialog_placement.h"
#include "ui/qt/qt_text.h"

Qt::Alignment DriveItem::CellAlignment(int column) {
  return ToQtAlignment(kColumns[column].alignments.nativeList, Qt::AlignVCenter);
}

QVariant DriveItem::data(int column, int role) const {
  if (role == Qt::TextAlignmentRole) return static_cast<int>(CellAlignment(column));
  if (role == Qt::ToolTipRole) {
    QString tip;
    for (const std::string& line : tip_) {
      // An empty line leaves no blank one: without a source the tip is the mount point, one line
      // break and the file system.
      if (line.empty()) continue;
      if (!tip.isEmpty()) tip += QLatin1Char('\n');
      tip += FromSystemText(ShownName(line, NameView::List));
    }
    return tip;
  }
  return QTreeWidgetItem::data(column, role);
}
