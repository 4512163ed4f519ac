#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "columns/column_table.h"
#include "survey/table_recorder.h"

// What a drive table can be ordered by: a column each, and the used share.
enum class SortKey { Name, Type, Drive, Total, Used, Free, Usage };

// The key's name as a user types it: "name", "type", "drive", "total",
// "used", "free" or "usage"; none for any other text.
std::optional<SortKey> SortKeyNamed(std::string_view name);

// The key a click on a column's header sorts by.
SortKey SortKeyOfColumn(Column column);

// The order of a scan's rows by `key`, as indices into its rows: texts
// compared without regard to ASCII case, then byte by byte; figures as the
// numbers they are (kilobytes, the used share); a drive without figures
// after every drive with figures, in either direction; rows that tie in
// their table order; the sum row last whatever the direction.
// Figures are those of the rows' kept drives.
std::vector<int> SortedRowOrder(const TableRecorder& table, SortKey key, bool descending);

// Puts the table's rows in the order SortedRowOrder gives.
void SortTableRows(TableRecorder& table, SortKey key, bool descending);
