// The asker: asks the mounts its caller put in the memory it shares with it
// (asking_area.h), reads or rewrites the file it names, and ends when every
// call has returned. It is a program of
// its own, started afresh for each asking, so that no state of its caller
// (threads, locks, a toolkit) comes with it.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/mounts/asking_work.h"
#include "platform/linux/registry_rewrite.h"

int main() {
  struct stat info {};
  if (::fstat(kAreaDescriptor, &info) != 0 ||
      static_cast<std::size_t>(info.st_size) < sizeof(AskingHeader)) {
    return 2;
  }
  void* memory = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ | PROT_WRITE,
                        MAP_SHARED, kAreaDescriptor, 0);
  if (memory == MAP_FAILED) return 2;
  auto& area = *static_cast<AskingHeader*>(memory);
  const std::uint64_t slotsEnd =
      sizeof(AskingHeader) + static_cast<std::uint64_t>(area.count) * sizeof(AskingSlot);
  if (area.magic != kAskingMagic || area.size != static_cast<std::uint64_t>(info.st_size) ||
      slotsEnd > area.size) {
    return 2;
  }
  ::close(kAreaDescriptor);
  const StatvfsFunction query = ::statvfs;
  // Calls that only other runs wait for are not this asker's to keep: it
  // ends, and they with it.
  AskEveryMount(
      area, nullptr, query, kTextDescriptor, [] { ::_exit(0); }, RewriteAsRequested);
  // No destructor or exit handler of a library runs: nothing is left to do.
  ::_exit(0);
}
