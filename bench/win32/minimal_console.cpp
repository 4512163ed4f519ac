// The floor of the console report: a console program that asks every drive
// once and prints a line for each, built the same way as the report.
#include <cstdio>

#include "ask_every_drive.h"

int main() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  AskEveryDriveOnce([](const DriveOnce& drive) {
    std::printf("%ls %ls %c: %llu %llu %ls\n", drive.label, drive.fileSystem, drive.letter,
                drive.total.QuadPart >> 20, drive.available.QuadPart >> 20, drive.share);
  });
  return 0;
}
