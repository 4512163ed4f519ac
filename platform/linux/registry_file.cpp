#include "platform/linux/registry_file.h"

#include "platform/linux/file_text.h"
#include "settings/registry_document.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

bool WriteAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t result = ::write(descriptor, text.data() + written, text.size() - written);
    if (result <= 0) return false;
    written += static_cast<std::size_t>(result);
  }
  return true;
}

// What a write could not do, for the store to say.
using FailureRecord = std::shared_ptr<std::optional<std::string>>;

std::string Reason(int error) { return std::strerror(error); }

// The values set through the key are written at once when it closes: one
// rewrite for all of them, under the lock, through a new file and a rename,
// so that a store has all of them or none.
class FileKey : public RegistryKey {
 public:
  // The hook is copied: a key may outlive its store.
  FileKey(std::string path, std::string section, std::function<void(int)> onHalfWritten,
          FailureRecord failure)
      : path_(std::move(path)),
        section_(std::move(section)),
        onHalfWritten_(std::move(onHalfWritten)),
        failure_(std::move(failure)) {}
  FileKey(const FileKey&) = delete;
  FileKey& operator=(const FileKey&) = delete;
  ~FileKey() override {
    if (pending_.empty()) return;
    if (const std::optional<std::string> failed = Commit()) *failure_ = path_ + ": " + *failed;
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
  // Nothing, or why the file was left as it was.
  std::optional<std::string> Commit() {
    // A planted link must not make the lock create or open another file.
    const int lock =
        ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return "its lock cannot be taken: " + Reason(errno);
    ::flock(lock, LOCK_EX);
    std::optional<std::string> failed;
    RemoveLeftOverRewrites();
    const std::optional<std::string> existing = ReadExistingFileText(path_, kLargestStore);
    if (!existing) {
      failed = RegistryFile::Unreadable();
    } else {
      failed = Replace(WithValues(ParseDocument(*existing), section_, pending_));
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return failed;
  }

  // The temporary files of rewrites that died before their rename (the
  // file's name, a dot and six characters of mkostemp), which no writer
  // holds while this one holds the lock; only the user's own files go.
  void RemoveLeftOverRewrites() const {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path_, error);
    if (error) return;
    const std::string prefix = target.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
      const std::string name = entry.path().filename().string();
      if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
          !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
        continue;
      }
      struct stat file {};
      if (::lstat(entry.path().c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
          file.st_uid == ::geteuid()) {
        ::unlink(entry.path().c_str());
      }
    }
  }

  // A store that is a link (a dotfiles folder) is written through to the
  // file it names, which keeps its mode; a file of another user is not
  // taken over. The temporary file is new and beside that file, so no
  // planted name can redirect the write.
  std::optional<std::string> Replace(const std::string& text) {
    std::error_code error;
    const std::string target = std::filesystem::weakly_canonical(path_, error).string();
    if (error) return Reason(error.value());
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && existing.st_uid != ::geteuid()) return "it belongs to another user";
    std::string temporary = target + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return Reason(errno);
    const std::size_t half = text.size() / 2;
    bool ok = !exists || ::fchmod(descriptor, existing.st_mode & 07777) == 0;
    ok = ok && WriteAll(descriptor, text.substr(0, half));
    if (ok && onHalfWritten_) onHalfWritten_(descriptor);
    ok = ok && WriteAll(descriptor, text.substr(half)) && ::fsync(descriptor) == 0;
    const int writeError = errno;
    ok = (::close(descriptor) == 0) && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
      const int error = ok ? errno : writeError;
      ::unlink(temporary.c_str());
      return Reason(error != 0 ? error : EIO);
    }
    return std::nullopt;
  }

  std::string path_;
  std::string section_;
  std::function<void(int)> onHalfWritten_;
  FailureRecord failure_;
  std::vector<std::pair<std::string, StoredValue>> pending_;
};

}  // namespace

std::string RegistryFile::Unreadable() {
  return "it cannot be read, or is larger than " + std::to_string(kLargestMiB) + " MiB";
}

RegistryFile::RegistryFile(std::string path, TextReader reader)
    : path_(std::move(path)),
      reader_(std::move(reader)),
      failure_(std::make_shared<std::optional<std::string>>()) {}

std::string RegistryFile::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/volarik/registry.reg";
  // Never the current folder: without HOME, the user's home as the system
  // knows it.
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr && home[0] == '/' ? home : "";
  if (base.empty()) {
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr) {
      base = user->pw_dir;
    }
  }
  return (base.empty() ? std::string("/") : base) + "/.config/volarik/registry.reg";
}

std::unique_ptr<RegistryKey> RegistryFile::OpenForReading(const char* path) {
  Text read;
  if (reader_) {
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
std::unique_ptr<RegistryKey> RegistryFile::OpenForWriting(const char* path, const char*) {
  std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (::access(folder.c_str(), W_OK) != 0) {
    *failure_ = path_ + ": its folder cannot be written: " + Reason(errno);
    return nullptr;
  }
  return std::make_unique<FileKey>(path_, kRoot + std::string(path), onHalfWritten, failure_);
}

std::optional<std::string> RegistryFile::TakeFailure() {
  std::optional<std::string> failure = std::move(*failure_);
  failure_->reset();
  return failure;
}
