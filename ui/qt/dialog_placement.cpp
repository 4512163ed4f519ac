/*
 * Converts dialog units to pixels for the font in use and applies them to Qt widgets.
 */
#include "ui/qt/dialog_placement.h"

#include <QFontMetrics>

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  // The advance of all 52 letters together, not their average.
  return BaseUnitsOfFont(metrics.horizontalAdvance(QStringLiteral(
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                         metrics.height());
}

QRect ToQRect(const PixelRect& rect) {
  // QRect takes a width and height, not edges: left 10 and right 110 give 100.
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Qt::Alignment ToQtAlignment(ColumnAlignment alignment, Qt::Alignment vertical) {
  switch (alignment) {
    case ColumnAlignment::Centre:
      return Qt::AlignHCenter | vertical;
    case ColumnAlignment::Right:
      return Qt::AlignRight | vertical;
    default:
      return Qt::AlignLeft | vertical;
  }
}

void PlaceInDialog(QWidget& control, const DialogUnitsRect& place, DialogBaseUnits base) {
  control.setGeometry(ToQRect(DialogUnitsToPixels(place, base)));
}

void SizeDialog(QWidget& dialog, const DialogUnitsRect& size, DialogBaseUnits base) {
  // Only the size counts; the template's position is dropped.
  dialog.setFixedSize(ToQRect(DialogUnitsToPixels(size, base)).size());
}
