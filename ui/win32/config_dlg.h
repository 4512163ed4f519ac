#pragma once

#include <cstdint>
#include <optional>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "settings/app_settings.h"
#include "settings/registry.h"
#include "ui/config_dialog.h"

// The four options as the settings store holds them. OK stores all four and
// keeps them as the dialog's choice; Cancel changes nothing.
class CConfigDlg : public CDialog {
 public:
  explicit CConfigDlg(Registry& registry, CWnd* parent = nullptr);

  // What OK stored; none after Cancel.
  const std::optional<StoredOptions>& Choice() const { return choice_; }

  MessageMap GetMessageMap() const override;
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // The view of the label rule.
  void SetOptionLabel(OptionBox box, const char* text);

 private:
  static const MessageEntry kMessageMap[];

  void OnEnglishClicked();

  OptionBoxStates checks_;
  std::optional<StoredOptions> choice_;
  Registry& registry_;
};
