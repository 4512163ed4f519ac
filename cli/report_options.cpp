/*
 * Turns the command line into ReportOptions in one pass over the arguments, then checks the chosen
 * types against each other. Names recognises an option that takes a value, ValueOf fetches the
 * value and may use up the next argument, and AddTypes splits and checks a type list. The first
 * mistake ends the parse with its message in `error`.
 */
#include "cli/report_options.h"

#include <algorithm>

namespace {

// The value of an option that takes one: "-tVALUE", "-t VALUE",
// "--name=VALUE" or "--name VALUE".
std::optional<std::string> ValueOf(int argc, char** argv, int& i, const char* shortName,
                                   const char* longName) {
  const std::string option = argv[i];
  const std::string longForm = std::string("--") + longName;
  // "--type=" gives an empty value, not a missing one; AddTypes then refuses it.
  if (option.rfind(longForm + "=", 0) == 0) return option.substr(longForm.size() + 1);
  if (shortName != nullptr && option.size() > 2 && option.compare(0, 2, shortName) == 0) {
    return option.substr(2);
  }
  // Moves the caller's loop index too, so that the value is not parsed again as a path or option.
  if (i + 1 < argc) return std::string(argv[++i]);
  return std::nullopt;
}

bool Names(const std::string& option, const char* shortName, const char* longName) {
  const std::string longForm = std::string("--") + longName;
  // With a short name any ending matches, as in "-text4"; a long name must end there or go on with
  // "=", so "--types" is unknown.
  return option == longForm || option.rfind(longForm + "=", 0) == 0 ||
         (shortName != nullptr && option.compare(0, 2, shortName) == 0);
}

// "ext4,xfs" is two types, as the options were given twice.
bool AddTypes(const std::string& list, std::vector<std::string>& types, std::string& error) {
  // `<=` lets a trailing comma yield an empty last word, which is refused: "ext4," gives "ext4",
  // then start = 5 equals the size and the word is "".
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string type = list.substr(start, end - start);
    if (!IsTypeWord(type)) {
      error = "'" + list +
              "' is no type: a type is a word such as ext4, tmpfs, NTFS or network (see --help)";
      return false;
    }
    types.push_back(type);
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<ReportOptions> ParseReportOptions(int argc, char** argv, std::string& error) {
  ReportOptions options;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // A lone "-" and an empty argument count as paths, and after "--" so does "-x".
    if (optionsEnd || option == "-" || option.empty() || option[0] != '-') {
      options.paths.push_back(option);
    } else if (option == "--") {
      optionsEnd = true;
    } else if (option == "--json") {
      options.json = true;
    } else if (option == "--english") {
      options.english = true;
    } else if (option == "--floppies") {
      options.floppies = true;
    } else if (option == "--unc") {
      options.unc = true;
    } else if (option == "--help") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (Names(option, "-t", "type") || Names(option, "-x", "exclude-type")) {
      const bool shown = Names(option, "-t", "type");
      const auto value =
          ValueOf(argc, argv, i, shown ? "-t" : "-x", shown ? "type" : "exclude-type");
      if (!value) {
        error = "option '" + option + "' needs a type (see --help)";
        return std::nullopt;
      }
      if (!AddTypes(*value, shown ? options.types.shown : options.types.excluded, error)) {
        return std::nullopt;
      }
    } else if (Names(option, nullptr, "sort")) {
      const auto value = ValueOf(argc, argv, i, nullptr, "sort");
      if (!value) {
        error = "option '" + option + "' needs a key (see --help)";
        return std::nullopt;
      }
      options.sort = SortKeyNamed(*value);
      if (!options.sort) {
        error = "unknown sort key '" + *value +
                "': one of name, type, drive, total, used, free, usage (see --help)";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + option + "' (see --help)";
      return std::nullopt;
    }
  }
  // Checked after the loop, so the order of the options does not matter. Case does not either: -t
  // EXT4 with -x ext4 is refused.
  for (const std::string& type : options.types.shown) {
    const auto& excluded = options.types.excluded;
    if (std::any_of(excluded.begin(), excluded.end(),
                    [&type](const std::string& left) { return SameType(type, left); })) {
      error = "type '" + type + "' both shown (-t) and left out (-x)";
      return std::nullopt;
    }
  }
  return options;
}
