#include "platform/win32/leaving_threads.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The thread whose end, after its own code has returned, is slow: its
// thread-detach call-back waits, as a thread in its last clean-up does.
std::atomic<DWORD> slowThread{0};

void NTAPI EndSlowly(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_DETACH && ::GetCurrentThreadId() == slowThread) ::Sleep(50);
}

extern "C" {
// Run by the loader at every thread's end.
__attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK endSlowly = EndSlowly;
}

// Leaves and then says so through the event `left`.
DWORD WINAPI Leave(void* left) {
  slowThread = ::GetCurrentThreadId();
  LeaveThread();
  ::SetEvent(static_cast<HANDLE>(left));
  return 0;
}

// A call on a dead drive: it never returns.
DWORD WINAPI StayStuck(void* never) {
  ::WaitForSingleObject(static_cast<HANDLE>(never), INFINITE);
  return 0;
}

struct Thread {
  explicit Thread(LPTHREAD_START_ROUTINE work, HANDLE event)
      : handle(::CreateThread(nullptr, 0, work, event, 0, nullptr)) {}
  ~Thread() { ::CloseHandle(handle); }
  HANDLE handle;
};

struct Event {
  ~Event() { ::CloseHandle(handle); }
  HANDLE handle = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

TEST(LeavingThreads, AThreadThatHasLeftHasEndedOnceTheProcessMayEndAStuckOneKeepsNothingWaiting) {
  Event never;
  const Thread stuck(StayStuck, never.handle);
  Event left;
  const Thread leaving(Leave, left.handle);
  ASSERT_EQ(::WaitForSingleObject(left.handle, 60000), WAIT_OBJECT_0);
  AwaitLeavingThreads();
  EXPECT_EQ(::WaitForSingleObject(leaving.handle, 0), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(stuck.handle, 0), WAIT_TIMEOUT);
}

// The process's end, once begun, stays begun: this case needs a process of
// its own, as every case has under ctest.
TEST(LeavingThreads, AThreadThatLeavesOnceTheProcessEndsStaysForTheEnd) {
  AwaitLeavingThreads();
  Event left;
  const Thread leaving(Leave, left.handle);
  EXPECT_EQ(::WaitForSingleObject(left.handle, 2000), WAIT_TIMEOUT);
}

}  // namespace
