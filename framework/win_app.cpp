#include "framework/win_app.h"

#include <commctrl.h>

#include "framework/wnd.h"

namespace {

CWinApp* theApp = nullptr;

std::string ModulePath(HINSTANCE instance) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(instance, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string LoadResourceString(HINSTANCE instance, UINT id) {
  char text[256] = {};
  const int length = ::LoadStringA(instance, id, text, sizeof(text));
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

// "C:\Programs\volarik.exe" gives "volarik"; a name without extension stays whole.
std::string ProgramName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string HelpPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + ".HLP";
}

}  // namespace

CWinApp::CWinApp() { theApp = this; }

CWinApp::~CWinApp() {
  if (theApp == this) theApp = nullptr;
}

CWinApp* AfxGetApp() { return theApp; }

void CWinApp::OnHelp() {
  const HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  ::WinHelpA(owner, m_pszHelpFilePath.c_str(), HELP_FINDER, 0);
}

int CWinApp::Run(HINSTANCE instance) {
  // No critical-error box for a drive without a medium, no box for a file
  // that cannot be found; the bits already set stay.
  const UINT errorMode = ::SetErrorMode(0);
  ::SetErrorMode(errorMode | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  m_hInstance = instance;
  const std::string path = ModulePath(instance);
  m_pszAppName = LoadResourceString(instance, AFX_IDS_APP_TITLE);
  if (m_pszAppName.empty()) m_pszAppName = ProgramName(path);
  m_pszHelpFilePath = HelpPath(path);

  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);

  // The program runs no message loop of its own: its windows are modal
  // dialogs, so it ends when InitInstance returns, whatever it answers.
  InitInstance();
  return ExitInstance();
}
