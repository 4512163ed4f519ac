/*
 * Converts the frame from dialog units to pixels, has the layout split it by used and total
 * megabytes, and fills both parts.
 */
#include "ui/win32/usage_bar_painting.h"

#include "ui/main_window_layout.h"
#include "ui/usage_bar_layout.h"

namespace {

COLORREF ToColorRef(RgbColour colour) { return RGB(colour.red, colour.green, colour.blue); }

RECT ToRect(const PixelRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

void PaintUsageBar(HWND dialog, CPaintDC& dc, const UsageTotals& totals) {
  // MapDialogRect scales edges, not sizes, so right and bottom are sums: x 10 with width 50 gives
  // 60.
  RECT frame = {kUsageFramePlace.x, kUsageFramePlace.y, kUsageFramePlace.x + kUsageFramePlace.width,
                kUsageFramePlace.y + kUsageFramePlace.height};
  ::MapDialogRect(dialog, &frame);
  const UsageBarParts bar =
      LayoutUsageBar(UsageBarArea({frame.left, frame.top, frame.right, frame.bottom}),
                     totals.usedMB, totals.totalMB);
  // An empty part is left unpainted.
  if (!bar.used.IsEmpty()) dc.FillSolidRect(ToRect(bar.used), ToColorRef(kUsedColour));
  if (!bar.free.IsEmpty()) dc.FillSolidRect(ToRect(bar.free), ToColorRef(kFreeColour));
}
