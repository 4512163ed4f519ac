// The unit tests' main. Where the launcher asks for it
// (VOLARIK_TEST_STARTED names a file), it first leaves that file behind,
// so that a launcher can tell a program that ran and failed from one that
// never started (a start of Wine's that failed).
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* started = std::getenv("VOLARIK_TEST_STARTED")) {
    if (FILE* file = std::fopen(started, "w")) std::fclose(file);
  }
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
