#pragma once

#include <cstdint>

#include "settings/app_settings.h"

// The widths of the drive list's columns in a view `available` pixels wide
// when they fit their contents: the figure columns always as wide as their
// widest cell, the mount column the width that is left (never less than
// its `least`); when even that does not fit, the name column and then the
// format column give up what is missing, down to their `least`.
ColumnWidthArray FitColumnsToView(const ColumnWidthArray& contents, std::int32_t available,
                                  const ColumnWidthArray& least);
