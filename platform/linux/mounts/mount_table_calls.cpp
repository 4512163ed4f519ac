#include "platform/linux/mounts/mount_table_calls.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/linux/mounts/mount_text.h"

namespace {

// The C library's headers may be older than the calls; their numbers are
// the same on most architectures.
#ifdef SYS_statmount
constexpr long kStatMount = SYS_statmount;
#else
constexpr long kStatMount = 457;
#endif
#ifdef SYS_listmount
constexpr long kListMount = SYS_listmount;
#else
constexpr long kListMount = 458;
#endif

// What both calls are asked (the kernel's first form of it).
struct MountRequest {
  std::uint32_t size = sizeof(MountRequest);
  std::uint32_t spare = 0;
  std::uint64_t mountId = 0;
  // statmount: the fields asked; listmount: the last id already listed.
  std::uint64_t parameter = 0;
};
static_assert(sizeof(MountRequest) == 24);

// The fixed part of statmount's answer; the texts follow it, each at its
// offset into them and ended by a zero.
struct MountStatus {
  std::uint32_t size;
  std::uint32_t options;
  std::uint64_t mask;  // the fields answered
  std::uint32_t deviceMajor;
  std::uint32_t deviceMinor;
  std::uint64_t magic;
  std::uint32_t superFlags;
  std::uint32_t type;
  std::uint64_t uniqueId;
  std::uint64_t uniqueParentId;
  std::uint32_t id;  // the ids of /proc/self/mountinfo
  std::uint32_t parentId;
  std::uint64_t propagationFields[5];
  std::uint32_t root;
  std::uint32_t point;
  std::uint64_t namespaceId;
  std::uint32_t subtype;
  std::uint32_t source;
  std::uint32_t optionArrays[4];
  std::uint64_t supportedMask;  // the fields this kernel can answer
  std::uint64_t spare[45];
};
static_assert(sizeof(MountStatus) == 512);

constexpr std::uint64_t kWholeNamespace = ~std::uint64_t{0};
constexpr std::uint64_t kDevice = 0x1;
constexpr std::uint64_t kIds = 0x2;
constexpr std::uint64_t kRoot = 0x8;
constexpr std::uint64_t kPoint = 0x10;
constexpr std::uint64_t kType = 0x20;
constexpr std::uint64_t kOptions = 0x80;
constexpr std::uint64_t kSubtype = 0x100;
constexpr std::uint64_t kSource = 0x200;
constexpr std::uint64_t kSupported = 0x1000;
// An entry's fields, and whether the kernel can answer each: a subtype or
// source it leaves out is then one the mount has not.
constexpr std::uint64_t kEntryFields =
    kDevice | kIds | kRoot | kPoint | kType | kSubtype | kSource | kSupported;
// Without one of these the mount is out of the process's reach (as the
// text table leaves it out).
constexpr std::uint64_t kReachable = kDevice | kIds | kRoot | kPoint | kType;

// An answer's first room, grown while an answer does not fit, up to the
// largest: two paths and the options of a mount fit many times.
constexpr std::size_t kFirstAnswer = 4096;
constexpr std::size_t kLargestAnswer = std::size_t{1} << 24;
// Mounts asked by one thread at a time, and the least to pay for a thread.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kMountsPerThread = 128;
constexpr std::size_t kMostThreads = 8;
// A helper's stack: it holds no more than a few calls' frames.
constexpr std::size_t kHelperStack = std::size_t{256} << 10;

// Every mount's unique id, in the namespace's order.
std::optional<std::vector<std::uint64_t>> MountIds() {
  constexpr std::size_t kBatch = 4096;
  std::vector<std::uint64_t> ids;
  for (;;) {
    const std::size_t listed = ids.size();
    const MountRequest request{.mountId = kWholeNamespace,
                               .parameter = listed == 0 ? 0 : ids[listed - 1]};
    ids.resize(listed + kBatch);
    const long got = ::syscall(kListMount, &request, ids.data() + listed, kBatch, 0);
    if (got < 0) return std::nullopt;
    ids.resize(listed + static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < kBatch) return ids;
  }
}

// A mount's `fields` into `answer`; 0, or the call's error.
int Ask(std::uint64_t mountId, std::uint64_t fields, std::vector<std::uint64_t>& answer) {
  const MountRequest request{.mountId = mountId, .parameter = fields};
  for (;;) {
    if (::syscall(kStatMount, &request, answer.data(), answer.size() * sizeof(answer[0]), 0) == 0) {
      return 0;
    }
    const int error = errno;
    if (error != EOVERFLOW || answer.size() * sizeof(answer[0]) >= kLargestAnswer) return error;
    answer.resize(answer.size() * 2);
  }
}

enum class Outcome { Listed, Unlisted, Failed };

Outcome ReadEntry(std::uint64_t mountId, std::vector<std::uint64_t>& answer, MountEntry& entry) {
  // ENOENT: unmounted since it was listed.
  const auto outcome = [](int error) {
    return error == ENOENT ? Outcome::Unlisted : error != 0 ? Outcome::Failed : Outcome::Listed;
  };
  if (const int error = Ask(mountId, kEntryFields, answer); error != 0) return outcome(error);
  MountStatus status;
  std::memcpy(&status, answer.data(), sizeof(status));
  if ((status.mask & kSupported) == 0 || (status.supportedMask & kEntryFields) != kEntryFields) {
    return Outcome::Failed;
  }
  if ((status.mask & kReachable) != kReachable) return Outcome::Unlisted;
  const char* texts = reinterpret_cast<const char*>(answer.data()) + sizeof(status);
  const auto text = [&](std::uint64_t field, std::uint32_t offset) {
    return (status.mask & field) != 0 ? std::string(texts + offset) : std::string();
  };
  entry.id = static_cast<int>(status.id);
  entry.parentId = static_cast<int>(status.parentId);
  entry.device = makedev(status.deviceMajor, status.deviceMinor);
  entry.root = text(kRoot, status.root);
  entry.target = text(kPoint, status.point);
  // "fuse.sshfs", as the text table writes a type with its subtype.
  entry.fileSystemType = text(kType, status.type);
  if ((status.mask & kSubtype) != 0) entry.fileSystemType += "." + text(kSubtype, status.subtype);
  entry.source = text(kSource, status.source);
  if (entry.fileSystemType == "overlay") {
    // Asked apart: only a union mount needs its options.
    if (const int error = Ask(mountId, kOptions, answer); error != 0) return outcome(error);
    std::memcpy(&status, answer.data(), sizeof(status));
    // The answer may have moved as it grew.
    texts = reinterpret_cast<const char*>(answer.data()) + sizeof(status);
    if ((status.mask & kOptions) != 0) entry.unionLayer = UnionLayer(texts + status.options);
  }
  return Outcome::Listed;
}

std::size_t UsableProcessors() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  return ::sched_getaffinity(0, sizeof(processors), &processors) == 0
             ? static_cast<std::size_t>(CPU_COUNT(&processors))
             : 1;
}

