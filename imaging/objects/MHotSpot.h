#pragma once
// MHotSpot: a small clickable square drawn over a view (the orientation markers of the image
// slice, MSliceMarker): its rectangle in device pixels, a hover flag and a text. Derived classes
// draw it, take a click and set the cursor over it.
#include <cstdint>

#include "foundation/MString.h"

class CDC;
class CWnd;

class MHotSpot {
 public:
  MHotSpot() = default;
  virtual ~MHotSpot() = default;
  MHotSpot(const MHotSpot& other) = default;
  MHotSpot& operator=(const MHotSpot& other) = default;

  // --- In slot order ---------------------------------------------------------------------------
  virtual void Draw(CDC& dc) = 0;
  // Takes a click at (x, y) (device pixels of `window`) → true when it acted on it.
  virtual bool OnClick(CWnd* window, int32_t x, int32_t y) = 0;
  // Sets the cursor for (x, y) → true when the point is the spot's.
  virtual bool SetCursor(int32_t x, int32_t y) = 0;

  // The rectangle becomes x − size/2 .. x + size/2 by y − size/2 .. y + size/2 (integer
  // division).
  void SetCentre(int32_t x, int32_t y, int32_t size);
  // hover := whether (x, y) lies in the rectangle (left and top inclusive, right and bottom
  // exclusive) → hover.
  bool HitTest(int32_t x, int32_t y);

  uint8_t hover = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  MString text;
};
