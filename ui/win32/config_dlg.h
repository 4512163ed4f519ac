#pragma once

#include <cstdint>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "settings/app_settings.h"
#include "settings/registry.h"
#include "ui/options_dialog.h"

// The four options as the settings store holds them. OK stores all four and
// puts them into the running program's settings; Cancel changes nothing.
class CConfigDlg : public CDialog {
 public:
  // Stores into `registry` and puts the choice into the running `settings`.
  CConfigDlg(Registry& registry, AppSettings& settings, CWnd* parent = nullptr);

  MessageMap GetMessageMap() const override;
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // The view of the label rule.
  void SetOptionLabel(OptionBox box, const char* text);

 private:
  static const MessageEntry kMessageMap[];

  void OnEnglishClicked();

  OptionBoxStates checks;
  Registry& registry;
  AppSettings& settings;
};
