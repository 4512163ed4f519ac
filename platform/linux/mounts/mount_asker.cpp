#include "platform/linux/mounts/mount_asker.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>

MountSpace SpaceOfStatvfs(const struct statvfs& info) {
  return {info.f_frsize != 0 ? info.f_frsize : info.f_bsize, info.f_blocks, info.f_bavail};
}

namespace {

// One answer on the pipe, with the figures the drive table uses.
struct Reply {
  std::uint32_t index = 0;
  std::int32_t error = 0;
  std::int64_t mountId = -1;  // of a path resolved; -1 when its lookup failed
  MountSpace space;
};

// The sharing threads send their answers a batch at a time, one write each:
// below PIPE_BUF, so that the threads' writes never interleave, and never
// older than kLongestHeld, so that a thread stalled on a mount holds back
// few of the answers it had.
constexpr std::size_t kBatch = 64;
static_assert(kBatch * sizeof(Reply) <= PIPE_BUF);
constexpr auto kLongestHeld = std::chrono::milliseconds(5);

// The first reply names the asker.
constexpr std::uint32_t kAskerPid = UINT32_MAX;

// One sharing thread (the asker's own) for every few hundred mounts, up to
// four: at a few mounts another thread costs more than it saves.
constexpr std::size_t kMountsPerSharingThread = 256;
constexpr std::size_t kSharingThreads = 4;
// Past these, mounts that may stall share the sharing threads too.
constexpr std::size_t kThreadsOfTheirOwn = 64;
constexpr std::size_t kAskerStack = 128 * 1024;

struct Asking {
  const StatvfsFunction* query;
  const std::vector<AskedMount>* mounts;
  std::vector<std::size_t> shared;  // indexes the sharing threads take in turn
  std::atomic<std::size_t> nextShared{0};
};

struct Worker {
  Asking* asking;
  std::size_t ownMount;  // SIZE_MAX for a sharing thread
};

// False once nobody reads: the caller has stopped waiting.
bool Send(const Reply* replies, std::size_t count) {
  const auto bytes = static_cast<ssize_t>(count * sizeof(Reply));
  return count == 0 || ::write(3, replies, static_cast<std::size_t>(bytes)) == bytes;
}

Reply AskOne(const Asking& asking, std::size_t index) {
  const AskedMount& mount = (*asking.mounts)[index];
  Reply reply;
  reply.index = static_cast<std::uint32_t>(index);
  if (mount.resolve) {
    struct statx where {};
    errno = 0;
    if (::statx(AT_FDCWD, mount.path, 0, STATX_MNT_ID, &where) != 0) {
      reply.error = errno != 0 ? errno : EIO;
      return reply;
    }
    // A kernel before 5.8 names no mount.
    if ((where.stx_mask & STATX_MNT_ID) == 0) {
      reply.error = ENOSYS;
      return reply;
    }
    reply.mountId = static_cast<std::int64_t>(where.stx_mnt_id);
  }
  struct statvfs space {};
  errno = 0;
  const int result = (*asking.query)(mount.path, &space);
  reply.error = result == 0 ? 0 : (errno != 0 ? errno : EIO);
  reply.space = SpaceOfStatvfs(space);
  return reply;
}

void* Work(void* argument) {
  const Worker& worker = *static_cast<Worker*>(argument);
  Asking& asking = *worker.asking;
  if (worker.ownMount != SIZE_MAX) {
    const Reply reply = AskOne(asking, worker.ownMount);
    Send(&reply, 1);
    return nullptr;
  }
  Reply batch[kBatch];
  std::size_t held = 0;
  auto firstHeld = std::chrono::steady_clock::now();
  for (;;) {
    const std::size_t next = asking.nextShared.fetch_add(1);
    if (next >= asking.shared.size()) break;
    if (held > 0 && std::chrono::steady_clock::now() - firstHeld > kLongestHeld) {
      if (!Send(batch, held)) return nullptr;
      held = 0;
    }
    if (held == 0) firstHeld = std::chrono::steady_clock::now();
    batch[held++] = AskOne(asking, asking.shared[next]);
    if (held == kBatch) {
      if (!Send(batch, held)) return nullptr;
      held = 0;
    }
  }
  Send(batch, held);
  return nullptr;
}

// In the asker: the answers' pipe is descriptor 3, every other descriptor is
// closed or /dev/null.
[[noreturn]] void Ask(const StatvfsFunction& query, const std::vector<AskedMount>& mounts,
                      int answers) {
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int standard = 0; standard < 3; ++standard) ::dup2(nothing, standard);
  ::dup2(answers, 3);
  ::close_range(4, ~0U, 0);
  // A closed pipe is a write error, not the end of the threads still asking.
  ::signal(SIGPIPE, SIG_IGN);
  Reply named;
  named.index = kAskerPid;
  named.error = static_cast<int>(::getpid());
  if (!Send(&named, 1)) ::_exit(0);

