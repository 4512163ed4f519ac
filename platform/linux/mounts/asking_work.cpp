#include "platform/linux/mounts/asking_work.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/linux/file_text.h"
#include "platform/linux/mounts/mount_claim.h"

namespace {

// A shared thread whose call takes longer than this, waiting in the kernel,
// is left to it.
constexpr std::int64_t kOverdueNs = 1'000'000;
// One shared thread for every few hundred mounts, up to four: at a few
// mounts another thread costs more than it saves.
constexpr std::size_t kMountsPerSharedThread = 256;
constexpr std::size_t kSharedThreads = 4;
// Past these, mounts that may stall go to the shared threads too.
constexpr std::size_t kThreadsOfTheirOwn = 4096;
constexpr std::size_t kStack = 64 * 1024;
// The worker that reads the file: it has no mount's slot.
constexpr std::size_t kTheFile = SIZE_MAX - 1;
// The file among the shared threads' mounts, where it may not stall.
constexpr std::uint32_t kTheSharedFile = UINT32_MAX;
// How often an asker that holds late claims and the mark (or a copy)
// answers those who looked for it, and how often one that holds neither
// yet looks whether its copy has come, or the mark is free to take.
constexpr time_t kMarkRenewalSeconds = 1;
constexpr long kMarkTakeOverNs = 20'000'000;

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::atomic_ref<std::uint32_t> StateOf(AskingSlot& slot) {
  return std::atomic_ref<std::uint32_t>(slot.state);
}

struct Work;

struct Worker {
  Work* work = nullptr;
  std::atomic<std::int64_t> callStart{0};  // 0 between calls
  std::atomic<std::uint64_t> lateKey{0};   // claimed if the call is overdue; 0: none
  std::atomic<int> claim{-1};              // the claim of the call outstanding
  std::atomic<bool> claiming{false};       // while its claim is taken first
  // Its mount is not known to stall: once overdue, its claim is marked.
  std::atomic<bool> marks{false};
  std::atomic<bool> ended{false};
  std::atomic<pid_t> thread{0};  // its id, once it runs
  // Its one mount; SIZE_MAX for a shared thread, kTheFile for the file.
  std::size_t own = SIZE_MAX;
  // Seen by the watchdog only: the call it has seen overdue, the call whose
  // claim it marked, and the call that another asker's claim showed to be
  // another run's call too.
  std::int64_t leftFor = 0;
  std::int64_t marked = 0;
  std::int64_t duplicate = 0;
};

struct Work {
  AskingHeader* area;
  const char* const* paths;  // nullptr: in the area
  const StatvfsFunction* query;
  int text;
  std::chrono::milliseconds lostAfter;
  const char* claims;  // nullptr: no claims
  // An asker holds late claims: every mount is claimed before it is asked.
  bool claimEvery = false;
  std::mutex claimsLock;
  std::unordered_set<std::uint64_t> claimed;  // before the call, by this asking
  std::vector<std::uint32_t> shared;
  std::atomic<std::size_t> nextShared{0};
  std::deque<Worker> workers;  // grows by the watchdog only
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t ended;
  int running = 0;
  bool starting = true;  // the asking's own thread still starts threads or asks
  int mark = -1;         // the mark of late claims, while this asker holds some
  int markRequest = -1;  // for a copy of the mark, from the asker that holds it
  const std::function<void()>* leave;
  const FileRewrite* rewrite;
};

// The id of the mount the path's lookup reaches; the lookup's errno, or 0.
int Resolve(const char* path, std::int64_t& mountId) {
  struct statx where {};
  errno = 0;
  if (::statx(AT_FDCWD, path, 0, STATX_MNT_ID, &where) != 0) return errno != 0 ? errno : EIO;
  // A kernel before 5.8 names no mount.
  if ((where.stx_mask & STATX_MNT_ID) == 0) return ENOSYS;
  mountId = static_cast<std::int64_t>(where.stx_mnt_id);
  return 0;
}

// A claim before the call; a mount this asking holds already (a second path
// on it) is asked beside it. The lock is not held while another's claim is
// waited for, so that no other mount's claim waits behind it.
MountClaim ClaimFirst(Work& work, std::uint64_t key) {
  {
    const std::lock_guard<std::mutex> hold(work.claimsLock);
    if (work.claimed.contains(key)) return {};
  }
  const MountClaim taken = ClaimMount(work.claims, key, work.lostAfter, kClaimReleaseWait);
  if (taken.outcome == ClaimOutcome::Taken) {
    const std::lock_guard<std::mutex> hold(work.claimsLock);
    work.claimed.insert(key);
  }
  return taken;
}

// Before a call on `key`: claims it first when it may stall, when it looks
// a path up or when late claims are marked, and otherwise leaves it to be
// claimed late, once overdue. A lookup that comes to a name another run's
// lookup still waits on waits behind it where no signal reaches it (the
// kernel's wait for a lookup in progress): its asker could not end once it
// found the call another run's, and would stay stuck beside that run's.
// False when another asker holds it: then the call is not made.
bool BeginCall(Work& work, Worker& worker, std::uint32_t asks, std::uint64_t key, bool looksUp) {
  const bool claims = work.claims != nullptr && key != 0;
  const bool first = claims && ((asks & kClaimFirst) != 0 || looksUp || work.claimEvery);
  worker.lateKey.store(claims && !first ? key : 0);
  worker.marks.store(claims && (asks & kClaimFirst) == 0);
  worker.claiming.store(first);
  // Before the claim, which may wait for another's: a shared thread that
  // waits is left to it like one whose call is overdue.
  worker.callStart.store(Now());
  if (first) {
    const MountClaim taken = ClaimFirst(work, key);
    if (taken.outcome == ClaimOutcome::HeldElsewhere) {
      worker.callStart.store(0);
      worker.claiming.store(false);
      return false;
    }
    worker.claim.store(taken.descriptor);
    worker.claiming.store(false);
  }
  return true;
}

void EndCall(Worker& worker) {
  worker.callStart.store(0);
  if (const int held = worker.claim.exchange(-1); held >= 0) ::close(held);
}

// Whether the caller has stopped waiting. A call begun then answers no one
// and only queues behind a stalled server's calls: a thread that comes to a
// mount that late (on a machine too busy to run it sooner) leaves it Waiting.
bool PastTheDeadline(const Work& work) { return Now() > work.area->deadlineNs; }

void Ask(Work& work, Worker& worker, std::uint32_t index) {
  if (PastTheDeadline(work)) return;
  AskingSlot& slot = work.area->Slots()[index];
  StateOf(slot).store(static_cast<std::uint32_t>(SlotState::Asking));
  if (!BeginCall(work, worker, slot.asks, slot.claimKey, (slot.asks & kResolve) != 0)) {
    StateOf(slot).store(static_cast<std::uint32_t>(SlotState::HeldElsewhere),
                        std::memory_order_release);
    return;
  }
  struct statvfs info {};
  const char* path = work.paths != nullptr ? work.paths[index] : work.area->Text(slot.path);
  int error = (slot.asks & kResolve) != 0 ? Resolve(path, slot.mountId) : 0;
  if (error == 0) {
    errno = 0;
    error = (*work.query)(path, &info) == 0 ? 0 : (errno != 0 ? errno : EIO);
  }
  EndCall(worker);
  slot.error = error;
  slot.fragment = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  slot.blocks = info.f_blocks;
  slot.available = info.f_bavail;
  StateOf(slot).store(static_cast<std::uint32_t>(SlotState::Answered), std::memory_order_release);
}

void SendAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(descriptor, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
}

// The whole file, when it is a regular one of sane size; a FIFO does not
// hold the read.
TextRecord ReadWhole(const char* path, std::uint64_t largest, std::vector<char>& text) {
  TextRecord record;
  const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  if (file < 0) {
    record.error = errno;
  } else if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    record.error = EINVAL;
  } else if (static_cast<std::uint64_t>(info.st_size) > largest) {
    record.error = EFBIG;
  } else {
    char buffer[8192];
    for (ssize_t got; (got = ::read(file, buffer, sizeof(buffer))) != 0;) {
      if (got < 0 || text.size() + static_cast<std::size_t>(got) > largest) {
        record.error = got < 0 ? errno : EFBIG;
        break;
      }
      text.insert(text.end(), buffer, buffer + got);
    }
  }
  if (file >= 0) ::close(file);
  if (record.error != 0) text.clear();
  record.length = static_cast<std::uint32_t>(text.size());
  return record;
}

