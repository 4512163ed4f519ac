// The tests' main. Where the launcher asks for it
// (VOLARIK_TEST_RECORD names a file), it leaves that file as it starts and
// writes its status into it as it ends: the launcher tells a program that
// never started (a start of Wine's that failed) from one that ran, and knows
// the status of one that ended even when Wine then ends its process by force.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* record = std::getenv("VOLARIK_TEST_RECORD");
  if (record != nullptr) {
    if (FILE* file = std::fopen(record, "w")) std::fclose(file);
  }
  testing::InitGoogleMock(&argc, argv);
  const int status = RUN_ALL_TESTS();
  if (record != nullptr) {
    if (FILE* file = std::fopen(record, "w")) {
      std::fprintf(file, "%d\n", status);
      std::fclose(file);
    }
  }
  return status;
}
