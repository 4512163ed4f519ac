/*
 * Carries values between a dialog's controls and its members, in the direction that
 * m_bSaveAndValidate gives. CWnd::UpdateData builds the exchange object and passes it to
 * DoDataExchange, from where these functions are meant to be called.
 */
#include "framework/data_exchange.h"

#include "framework/wnd.h"

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  if (control.m_hWnd == nullptr) control.m_hWnd = exchange->m_pDlgWnd->GetDlgItem(id);
}

void DDX_Check(CDataExchange* exchange, int id, std::int32_t& state) {
  const HWND box = exchange->m_pDlgWnd->GetDlgItem(id);
  if (exchange->m_bSaveAndValidate) {
    state = static_cast<std::int32_t>(::SendMessageA(box, BM_GETCHECK, 0, 0));
    return;
  }
  if (state < 0 || state > 2) state = 0;
  ::SendMessageA(box, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

void DDX_Text(CDataExchange* exchange, int id, std::string& text) {
  const HWND control = exchange->m_pDlgWnd->GetDlgItem(id);
  if (exchange->m_bSaveAndValidate) {
    const auto length = static_cast<std::size_t>(::SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    // WM_GETTEXT also writes a closing zero: "abc" has length 3, needs 4 characters, and is cut
    // back to the 3 reported as copied.
    text.assign(length + 1, '\0');
    text.resize(static_cast<std::size_t>(
        ::SendMessageA(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()))));
    return;
  }
  CWnd::SetTextOf(control, text.c_str());
}