std::size_t ThreadsFor(std::size_t mounts) {
  return std::max<std::size_t>(
      1, std::min({mounts / kMountsPerThread, UsableProcessors(), kMostThreads}));
}

template <typename Work>
void* Run(void* work) {
  (*static_cast<Work*>(work))();
  return nullptr;
}

// The entries of `ids` from `first` on, each into its place in `entries`,
// on as many threads as pay; `listed` says which are mounts in reach. False
// where one could not be asked.
bool ReadOnThreads(const std::vector<std::uint64_t>& ids, std::size_t first, MountTable& entries,
                   std::vector<char>& listed) {
  std::atomic<std::size_t> next{first};
  std::atomic<bool> failed{false};
  auto read = [&] {
    std::vector<std::uint64_t> answer(kFirstAnswer / sizeof(std::uint64_t));
    for (std::size_t start = 0; !failed && (start = next.fetch_add(kBlock)) < ids.size();) {
      for (std::size_t i = start; i < std::min(start + kBlock, ids.size()); ++i) {
        const Outcome outcome = ReadEntry(ids[i], answer, entries[i]);
        if (outcome == Outcome::Failed) {
          failed = true;
          return;
        }
        listed[i] = outcome == Outcome::Listed;
      }
    }
  };
  // A thread that cannot be started leaves its share to the others.
  std::vector<pthread_t> helpers;
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, kHelperStack);
  for (std::size_t n = 1; n < ThreadsFor(ids.size()); ++n) {
    pthread_t helper;
    if (::pthread_create(&helper, &attributes, Run<decltype(read)>, &read) != 0) break;
    helpers.push_back(helper);
  }
  ::pthread_attr_destroy(&attributes);
  read();
  for (const pthread_t helper : helpers) ::pthread_join(helper, nullptr);
  return !failed;
}

}  // namespace

bool MountCallsAreQuicker() { return UsableProcessors() > 1; }

std::optional<MountTable> ReadMountTableByCalls() {
  const auto ids = MountIds();
  if (!ids || ids->empty()) return std::nullopt;
  // Each entry is written in its place, by one thread.
  MountTable entries(ids->size());
  std::vector<char> listed(ids->size(), 0);
  // The first mount is asked before a thread starts: a kernel that cannot
  // answer every field says so at once.
  std::vector<std::uint64_t> answer(kFirstAnswer / sizeof(std::uint64_t));
  const Outcome first = ReadEntry(ids->front(), answer, entries.front());
  if (first == Outcome::Failed || !ReadOnThreads(*ids, 1, entries, listed)) return std::nullopt;
  listed.front() = first == Outcome::Listed;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!listed[i]) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.resize(kept);
  return entries;
}