  Asking asking{&query, &mounts, {}, {0}};
  std::vector<Worker> workers;
  workers.reserve(mounts.size() + kSharingThreads);
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    if (mounts[i].mayStall && workers.size() < kThreadsOfTheirOwn) {
      workers.push_back({&asking, i});
    } else {
      asking.shared.push_back(i);
    }
  }
  const std::size_t sharing =
      std::clamp<std::size_t>(asking.shared.size() / kMountsPerSharingThread, 1, kSharingThreads);
  for (std::size_t i = 1; i < sharing; ++i) workers.push_back({&asking, SIZE_MAX});

  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, kAskerStack);
  std::vector<pthread_t> threads;
  threads.reserve(workers.size());
  for (Worker& worker : workers) {
    pthread_t thread;
    if (::pthread_create(&thread, &attributes, Work, &worker) == 0) {
      threads.push_back(thread);
    } else {
      Work(&worker);  // no thread to be had: ask on this one
    }
  }
  Worker own{&asking, SIZE_MAX};
  Work(&own);
  for (const pthread_t thread : threads) ::pthread_join(thread, nullptr);
  ::_exit(0);
}

// Askers that had not ended when their caller stopped waiting; a long-lived
// caller reaps them at its next asking, once they have.
std::mutex unreapedLock;
std::vector<pid_t> unreaped;

void KeepUntilReaped(pid_t asker) {
  if (::waitpid(asker, nullptr, WNOHANG) == asker) return;
  const std::lock_guard<std::mutex> hold(unreapedLock);
  unreaped.push_back(asker);
}

}  // namespace

void ReapEndedAskers() {
  const std::lock_guard<std::mutex> hold(unreapedLock);
  std::erase_if(unreaped, [](pid_t asker) { return ::waitpid(asker, nullptr, WNOHANG) != 0; });
}

AskedMounts AskMountsWithin(const StatvfsFunction& query, const std::vector<AskedMount>& mounts,
                            std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  AskedMounts asked;
  asked.answers.resize(mounts.size());
  if (mounts.empty()) return asked;
  ReapEndedAskers();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return asked;
  const pid_t child = ::fork();
  if (child == 0) Ask(query, mounts, ends[1]);
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    return asked;
  }

  std::vector<char> pending;
  std::size_t left = mounts.size();
  char buffer[kBatch * sizeof(Reply)];
  while (left > 0) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd end{ends[0], POLLIN, 0};
    if (wait.count() <= 0 || ::poll(&end, 1, static_cast<int>(wait.count())) <= 0) break;
    const ssize_t got = ::read(ends[0], buffer, sizeof(buffer));
    if (got <= 0) break;  // the asker ended
    pending.insert(pending.end(), buffer, buffer + got);
    std::size_t used = 0;
    for (; pending.size() - used >= sizeof(Reply); used += sizeof(Reply)) {
      Reply reply;
      std::copy_n(pending.data() + used, sizeof(Reply), reinterpret_cast<char*>(&reply));
      if (reply.index == kAskerPid) {
        asked.asker = static_cast<pid_t>(reply.error);
        continue;
      }
      if (reply.index >= mounts.size()) continue;
      MountAnswer& answer = asked.answers[reply.index];
      if (answer.outcome != MountAnswer::Outcome::NoAnswer) continue;
      --left;
      answer.error = reply.error;
      if (reply.mountId >= 0) answer.mountId = static_cast<int>(reply.mountId);
      if (reply.error == 0) {
        answer.outcome = MountAnswer::Outcome::Answered;
        answer.space = reply.space;
      } else if (reply.error == EACCES || reply.error == EPERM) {
        answer.outcome = MountAnswer::Outcome::Refused;
      } else {
        answer.outcome = MountAnswer::Outcome::Failed;
      }
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
  }
  // A late answer then meets a closed pipe, and its thread ends.
  ::close(ends[0]);
  KeepUntilReaped(child);
  return asked;
}
