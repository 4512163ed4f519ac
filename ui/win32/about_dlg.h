#pragma once

#include "framework/dialog.h"
#include "res/resource.h"

// Picture, version, description and where to get the program; OK closes it.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUT) {}
};
