#include "platform/linux/registry_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/linux/file_text.h"
#include "platform/linux/registry_file.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

bool WriteAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t result = ::write(descriptor, text.data() + written, text.size() - written);
    if (result <= 0) return false;
    written += static_cast<std::size_t>(result);
  }
  return true;
}

// The temporary files of rewrites that died before their rename (the file's
// name, a dot and six characters of mkostemp), which no writer holds while
// this one holds the lock; only the user's own files go.
void RemoveLeftOverRewrites(const std::string& path) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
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

// A store that is a link (a dotfiles folder) is written through to the file
// it names, which keeps its mode; a file of another user is not taken over.
// The temporary file is new and beside that file, so no planted name can
// redirect the write.
std::optional<std::string> Replace(const std::string& path, const std::string& text,
                                   const std::function<void(int)>& onHalfWritten) {
  std::error_code error;
  const std::string target = std::filesystem::weakly_canonical(path, error).string();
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
  if (ok && onHalfWritten) onHalfWritten(descriptor);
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

}  // namespace

std::optional<std::string> RewriteRegistryFile(const std::string& path, const std::string& section,
                                               const RegistryValues& values,
                                               const std::function<void(int)>& onHalfWritten) {
  // A planted link must not make the lock create or open another file.
  const int lock =
      ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return "its lock cannot be taken: " + Reason(errno);
  ::flock(lock, LOCK_EX);
  std::optional<std::string> failed;
  RemoveLeftOverRewrites(path);
  const std::optional<std::string> existing = ReadExistingFileText(path, RegistryFile::kLargest);
  if (!existing) {
    failed = RegistryFile::Unreadable();
  } else {
    failed = Replace(path, WithValues(ParseDocument(*existing), section, values), onHalfWritten);
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return failed;
}

std::optional<std::string> PrepareFolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (::access(folder.c_str(), W_OK) != 0) return "its folder cannot be written: " + Reason(errno);
  return std::nullopt;
}

std::string RewriteRequest(const std::string& section, const RegistryValues& values) {
  return WithValues(ParseDocument({}), section, values);
}

std::string RewriteAsRequested(const char* path, const char* request) {
  const RegistryDocument document = ParseDocument(request);
  if (document.sections.size() < 2) return Reason(EINVAL);
  RegistryValues values;
  for (const DocumentLine& line : document.lines) {
    if (line.section == 1 && line.name) values.emplace_back(*line.name, line.value);
  }
  std::optional<std::string> failed = PrepareFolderOf(path);
  if (!failed) failed = RewriteRegistryFile(path, document.sections[1], values);
  return failed.value_or(std::string());
}
