/*
 * Holds one descriptor on the process's mount table, and rereads it from offset zero, dropping the
 * text, to acknowledge a change.
 */
#include "platform/linux/mounts/mount_table_changes.h"

#include <fcntl.h>
#include <unistd.h>

MountTableChanges::MountTableChanges()
    : table_(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}

MountTableChanges::~MountTableChanges() {
  if (table_ >= 0) ::close(table_);
}

void MountTableChanges::TakeIn() {
  char buffer[65536];
  ::lseek(table_, 0, SEEK_SET);
  while (::read(table_, buffer, sizeof(buffer)) > 0) {
  }
}
