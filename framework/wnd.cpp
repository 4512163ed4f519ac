/*
 * Implements the message box, the data exchange and default processing for window wrappers.
 * Default passes on what currentMessage_ holds, so it belongs inside a handler, while CDialog
 * keeps that field current.
 */
#include "framework/wnd.h"

#include "framework/data_exchange.h"
#include "framework/win_app.h"

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  if (caption == nullptr) caption = AfxGetApp()->m_pszAppName.c_str();
  return ::MessageBoxA(m_hWnd, text, caption, type);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return TRUE;
}

LRESULT CWnd::Default() {
  return ::DefWindowProcA(m_hWnd, currentMessage_.message, currentMessage_.wParam,
                          currentMessage_.lParam);
}
