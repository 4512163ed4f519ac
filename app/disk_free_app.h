#pragma once

#include "framework/win_app.h"

class CDiskFreeApp : public CWinApp {
 public:
  MessageMap GetMessageMap() const override;
  BOOL InitInstance() override;
};
