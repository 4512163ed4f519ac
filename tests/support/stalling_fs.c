// A network share for the end-to-end prefix whose behaviour the cases set:
//   stalling_fs MODE_FILE MOUNTPOINT [FUSE OPTIONS]
// The share is the folder "share" of the mount point. MODE_FILE holds one
// word, read at every request:
//   gone     the share is not there: no folder (also without the file)
//   dead     statfs never answers the program: a share whose server is gone
//   hung     neither statfs nor a lookup in it answers the program
//   slow     statfs answers the program after five seconds
//   broken   statfs fails with EIO
//   answer   statfs answers at once
//   huge     statfs answers at once for 2^72 bytes, half of them free
// Each request it keeps (in dead, hung and slow mode) adds a line to
// MODE_FILE.held: the process id of its caller, so that a case can count the
// calls of the processes started after a moment it chose, whenever the
// daemon gets to write them (an earlier caller may be recorded late).
// Wine's server asks statfs once per device when a drive is first opened; it is
// always answered, since a stalled server would stall every program of the
// prefix, where on Windows only the calling thread waits. A program whose
// request is interrupted (it ends) gets EINTR, so that it can end.
#define FUSE_USE_VERSION 31

#include <errno.h>
#include <signal.h>
#include <fuse.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static const char* modeFile;

static void ReadMode(char* mode, size_t size) {
  snprintf(mode, size, "gone");
  FILE* file = fopen(modeFile, "r");
  if (file == NULL) return;
  if (fscanf(file, "%15s", mode) != 1) snprintf(mode, size, "gone");
  fclose(file);
}

static int IsWineServer(pid_t pid) {
  char path[64];
  char commandLine[512] = {0};
  snprintf(path, sizeof(path), "/proc/%d/cmdline", (int)pid);
  FILE* file = fopen(path, "r");
  if (file == NULL) return 0;
  const size_t length = fread(commandLine, 1, sizeof(commandLine) - 1, file);
  fclose(file);
  // The arguments are separated by zero bytes; the program name comes first.
  return length > 0 && strstr(commandLine, "wineserver") != NULL;
}

// The process of the calling thread: its thread exists while its request
// is kept, since a request the daemon has taken ends only with its answer.
static long CallerProcess(void) {
  const pid_t thread = fuse_get_context()->pid;
  char path[64];
  snprintf(path, sizeof(path), "/proc/%d/status", (int)thread);
  long process = thread;
  FILE* file = fopen(path, "r");
  if (file == NULL) return process;
  char line[256];
  while (fgets(line, sizeof(line), file) != NULL) {
    if (sscanf(line, "Tgid: %ld", &process) == 1) break;
  }
  fclose(file);
  return process;
}

static void RecordHeld(void) {
  char path[4096];
  snprintf(path, sizeof(path), "%s.held", modeFile);
  FILE* file = fopen(path, "a");
  if (file == NULL) return;
  fprintf(file, "%ld\n", CallerProcess());
  fclose(file);
}

// Until the program's request is interrupted (it ends): 0, or -EINTR then.
static int Stall(void) {
  RecordHeld();
  const struct timespec tick = {0, 10 * 1000 * 1000};
  while (!fuse_interrupted()) nanosleep(&tick, NULL);
  return -EINTR;
}

static int GetAttributes(const char* path, struct stat* info, struct fuse_file_info* file) {
  (void)file;
  char mode[16];
  ReadMode(mode, sizeof(mode));
  if (strcmp(mode, "hung") == 0 && strcmp(path, "/") != 0 &&
      !IsWineServer(fuse_get_context()->pid)) {
    return Stall();
  }
  memset(info, 0, sizeof(*info));
  const int isShare = strcmp(path, "/share") == 0 && strcmp(mode, "gone") != 0;
  if (strcmp(path, "/") != 0 && !isShare) return -ENOENT;
  info->st_mode = S_IFDIR | 0755;
  info->st_nlink = 2;
  return 0;
}

static int ReadDirectory(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                         struct fuse_file_info* file, enum fuse_readdir_flags flags) {
  (void)offset;
  (void)file;
  (void)flags;
  char mode[16];
  ReadMode(mode, sizeof(mode));
  if (strcmp(path, "/") != 0 && strcmp(path, "/share") != 0) return -ENOENT;
  fill(buffer, ".", NULL, 0, 0);
  fill(buffer, "..", NULL, 0, 0);
  if (strcmp(path, "/") == 0 && strcmp(mode, "gone") != 0) fill(buffer, "share", NULL, 0, 0);
  return 0;
}

static int StatFileSystem(const char* path, struct statvfs* info) {
  (void)path;
  char mode[16];
  ReadMode(mode, sizeof(mode));
  if (!IsWineServer(fuse_get_context()->pid)) {
    if (strcmp(mode, "broken") == 0) return -EIO;
    if (strcmp(mode, "hung") == 0) return Stall();
    const int stalls = strcmp(mode, "dead") == 0 || strcmp(mode, "slow") == 0;
    if (stalls) RecordHeld();
    const struct timespec tick = {0, 10 * 1000 * 1000};
    for (int waited = 0; stalls && !(strcmp(mode, "slow") == 0 && waited >= 5000); waited += 10) {
      if (fuse_interrupted()) return -EINTR;
      nanosleep(&tick, NULL);
    }
  }
  // 1 GiB, a quarter of it free; or 2^72 bytes, half of them free.
  const int huge = strcmp(mode, "huge") == 0;
  memset(info, 0, sizeof(*info));
  info->f_bsize = 4096;
  info->f_frsize = 4096;
  info->f_blocks = huge ? (fsblkcnt_t)1 << 60 : 262144;
  info->f_bfree = huge ? (fsblkcnt_t)1 << 59 : 65536;
  info->f_bavail = info->f_bfree;
  info->f_namemax = 255;
  return 0;
}

// Interruptions reach the handlers, so that fuse_interrupted() can see them;
// nothing is cached, so that a change of mode shows at once.
static void* Start(struct fuse_conn_info* connection, struct fuse_config* config) {
  (void)connection;
  config->intr = 1;
  config->entry_timeout = 0;
  config->negative_timeout = 0;
  config->attr_timeout = 0;
  return NULL;
}

// The signal that carries an interruption to a handler's thread only wakes it.
static void Wake(int signal) { (void)signal; }

static const struct fuse_operations kOperations = {
    .init = Start,
    .getattr = GetAttributes,
    .readdir = ReadDirectory,
    .statfs = StatFileSystem,
};

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: stalling_fs MODE_FILE MOUNTPOINT [FUSE OPTIONS]\n");
    return 2;
  }
  modeFile = argv[1];
  struct sigaction wake;
  memset(&wake, 0, sizeof(wake));
  wake.sa_handler = Wake;
  sigaction(SIGUSR1, &wake, NULL);
  // fuse_main takes the program name, the mount point and the options.
  char* arguments[32];
  int count = 0;
  arguments[count++] = argv[0];
  arguments[count++] = argv[2];
  arguments[count++] = "-f";
  // Enough workers that callers stuck in stalled requests never hold the
  // callers of healthy ones (libfuse keeps 10 by default).
  arguments[count++] = "-o";
  arguments[count++] = "max_threads=512";
  for (int i = 3; i < argc && count < 31; ++i) arguments[count++] = argv[i];
  arguments[count] = NULL;
  return fuse_main(count, arguments, &kOperations, NULL);
}
