#pragma once

#include <optional>
#include <string>

#include "settings/app_settings.h"
#include "settings/column_table.h"

// What the main window's sequences need of a toolkit's window.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  virtual void SetExitCaption(const char* text) = 0;
  virtual void SetScanCaption(const char* text) = 0;
  virtual void SetColumnHeader(int column, const char* text, ColumnAlignment alignment) = 0;
  virtual void SetColumnWidth(int column, std::int32_t width) = 0;
  // Stores the list's widths when the user keeps his own.
  virtual void SaveColumnWidths() = 0;
  // Runs the options dialog until it closes: the options OK stored, or none
  // for Cancel.
  virtual std::optional<StoredOptions> RunOptionsDialog() = 0;
  virtual void Rescan() = 0;
};

// The captions and the relabelled headers in the settings' language.
void ApplyLanguage(MainWindowView& view, const AppSettings& settings);

// The widths the columns take, at the view's resolution.
void ApplyColumnWidths(MainWindowView& view, const AppSettings& settings, int dpi);

// The options command: the widths stored, the dialog, its choice taken into
// the settings (also when the store could not keep it), the new language, a
// rescan only when floppies or UNC names changed, then the widths again.
void RunOptionsCommand(MainWindowView& view, AppSettings& settings, int dpi);
