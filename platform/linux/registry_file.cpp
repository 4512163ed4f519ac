#include "platform/linux/registry_file.h"

#include "platform/linux/file_text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr const char* kHeader = "REGEDIT4";
constexpr const char* kRoot = "HKEY_LOCAL_MACHINE\\";

struct StoredValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// One logical line of the file (continuations joined); `name` is set for a
// value line that could be read, in the section it stands in.
struct Line {
  std::string text;
  std::string section;
  std::optional<std::string> name;
  StoredValue value;
};

bool SameSection(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) break;
    std::size_t digits = 0;
    unsigned value = 0;
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) && digits < 2) {
      value = value * 16 + static_cast<unsigned>(std::stoi(std::string(1, text[i]), nullptr, 16));
      ++i;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(value));
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size()) {
      if (text[i] != ',') return std::nullopt;
      ++i;
    }
  }
  return bytes;
}

// `"name"=data` with data "text", dword:N, hex:bytes or hex(T):bytes.
bool ParseValueLine(const std::string& text, std::string& name, StoredValue& value) {
  if (text.empty() || text[0] != '"') return false;
  std::size_t i = 1;
  name.clear();
  for (; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    name += text[i];
  }
  if (i >= text.size() || i + 1 >= text.size() || text[i + 1] != '=') return false;
  const std::string_view data = std::string_view(text).substr(i + 2);
  if (data.rfind("dword:", 0) == 0) {
    const std::string_view digits = data.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t number = 0;
    for (char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      number = number * 16 + static_cast<std::uint32_t>(std::stoi(std::string(1, c), nullptr, 16));
    }
    value.type = kRegistryDword;
    value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                  static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    return true;
  }
  std::string_view bytes;
  if (data.rfind("hex:", 0) == 0) {
    value.type = 3;  // REG_BINARY
    bytes = data.substr(4);
  } else if (data.rfind("hex(", 0) == 0) {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos || close == 4) return false;
    const std::string type(data.substr(4, close - 4));
    char* end = nullptr;
    value.type = static_cast<std::uint32_t>(std::strtoul(type.c_str(), &end, 16));
    if (*end != '\0') return false;
    bytes = data.substr(close + 2);
  } else if (data.size() >= 2 && data.front() == '"' && data.back() == '"') {
    value.type = kRegistryString;
    value.data.clear();
    for (std::size_t j = 1; j + 1 < data.size(); ++j) {
      if (data[j] == '\\' && j + 2 < data.size()) ++j;
      value.data.push_back(static_cast<std::uint8_t>(data[j]));
    }
    value.data.push_back(0);
    return true;
  } else {
    return false;
  }
  auto parsed = ParseHexBytes(bytes);
  if (!parsed) return false;
  value.data = std::move(*parsed);
  return true;
}

std::vector<Line> ParseDocument(const std::string& content) {
  std::vector<Line> lines;
  std::string section;
  std::string logical;
  bool continued = false;
  const auto finish = [&](const std::string& text) {
    Line line{text, section, std::nullopt, {}};
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
      section = text.substr(1, text.size() - 2);
      line.section = section;
    } else {
      std::string name;
      if (!section.empty() && ParseValueLine(text, name, line.value)) line.name = name;
    }
    lines.push_back(std::move(line));
  };
  for (std::size_t start = 0; start < content.size();) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string physical = content.substr(start, end - start);
    start = end + 1;
    if (!physical.empty() && physical.back() == '\r') physical.pop_back();
    if (continued) {
      const std::size_t start = physical.find_first_not_of(" \t");
      logical += start == std::string::npos ? "" : physical.substr(start);
    } else {
      logical = physical;
    }
    continued =
        !logical.empty() && logical.back() == '\\' && logical.find("=hex") != std::string::npos;
    if (continued) {
      logical.pop_back();
      continue;
    }
    finish(logical);
  }
  // A continuation cut off by the end of the file is no value.
  if (continued) lines.push_back({logical + "\\", section, std::nullopt, {}});
  return lines;
}

std::string EscapedName(const std::string& name) {
  std::string escaped;
  for (char c : name) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string FormatValueLine(const std::string& name, const StoredValue& value) {
  std::string line = "\"" + EscapedName(name) + "\"=";
  char buffer[16];
  if (value.type == kRegistryDword && value.data.size() == 4) {
    const std::uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                 (static_cast<std::uint32_t>(value.data[3]) << 24);
    std::snprintf(buffer, sizeof(buffer), "dword:%08x", number);
    return line + buffer;
  }
  std::snprintf(buffer, sizeof(buffer), "hex(%x):", value.type);
  line += buffer;
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(buffer, sizeof(buffer), i == 0 ? "%02x" : ",%02x", value.data[i]);
    line += buffer;
  }
  return line;
}

std::map<std::string, StoredValue> ValuesOfSection(const std::vector<Line>& lines,
                                                   const std::string& section, bool& found) {
  std::map<std::string, StoredValue> values;
  found = false;
  for (const Line& line : lines) {
    if (!SameSection(line.section, section)) continue;
    found = true;
    if (line.name) values[*line.name] = line.value;  // a later duplicate wins
  }
  return values;
}

