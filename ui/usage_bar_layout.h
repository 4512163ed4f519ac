#pragma once

#include <cstdint>

// A rectangle of pixels: left and top included, right and bottom excluded.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const PixelRect&) const = default;
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct RgbColour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

inline constexpr RgbColour kUsedColour = {255, 0, 0};
inline constexpr RgbColour kFreeColour = {0, 255, 0};

// Where the bar goes inside the Win32 dialog's sunken frame, given the
// frame's rectangle in pixels.
// At 1.5 × 1.625 pixels a dialog unit this is columns 346 to 358 and rows 13
// to 123; at other metrics it keeps to the frame.
PixelRect UsageBarArea(const PixelRect& frame);

struct UsageBarParts {
  PixelRect used;  // red, growing from the bottom
  PixelRect free;  // green, above it
};

// The used part's height is used / total of the bar's height, cut down to
// whole pixels. No used space, or a total of 0, gives an all-green bar; more
// used than total an all-red one.
UsageBarParts LayoutUsageBar(const PixelRect& area, std::int64_t usedMB, std::int64_t totalMB);
