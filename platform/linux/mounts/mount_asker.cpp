#include "platform/linux/mounts/mount_asker.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/linux/mounts/mount_claim.h"

extern char** environ;

MountSpace SpaceOfStatvfs(const struct statvfs& info) {
  return {info.f_frsize != 0 ? info.f_frsize : info.f_bsize, info.f_blocks, info.f_bavail};
}

namespace {

// The descriptors handed to the asker sit above those it gets them as, so
// that placing one never overwrites the other.
constexpr int kAboveTheAskers = 5;

int Above(int descriptor) {
  if (descriptor < 0 || descriptor >= kAboveTheAskers) return descriptor;
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, kAboveTheAskers);
  // A descriptor limit at or below the askers' ones leaves none above them:
  // fcntl calls that an invalid argument, the user meets too many open files.
  const int error = moved < 0 && errno == EINVAL ? EMFILE : errno;
  ::close(descriptor);
  errno = error;
  return moved;
}

// The area in memory of its own, which the asker maps too.
struct Area {
  int descriptor = -1;
  AskingHeader* header = nullptr;
  std::size_t size = 0;

  ~Area() {
    if (header != nullptr) ::munmap(header, size);
    if (descriptor >= 0) ::close(descriptor);
  }
};

std::uint32_t Place(Area& area, std::size_t& used, const char* text, std::size_t length) {
  const auto offset = static_cast<std::uint32_t>(used);
  std::memcpy(reinterpret_cast<char*>(area.header) + used, text, length);
  reinterpret_cast<char*>(area.header)[used + length] = '\0';
  used += length + 1;
  return offset;
}

// A forked asker finds the mounts' paths where the caller holds them, and
// the area in memory it inherits; another one has them in the area, in a
// memory file it is handed.
bool Lay(Area& area, const Asking& asking, const AskerOptions& options) {
  std::size_t texts = asking.file.size() + asking.rewrite.size() + options.claims.size() + 3;
  if (!options.fork) {
    for (const AskedMount& mount : asking.mounts) texts += std::strlen(mount.path) + 1;
  }
  const std::size_t slotsEnd = sizeof(AskingHeader) + asking.mounts.size() * sizeof(AskingSlot);
  area.size = slotsEnd + texts;
  if (area.size > UINT32_MAX) return false;
  if (!options.fork) {
    area.descriptor = Above(::memfd_create("volarik-asking", MFD_CLOEXEC));
    if (area.descriptor < 0 || ::ftruncate(area.descriptor, static_cast<off_t>(area.size)) != 0) {
      return false;
    }
  }
  void* memory = ::mmap(nullptr, area.size, PROT_READ | PROT_WRITE,
                        options.fork ? MAP_SHARED | MAP_ANONYMOUS : MAP_SHARED, area.descriptor, 0);
  if (memory == MAP_FAILED) return false;
  area.header = new (memory) AskingHeader;
  AskingHeader& header = *area.header;
  header.magic = kAskingMagic;
  header.count = static_cast<std::uint32_t>(asking.mounts.size());
  header.size = area.size;
  header.lostAfterMs = options.lostAfter.count();
  header.textLargest = asking.largestFile;
  std::size_t used = slotsEnd;
  if (!asking.file.empty()) {
    header.textPath = Place(area, used, asking.file.data(), asking.file.size());
    header.textClaimKey = asking.fileClaimKey;
    header.textAsks = asking.fileMayStall && asking.fileClaimKey != 0 ? kClaimFirst : 0;
    if (!asking.rewrite.empty()) {
      header.textRewrite = Place(area, used, asking.rewrite.data(), asking.rewrite.size());
    }
  }
  if (!options.claims.empty()) {
    header.claimSpace = Place(area, used, options.claims.data(), options.claims.size());
  }
  for (std::size_t i = 0; i < asking.mounts.size(); ++i) {
    AskingSlot& slot = *new (header.Slots() + i) AskingSlot;
    const AskedMount& mount = asking.mounts[i];
    if (!options.fork) slot.path = Place(area, used, mount.path, std::strlen(mount.path));
    slot.asks =
        (mount.mayStall && mount.claimKey != 0 ? kClaimFirst : 0) | (mount.resolve ? kResolve : 0);
    slot.claimKey = mount.claimKey;
  }
  return true;
}

