#include "platform/linux/registry_file.h"

#include "platform/linux/file_text.h"
#include "settings/registry_document.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE\\";
constexpr long kLargestStore = RegistryFile::kLargest;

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

// What a write could not do, for the store to say.
using FailureRecord = std::shared_ptr<std::optional<std::string>>;

// The values set through the key are written at once when it closes: one
// rewrite for all of them, under the lock, through a new file and a rename,
// so that a store has all of them or none.
class FileKey : public RegistryKey {
 public:
  // The writer is copied: a key may outlive its store.
  FileKey(std::string path, std::string section, RegistryFile::Writer writer, FailureRecord failure)
      : path_(std::move(path)),
        section_(std::move(section)),
        writer_(std::move(writer)),
        failure_(std::move(failure)) {}
  FileKey(const FileKey&) = delete;
  FileKey& operator=(const FileKey&) = delete;
  ~FileKey() override {
    if (pending_.empty()) return;
    if (const std::optional<std::string> failed = writer_(path_, section_, pending_)) {
      *failure_ = path_ + ": " + *failed;
    }
  }

  bool QueryValue(const char* name, std::uint8_t* buffer, std::uint32_t capacity,
                  std::uint32_t& size) override {
    bool found = false;
    SnapshotKey snapshot(
        ValuesOfSection(ParseDocument(ReadFileText(path_, kLargestStore)), section_, found));
    return snapshot.QueryValue(name, buffer, capacity, size);
  }

  bool SetValue(const char* name, std::uint32_t type, const std::uint8_t* data,
                std::uint32_t size) override {
    StoredValue value{type, std::vector<std::uint8_t>(data, data + size)};
    for (auto& [pendingName, pendingValue] : pending_) {
      if (pendingName == name) {
        pendingValue = std::move(value);
        return true;
      }
    }
    pending_.emplace_back(name, std::move(value));
    return true;
  }

 private:
  std::string path_;
  std::string section_;
  RegistryFile::Writer writer_;
  FailureRecord failure_;
  RegistryValues pending_;
};

// The user's home as the password file has it; empty where it names none.
// Read here, not asked of the name service: the report is linked
// statically, and could load a service's module only from a C library of
// the very version it was built with.
std::string HomeInPasswordFile(uid_t user) {
  std::FILE* file = std::fopen("/etc/passwd", "re");
  if (file == nullptr) return {};
  std::string home;
  while (const passwd* entry = ::fgetpwent(file)) {
    // A name with "+" or "-" brings in or leaves out other sources' users,
    // its empty numbers read as root's: never the user's own entry.
    if (entry->pw_uid != user || entry->pw_name[0] == '+' || entry->pw_name[0] == '-') continue;
    if (entry->pw_dir != nullptr) home = entry->pw_dir;
    break;
  }
  std::fclose(file);
  return home;
}

}  // namespace

std::string RegistryFile::Unreadable() {
  return "it cannot be read, or is larger than " + std::to_string(kLargestMiB) + " MiB";
}

RegistryFile::RegistryFile(std::string path, TextReader reader, Writer writer)
    : path_(std::move(path)),
      reader_(std::move(reader)),
      writer_(std::move(writer)),
      failure_(std::make_shared<std::optional<std::string>>()) {}

std::string RegistryFile::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/volarik/registry.reg";
  // Never the current folder: without HOME, the user's home in the
  // password file.
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr && home[0] == '/' ? home : "";
  if (base.empty()) base = HomeInPasswordFile(::geteuid());
  return (base.empty() ? std::string("/") : base) + "/.config/volarik/registry.reg";
}

void RegistryFile::ReadAheadUntilWritten(std::function<Text()> readAhead) {
  readAhead_ = std::move(readAhead);
  textReadAhead_.reset();
}

std::unique_ptr<RegistryKey> RegistryFile::OpenForReading(const char* path) {
  Text read;
  if (readAhead_) {
    if (!textReadAhead_) textReadAhead_ = readAhead_();
    read = *textReadAhead_;
  } else if (reader_) {
    read = reader_(path_);
  } else {
    read.text = ReadExistingFileText(path_, kLargestStore);
    read.failure = RegistryFile::Unreadable();
  }
  if (!read.text) {
    *failure_ = path_ + ": " + read.failure;
    return nullptr;
  }
  bool found = false;
  auto values = ValuesOfSection(ParseDocument(*read.text), kRoot + std::string(path), found);
  if (!found) return nullptr;
  return std::make_unique<SnapshotKey>(std::move(values));
}

// The key class is a Windows notion that the file does not keep.
// A writer of the store's own makes the folder itself: opening the key
// then touches no file system.
std::unique_ptr<RegistryKey> RegistryFile::OpenForWriting(const char* path, const char*) {
  // What is written is read from the file again.
  ReadAheadUntilWritten({});
  Writer writer = writer_;
  if (!writer) {
    if (const std::optional<std::string> failed = PrepareFolderOf(path_)) {
      *failure_ = path_ + ": " + *failed;
      return nullptr;
    }
    writer = [hook = onHalfWritten](const std::string& file, const std::string& section,
                                    const RegistryValues& values) {
      return RewriteRegistryFile(file, section, values, hook);
    };
  }
  return std::make_unique<FileKey>(path_, kRoot + std::string(path), std::move(writer), failure_);
}

std::optional<std::string> RegistryFile::TakeFailure() {
  std::optional<std::string> failure = std::move(*failure_);
  failure_->reset();
  return failure;
}
