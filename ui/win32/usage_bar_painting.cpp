#include "ui/win32/usage_bar_painting.h"

#include "ui/usage_bar_layout.h"

namespace {

constexpr COLORREF kUsedColour = RGB(255, 0, 0);
constexpr COLORREF kFreeColour = RGB(0, 255, 0);

RECT ToRect(const PixelRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

void PaintUsageBar(HWND dialog, CPaintDC& dc, const UsageTotals& totals) {
  RECT frame = ToRect(kUsageFrameUnits);
  ::MapDialogRect(dialog, &frame);
  const UsageBarParts bar =
      LayoutUsageBar(UsageBarArea({frame.left, frame.top, frame.right, frame.bottom}),
                     totals.usedMB, totals.totalMB);
  if (!bar.used.IsEmpty()) dc.FillSolidRect(ToRect(bar.used), kUsedColour);
  if (!bar.free.IsEmpty()) dc.FillSolidRect(ToRect(bar.free), kFreeColour);
}
