// Times a dialog program from process start until its window is shown and,
// for the drive survey, its status reads "ok" with the list filled; then
// reads the process's peak working set. Prints one line of milliseconds and
// kilobytes per run.
//   start_timer PROGRAM CAPTION RUNS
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

bool Ready(HWND window) {
  const HWND status = GetDlgItem(window, 1003);
  if (status == nullptr) return true;  // the minimal dialog has no status
  char text[32] = {};
  GetWindowTextA(status, text, sizeof(text));
  const HWND list = GetDlgItem(window, 1007);
  return std::string(text) == "ok" && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: start_timer PROGRAM CAPTION RUNS\n");
    return 2;
  }
  const int runs = std::atoi(argv[3]);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  for (int run = 0; run < runs; ++run) {
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      std::fprintf(stderr, "cannot start %s\n", argv[1]);
      return 1;
    }
    Search search{process.dwProcessId, argv[2], nullptr};
    LARGE_INTEGER now;
    for (;;) {
      search.found = nullptr;
      EnumWindows(&FindShown, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr && Ready(search.found)) break;
      Sleep(1);
    }
    QueryPerformanceCounter(&now);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(process.hProcess, &memory, sizeof(memory));
    std::printf("%.1f %llu\n", 1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart,
                static_cast<unsigned long long>(memory.PeakWorkingSetSize / 1024));
    PostMessageA(search.found, WM_COMMAND, IDCANCEL, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return 0;
}
