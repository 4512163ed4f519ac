#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

#include "columns/column_table.h"
#include "ui/dialog_units.h"

// The dialog units of a font, measured as the system measures a dialog's.
DialogBaseUnits BaseUnitsOf(const QFont& font);

QRect ToQRect(const PixelRect& rect);

// A text's alignment across, with `vertical` for the other direction.
Qt::Alignment ToQtAlignment(ColumnAlignment alignment, Qt::Alignment vertical);

// Puts a control where its template says, at `base`.
void PlaceInDialog(QWidget& control, const DialogUnitsRect& place, DialogBaseUnits base);

// Gives a dialog the fixed client size of its template.
void SizeDialog(QWidget& dialog, const DialogUnitsRect& size, DialogBaseUnits base);
