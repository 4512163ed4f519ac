#pragma once

#include <cstdint>

#include "res/resource.h"

// A rectangle of pixels: left and top included, right and bottom excluded.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const PixelRect&) const = default;
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The frame of the bar in dialog units (x, y, width, height).
inline constexpr PixelRect kUsageFrameUnits = {USAGE_FRAME_X, USAGE_FRAME_Y,
                                               USAGE_FRAME_X + USAGE_FRAME_WIDTH,
                                               USAGE_FRAME_Y + USAGE_FRAME_HEIGHT};

// Where the bar goes inside its frame, given the frame's rectangle in pixels.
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
