// Times dialog programs from process start until the window is shown and,
// for the drive survey, its status reads "ok" with the list filled; then
// reads the process's peak working set. The drive survey's "ERROR" boxes
// (drives that did not answer in time) are closed as they come. The programs take turns, so that
// the machine's changing load falls on each alike. Prints per round one line of milliseconds and
// kilobytes for each program.
//   start_timer RUNS PROGRAM CAPTION [PROGRAM CAPTION ...]
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Search {
  DWORD processId;
  const char* caption;
  HWND found;
};

BOOL CALLBACK FindShown(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char text[128] = {};
  GetWindowTextA(window, text, sizeof(text));
  if (owner == search->processId && IsWindowVisible(window) &&
      std::string(text) == search->caption) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CloseErrorBox(HWND window, LPARAM processId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[16] = {};
  GetClassNameA(window, className, sizeof(className));
  if (owner != static_cast<DWORD>(processId) || !IsWindowVisible(window) ||
      std::string(className) != "#32770") {
    return TRUE;
  }
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char text[16] = {};
    GetWindowTextA(child, text, sizeof(text));
    if (std::string(text) == "ERROR") PostMessageA(window, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

bool Ready(HWND window) {
  const HWND status = GetDlgItem(window, 1003);
  if (status == nullptr) return true;  // the minimal dialog has no status
  char text[32] = {};
  GetWindowTextA(status, text, sizeof(text));
  const HWND list = GetDlgItem(window, 1007);
  return std::string(text) == "ok" && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0;
}

struct Sample {
  double milliseconds = 0;
  unsigned long long kilobytes = 0;
};

bool Measure(const char* program, const char* caption, Sample& sample) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::string commandLine = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  Search search{process.dwProcessId, caption, nullptr};
  for (;;) {
    search.found = nullptr;
    EnumWindows(&FindShown, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr && Ready(search.found)) break;
    EnumWindows(&CloseErrorBox, static_cast<LPARAM>(process.dwProcessId));
    Sleep(1);
  }
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof(memory);
  GetProcessMemoryInfo(process.hProcess, &memory, sizeof(memory));
  sample.milliseconds = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                        static_cast<double>(frequency.QuadPart);
  sample.kilobytes = memory.PeakWorkingSetSize / 1024;
  PostMessageA(search.found, WM_COMMAND, IDCANCEL, 0);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: start_timer RUNS PROGRAM CAPTION [PROGRAM CAPTION ...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  for (int run = 0; run < runs; ++run) {
    for (int i = 2; i + 1 < argc; i += 2) {
      Sample sample;
      if (!Measure(argv[i], argv[i + 1], sample)) {
        std::fprintf(stderr, "cannot start %s\n", argv[i]);
        return 1;
      }
      std::printf("%s%.1f %llu", i == 2 ? "" : " ", sample.milliseconds, sample.kilobytes);
    }
    std::printf("\n");
  }
  return 0;
}
