/*
 * Searches the constant mode, command and accelerator tables row by row, and scales or clips a
 * view window in place. The row pointers returned refer to the static tables, so callers do not
 * own them.
 */
#include "app/ViewModeTable.h"

namespace view_modes {

const ModeRow* FindMode(uint32_t id) {
  for (const ModeRow& row : kModeRows)
    if (row.id == id) return &row;
  return nullptr;
}

const ModeCommand* FindModeCommand(uint32_t command) {
  for (const ModeCommand& row : kModeCommands)
    if (row.command == command) return &row;
  return nullptr;
}

uint32_t AcceleratorCommand(uint32_t virtualKey) {
  for (const Accelerator& row : kAccelerators)
    if (row.virtualKey == virtualKey) return row.command;
  return 0;
}

void ScaleWindow(float& x0, float& y0, float& x1, float& y1, float factor) {
  const float half = factor * 0.5f;
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  // Edges 0 and 99 count as 100 pixels: factor 1 gives a half extent of 50 about 49.5, hence -0.5
  // to 99.5.
  const float hx = (x1 - x0 + 1.0f) * half, hy = (y1 - y0 + 1.0f) * half;
  x0 = cx - hx, x1 = cx + hx;
  y0 = cy - hy, y1 = cy + hy;
}

void ClipWindow(float& x0, float& y0, float& x1, float& y1, int32_t width, int32_t height) {
  if (x0 < 0.0f) x0 = 0.0f;
  if (y0 < 0.0f) y0 = 0.0f;
  // At width 100 an edge of 99.5 stays, while 100 becomes 99.
  if (x1 >= float(width)) x1 = float(width - 1);
  if (y1 >= float(height)) y1 = float(height - 1);
}

}  // namespace view_modes