// Reads or rewrites the file under its claim, like a mount's call, and
// sends its text or the rewrite's outcome.
void ReadTheFile(Work& work, Worker& worker) {
  const AskingHeader& area = *work.area;
  TextRecord record;
  std::vector<char> text;
  if (PastTheDeadline(work)) return;
  if (!BeginCall(work, worker, area.textAsks, area.textClaimKey, true)) {
    record.error = kTextHeldElsewhere;
  } else if (area.textRewrite != 0) {
    const std::string outcome =
        *work.rewrite ? (*work.rewrite)(area.Text(area.textPath), area.Text(area.textRewrite))
                      : std::strerror(ENOSYS);
    EndCall(worker);
    text.assign(outcome.begin(), outcome.end());
    record.length = static_cast<std::uint32_t>(text.size());
  } else {
    record = ReadWhole(area.Text(area.textPath), area.textLargest, text);
    EndCall(worker);
  }
  SendAll(work.text, reinterpret_cast<const char*>(&record), sizeof(record));
  SendAll(work.text, text.data(), text.size());
}

// The shared threads' mounts (and the file among them), each once.
void AskShared(Work& work, Worker& worker) {
  for (std::size_t next; (next = work.nextShared.fetch_add(1)) < work.shared.size();) {
    if (work.shared[next] == kTheSharedFile) {
      ReadTheFile(work, worker);
    } else {
      Ask(work, worker, work.shared[next]);
    }
  }
}

