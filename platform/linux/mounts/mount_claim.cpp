#include "platform/linux/mounts/mount_claim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "platform/linux/file_text.h"
#include "platform/linux/mounts/unlistened_binding.h"

namespace {

// Names another user may already hold before the mount is asked unclaimed.
constexpr int kNamesTried = 4;

// Waits given up on another's claim before the mount counts as held.
constexpr int kWaitsTried = 3;

// How often a claim of this user's that is being made is looked at again.
constexpr std::chrono::milliseconds kMakingStep{1};

// Times a name's holder went or began to listen between two looks before
// the name counts as held: other runs take and give it up at that moment.
constexpr int kChangesTried = 8;

// Where it cannot be told whose a name bound but not listening is, it is a
// run that has just bound it (between its two calls, on a busy machine) or
// one that never will (another user's): it is looked at again this many
// times, a moment apart, before the next name is tried.
constexpr int kRefusalsWaited = 20;
constexpr timespec kRefusalPause = {0, 1'000'000};

int NewProbe() { return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

enum class Connection {
  Made,     // to the holder, whose process `holder` is as the kernel gives it
  Refused,  // no one listens on the name; the probe may try another
  Spent,    // the probe connected or failed past trying another name
};

Connection Connect(int probe, const sockaddr_un& address, socklen_t length, ucred& holder) {
  if (::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    return errno == ECONNREFUSED ? Connection::Refused : Connection::Spent;
  }
  socklen_t size = sizeof(holder);
  return ::getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &holder, &size) == 0 ? Connection::Made
                                                                           : Connection::Spent;
}

// A connection to the holder of the name, and the process that holds it as
// the kernel gives it; -1 when it cannot be told (the name went meanwhile,
// or its queue is full).
int ConnectToHolder(const sockaddr_un& address, socklen_t length, ucred& holder) {
  const int probe = NewProbe();
  if (probe < 0) return -1;
  if (Connect(probe, address, length, holder) == Connection::Made) return probe;
  const int error = errno;
  ::close(probe);
  errno = error;
  return -1;
}

// Whether the holder gives the claim up within `wait`: the connection to it
// ends when it does.
bool GivenUpWithin(int probe, std::chrono::milliseconds wait) {
  if (wait.count() <= 0) return false;
  pollfd end{probe, POLLIN, 0};
  return ::poll(&end, 1, static_cast<int>(wait.count())) > 0;
}

// The mark's names: another user may hold the first ones, as with a claim.
constexpr int kMarkNames = kNamesTried;

socklen_t MarkAddress(sockaddr_un& address, const char* space, int name) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // The first is "late", the others "late1" and on.
  const int length =
      std::snprintf(address.sun_path + 1, sizeof(address.sun_path) - 1, "%s/%u/late%.0d", space,
                    static_cast<unsigned>(::geteuid()), name);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// A connection to this user's mark under `name`; -1 where another user
// holds that name, or none listens on it. `busy`: its queue is full, so
// that whose it is cannot be told.
int ConnectToOwnMark(const char* space, int name, bool& busy) {
  sockaddr_un address;
  const socklen_t length = MarkAddress(address, space, name);
  ucred holder{};
  const int connection = ConnectToHolder(address, length, holder);
  busy = connection < 0 && errno == EAGAIN;
  if (connection >= 0 && holder.uid != ::geteuid()) {
    ::close(connection);
    return -1;
  }
  return connection;
}

bool IsOwnAsker(pid_t pid) {
  const std::string name = ReadFileText("/proc/" + std::to_string(pid) + "/comm", 64);
  return name == std::string(kAskerProcessName) + "\n";
}

// Seconds since boot, as the start times count.
double Uptime() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// True when the holder was ended.
bool EndIfLost(pid_t holder, std::chrono::milliseconds lostAfter) {
  const std::uint64_t start = StartTimeOfOwnProcess(holder);
  if (start == 0) return false;
  const double age =
      Uptime() - static_cast<double>(start) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  return age * 1000 > static_cast<double>(lostAfter.count()) && IsOwnAsker(holder) &&
         ::kill(holder, SIGKILL) == 0;
}

// One byte, and room for one descriptor beside it.
struct RightsMessage {
  char byte = 0;
  iovec part{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  RightsMessage() {
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
  }
  RightsMessage(const RightsMessage&) = delete;
  RightsMessage& operator=(const RightsMessage&) = delete;
};

}  // namespace

socklen_t ClaimAddress(sockaddr_un& address, const char* space, uid_t user, std::uint64_t key,
                       int name) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // The first byte 0: the abstract name space, no file.
  const int length =
      std::snprintf(address.sun_path + 1, sizeof(address.sun_path) - 1, "%s/%u/%016llx/%d", space,
                    static_cast<unsigned>(user), static_cast<unsigned long long>(key), name);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Every asker looks, so one probe goes from name to name while each refuses
// it: half the calls of a probe of its own for each name.
bool LateClaimsMarked(const char* space) {
  int probe = -1;
  bool marked = false;
  for (int name = 0; name < kMarkNames && !marked; ++name) {
    if (probe < 0 && (probe = NewProbe()) < 0) return false;
    sockaddr_un address;
    const socklen_t length = MarkAddress(address, space, name);
    ucred holder{};
    const Connection connection = Connect(probe, address, length, holder);
    // A full queue: held by one that many have asked.
    marked = (connection == Connection::Made && holder.uid == ::geteuid()) ||
             (connection == Connection::Spent && errno == EAGAIN);
    if (connection != Connection::Refused) {
      ::close(probe);
      probe = -1;
    }
  }
  if (probe >= 0) ::close(probe);
  return marked;
}

int MarkLateClaims(const char* space) {
  for (int name = 0; name < kMarkNames; ++name) {
    sockaddr_un address;
    const socklen_t length = MarkAddress(address, space, name);
    const int mark = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mark < 0) return -1;
    if (::bind(mark, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::listen(mark, 64) == 0) {
      return mark;
    }
    ::close(mark);
    bool busy = false;
    const int own = ConnectToOwnMark(space, name, busy);
    if (own >= 0) ::close(own);
    if (own >= 0 || busy) return -1;  // this user's: a copy of it is asked for
  }
  return -1;
}

int RequestMarkCopy(const char* space) {
  for (int name = 0; name < kMarkNames; ++name) {
    bool busy = false;
    if (const int request = ConnectToOwnMark(space, name, busy); request >= 0) return request;
  }
  return -1;
}

int ReceiveMarkCopy(int& request) {
  RightsMessage copy;
  const ssize_t got = ::recvmsg(request, &copy.message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return -1;
  int mark = -1;
  const cmsghdr* rights = got > 0 ? CMSG_FIRSTHDR(&copy.message) : nullptr;
  if (rights != nullptr && rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS &&
      rights->cmsg_len == CMSG_LEN(sizeof(int))) {
    std::memcpy(&mark, CMSG_DATA(rights), sizeof(mark));
  }
  ::close(request);
  request = -1;
  return mark;
}

void AnswerMarkLookers(int mark) {
  for (int looker; (looker = ::accept4(mark, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    RightsMessage copy;
    cmsghdr* rights = CMSG_FIRSTHDR(&copy.message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &mark, sizeof(mark));
    // Most only looked and have gone: then nothing is sent.
    (void)::sendmsg(looker, &copy.message, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(looker);
  }
}

MountClaim ClaimMount(const char* space, std::uint64_t key, std::chrono::milliseconds lostAfter,
                      std::chrono::milliseconds releaseWait) {
  for (int slot = 0, refused = 0, waits = 0, making = 0, changes = 0; slot < kNamesTried;) {
    sockaddr_un address;
    const socklen_t length = ClaimAddress(address, space, ::geteuid(), key, slot);
    const int claim = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (claim < 0) return {};
    if (::bind(claim, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::listen(claim, 64) == 0) {
      return {ClaimOutcome::Taken, claim};
    }
    const int error = errno;
    ::close(claim);
    if (error != EADDRINUSE) return {};
    ucred holder{};
    const int probe = ConnectToHolder(address, length, holder);
    if (probe < 0) {
      if (errno == EAGAIN) return {ClaimOutcome::HeldElsewhere, -1};  // many are asking
      // A name bound but not listening is another asker of this user's
      // between its bind and its listen, which holds the claim within
      // moments: it is looked at again for as long as a holder is waited
      // for, and then counts as held; taking another name would make two
      // holders. Another user's is not ours to trust.
      switch (UnlistenedBindingOf(address, length)) {
        case UnlistenedBinding::ThisUser:
          if (++making > releaseWait / kMakingStep) return {ClaimOutcome::HeldElsewhere, -1};
          std::this_thread::sleep_for(kMakingStep);
          break;
        case UnlistenedBinding::AnotherUser:
          ++slot;
          break;
        case UnlistenedBinding::None:  // it listens now, or went
          if (++changes == kChangesTried) return {ClaimOutcome::HeldElsewhere, -1};
          break;
        case UnlistenedBinding::Unknown:
          if (++refused % kRefusalsWaited == 0) {
            ++slot;
          } else {
            ::nanosleep(&kRefusalPause, nullptr);
          }
          break;
      }
      continue;
    }
    if (holder.uid == ::geteuid()) {
      const bool givenUp = !EndIfLost(holder.pid, lostAfter) && GivenUpWithin(probe, releaseWait);
      ::close(probe);
      if (givenUp && ++waits < kWaitsTried) continue;
      return {ClaimOutcome::HeldElsewhere, -1};
    }
    ::close(probe);
    ++slot;  // another user's: not ours to trust
  }
  return {};
}

std::uint64_t StartTimeOfOwnProcess(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  struct stat owner {};
  if (::stat(folder.c_str(), &owner) != 0 || owner.st_uid != ::geteuid()) return 0;
  const std::string stat = ReadFileText(folder + "/stat");
  // After the command's closing parenthesis: the state, then 18 fields up
  // to the start time.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  char state = 0;
  unsigned long long startTime = 0;
  if (std::sscanf(
          stat.c_str() + close + 1,
          " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
          &state, &startTime) != 2 ||
      state == 'Z' || state == 'X') {
    return 0;
  }
  return startTime;
}
