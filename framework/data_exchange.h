#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// Attaches `control` to the dialog's control `id`, on the first exchange only.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

// A check state is 0, 1 or 2; towards the control any other value becomes 0.
void DDX_Check(CDataExchange* exchange, int id, std::int32_t& state);

void DDX_Text(CDataExchange* exchange, int id, std::string& text);
