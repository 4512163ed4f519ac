#pragma once

#include <QFrame>

#include "survey/usage_totals.h"

#include <optional>

// The sunken frame beside the list with the red and green bar of the last
// finished scan's sums inside it: a scan under way shows the sums before it,
// and before the first one there is no bar.
class UsageBarFrame : public QFrame {
 public:
  explicit UsageBarFrame(QWidget* parent);

  void ShowSums(const UsageTotals& totals);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<UsageTotals> totals_;
};