pid_t Spawn(const std::string& program, int area, int text, int& error) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, area, kAreaDescriptor);
  ::posix_spawn_file_actions_adddup2(&actions, text, kTextDescriptor);
  // A stuck asker holds no output that a reader of the caller's waits on.
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDWR, 0);
  ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, kTextDescriptor + 1);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t signals;
  ::sigemptyset(&signals);
  ::posix_spawnattr_setsigmask(&attributes, &signals);
  ::sigfillset(&signals);
  ::posix_spawnattr_setsigdefault(&attributes, &signals);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  error = ::posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  return error == 0 ? child : 0;
}

// The asker as a copy of this process, which has no other thread (see
// AskerOptions::fork): the child is then as any new process. It keeps the
// pipe's end alone, as `text`, with the standard descriptors on /dev/null.
pid_t Fork(const Asking& asking, AskingHeader& area, int text, int& error) {
  const pid_t child = ::fork();
  if (child != 0) {
    error = child < 0 ? errno : 0;
    return child < 0 ? 0 : child;
  }
  ::prctl(PR_SET_NAME, kAskerProcessName);
  ::dup2(text, kTextDescriptor);
  ::close_range(kTextDescriptor + 1, ~0U, 0);
  ::close_range(0, kTextDescriptor - 1, 0);
  // A stuck asker holds no output that a reader of the caller's waits on.
  if (::open("/dev/null", O_RDWR) == STDIN_FILENO) {
    ::dup2(STDIN_FILENO, STDOUT_FILENO);
    ::dup2(STDIN_FILENO, STDERR_FILENO);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Its threads allocate little: one arena spares each its own.
  ::mallopt(M_ARENA_MAX, 1);
  std::vector<const char*> paths;
  paths.reserve(asking.mounts.size());
  for (const AskedMount& mount : asking.mounts) paths.push_back(mount.path);
  const StatvfsFunction query = ::statvfs;
  // Calls that only other runs wait for are not this asker's to keep: it
  // ends, and they with it.
  AskEveryMount(area, paths.data(), query, kTextDescriptor, [] { ::_exit(0); });
  // Every call has returned: the caller goes on while this copy of it is
  // taken down, and reaps it later (AwaitEndingAskers).
  ::close(kTextDescriptor);
  // No destructor or exit handler of the caller's runs: they are its own.
  ::_exit(0);
}

// The asking in a thread of this process, over a view of the area of its
// own that it keeps while any of its calls is outstanding.
struct InProcess {
  StatvfsFunction query;
  void* view;
  std::size_t size;
  int text;
};

void* AskInProcess(void* argument) {
  auto* asking = static_cast<InProcess*>(argument);
  AskEveryMount(*static_cast<AskingHeader*>(asking->view), nullptr, asking->query, asking->text);
  ::close(asking->text);
  ::munmap(asking->view, asking->size);
  delete asking;
  return nullptr;
}

int StartInProcess(const StatvfsFunction& query, const Area& area, int text) {
  void* view = ::mmap(nullptr, area.size, PROT_READ | PROT_WRITE, MAP_SHARED, area.descriptor, 0);
  if (view == MAP_FAILED) return errno;
  auto* asking = new InProcess{query, view, area.size, text};
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int error = ::pthread_create(&thread, &attributes, AskInProcess, asking);
  ::pthread_attr_destroy(&attributes);
  if (error != 0) {
    ::munmap(view, area.size);
    delete asking;
  }
  return error;
}

// Askers that had not ended when their caller stopped waiting; a long-lived
// caller reaps them at its next asking, once they have.
std::mutex unreapedLock;
std::vector<pid_t> unreaped;
// Forked askers whose calls have all returned, which end on their own.
std::vector<pid_t> ending;

void KeepUntilReaped(pid_t asker) {
  if (::waitpid(asker, nullptr, WNOHANG) == asker) return;
  const std::lock_guard<std::mutex> hold(unreapedLock);
  unreaped.push_back(asker);
}

// The file's record and text as they come; true once all of it is there.
bool TakeText(std::string& received, AskedFile& file) {
  if (received.size() < sizeof(TextRecord)) return false;
  TextRecord record;
  std::memcpy(&record, received.data(), sizeof(record));
  if (received.size() < sizeof(record) + record.length) return false;
  if (record.error == 0) {
    file.outcome = AskedFile::Outcome::Read;
    file.text = received.substr(sizeof(record), record.length);
  } else if (record.error == ENOENT) {
    file.outcome = AskedFile::Outcome::Missing;
  } else if (record.error == kTextHeldElsewhere) {
    file.outcome = AskedFile::Outcome::NoAnswer;  // as the other run's read
  } else {
    file.outcome = AskedFile::Outcome::Unreadable;
    file.error = record.error;
  }
  return true;
}

// How often a caller that waits for watched mounts looks at their slots:
// their answers come into the area, not down the pipe.
constexpr std::chrono::milliseconds kWatchedLook{2};

MountAnswer AnswerOf(const AskingSlot& slot) {
  MountAnswer answer;
  if (static_cast<SlotState>(slot.state) != SlotState::Answered) return answer;
  answer.error = slot.error;
  if (slot.mountId >= 0) answer.mountId = static_cast<int>(slot.mountId);
  if (slot.error == 0) {
    answer.outcome = MountAnswer::Outcome::Answered;
    answer.space = {slot.fragment, slot.blocks, slot.available};
  } else if (slot.error == EACCES || slot.error == EPERM) {
    answer.outcome = MountAnswer::Outcome::Refused;
  } else {
    answer.outcome = MountAnswer::Outcome::Failed;
  }
  return answer;
}

}  // namespace

