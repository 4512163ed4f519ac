#pragma once

#include <optional>
#include <string>

#include "columns/column_table.h"
#include "settings/app_settings.h"
#include "settings/registry.h"
#include "ui/process_state.h"

// What the main window's sequences need of a toolkit's window.
class DiskFreeView {
 public:
  virtual ~DiskFreeView() = default;
  virtual void SetExitCaption(const char* text) = 0;
  virtual void SetScanCaption(const char* text) = 0;
  // Makes the column, once, as the window opens.
  // Each list takes its own of the column's alignments.
  virtual void InsertColumn(int column, const char* header, const ColumnAlignments& alignments,
                            std::int32_t width) = 0;
  virtual void SetColumnHeader(int column, const char* text,
                               const ColumnAlignments& alignments) = 0;
  virtual void SetColumnWidth(int column, std::int32_t width) = 0;
  // Stores the list's widths when the user keeps his own, and the window's
  // size where the user can change it.
  virtual void SaveColumnWidthsAndWindowSize() = 0;
  // Runs the Config dialog until it closes: the options OK stored, or none
  // for Cancel.
  virtual std::optional<StoredOptions> RunConfigDialog() = 0;
  virtual void Rescan() = 0;
};

// What a main window does as it opens, before its first scan: the settings
// loaded, an empty bar, the columns with the widths they take at the view's
// resolution, and the captions and headers in the loaded language.
void OpenMainWindow(DiskFreeView& view, Registry& registry, ProcessState& state, int dpi);

// The captions and the relabelled headers in the settings' language.
void ApplyLanguage(DiskFreeView& view, const AppSettings& settings);

// The widths the columns take, at the view's resolution.
void ApplyColumnWidths(DiskFreeView& view, const AppSettings& settings, int dpi);

// The options command: the widths stored, the dialog, its choice taken into
// the settings (also when the store could not keep it), the new language, a
// rescan only when floppies or UNC names changed, then the widths again.
void RunConfigCommand(DiskFreeView& view, AppSettings& settings, int dpi);
