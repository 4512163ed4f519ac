#pragma once

#include "settings/app_settings.h"
#include "settings/interface_text.h"

// The drive table's six columns, as every view of it shows them.
enum class ColumnAlignment { Left, Centre, Right };

struct ColumnDefinition {
  InterfaceText header;
  ColumnAlignment alignment;
};

inline constexpr ColumnDefinition kColumns[kColumnCount] = {
    {InterfaceText::HeaderName, ColumnAlignment::Centre},
    {InterfaceText::HeaderFormat, ColumnAlignment::Left},
    {InterfaceText::HeaderDrive, ColumnAlignment::Left},
    {InterfaceText::HeaderTotal, ColumnAlignment::Right},
    {InterfaceText::HeaderUsed, ColumnAlignment::Right},
    {InterfaceText::HeaderFree, ColumnAlignment::Right},
};

// Columns 0 and 1 read the same in both languages.
inline constexpr int kFirstRelabelledColumn = 2;