// Under the lock: once every call has returned, the caller hears it at once,
// not only when this asking has returned (or its process ended).
void EndTheAnswersWhenAllCame(const Work& work) {
  if (!work.starting && work.running == 0) ::shutdown(work.text, SHUT_WR);
}

// A thread's start allocates nothing: a thread's first allocation makes it
// an arena of its own.
void* Run(void* argument) {
  Worker& worker = *static_cast<Worker*>(argument);
  Work& work = *worker.work;
  worker.thread.store(::gettid());
  if (worker.own == kTheFile) {
    ReadTheFile(work, worker);
  } else if (worker.own != SIZE_MAX) {
    Ask(work, worker, static_cast<std::uint32_t>(worker.own));
  } else {
    AskShared(work, worker);
  }
  ::pthread_mutex_lock(&work.lock);
  worker.ended.store(true);
  --work.running;
  EndTheAnswersWhenAllCame(work);
  // Every end: the watchdog looks whether only other runs' calls are left
  // (and the asking's own thread, which may wait for the last end too).
  ::pthread_cond_broadcast(&work.ended);
  ::pthread_mutex_unlock(&work.lock);
  return nullptr;
}

bool StartThread(void* (*body)(void*), void* argument, bool detached, pthread_t& thread) {
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, kStack);
  if (detached) ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  const bool started = ::pthread_create(&thread, &attributes, body, argument) == 0;
  ::pthread_attr_destroy(&attributes);
  return started;
}

// Under the lock. False when no thread could be made.
bool StartWorker(Work& work, std::size_t own) {
  Worker& worker = work.workers.emplace_back();
  worker.work = &work;
  worker.own = own;
  pthread_t thread;
  const bool started = StartThread(Run, &worker, true, thread);
  if (started) {
    ++work.running;
  } else {
    work.workers.pop_back();
    std::atomic_ref<std::uint32_t>(work.area->flags).fetch_or(kThreadsFailed);
  }
  return started;
}

// A call overdue that was not claimed first is claimed now, so that later
// runs find it; if the call returns meanwhile, whoever sees that last gives
// the claim up. A claim another asker holds shows the call to be one of
// another run's too.
void ClaimLate(Work& work, Worker& worker, std::int64_t call) {
  const std::uint64_t key = worker.lateKey.load();
  if (key == 0) return;
  const MountClaim taken = ClaimMount(work.claims, key, work.lostAfter);
  if (taken.outcome == ClaimOutcome::HeldElsewhere) worker.duplicate = call;
  if (taken.outcome != ClaimOutcome::Taken) return;
  int none = -1;
  if (!worker.claim.compare_exchange_strong(none, taken.descriptor)) {
    ::close(taken.descriptor);
    return;
  }
  if (worker.callStart.load() != call) {
    if (const int held = worker.claim.exchange(-1); held >= 0) ::close(held);
  }
}

// Binds the mark, or takes a copy of it from the asker that holds it.
void HoldMark(Work& work) {
  if (work.mark >= 0 || (work.mark = MarkLateClaims(work.claims)) >= 0) return;
  if (work.markRequest < 0) work.markRequest = RequestMarkCopy(work.claims);
  if (work.markRequest >= 0) work.mark = ReceiveMarkCopy(work.markRequest);
}

void DropMark(Work& work) {
  for (int* held : {&work.mark, &work.markRequest}) {
    if (*held >= 0) ::close(*held);
    *held = -1;
  }
}

// An overdue call on a mount not known to stall whose claim this asker
// holds, claimed late or first (late claims were marked when it began), is
// marked, so that later runs claim every mount first and do not ask it
// again, whichever asker held the mark before.
void MarkIfClaimed(Work& work, Worker& worker, std::int64_t call) {
  if (worker.marked == call || !worker.marks.load() || worker.claiming.load() ||
      worker.claim.load() < 0 || worker.callStart.load() != call) {
    return;
  }
  worker.marked = call;
  HoldMark(work);
}

