#include "platform/linux/mount_asker.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace {

// One answer on the pipe; smaller than PIPE_BUF, so that the threads'
// writes never interleave.
struct Reply {
  std::uint32_t index = 0;
  std::int32_t error = 0;
  struct statvfs space {};
};
static_assert(sizeof(Reply) <= PIPE_BUF);

// The first reply names the asker.
constexpr std::uint32_t kAskerPid = UINT32_MAX;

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
bool Send(std::uint32_t index, int error, const struct statvfs& space) {
  Reply reply;
  reply.index = index;
  reply.error = error;
  reply.space = space;
  return ::write(3, &reply, sizeof(reply)) == static_cast<ssize_t>(sizeof(reply));
}

bool AskOne(const Asking& asking, std::size_t index) {
  struct statvfs space {};
  errno = 0;
  const int result = (*asking.query)((*asking.mounts)[index].path.c_str(), &space);
  const int error = result == 0 ? 0 : (errno != 0 ? errno : EIO);
  return Send(static_cast<std::uint32_t>(index), error, space);
}

void* Work(void* argument) {
  const Worker& worker = *static_cast<Worker*>(argument);
  Asking& asking = *worker.asking;
  if (worker.ownMount != SIZE_MAX) {
    AskOne(asking, worker.ownMount);
    return nullptr;
  }
  for (;;) {
    const std::size_t next = asking.nextShared.fetch_add(1);
    if (next >= asking.shared.size() || !AskOne(asking, asking.shared[next])) return nullptr;
  }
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
  if (!Send(kAskerPid, static_cast<int>(::getpid()), {})) ::_exit(0);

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
  const std::size_t sharing = std::min(kSharingThreads, asking.shared.size());
  for (std::size_t i = 0; i < sharing; ++i) workers.push_back({&asking, SIZE_MAX});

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
  for (const pthread_t thread : threads) ::pthread_join(thread, nullptr);
  ::_exit(0);
}

}  // namespace

AskedMounts AskMountsWithin(const StatvfsFunction& query, const std::vector<AskedMount>& mounts,
                            std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  AskedMounts asked;
  asked.answers.resize(mounts.size());
  if (mounts.empty()) return asked;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return asked;
  // Forked twice, so that init and not the caller is the asker's parent.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::fork() == 0) Ask(query, mounts, ends[1]);
    ::_exit(0);
  }
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    return asked;
  }
  ::waitpid(child, nullptr, 0);

  std::vector<char> pending;
  std::size_t left = mounts.size();
  char buffer[32 * sizeof(Reply)];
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
      if (reply.error == 0) {
        answer = {MountAnswer::Outcome::Answered, reply.space};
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
  return asked;
}
