/*
 * Sleeps against one start tick, breaking off to repaint the thread's windows whenever a paint is
 * pending.
 */
#include "platform/win32/painting_wait.h"

namespace {

BOOL CALLBACK PaintNow(HWND window, LPARAM) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

void WaitWhilePainting(HANDLE event, DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    const DWORD waited = ::GetTickCount() - start;
    if (waited >= milliseconds) return;
    // Only a pending paint goes round again; the event, a timeout or a failure ends the wait.
    if (::MsgWaitForMultipleObjects(1, &event, FALSE, milliseconds - waited, QS_PAINT) !=
        WAIT_OBJECT_0 + 1) {
      return;
    }
    ::EnumThreadWindows(::GetCurrentThreadId(), PaintNow, 0);
  }
}
