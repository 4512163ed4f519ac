#pragma once

#include <QCheckBox>
#include <QDialog>

#include "settings/app_settings.h"
#include "settings/registry.h"
#include "ui/options_dialog.h"

// The four options as the store holds them. OK stores all four and puts
// them into the running program's settings; Cancel changes nothing.
class OptionsWindow : public QDialog {
 public:
  OptionsWindow(Registry& registry, AppSettings& settings, QWidget* parent);

  QCheckBox& Box(OptionBox box) { return *boxes_[static_cast<int>(box)]; }

  // The view of the label rule.
  void SetOptionLabel(OptionBox box, const char* text);

  void accept() override;

 private:
  void WidenForTheLabels();

  QCheckBox* boxes_[kOptionBoxCount] = {};
  Registry& registry_;
  AppSettings& settings_;
};
