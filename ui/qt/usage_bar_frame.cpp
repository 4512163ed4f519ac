/*
 * Paints the usage bar inside a Qt frame: ShowSums keeps a copy of the totals and asks for a
 * repaint, and paintEvent lays the bar out from them and the frame's present size each time.
 */
#include "ui/qt/usage_bar_frame.h"

#include <QPainter>

#include "ui/qt/dialog_placement.h"
#include "ui/usage_bar_layout.h"

namespace {

QColor ToQColor(RgbColour colour) { return {colour.red, colour.green, colour.blue}; }

}  // namespace

UsageBarFrame::UsageBarFrame(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Sunken);
}

void UsageBarFrame::ShowSums(const UsageTotals& totals) {
  totals_ = totals;
  update();
}

void UsageBarFrame::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!totals_) return;
  const QRect inside = contentsRect();
  // QRect's right and bottom are the last pixels inside, PixelRect's the first ones outside: a
  // rectangle from 2 that is 10 wide has right() 11 and goes in as 12.
  const UsageBarParts bar =
      LayoutUsageBar({inside.left(), inside.top(), inside.right() + 1, inside.bottom() + 1},
                     totals_->usedMB, totals_->totalMB);
  QPainter painter(this);
  if (!bar.used.IsEmpty()) painter.fillRect(ToQRect(bar.used), ToQColor(kUsedColour));
  if (!bar.free.IsEmpty()) painter.fillRect(ToQRect(bar.free), ToQColor(kFreeColour));
}
