/*
 * Reads small regular files whole, keeping a missing file (an empty text) apart from one that
 * cannot be read (no value); ReadFileText gives "" for both.
 */
#include "platform/linux/file_text.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> ReadExistingFileText(const std::string& path, long largest) {
  std::string text;
  // Not blocking: opening a FIFO must not wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    if (errno == ENOENT) return text;
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > largest) {
    ::close(descriptor);
    return std::nullopt;
  }
  char buffer[8192];
  ssize_t count = 0;
  // Files in /proc report a size of 0 whatever they hold, so the size check above does not bound
  // them: the loop stops by itself once the text has passed the limit.
  while (text.size() <= static_cast<std::size_t>(largest) &&
         (count = ::read(descriptor, buffer, sizeof(buffer))) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  if (count < 0 || text.size() > static_cast<std::size_t>(largest)) return std::nullopt;
  return text;
}

std::string ReadFileText(const std::string& path, long largest) {
  return ReadExistingFileText(path, largest).value_or(std::string{});
}
