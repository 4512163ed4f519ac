// The least a survey of the mounts costs: read the mount table and ask
// statfs of each mount point, with nothing shown. The report's floor.
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <sys/statfs.h>

int main(void) {
  FILE* table = fopen("/proc/self/mountinfo", "re");
  if (table == NULL) return 1;
  char line[4096];
  unsigned long long blocks = 0;
  while (fgets(line, sizeof(line), table) != NULL) {
    // The fifth field is the mount point.
    char* field = line;
    for (int i = 0; i < 4 && field != NULL; ++i) {
      field = strchr(field, ' ');
      if (field != NULL) ++field;
    }
    if (field == NULL) continue;
    char* end = strchr(field, ' ');
    if (end != NULL) *end = '\0';
    struct statfs info;
    if (statfs(field, &info) == 0) blocks += info.f_blocks;
  }
  fclose(table);
  return blocks == 0;
}
