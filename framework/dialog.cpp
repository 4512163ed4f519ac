/*
 * Runs modal dialogs and routes their messages to the object behind the window. DoModal passes the
 * object's address to the system, DialogProc stores it with the window at WM_INITDIALOG, and
 * messages from then on go to HandleMessage. That method tries the message table first, except for
 * WM_INITDIALOG, and falls back to built-in handling of commands, F1 and the window's end. m_hWnd
 * is set at WM_INITDIALOG and cleared by the built-in WM_NCDESTROY branch.
 */
#include "framework/dialog.h"

#include <cstring>

#include "framework/win_app.h"

namespace {

// Messages whose dialog-procedure answer is the result itself rather than
// a handled flag.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR CDialog::DoModal() {
  CWinApp* app = AfxGetApp();
  HWND owner = parent_ != nullptr ? parent_->m_hWnd : nullptr;
  // The main window must not become its own owner, so it opens without one unless it was given a
  // parent.
  if (owner == nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this) {
    owner = app->m_pMainWnd->m_hWnd;
  }
  return ::DialogBoxParamA(app->m_hInstance, MAKEINTRESOURCEA(templateId_), owner, &DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrA(window, DWLP_USER, lParam);
    reinterpret_cast<CDialog*>(lParam)->m_hWnd = window;
  }
  auto* self = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no object is stored yet;
  // FALSE leaves them to the system.
  if (self == nullptr) return FALSE;
  return self->HandleMessage(message, wParam, lParam);
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A handler can cause further messages to this dialog before it returns. Saving the outer
  // message and restoring it at the end lets Default still see the right one.
  const CurrentMessage outer = currentMessage_;
  currentMessage_ = {message, wParam, lParam};
  INT_PTR answer = FALSE;
  LRESULT result = 0;
  if (message == WM_INITDIALOG) {
    // Templates place these dialogs at (0, 0): centre them unless their
    // initialisation moved them.
    RECT before{};
    ::GetWindowRect(m_hWnd, &before);
    // WM_INITDIALOG does not go through the message table, so a dialog does its set-up by
    // overriding OnInitDialog.
    answer = OnInitDialog();
    RECT after{};
    ::GetWindowRect(m_hWnd, &after);
    if (std::memcmp(&before, &after, sizeof(RECT)) == 0) CenterWindow();
  } else if (DispatchMessageEntry(message, wParam, lParam, result)) {
    // For other messages the dialog manager takes the result from DWLP_MSGRESULT, and only if the
    // procedure answers TRUE.
    if (AnswersDirectly(message)) {
      answer = static_cast<INT_PTR>(result);
    } else {
      ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
      answer = TRUE;
    }
  } else if (message == WM_COMMAND) {
    answer = HandleCommand(wParam);
  } else if (message == WM_HELP) {
    // F1 in any of the program's windows asks the main window for help.
    CWnd* mainWindow = AfxGetApp()->m_pMainWnd;
    if (mainWindow != nullptr) ::PostMessageA(mainWindow->m_hWnd, WM_COMMAND, ID_HELP, 0);
    answer = TRUE;
  } else if (message == WM_NCDESTROY) {
    // The window's last message. Clearing both pointers keeps later dialogs and F1 from using a
    // dead window; a table row for WM_NCDESTROY would bypass this.
    CWinApp* app = AfxGetApp();
    if (app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    m_hWnd = nullptr;
  }
  currentMessage_ = outer;
  return answer;
}

bool CDialog::HandleCommand(WPARAM wParam) {
  const UINT id = LOWORD(wParam);
  // Reached only when the dialog's table has no matching row, so a row for IDOK or IDCANCEL takes
  // the place of OnOK or OnCancel.
  if (HIWORD(wParam) == BN_CLICKED && id == IDOK) {
    OnOK();
    return true;
  }
  if (HIWORD(wParam) == BN_CLICKED && id == IDCANCEL) {
    OnCancel();
    return true;
  }
  // Commands no window handles go to the application.
  LRESULT result = 0;
  return AfxGetApp()->DispatchMessageEntry(WM_COMMAND, wParam, 0, result);
}

void CDialog::CenterWindow() {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  MONITORINFO monitor{};
  // GetMonitorInfo fails unless the size is filled in first.
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoA(
      ::MonitorFromWindow(owner != nullptr ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& workArea = monitor.rcWork;

  // Over a visible, not minimised owner; else in the work area.
  RECT centre = workArea;
  if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
    ::GetWindowRect(owner, &centre);
  }
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  // In a work area from 0 to 1920, a dialog 400 wide gets 960 - 200 = 760.
  LONG left = (centre.left + centre.right) / 2 - width / 2;
  LONG top = (centre.top + centre.bottom) / 2 - height / 2;
  // Keep the whole dialog inside the work area.
  if (left + width > workArea.right) left = workArea.right - width;
  // The left edge is checked after the right, and top after bottom, so a dialog larger than the
  // work area keeps its upper left corner visible. A width of 2000 in 0 to 1920 gives -40, then
  // -80, then 0.
  if (left < workArea.left) left = workArea.left;
  if (top + height > workArea.bottom) top = workArea.bottom - height;
  if (top < workArea.top) top = workArea.top;
  ::SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
