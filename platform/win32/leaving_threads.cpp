#include "platform/win32/leaving_threads.h"

#include <windows.h>

namespace {

// A thread that has left ends in microseconds; a starved machine may take
// longer, and the process ends without waiting more.
constexpr DWORD kLeavingWait = 1000;

// The threads that have left and not yet ended, as many as one wait takes
// (a scan has no more workers); one that finds no room ends unwatched. From
// the process's end on, left alone.
struct Leaving {
  Leaving() { ::InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  HANDLE threads[MAXIMUM_WAIT_OBJECTS];
  DWORD count = 0;
  bool ending = false;
} leaving;

}  // namespace

void LeaveThread() {
  ::EnterCriticalSection(&leaving.lock);
  if (leaving.ending) {
    ::LeaveCriticalSection(&leaving.lock);
    ::Sleep(INFINITE);
  }
  // Those that have ended since are let go, so that a window that scans all
  // day keeps only the few that are ending.
  for (DWORD i = leaving.count; i-- > 0;) {
    if (::WaitForSingleObject(leaving.threads[i], 0) == WAIT_OBJECT_0) {
      ::CloseHandle(leaving.threads[i]);
      leaving.threads[i] = leaving.threads[--leaving.count];
    }
  }
  HANDLE self = nullptr;
  if (leaving.count < MAXIMUM_WAIT_OBJECTS &&
      ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self,
                        SYNCHRONIZE, FALSE, 0)) {
    leaving.threads[leaving.count++] = self;
  }
  ::LeaveCriticalSection(&leaving.lock);
}

void AwaitLeavingThreads() {
  ::EnterCriticalSection(&leaving.lock);
  leaving.ending = true;
  ::LeaveCriticalSection(&leaving.lock);
  // No thread changes the list from here on.
  if (leaving.count != 0) {
    ::WaitForMultipleObjects(leaving.count, leaving.threads, TRUE, kLeavingWait);
  }
}
