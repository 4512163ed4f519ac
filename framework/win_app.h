#pragma once

#include <windows.h>

#include <string>

#include "framework/cmd_target.h"

class CWnd;

inline constexpr UINT ID_HELP = 0xE146;
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

// The one application object of the process. Its constructor makes it the
// object that the entry point runs.
class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  // False ends the process without a message loop.
  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance() { return 0; }

  // The framework's standard help: the help file beside the program.
  void OnHelp();

  HINSTANCE m_hInstance = nullptr;
  // From string AFX_IDS_APP_TITLE, else the program file's name without
  // directory and extension.
  std::string m_pszAppName;
  // The program file's path with the extension ".HLP".
  std::string m_pszHelpFilePath;
  CWnd* m_pMainWnd = nullptr;

  // The entry point's work: process set-up, InitInstance, clean-up.
  int Run(HINSTANCE instance);
};

CWinApp* AfxGetApp();
