#pragma once

#include <windows.h>

#include <string>

#include "framework/cmd_target.h"

class CDataExchange;

// A non-owning wrapper of a window handle.
class CWnd : public CCmdTarget {
 public:
  HWND m_hWnd = nullptr;

  // Texts go by the messages that the text calls send, through the one
  // call that sends every message: the program imports fewer calls.
  void SetWindowText(const char* text) { SetTextOf(m_hWnd, text); }
  static void SetTextOf(HWND window, const char* text) {
    ::SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  void InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }

  // Without a caption the box carries the application's name.
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

  // Runs the data exchange: from the controls into the members when
  // `saveAndValidate`, else from the members into the controls.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange*) {}

  // The system's default processing of the message being handled.
  LRESULT Default();

 protected:
  struct CurrentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  CurrentMessage currentMessage_;
};
