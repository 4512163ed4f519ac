/*
 * Runs the main window's sequences through an abstract view, so that no toolkit code is needed
 * here. Opening loads the settings first, because both the language and the widths come from them.
 * The options command keeps a copy of the old settings to decide on a rescan.
 */
#include "ui/main_window.h"

#include "settings/settings_store.h"
#include "ui/main_window_rules.h"

namespace {

constexpr auto kColumnHeaders = kEachColumn<&ColumnDefinition::header>;
constexpr auto kColumnAlignments = kEachColumn<&ColumnDefinition::alignments>;

}  // namespace

void OpenMainWindow(DiskFreeView& view, Registry& registry, ProcessState& state, int dpi) {
  LoadSettings(registry, state.settings);
  state.totals = UsageTotals{};
  const ColumnWidthArray widths = ColumnWidthsToApply(state.settings, dpi);
  for (int column = 0; column < kColumnCount; ++column) {
    view.InsertColumn(column, LookupText(kColumnHeaders[column], state.settings.language),
                      kColumnAlignments[column], widths[column]);
  }
  // The loop has given every column its header; this sets the button captions and repeats the
  // headers from kFirstRelabelledColumn on.
  ApplyLanguage(view, state.settings);
}

void ApplyLanguage(DiskFreeView& view, const AppSettings& settings) {
  const Language language = settings.language;
  view.SetExitCaption(LookupText(InterfaceText::ExitButton, language));
  view.SetScanCaption(LookupText(InterfaceText::DetermineButton, language));
  for (int column = kFirstRelabelledColumn; column < kColumnCount; ++column) {
    view.SetColumnHeader(column, LookupText(kColumnHeaders[column], language),
                         kColumnAlignments[column]);
  }
}

void ApplyColumnWidths(DiskFreeView& view, const AppSettings& settings, int dpi) {
  const ColumnWidthArray widths = ColumnWidthsToApply(settings, dpi);
  for (int column = 0; column < kColumnCount; ++column) view.SetColumnWidth(column, widths[column]);
}

void RunConfigCommand(DiskFreeView& view, AppSettings& settings, int dpi) {
  // A full copy, as `settings` is changed in place below and the two are compared afterwards.
  const AppSettings before = settings;
  view.SaveColumnWidthsAndWindowSize();
  if (const std::optional<StoredOptions> chosen = view.RunConfigDialog()) {
    // Assigns only the StoredOptions part; the other members of the settings stay as they are.
    static_cast<StoredOptions&>(settings) = *chosen;
  }
  ApplyLanguage(view, settings);
  if (OptionsNeedRescan(before, settings)) view.Rescan();
  // Needed without a rescan too: ticking or unticking custom widths switches between the user's
  // widths and the defaults.
  ApplyColumnWidths(view, settings, dpi);
}
