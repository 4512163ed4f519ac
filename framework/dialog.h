#pragma once

#include <windows.h>

#include "framework/wnd.h"

// A modal dialog built from a dialog template. The object lives longer
// than its window: DoModal creates the window and returns once it is gone.
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr)
      : templateId_(templateId), parent_(parent) {}

  // IDOK, IDCANCEL, or -1 when the window could not be made. Without a
  // parent the application's main window owns the dialog.
  INT_PTR DoModal();
  void EndDialog(int result) { ::EndDialog(m_hWnd, result); }

  // Binds the controls and fills them; TRUE gives the focus to the first
  // tab stop.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel() { EndDialog(IDCANCEL); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleCommand(WPARAM wParam);
  void CenterWindow();

  UINT templateId_;
  CWnd* parent_;
};
