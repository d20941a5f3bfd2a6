#include "imaging/objects/MHotSpot.h"

void MHotSpot::SetCentre(int32_t x, int32_t y, int32_t size) {
  left = x - size / 2;
  right = x + size / 2;
  top = y - size / 2;
  bottom = y + size / 2;
}

bool MHotSpot::HitTest(int32_t x, int32_t y) {
  hover = x >= left && x < right && y >= top && y < bottom ? 1 : 0;
  return hover != 0;
}
