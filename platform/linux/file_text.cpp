#include "platform/linux/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string ReadFileText(const std::string& path) {
  std::string text;
  // Not blocking: opening a FIFO must not wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return text;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size > kLargestFileText) {
    ::close(descriptor);
    return text;
  }
  char buffer[8192];
  while (text.size() <= static_cast<std::size_t>(kLargestFileText)) {
    const ssize_t count = ::read(descriptor, buffer, sizeof(buffer));
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  if (text.size() > static_cast<std::size_t>(kLargestFileText)) text.clear();
  ::close(descriptor);
  return text;
}