// Whether the worker's thread waits in the kernel: a thread that runs, or
// could run but waits for a processor (a busy machine), is not held by its
// call, and another thread would only take a processor from it. Where its
// state cannot be read, it is taken to wait.
bool WaitsInTheKernel(const Worker& worker) {
  const pid_t thread = worker.thread.load();
  if (thread == 0) return true;
  const std::string stat = ReadFileText("/proc/self/task/" + std::to_string(thread) + "/stat", 512);
  // The state follows the command's closing parenthesis and a space.
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'R';
}

std::size_t SharedLeft(const Work& work) {
  const std::size_t taken = work.nextShared.load();
  return taken < work.shared.size() ? work.shared.size() - taken : 0;
}

// Whether a call may still become overdue, or its claim marked, that the
// watchdog has not seen: a thread that has not ended may be about to make
// one (the file's, or a shared thread's last).
bool MayBeLate(Work& work) {
  if (work.nextShared.load() < work.shared.size()) return true;
  for (std::size_t i = 0; i < work.workers.size(); ++i) {
    const Worker& worker = work.workers[i];
    const std::int64_t call = worker.callStart.load();
    if (call == 0 ? !worker.ended.load() : call != worker.leftFor || worker.claiming.load()) {
      return true;
    }
  }
  return false;
}

// Whether the calls still outstanding are all calls that other runs' askers
// make too, whose claims they hold: this asker waits for nothing of its own.
bool OnlyOtherRunsCallsLeft(Work& work) {
  if (SharedLeft(work) > 0) return false;
  bool any = false;
  for (std::size_t i = 0; i < work.workers.size(); ++i) {
    const Worker& worker = work.workers[i];
    if (worker.ended.load()) continue;
    const std::int64_t call = worker.callStart.load();
    if (call == 0 || call != worker.duplicate) return false;
    any = true;
  }
  return any;
}

// While this asker holds a late claim, it holds the mark (or a copy), and
// those who looked for it are answered.
bool KeepMark(Work& work) {
  bool holds = false;
  for (std::size_t i = 0; i < work.workers.size() && !holds; ++i) {
    const Worker& worker = work.workers[i];
    holds = worker.marked != 0 && worker.callStart.load() == worker.marked;
  }
  if (!holds) {
    DropMark(work);
    return false;
  }
  HoldMark(work);
  if (work.mark >= 0) AnswerMarkLookers(work.mark);
  return true;
}

timespec In(time_t seconds, long nanoseconds) {
  timespec until{};
  ::clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += seconds;
  until.tv_nsec += nanoseconds;
  if (until.tv_nsec >= 1'000'000'000) {
    until.tv_nsec -= 1'000'000'000;
    ++until.tv_sec;
  }
  return until;
}

// Every moment until every thread has ended: a shared thread overdue on its
// call is left to it, and another takes up the rest. Once nothing can be
// late any more, a stuck asker sleeps until its calls return, waking only
// to keep the mark of its late claims. An asker left with only other runs'
// calls leaves them to those runs' askers.
void Watch(Work& work) {
  bool canStart = true;
  ::pthread_mutex_lock(&work.lock);
  while (work.running > 0) {
    if (*work.leave && OnlyOtherRunsCallsLeft(work)) (*work.leave)();
    if (!MayBeLate(work)) {
      if (KeepMark(work)) {
        const timespec until = work.mark >= 0 ? In(kMarkRenewalSeconds, 0) : In(0, kMarkTakeOverNs);
        ::pthread_cond_timedwait(&work.ended, &work.lock, &until);
      } else {
        ::pthread_cond_wait(&work.ended, &work.lock);
      }
      continue;
    }
    const timespec until = In(0, kOverdueNs);
    if (::pthread_cond_timedwait(&work.ended, &work.lock, &until) != ETIMEDOUT) continue;
    const std::int64_t now = Now();
    for (std::size_t i = 0; i < work.workers.size(); ++i) {
      Worker& worker = work.workers[i];
      const std::int64_t call = worker.callStart.load();
      if (call != 0 && call == worker.leftFor) MarkIfClaimed(work, worker, call);
      if (call == 0 || call == worker.leftFor || now - call < kOverdueNs ||
          !WaitsInTheKernel(worker)) {
        continue;
      }
      worker.leftFor = call;
      ClaimLate(work, worker, call);
      MarkIfClaimed(work, worker, call);
      // Two for each one left: a run of dead mounts is passed in a few
      // moments, however long, but never more threads than mounts to ask.
      for (std::size_t more = 0;
           more < 2 && worker.own == SIZE_MAX && canStart && SharedLeft(work) > more; ++more) {
        canStart = StartWorker(work, SIZE_MAX);
      }
    }
  }
  DropMark(work);
  ::pthread_mutex_unlock(&work.lock);
}

