/*
 * Matches a message against the object's own table and runs the handler of the row found. For
 * messages other than WM_COMMAND and WM_NOTIFY, code and id stay 0, as OnMessage builds their
 * rows.
 */
#include "framework/cmd_target.h"

bool CCmdTarget::DispatchMessageEntry(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  UINT code = 0;
  UINT id = 0;
  if (message == WM_COMMAND) {
    code = HIWORD(wParam);
    id = LOWORD(wParam);
  } else if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    code = header->code;
    id = static_cast<UINT>(header->idFrom);
  }
  for (const MessageEntry& entry : GetMessageMap()) {
    if (entry.message == message && entry.code == code && entry.id == id) {
      result = entry.dispatch(*this, wParam, lParam);
      return true;
    }
  }
  return false;
}
