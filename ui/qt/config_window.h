#pragma once

#include <QCheckBox>
#include <QDialog>
#include <optional>

#include "settings/app_settings.h"
#include "settings/registry.h"
#include "ui/config_dialog.h"

// The four options as the store holds them, the language `unstored` where
// it holds none. OK stores all four and keeps them as the dialog's choice;
// Cancel changes nothing.
class ConfigWindow : public QDialog {
 public:
  ConfigWindow(Registry& registry, Language unstored, QWidget* parent);

  // What OK stored; none after Cancel.
  const std::optional<StoredOptions>& Choice() const { return choice_; }

  QCheckBox& Box(OptionBox box) { return *boxes_[static_cast<int>(box)]; }

  // The view of the label rule.
  void SetOptionLabel(OptionBox box, const char* text);

  void accept() override;

 private:
  void WidenForTheLabels();

  QCheckBox* boxes_[kOptionBoxCount] = {};
  std::optional<StoredOptions> choice_;
  Registry& registry_;
};