void* RunWatch(void* work) {
  Watch(*static_cast<Work*>(work));
  return nullptr;
}

}  // namespace

void AskEveryMount(AskingHeader& area, const char* const* paths, const StatvfsFunction& query,
                   int textDescriptor, const std::function<void()>& leave,
                   const FileRewrite& rewrite) {
  Work work;
  work.area = &area;
  work.paths = paths;
  work.query = &query;
  work.text = textDescriptor;
  work.lostAfter = std::chrono::milliseconds(area.lostAfterMs);
  work.claims = area.claimSpace != 0 ? area.Text(area.claimSpace) : nullptr;
  work.claimEvery = work.claims != nullptr && LateClaimsMarked(work.claims);
  work.leave = &leave;
  work.rewrite = &rewrite;
  pthread_condattr_t clock;
  ::pthread_condattr_init(&clock);
  ::pthread_condattr_setclock(&clock, CLOCK_MONOTONIC);
  ::pthread_cond_init(&work.ended, &clock);
  ::pthread_condattr_destroy(&clock);

  std::vector<std::size_t> own;
  // A file that may not stall is read first by a shared thread: at a few
  // mounts a thread of its own costs more than the read.
  const bool fileShared = area.textPath != 0 && (area.textAsks & kClaimFirst) == 0;
  if (fileShared) work.shared.push_back(kTheSharedFile);
  for (std::uint32_t i = 0; i < area.count; ++i) {
    if ((area.Slots()[i].asks & kClaimFirst) != 0 && own.size() < kThreadsOfTheirOwn) {
      own.push_back(i);
    } else {
      work.shared.push_back(i);
    }
  }
  ::pthread_mutex_lock(&work.lock);
  const bool fileStarted = area.textPath != 0 && (fileShared || StartWorker(work, kTheFile));
  // The shared threads first: the mounts that answer at once come first.
  const std::size_t sharing = std::clamp<std::size_t>(work.shared.size() / kMountsPerSharedThread,
                                                      work.shared.empty() ? 0 : 1, kSharedThreads);
  // This thread is one of the shared ones, under a watchdog of its own: the
  // first answers wait for no thread's start.
  pthread_t watchdog{};
  const bool watched = sharing > 0 && StartThread(RunWatch, &work, false, watchdog);
  Worker* here = nullptr;
  if (watched) {
    here = &work.workers.emplace_back();
    here->thread.store(::gettid());
    ++work.running;
  }
  bool canStart = true;
  std::size_t started = watched ? 1 : 0;
  while (started < sharing && (canStart = StartWorker(work, SIZE_MAX))) ++started;
  // A mount no thread could be had for stays Waiting: not asked.
  for (std::size_t i = 0; i < own.size() && canStart; ++i) canStart = StartWorker(work, own[i]);
  ::pthread_mutex_unlock(&work.lock);
  if (watched) {
    AskShared(work, *here);
    ::pthread_mutex_lock(&work.lock);
    here->ended.store(true);
    --work.running;
    ::pthread_cond_broadcast(&work.ended);
    ::pthread_mutex_unlock(&work.lock);
  } else if (started == 0 && !work.shared.empty()) {
    // Not one thread: the mounts are asked here, one after the other.
    Worker& here = work.workers.emplace_back();
    AskShared(work, here);
    here.ended.store(true);
  }
  if (area.textPath != 0 && !fileStarted) {
    Worker& here = work.workers.emplace_back();
    ReadTheFile(work, here);
    here.ended.store(true);
  }
  ::pthread_mutex_lock(&work.lock);
  work.starting = false;
  EndTheAnswersWhenAllCame(work);
  ::pthread_mutex_unlock(&work.lock);
  if (!watched) {
    Watch(work);
  } else if (leave) {
    // An asker process: its watchdog is ended with it, not waited for.
    ::pthread_mutex_lock(&work.lock);
    while (work.running > 0) ::pthread_cond_wait(&work.ended, &work.lock);
    ::pthread_mutex_unlock(&work.lock);
    leave();
  } else {
    ::pthread_join(watchdog, nullptr);
  }
  ::pthread_cond_destroy(&work.ended);
}
