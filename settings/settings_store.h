#pragma once

#include <optional>

#include "settings/app_settings.h"
#include "settings/registry.h"

inline constexpr const char* kSettingsKeyPath = "SOFTWARE\\Merrow Software\\Volarik";
inline constexpr const char* kSettingsKeyClass = "Volarik";

// Where SaveColumnWidthsAndWindowSize takes the current widths from: the drive table,
// which answers 0 for a column it does not have.
class ColumnWidthSource {
 public:
  virtual ~ColumnWidthSource() = default;
  virtual std::int32_t ColumnWidth(int column) const = 0;
};

// Once at start-up. Writes every column's default width when "spalte0" is
// missing or when all the widths read as 0.
void LoadSettings(Registry& registry, AppSettings& settings);

// A resizable window's size in its own pixels, kept beside the options; a
// window of the template's size stores none.
struct WindowSize {
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const WindowSize&) const = default;
};

// The stored size; none when either value is missing or not above 0.
std::optional<WindowSize> ReadWindowSize(Registry& registry);

// With custom widths on, stores the list's widths and keeps them in
// `settings`, also when the store cannot be written; with a window size,
// stores that too, in the same write.
void SaveColumnWidthsAndWindowSize(Registry& registry, const ColumnWidthSource& list,
                                   AppSettings& settings,
                                   const std::optional<WindowSize>& windowSize = std::nullopt);

// Stores the window's size alone.
void SaveWindowSize(Registry& registry, const WindowSize& size);

// The four options as the store holds them, not as `AppSettings` does; the
// language `unstored` where the store holds none.
StoredOptions ReadStoredOptions(Registry& registry, Language unstored = Language::German);

// Writes all four options; the caller takes them into the running settings
// whatever became of the writes.
void StoreOptions(Registry& registry, const StoredOptions& options);
