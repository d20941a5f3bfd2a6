/*
 * Pans the scene by shifting its view window under the cursor. The press stores the view point
 * below the cursor, and each drag maps the new pixel through the current transform and moves the
 * window by the difference.
 */
#include "app/MMouseModeMove.h"

#include "foundation/MTransform.h"
#include "objects/IVEngine.h"
#include "objects/IVScene.h"
#include "objects/ObjectCursor.h"

void MMouseModeMove::DeviceToView(const MTransform& viewToDevice, int32_t x, int32_t y,
                                  float& viewX, float& viewY) {
  const float* n = viewToDevice.Inverse();
  const float* t = viewToDevice.Translation();
  // Only the axis's own pixel enters; the translation still counts in all three terms.
  viewX = n[0] * (float(x) - t[0]) - n[1] * t[1] - n[2] * t[2];
  viewY = -n[3] * t[0] + n[4] * (float(y) - t[1]) - n[5] * t[2];
}

bool MMouseModeMove::AppendPopupMenu(CMenu&) { return true; }

bool MMouseModeMove::SetCursor(IVEngine&, int32_t, int32_t, float) {
  object_cursor::Show(kCursor);
  return true;
}

bool MMouseModeMove::LButtonDown(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  MTransform viewToDevice;
  engine.GetViewToDevice(viewToDevice);
  DeviceToView(viewToDevice, x, y, grab_[0], grab_[1]);
  return true;
}

void MMouseModeMove::LButtonUp(IVEngine&, uint32_t, int32_t, int32_t, float) {}

void MMouseModeMove::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  IVScene* scene = engine.GetScene();
  if (scene == nullptr) return;
  float x0, y0, x1, y1;
  scene->GetWindow(x0, y0, x1, y1);
  MTransform viewToDevice;
  engine.GetViewToDevice(viewToDevice);
  float wx, wy;
  DeviceToView(viewToDevice, x, y, wx, wy);
  // With the grab at 10 and the cursor now over 12, the shift is -2: a window from 0 to 100
  // becomes -2 to 98, which brings 10 back under the cursor.
  const float sx = grab_[0] - wx, sy = grab_[1] - wy;
  scene->SetWindow(x0 + sx, y0 + sy, x1 + sx, y1 + sy);
  engine.Render();
}
