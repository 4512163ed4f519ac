// Runs a command in a private mount namespace that holds only the mounts the
// system, the command, its path arguments, the current folder and each kept
// PATH lie on:
//   private_mounts [--own-network] [--keep PATH]... COMMAND [ARGUMENT]...
// With --own-network it has a network name space of its own too: its abstract
// socket names (the askers' claims) are apart from every other command's.
// Exit status 77 where no namespace can be made, 1 where another mount could
// not be taken out of it; the command's own otherwise.
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "private_mounts.h"

namespace {

// The file that runs for `command`, found as the shell finds it.
std::string CommandFile(const std::string& command) {
  if (command.find('/') != std::string::npos) return command;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string file = folders.substr(start, end - start) + "/" + command;
    if (::access(file.c_str(), X_OK) == 0) return file;
    start = end + 1;
  }
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> keep;
  int first = 1;
  const bool ownNetwork = first < argc && std::string(argv[first]) == "--own-network";
  if (ownNetwork) ++first;
  for (; first + 1 < argc && std::string(argv[first]) == "--keep"; first += 2) {
    keep.push_back(argv[first + 1]);
  }
  if (first >= argc) {
    std::fputs("usage: private_mounts [--own-network] [--keep PATH]... COMMAND [ARGUMENT]...\n",
               stderr);
    return 2;
  }
  keep.push_back(CommandFile(argv[first]));
  for (int i = first + 1; i < argc; ++i) {
    if (argv[i][0] == '/') keep.push_back(argv[i]);
  }
  if (char* folder = ::getcwd(nullptr, 0); folder != nullptr) {
    keep.push_back(folder);
    std::free(folder);
  }
  std::string reason;
  switch (EnterPrivateMounts(keep, reason)) {
    case MountNamespace::Private:
      break;
    case MountNamespace::Unavailable:
      std::fprintf(stderr, "private_mounts: no private mount namespace here: %s\n", reason.c_str());
      return 77;
    case MountNamespace::Failed:
      std::fprintf(stderr, "private_mounts: %s\n", reason.c_str());
      return 1;
  }
  if (ownNetwork && ::unshare(CLONE_NEWNET) != 0) {
    std::fprintf(stderr, "private_mounts: no network name space of its own here: %s\n",
                 std::strerror(errno));
    return 77;
  }
  ::execvp(argv[first], argv + first);
  std::perror(argv[first]);
  return 127;
}
