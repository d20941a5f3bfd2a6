/*
 * Turns a left-button drag into a new view window for the scene. The press records the start
 * corner, each drag step replaces the rubber band, and the release hands the sorted corners to
 * ZoomedWindow and renders. The dragging_ flag ties these together: without a press, or after
 * CancelDrag, drag and release return at once.
 */
#include "app/MMouseModeZoom.h"

#include <algorithm>

#include "app/MMouseModeMove.h"
#include "app/ViewModeTable.h"
#include "foundation/MTransform.h"
#include "objects/IVEngine.h"
#include "objects/IVScene.h"
#include "objects/ObjectCursor.h"
#include "platform/gdi/CDC.h"

void MMouseModeZoom::ZoomedWindow(const MTransform& viewToDevice, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom, float window[4]) {
  // Columns 10 and 14 differ by 4 and count as a click; 10 and 15 differ by 5 and can zoom. This
  // branch scales the window passed in, the other overwrites all four values.
  if (right - left < kMinimumSize || bottom - top < kMinimumSize) {
    view_modes::ScaleWindow(window[0], window[1], window[2], window[3], 0.75f);
    return;
  }
  float x0, y0, x1, y1;
  MMouseModeMove::DeviceToView(viewToDevice, left, top, x0, y0);
  MMouseModeMove::DeviceToView(viewToDevice, right, bottom, x1, y1);
  // The transform may flip an axis, as rows grow downwards, so the mapped corners are sorted
  // again.
  window[0] = std::min(x0, x1), window[2] = std::max(x0, x1);
  window[1] = std::min(y0, y1), window[3] = std::max(y0, y1);
}

bool MMouseModeZoom::SetCursor(IVEngine&, int32_t, int32_t, float) {
  object_cursor::Show(kCursor);
  return true;
}

bool MMouseModeZoom::LButtonDown(IVEngine&, uint32_t, int32_t x, int32_t y, float) {
  drag_[0] = drag_[2] = x;
  drag_[1] = drag_[3] = y;
  // last_ still holds the previous drag's band, so the first draw must not try to erase it.
  firstFrame_ = 1;
  dragging_ = true;
  return true;
}

void MMouseModeZoom::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  if (!dragging_) return;
  drag_[2] = x, drag_[3] = y;
  const RECT r{std::min(drag_[0], drag_[2]), std::min(drag_[1], drag_[3]),
               std::max(drag_[0], drag_[2]), std::max(drag_[1], drag_[3])};
  if (CDC* dc = engine.GetDC()) {
    CBrush brush(RGB(255, 255, 0));
    const RECT last{last_[0], last_[1], last_[2], last_[3]};
    dc->DrawDragRect(&r, SIZE{1, 1}, firstFrame_ != 0 ? nullptr : &last, SIZE{1, 1}, &brush,
                     &brush);
    firstFrame_ = 0;
  }
  last_[0] = r.left, last_[1] = r.top, last_[2] = r.right, last_[3] = r.bottom;
}

void MMouseModeZoom::LButtonUp(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  if (!dragging_) return;
  // Cleared before the scene check, so the drag ends even without a scene.
  dragging_ = false;
  drag_[2] = x, drag_[3] = y;
  const int32_t left = std::min(drag_[0], drag_[2]), right = std::max(drag_[0], drag_[2]);
  const int32_t top = std::min(drag_[1], drag_[3]), bottom = std::max(drag_[1], drag_[3]);
  drag_[0] = left, drag_[1] = top, drag_[2] = right, drag_[3] = bottom;
  IVScene* scene = engine.GetScene();
  if (scene == nullptr) return;
  float window[4];
  scene->GetWindow(window[0], window[1], window[2], window[3]);
  MTransform viewToDevice;
  engine.GetViewToDevice(viewToDevice);
  ZoomedWindow(viewToDevice, left, top, right, bottom, window);
  scene->SetWindow(window[0], window[1], window[2], window[3]);
  engine.Render();
}