void ReapEndedAskers() {
  const std::lock_guard<std::mutex> hold(unreapedLock);
  const auto ended = [](pid_t asker) { return ::waitpid(asker, nullptr, WNOHANG) != 0; };
  std::erase_if(unreaped, ended);
  std::erase_if(ending, ended);
}

void AwaitEndingAskers() {
  const std::lock_guard<std::mutex> hold(unreapedLock);
  for (const pid_t asker : ending) ::waitpid(asker, nullptr, 0);
  ending.clear();
}

AskedMounts AskMountsWithin(const Asking& asking, const AskerOptions& options) {
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  AskedMounts asked;
  asked.answers.resize(asking.mounts.size());
  if (asking.mounts.empty() && asking.file.empty()) return asked;
  ReapEndedAskers();
  bool fileHandedOver = asking.file.empty() || !asking.fileTaken;
  const auto handOverFile = [&] {
    if (!fileHandedOver) asking.fileTaken(asked.file);
    fileHandedOver = true;
  };
  bool watchedHandedOver = asking.watched.empty() || !asking.watchedTaken;
  // Once each has come or cannot come any more (`all`: whatever has come).
  const auto handOverWatched = [&](AskingHeader* area, bool all) {
    if (watchedHandedOver) return;
    std::vector<MountAnswer> answers(asking.watched.size());
    for (std::size_t i = 0; i < answers.size() && area != nullptr; ++i) {
      AskingSlot& slot = area->Slots()[asking.watched[i]];
      const auto state = static_cast<SlotState>(
          std::atomic_ref<std::uint32_t>(slot.state).load(std::memory_order_acquire));
      if (!all && state != SlotState::Answered && state != SlotState::HeldElsewhere) return;
      answers[i] = AnswerOf(slot);
    }
    asking.watchedTaken(answers, area != nullptr);
    watchedHandedOver = true;
  };
  const auto fail = [&](const char* what, int error) {
    asked.problem = std::string(what) + ": " + std::strerror(error);
    asked.file.error = error;
    handOverFile();
    handOverWatched(nullptr, true);
    return asked;
  };
  Area area;
  if (!Lay(area, asking, options)) return fail("cannot prepare the asking", errno);
  area.header->deadlineNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return fail("cannot prepare the asking", errno);
  }
  ends[0] = Above(ends[0]);
  ends[1] = Above(ends[1]);
  if (ends[0] < 0 || ends[1] < 0) {
    const int error = errno;
    if (ends[0] >= 0) ::close(ends[0]);
    if (ends[1] >= 0) ::close(ends[1]);
    return fail("cannot prepare the asking", error);
  }
  pid_t child = 0;
  int error = 0;
  if (options.fork) {
    child = Fork(asking, *area.header, ends[1], error);
    ::close(ends[1]);
  } else if (!options.program.empty()) {
    child = Spawn(options.program, area.descriptor, ends[1], error);
    ::close(ends[1]);
  } else if ((error = StartInProcess(options.query, area, ends[1])) != 0) {
    ::close(ends[1]);
  }
  if (error != 0) {
    ::close(ends[0]);
    return fail(options.fork || !options.program.empty()
                    ? "cannot start the asker"
                    : "cannot start a thread to ask the mounts",
                error);
  }
  asked.started = true;

  // Until the asker has ended (its end of the pair closes with it), or the
  // deadline.
  std::string received;
  bool textTaken = asking.file.empty();
  bool ended = false;
  bool meanwhileDone = !asking.meanwhile;
  char buffer[16384];
  while (!ended) {
    handOverWatched(area.header, false);
    if (!meanwhileDone && fileHandedOver && watchedHandedOver) {
      asking.meanwhile();
      meanwhileDone = true;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (wait.count() <= 0) break;
    pollfd end{ends[0], POLLIN, 0};
    const int ready =
        ::poll(&end, 1,
               static_cast<int>(watchedHandedOver ? wait.count() + 1
                                                  : std::min(wait, kWatchedLook).count()));
    if (ready == 0 && !watchedHandedOver) continue;
    if (ready <= 0) break;
    const ssize_t got = ::read(ends[0], buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
    } else if (!textTaken) {
      received.append(buffer, static_cast<std::size_t>(got));
      textTaken = TakeText(received, asked.file);
      if (textTaken) handOverFile();
    }
  }
  ::close(ends[0]);
  handOverFile();
  handOverWatched(area.header, true);
  std::size_t notAsked = 0;
  for (std::size_t i = 0; i < asking.mounts.size(); ++i) {
    AskingSlot& slot = area.header->Slots()[i];
    const auto state = std::atomic_ref<std::uint32_t>(slot.state).load(std::memory_order_acquire);
    if (state == static_cast<std::uint32_t>(SlotState::Waiting)) ++notAsked;
    asked.answers[i] = AnswerOf(slot);
  }
  const auto flags = std::atomic_ref<std::uint32_t>(area.header->flags).load();
  if ((flags & kThreadsFailed) != 0 && notAsked > 0) {
    asked.problem = "cannot start enough threads to ask every mount: " + std::to_string(notAsked) +
                    " not asked";
  }
  if (child > 0) {
    if (ended && options.fork) {
      const std::lock_guard<std::mutex> hold(unreapedLock);
      ending.push_back(child);
    } else if (ended) {
      ::waitpid(child, nullptr, 0);
    } else {
      KeepUntilReaped(child);
    }
  }
  return asked;
}

std::string DefaultAskerProgram() {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return VOLARIK_INSTALLED_ASKER;
  std::string folder(self, static_cast<std::size_t>(length));
  folder.erase(folder.rfind('/') + 1);
  const std::string beside = folder + kAskerProcessName;
  if (::access(beside.c_str(), X_OK) == 0) return beside;
  return folder + VOLARIK_ASKER_FROM_PROGRAMS;
}
