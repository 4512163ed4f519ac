#include "platform/linux/folder_removed_at_exit.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/linux/folder_removal.h"

namespace {

// What the helper is told when the folder is gone already.
constexpr char kRemoved = 'r';

// The helper, in a child forked from a process that may have other
// threads: only calls that are safe there, and no program of the system's
// (a minimal system has none to remove folders with).
[[noreturn]] void Help(int end, const char* folder) {
  ::dup2(end, STDIN_FILENO);
  ::close_range(STDOUT_FILENO, ~0U, 0);
  if (::open("/dev/null", O_RDWR) == STDOUT_FILENO) ::dup2(STDOUT_FILENO, STDERR_FILENO);
  // A terminal's signals to the caller's group do not end it before the
  // caller.
  ::setsid();
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  char told = 0;
  ssize_t got;
  while ((got = ::read(STDIN_FILENO, &told, 1)) < 0 && errno == EINTR) {
  }
  if (got == 1 && told == kRemoved) ::_exit(0);
  ::_exit(RemoveFolder(folder) ? 0 : 1);
}

}  // namespace

int FolderRemovedAtExit::Start(const std::string& folder) {
  folder_ = folder;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
  const pid_t helper = ::fork();
  if (helper == 0) Help(ends[0], folder_.c_str());
  const int error = helper < 0 ? errno : 0;
  ::close(ends[0]);
  if (helper < 0) {
    ::close(ends[1]);
    return error;
  }
  helper_ = helper;
  end_ = ends[1];
  return 0;
}

void FolderRemovedAtExit::RemoveNow() {
  if (!folder_.empty()) {
    RemoveFolder(folder_.c_str());
    folder_.clear();
  }
  if (end_ >= 0) {
    (void)!::write(end_, &kRemoved, 1);
    ::close(end_);
    end_ = -1;
  }
  if (helper_ > 0) {
    while (::waitpid(helper_, nullptr, 0) < 0 && errno == EINTR) {
    }
    helper_ = 0;
  }
}