class SnapshotKey : public RegistryKey {
 public:
  explicit SnapshotKey(std::map<std::string, StoredValue> values) : values_(std::move(values)) {}

  bool QueryValue(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                  std::uint32_t& size) override {
    const auto found = values_.find(name);
    if (found == values_.end() || found->second.data.size() > capacity) return false;
    const auto& data = found->second.data;
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    size = static_cast<std::uint32_t>(data.size());
    return true;
  }

  bool SetValue(const char*, std::uint32_t, const std::uint8_t*, std::uint32_t) override {
    return false;
  }

 private:
  std::map<std::string, StoredValue> values_;
};

bool WriteAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t result = ::write(descriptor, text.data() + written, text.size() - written);
    if (result <= 0) return false;
    written += static_cast<std::size_t>(result);
  }
  return true;
}

class FileKey : public RegistryKey {
 public:
  // The hook is copied: a key may outlive its store.
  FileKey(std::string path, std::string section, std::function<void(int)> onHalfWritten)
      : path_(std::move(path)),
        section_(std::move(section)),
        onHalfWritten_(std::move(onHalfWritten)) {}

  bool QueryValue(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                  std::uint32_t& size) override {
    bool found = false;
    SnapshotKey snapshot(ValuesOfSection(ParseDocument(ReadFileText(path_)), section_, found));
    return snapshot.QueryValue(name, buffer, capacity, size);
  }

  bool SetValue(const char* name, std::uint32_t type, const std::uint8_t* data,
                std::uint32_t size) override {
    // A planted link must not make the lock create or open another file.
    const int lock =
        ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return false;
    ::flock(lock, LOCK_EX);
    const bool written = Rewrite(name, {type, std::vector<std::uint8_t>(data, data + size)});
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return written;
  }

 private:
  bool Rewrite(const std::string& name, const StoredValue& value) {
    const std::optional<std::string> existing = ReadExistingFileText(path_);
    if (!existing) return false;
    std::vector<Line> lines = ParseDocument(*existing);
    if (lines.empty()) lines = {{kHeader, "", std::nullopt, {}}, {"", "", std::nullopt, {}}};
    const std::string newLine = FormatValueLine(name, value);

    bool replaced = false;
    std::optional<std::size_t> lastOfSection;
    for (std::size_t i = 0; i < lines.size();) {
      Line& line = lines[i];
      if (SameSection(line.section, section_) && line.name == name) {
        if (replaced) {
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        line.text = newLine;
        replaced = true;
      }
      // New values go after the section's header and values, never after a
      // damaged line that could run on into them.
      if (SameSection(line.section, section_) &&
          (line.name || (!line.text.empty() && line.text.front() == '['))) {
        lastOfSection = i;
      }
      ++i;
    }
    if (!replaced) {
      if (!lastOfSection) {
        if (!lines.back().text.empty()) lines.push_back({"", "", std::nullopt, {}});
        lines.push_back({"[" + section_ + "]", section_, std::nullopt, {}});
        lastOfSection = lines.size() - 1;
      }
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastOfSection + 1),
                   {newLine, section_, name, value});
    }

    std::string text;
    for (const Line& line : lines) text += line.text + "\n";
    return Replace(text);
  }

  // A store that is a link (a dotfiles folder) is written through to the
  // file it names; the temporary file is new and beside that file, so no
  // planted name can redirect the write.
  bool Replace(const std::string& text) {
    std::error_code error;
    const std::string target = std::filesystem::weakly_canonical(path_, error).string();
    if (error) return false;
    std::string temporary = target + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    const std::size_t half = text.size() / 2;
    bool ok = WriteAll(descriptor, text.substr(0, half));
    if (ok && onHalfWritten_) onHalfWritten_(descriptor);
    ok = ok && WriteAll(descriptor, text.substr(half)) && ::fsync(descriptor) == 0;
    ok = (::close(descriptor) == 0) && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    return true;
  }

  std::string path_;
  std::string section_;
  std::function<void(int)> onHalfWritten_;
};

}  // namespace

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {}

std::string RegistryFile::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : ".") + "/.config";
  }
  return base + "/volarik/registry.reg";
}

std::unique_ptr<RegistryKey> RegistryFile::OpenForReading(const char* path) {
  bool found = false;
  auto values =
      ValuesOfSection(ParseDocument(ReadFileText(path_)), kRoot + std::string(path), found);
  if (!found) return nullptr;
  return std::make_unique<SnapshotKey>(std::move(values));
}

// The key class is a Windows notion that the file does not keep.
std::unique_ptr<RegistryKey> RegistryFile::OpenForWriting(const char* path, const char*) {
  std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (::access(folder.c_str(), W_OK) != 0) return nullptr;
  return std::make_unique<FileKey>(path_, kRoot + std::string(path), onHalfWritten);
}
