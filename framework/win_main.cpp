/*
 * Runs the application object that AfxGetApp finds, or returns 0 without one.
 */
#include <windows.h>

#include "framework/win_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->Run(instance) : 0;
}
