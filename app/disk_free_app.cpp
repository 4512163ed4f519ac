#include "app/disk_free_app.h"

#include "platform/win32/leaving_threads.h"
#include "ui/win32/disk_free_dlg.h"

namespace {

constexpr MessageEntry kMessageMap[] = {
    OnCommand<&CWinApp::OnHelp>(0, ID_HELP),
};

CDiskFreeApp theApp;

}  // namespace

MessageMap CDiskFreeApp::GetMessageMap() const { return kMessageMap; }

// Runs the main window; returning FALSE then ends the process.
BOOL CDiskFreeApp::InitInstance() {
  CDiskFreeDlg mainWindow(state, drives, registry);
  m_pMainWnd = &mainWindow;
  mainWindow.DoModal();
  // A worker still ending as the process ends brings it down under Wine.
  AwaitLeavingThreads();
  return FALSE;
}
