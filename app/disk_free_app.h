#pragma once

#include "framework/win_app.h"
#include "platform/win32/win32_drive_queries.h"
#include "platform/win32/win32_registry.h"
#include "ui/process_state.h"
#include "ui/win32/painting_wait.h"

// The program: the process's records, its drives and its settings store,
// handed to the windows it runs.
class CDiskFreeApp : public CWinApp {
 public:
  MessageMap GetMessageMap() const override;
  BOOL InitInstance() override;

 private:
  ProcessState state;
  // The window keeps painting while the drives are asked.
  Win32DriveQueries drives{RunningSystem(), WaitWhilePainting};
  Win32Registry registry;
};
