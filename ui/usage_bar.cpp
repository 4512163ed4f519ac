#include <windows.h>

#include "ui/disk_free_dlg.h"
#include "ui/process_state.h"
#include "ui/usage_bar_layout.h"

namespace {

constexpr COLORREF kUsedColour = RGB(255, 0, 0);
constexpr COLORREF kFreeColour = RGB(0, 255, 0);

RECT ToRect(const PixelRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

void CDiskFreeDlg::OnPaint() {
  if (IsIconic()) {
    PaintMinimised();
  } else {
    PaintUsageBar();
  }
}

void CDiskFreeDlg::PaintMinimised() {
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int iconWidth = ::GetSystemMetrics(SM_CXICON);
  const int iconHeight = ::GetSystemMetrics(SM_CYICON);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  ::DrawIcon(dc.GetSafeHdc(), x, y, windowIcon);
}

// The bar sits inside the frame beside the list, placed by the dialog's own
// units so that it keeps to the frame at any font and resolution.
void CDiskFreeDlg::PaintUsageBar() {
  CPaintDC dc(this);
  RECT frame = ToRect(kUsageFrameUnits);
  ::MapDialogRect(m_hWnd, &frame);
  const UsageBarParts bar =
      LayoutUsageBar(UsageBarArea({frame.left, frame.top, frame.right, frame.bottom}),
                     usageTotals.usedMB, usageTotals.totalMB);
  if (!bar.used.IsEmpty()) dc.FillSolidRect(ToRect(bar.used), kUsedColour);
  if (!bar.free.IsEmpty()) dc.FillSolidRect(ToRect(bar.free), kFreeColour);
  Default();
}
