/*
 * Sleeps until the event or a pending paint, repainting the windows directly between sleeps.
 */
#include "ui/win32/painting_wait.h"

namespace {

BOOL CALLBACK PaintNow(HWND window, LPARAM) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

bool WaitWhilePainting(HANDLE event, DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps to zero.
    const DWORD waited = ::GetTickCount() - start;
    if (waited >= milliseconds) return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
    const DWORD woken =
        ::MsgWaitForMultipleObjects(1, &event, FALSE, milliseconds - waited, QS_PAINT);
    // One past the single handle means paint input; timeout and failure return false.
    if (woken != WAIT_OBJECT_0 + 1) return woken == WAIT_OBJECT_0;
    ::EnumThreadWindows(::GetCurrentThreadId(), PaintNow, 0);
  }
}
