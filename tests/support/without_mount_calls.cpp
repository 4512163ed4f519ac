// Runs a command with one of the kernel's mount calls failing as a filter of
// system calls (a container's) or an older kernel fails it:
//   without_mount_calls ENOSYS|EPERM listmount|statmount COMMAND [ARGUMENT]...
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[1], "ENOSYS") != 0 && std::strcmp(argv[1], "EPERM") != 0) ||
      (std::strcmp(argv[2], "listmount") != 0 && std::strcmp(argv[2], "statmount") != 0)) {
    std::fputs("usage: without_mount_calls ENOSYS|EPERM listmount|statmount COMMAND...\n", stderr);
    return 64;
  }
  const unsigned error = std::strcmp(argv[1], "ENOSYS") == 0 ? ENOSYS : EPERM;
  // The calls' numbers of most architectures.
  const unsigned call = std::strcmp(argv[2], "listmount") == 0 ? 458 : 457;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {sizeof(filter) / sizeof(filter[0]), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("without_mount_calls: seccomp");
    return 1;
  }
  ::execvp(argv[3], argv + 3);
  std::perror("without_mount_calls: exec");
  return 127;
}
