#pragma once

#include <QFrame>

#include "survey/usage_totals.h"

// The sunken frame beside the list with the red and green bar of the last
// scan's sums inside it.
class UsageBarFrame : public QFrame {
 public:
  UsageBarFrame(const UsageTotals& totals, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const UsageTotals& totals_;
};
