/*
 * Checks how settings are loaded from and saved to a registry key, using a registry held in
 * memory. Tests seed raw bytes or call the save functions, then compare both the settings object
 * and the bytes left in the key. LoadSettings fills the settings and may write default widths
 * back, while ReadStoredOptions and ReadWindowSize return what is stored. StoreOptions writes the
 * four option texts, and SaveColumnWidthsAndWindowSize the numbers. Several tests clear the
 * registry's writable flag to see what still works when nothing can be written.
 */
#include "settings/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/memory_registry.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ElementsAre;
using testing::IsEmpty;

// Adds no terminating NUL. Padded does that where a case needs it.
Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
// Lowest byte first, as the registry keeps a DWORD: 300 is 0x12C and becomes 2C 01 00 00.
Bytes Dword(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Gives fixed column widths to the save function, which asks its source for one column at a time.
class WidthsOfList : public ColumnWidthSource {
 public:
  explicit WidthsOfList(ColumnWidthArray widths) : widths_(widths) {}
  // at() throws for a column outside the array, so asking for one too many fails the test.
  std::int32_t ColumnWidth(int column) const override { return widths_.at(column); }

 private:
  ColumnWidthArray widths_;
};

// GoogleTest makes a new fixture for each test, so each begins with an empty registry and default
// settings.
class SettingsStore : public testing::Test {
 protected:
  // The subscript adds the key if it is absent. Tests that expect no key therefore look at
  // registry.keys itself and call neither this nor StoredData().
  MemoryRegistry::Key& Key() { return registry.keys[kSettingsKeyPath]; }
  // Puts bytes in place without going through the store, so type and length can be ones the store
  // would not write itself.
  void Seed(const std::string& name, std::uint32_t type, const Bytes& data) {
    registry.Seed(kSettingsKeyPath, name, type, data);
  }
  void SeedWidths(const ColumnWidthArray& widths) {
    for (int i = 0; i < kColumnCount; ++i) {
      Seed("spalte" + std::to_string(i), kRegistryDword, Dword(widths[i]));
    }
  }
  // Leaves out the value types, which are compared separately where they matter.
  std::map<std::string, Bytes> StoredData() {
    std::map<std::string, Bytes> data;
    for (const auto& [name, value] : Key().values) data[name] = value.data;
    return data;
  }

  MemoryRegistry registry;
  AppSettings settings;
};

TEST_F(SettingsStore, FirstStartWritesExactlyTheSixDefaultWidths) {
  LoadSettings(registry, settings);

  // Has to come before Key(), which would create the key it looks for.
  ASSERT_EQ(registry.keys.count(kSettingsKeyPath), 1u);
  EXPECT_EQ(Key().keyClass, "Volarik");
  // The whole map is compared, so an option text or a window size written on first start would
  // fail here.
  const std::map<std::string, Bytes> expected = {{"spalte0", Dword(90)}, {"spalte1", Dword(47)},
                                                 {"spalte2", Dword(30)}, {"spalte3", Dword(48)},
                                                 {"spalte4", Dword(48)}, {"spalte5", Dword(48)}};
  EXPECT_EQ(StoredData(), expected);
  for (const auto& [name, value] : Key().values) EXPECT_EQ(value.type, kRegistryDword) << name;
  EXPECT_EQ(settings.columnWidths, DefaultColumnWidths);
  EXPECT_EQ(settings.language, Language::German);
  EXPECT_EQ(settings.floppies, 0);
  EXPECT_EQ(settings.uncNames, 0);
  EXPECT_EQ(settings.customWidths, 0);
}

struct TextCase {
  const char* name;
  const char* valueName;
  Bytes data;
  // 1 or 0. For the language, 1 means English.
  std::int32_t readsAs;
};

// Fills up with NULs. A size below the text's length would cut the text, so each case gives a
// larger one.
Bytes Padded(const std::string& text, std::size_t size) {
  Bytes bytes = TextBytes(text);
  bytes.resize(size, 0);
  return bytes;
}

// Brings the four options to one number so that a single table can test them all. A name not
// listed falls through to the custom widths, which here is "spaltenbreite".
std::int32_t FlagOf(const StoredOptions& options, const std::string& valueName) {
  if (valueName == "sprache") return options.language == Language::English ? 1 : 0;
  if (valueName == "floppies") return options.floppies;
  if (valueName == "netznamen") return options.uncNames;
  return options.customWidths;
}

// SettingsStore is a plain fixture, so the parameter comes in through the separate interface
// class.
class OptionText : public SettingsStore, public testing::WithParamInterface<TextCase> {};

TEST_P(OptionText, IsOnOnlyForTheExactOnText) {
  const TextCase& c = GetParam();
  Seed(c.valueName, kRegistryString, c.data);
  // The same bytes are read by both routes, this one returning the options and LoadSettings
  // putting them into the settings.
  const StoredOptions stored = ReadStoredOptions(registry);
  LoadSettings(registry, settings);
  const StoredOptions loaded{settings.language, settings.floppies, settings.uncNames,
                             settings.customWidths};

  EXPECT_EQ(FlagOf(stored, c.valueName), c.readsAs);
  EXPECT_EQ(FlagOf(loaded, c.valueName), c.readsAs);
  // Compares all four options, so the three that were not seeded must agree between the two routes
  // too.
  EXPECT_EQ(stored, loaded);
}

// The text counts up to its first NUL or the end of the data, and case matters: "ein" followed by
// NUL and "x" is on, "Ein" and "eins" are off. Length has a limit as well: 400 bytes still read,
// while 401 with the same text count as off.
INSTANTIATE_TEST_SUITE_P(
    StoredBytes, OptionText,
    testing::Values(TextCase{"EinElevenBytes", "floppies", Padded("ein", 11), 1},
                    TextCase{"EinFourBytes", "netznamen", Padded("ein", 4), 1},
                    TextCase{"EinWithoutNul", "spaltenbreite", TextBytes("ein"), 1},
                    TextCase{"EinThenJunkAfterNul", "floppies", Bytes{'e', 'i', 'n', 0, 'x'}, 1},
                    TextCase{"EinCapitals", "floppies", Padded("EIN", 11), 0},
                    TextCase{"EinCapitalFirst", "netznamen", Padded("Ein", 11), 0},
                    TextCase{"Aus", "spaltenbreite", Padded("aus", 11), 0},
                    TextCase{"EinLonger", "floppies", Padded("eins", 11), 0},
                    TextCase{"Empty", "floppies", Bytes{}, 0},
                    TextCase{"EinOf400Bytes", "floppies", Padded("ein", 400), 1},
                    TextCase{"EinOf401BytesDoesNotRead", "floppies", Padded("ein", 401), 0},
                    TextCase{"EnglischElevenBytes", "sprache", Padded("englisch", 11), 1},
                    TextCase{"EnglischCapitalFirst", "sprache", Padded("Englisch", 11), 0},
                    TextCase{"EnglishInEnglish", "sprache", Padded("english", 11), 0},
                    TextCase{"EinForLanguage", "sprache", Padded("ein", 11), 0},
                    TextCase{"Deutsch", "sprache", Padded("deutsch", 11), 0}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(SettingsStore, ReadsOptionTextsWhateverTheirStoredType) {
  // Neither type is the string type, yet both texts are taken, so the type is not what decides.
  Seed("sprache", kRegistryDword, TextBytes("englisch"));
  Seed("floppies", 3, TextBytes("ein"));
  EXPECT_EQ(ReadStoredOptions(registry), (StoredOptions{Language::English, 1, 0, 0}));
}

TEST_F(SettingsStore, FailedReadsLeaveFlagsAsTheyWere) {
  settings.floppies = 1;
  Seed("floppies", 1, TextBytes("aus"));
  // With all widths stored, the load has no reason to fall back on default widths.
  SeedWidths({1, 2, 3, 4, 5, 6});
  LoadSettings(registry, settings);
  // An off-text does not clear a flag: load only ever sets flags.
  EXPECT_EQ(settings.floppies, 1);
}

TEST_F(SettingsStore, LoadsStoredWidths) {
  SeedWidths({100, 60, 40, 50, 51, 52});
  LoadSettings(registry, settings);
  EXPECT_EQ(settings.columnWidths, (ColumnWidthArray{100, 60, 40, 50, 51, 52}));
  // Widths that load properly are left in the registry as they were.
  EXPECT_EQ(StoredData().at("spalte0"), Dword(100));
}

// Six zeros count as no widths at all. The defaults go into memory and also back into the key, so
// the next load finds usable numbers.
TEST_F(SettingsStore, AllWidthsZeroGiveAndStoreTheDefaults) {
  SeedWidths({0, 0, 0, 0, 0, 0});
  LoadSettings(registry, settings);
  EXPECT_EQ(settings.columnWidths, DefaultColumnWidths);
  EXPECT_EQ(StoredData().at("spalte0"), Dword(90));
  EXPECT_EQ(StoredData().at("spalte5"), Dword(48));
}

TEST_F(SettingsStore, FirstWidthTooLongRewritesAllSixDefaults) {
  SeedWidths({100, 60, 40, 50, 51, 52});
  // Five bytes, one more than a DWORD holds, so this width cannot be read.
  Seed("spalte0", kRegistryString, TextBytes("breit"));
  LoadSettings(registry, settings);
  // The first width decides for all: the other five were readable, yet 60, 40 and the rest give
  // way to defaults.
  EXPECT_EQ(settings.columnWidths, DefaultColumnWidths);
  EXPECT_EQ(StoredData().at("spalte0"), Dword(90));
  EXPECT_EQ(StoredData().at("spalte3"), Dword(48));
  // The rewrite replaces the type along with the data, or the value would stay a string.
  EXPECT_EQ(Key().values.at("spalte0").type, kRegistryDword);
}

// A later width that does not read (too long, a string of 20 bytes) takes
// its column's default, never 0, which would hide the column for good.
TEST_F(SettingsStore, LaterWidthThatDoesNotReadTakesItsDefault) {
  SeedWidths({100, 60, 40, 50, 51, 52});
  // With parentheses this is five bytes of value 1. Braces would make two bytes, 5 and 1, which
  // fit in a DWORD.
  Seed("spalte2", kRegistryDword, Bytes(5, 1));
  Seed("spalte3", kRegistryString, TextBytes("zwanzig Bytes lang!"));
  LoadSettings(registry, settings);
  // Columns 2 and 3 get their defaults 30 and 48, and the widths after them are still read.
  EXPECT_EQ(settings.columnWidths, (ColumnWidthArray{100, 60, 30, 48, 51, 52}));
}

TEST_F(SettingsStore, ShortWidthReplacesOnlyTheLowBytes) {
  SeedWidths({100, 60, 40, 50, 51, 52});
  // Too short is treated unlike too long: one byte is accepted and gives 64, with the upper three
  // bytes zero, and not the column's default of 47.
  Seed("spalte1", kRegistryDword, Bytes{0x40});
  LoadSettings(registry, settings);
  EXPECT_EQ(settings.columnWidths[1], 0x40);
}

TEST_F(SettingsStore, WithoutWriteAccessLoadStillUsesTheDefaults) {
  // The load finds no widths and cannot store the defaults, which must not keep it from using
  // them.
  registry.writable = false;
  LoadSettings(registry, settings);
  EXPECT_EQ(settings.columnWidths, DefaultColumnWidths);
  EXPECT_THAT(registry.keys, IsEmpty());
}

TEST_F(SettingsStore, SaveColumnWidthsWritesNothingWithCustomWidthsOff) {
  settings.columnWidths = {1, 2, 3, 4, 5, 6};
  // Only exactly 1 turns custom widths on, so 2 and -1 count as off just like 0.
  for (const std::int32_t flag : {0, 2, -1}) {
    settings.customWidths = flag;
    SaveColumnWidthsAndWindowSize(registry, WidthsOfList({10, 20, 30, 40, 50, 60}), settings);
  }
  // Without a window size there is nothing to write, so not even an empty key may appear.
  EXPECT_THAT(registry.keys, IsEmpty());
  // The list's widths must not reach the settings in memory either.
  EXPECT_EQ(settings.columnWidths, (ColumnWidthArray{1, 2, 3, 4, 5, 6}));
}

TEST_F(SettingsStore, SaveColumnWidthsStoresTheListsWidths) {
  settings.customWidths = 1;
  // A width of 0 is saved as it is, and 300 needs more than one byte.
  SaveColumnWidthsAndWindowSize(registry, WidthsOfList({120, 20, 0, 40, 50, 300}), settings);
  EXPECT_EQ(settings.columnWidths, (ColumnWidthArray{120, 20, 0, 40, 50, 300}));
  EXPECT_EQ(StoredData(), (std::map<std::string, Bytes>{{"spalte0", Dword(120)},
                                                        {"spalte1", Dword(20)},
                                                        {"spalte2", Dword(0)},
                                                        {"spalte3", Dword(40)},
                                                        {"spalte4", Dword(50)},
                                                        {"spalte5", Dword(300)}}));
  // No load came before, so it is the save that creates the key, and it gives it the same class as
  // a first start does.
  EXPECT_EQ(Key().keyClass, "Volarik");
}

TEST_F(SettingsStore, SaveColumnWidthsWithoutWriteAccessStillKeepsThemInMemory) {
  registry.writable = false;
  settings.customWidths = 1;
  SaveColumnWidthsAndWindowSize(registry, WidthsOfList({11, 12, 13, 14, 15, 16}), settings);
  // The settings take the list's widths even though the registry refuses them.
  EXPECT_EQ(settings.columnWidths, (ColumnWidthArray{11, 12, 13, 14, 15, 16}));
  EXPECT_THAT(registry.keys, IsEmpty());
}

// The window's size goes with the widths, in one opening of the key; with
// custom widths off only the size is written.
TEST_F(SettingsStore, AWindowSizeIsStoredBesideTheWidthsAndReadBack) {
  EXPECT_EQ(ReadWindowSize(registry), std::nullopt);
  // Custom widths are still at their default of 0 here, so the six widths stay out of the key.
  SaveColumnWidthsAndWindowSize(registry, WidthsOfList({1, 2, 3, 4, 5, 6}), settings,
                                WindowSize{640, 300});
  EXPECT_EQ(StoredData(), (std::map<std::string, Bytes>{{"fensterbreite", Dword(640)},
                                                        {"fensterhoehe", Dword(300)}}));
  EXPECT_EQ(ReadWindowSize(registry), (WindowSize{640, 300}));
  settings.customWidths = 1;
  SaveColumnWidthsAndWindowSize(registry, WidthsOfList({1, 2, 3, 4, 5, 6}), settings,
                                WindowSize{700, 320});
  // Six widths and the two values of the window's size.
  EXPECT_EQ(StoredData().size(), 8u);
  EXPECT_EQ(StoredData().at("fensterhoehe"), Dword(320));
  // One opening for each of the two saves. The reads in between must not open the key for writing.
  EXPECT_EQ(registry.openedForWriting, 2);
}

TEST_F(SettingsStore, AWindowSizeWithAValueMissingOrNotAboveZeroIsNone) {
  // An empty height means that the value is missing. 0xFFFFFFFF is -1 as a signed number, so it is
  // not above zero.
  const std::vector<std::pair<Bytes, Bytes>> cases = {
      {Dword(640), {}}, {Dword(0), Dword(300)}, {Dword(640), Dword(0xFFFFFFFF)}};
  for (const auto& [width, height] : cases) {
    // Without this, the height of an earlier case would still be there for a later one.
    registry.keys.clear();
    Seed("fensterbreite", kRegistryDword, width);
    // Skipped altogether when empty, since a value without data would be a different case from a
    // missing value.
    if (!height.empty()) Seed("fensterhoehe", kRegistryDword, height);
    EXPECT_EQ(ReadWindowSize(registry), std::nullopt);
  }
}

TEST_F(SettingsStore, StoreOptionsWritesElevenByteStrings) {
  // These widths must not turn up in the key: StoreOptions is given only the options, and the map
  // below has just their four texts.
  settings.columnWidths = {1, 2, 3, 4, 5, 6};
  StoreOptions(registry, {Language::German, 1, 0, 1});
  EXPECT_EQ(StoredData(), (std::map<std::string, Bytes>{
                              {"sprache", {'d', 'e', 'u', 't', 's', 'c', 'h', 0, 0, 0, 0}},
                              {"floppies", {'e', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0}},
                              {"netznamen", {'a', 'u', 's', 0, 0, 0, 0, 0, 0, 0, 0}},
                              {"spaltenbreite", {'e', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0}}}));
  for (const auto& [name, value] : Key().values) EXPECT_EQ(value.type, kRegistryString) << name;

  // Overwrites the first set. "englisch" has eight letters and three NULs where "deutsch" had
  // seven and four, so the length stays eleven.
  StoreOptions(registry, {Language::English, 0, 1, 0});
  EXPECT_EQ(StoredData().at("sprache"), (Bytes{'e', 'n', 'g', 'l', 'i', 's', 'c', 'h', 0, 0, 0}));
  EXPECT_EQ(StoredData().at("netznamen"), (Bytes{'e', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SettingsStore, StoredOptionsReadBackAsStored) {
  // Mixes on and off, so that two flags stored under each other's names would show, except for the
  // last two, which are equal.
  const StoredOptions options{Language::English, 0, 1, 1};
  StoreOptions(registry, options);
  EXPECT_EQ(ReadStoredOptions(registry), options);
}

TEST_F(SettingsStore, WithoutWriteAccessTheStoredOptionsStay) {
  StoreOptions(registry, {Language::English, 0, 0, 0});
  // Cleared only after the first store, so there is something to keep.
  registry.writable = false;
  StoreOptions(registry, {Language::German, 1, 1, 1});
  // All four options differ from the refused ones or from their defaults as a set, so a partly
  // applied write would show. Reading works without write access.
  EXPECT_EQ(ReadStoredOptions(registry), (StoredOptions{Language::English, 0, 0, 0}));
}

TEST_F(SettingsStore, ReadStoredOptionsWithoutKeyReadsAllOff) {
  // A missing key gives the default options.
  EXPECT_EQ(ReadStoredOptions(registry), StoredOptions{});
  // Reading must not create the key, unlike a load on first start.
  EXPECT_THAT(registry.keys, IsEmpty());
}

}  // namespace
