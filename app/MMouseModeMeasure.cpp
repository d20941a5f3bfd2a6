/*
 * Measures a straight distance in millimetres with a left-button drag. The press turns the cursor
 * and its depth into a scene point and keeps the pixel as the fixed end of a line. A drag step
 * then recomputes the end point, inverts the old line away, inverts the new one in and moves the
 * tip to its middle. The release only clears the flags, so the result stays on screen. measuring_
 * gates the drag, and lineDrawn_ tells whether there is an old line to erase.
 */
#include "app/MMouseModeMeasure.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "foundation/MTransform.h"
#include "objects/IVEngine.h"
#include "objects/IVObject.h"
#include "objects/IVScene.h"
#include "objects/ObjectCursor.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"

namespace {

// Depth that stands for no object under the cursor; end_ also holds it while no end point is
// known. The comparisons are exact.
constexpr float kBackground = -FLT_MAX;

// The drag's last cursor and depth, shared by the measure modes of all views.
int32_t lastX = INT32_MIN;
int32_t lastY = INT32_MIN;
float lastDepth = kBackground;

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t ToPixel(int32_t v) {
  return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

}  // namespace

MMouseModeMeasure::MMouseModeMeasure(uint32_t id, uint8_t objectsFirst, uint32_t extra,
                                     std::unique_ptr<Tip> tip)
    : MMouseMode(id, objectsFirst, extra), tip_(std::move(tip)) {
  end_[0] = end_[1] = end_[2] = kBackground;
}

MMouseModeMeasure::~MMouseModeMeasure() {
  if (tip_ != nullptr && tip_->Exists()) tip_->Destroy();
}

std::string MMouseModeMeasure::FormatLength(float length) {
  char text[64];
  std::snprintf(text, sizeof text, "%6.2f mm", double(length));
  return text;
}

void MMouseModeMeasure::DeviceToMillimetres(IVEngine& engine, int32_t x, int32_t y, float depth,
                                            float point[3]) {
  point[0] = float(x), point[1] = float(y), point[2] = depth;
  // The inverse yields scene units, so the axis scales come after it: a scene x of 10 with scale
  // 0.5 is 5 mm. Without a scene the scales stay 1.
  engine.GetViewTransform(IVEngine::kSceneToDevice)
      .ApplyInverse(point[0], point[1], point[2]);
  float sx = 1, sy = 1, sz = 1;
  if (const IVScene* scene = engine.GetScene()) scene->GetScale(sx, sy, sz);
  point[0] *= sx, point[1] *= sy, point[2] *= sz;
}

bool MMouseModeMeasure::CloseTip() {
  if (tip_ == nullptr || !tip_->Exists() || measuring_ != 0) return false;
  tip_->Destroy();
  return true;
}

bool MMouseModeMeasure::AppendPopupMenu(CMenu&) { return true; }

bool MMouseModeMeasure::SetCursor(IVEngine&, int32_t, int32_t, float) {
  object_cursor::Show(kCursor);
  return true;
}

bool MMouseModeMeasure::LButtonDown(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                    float depth) {
  if (depth == kBackground) return false;
  // The previous measurement's line goes with a repaint of the frame.
  if (CloseTip()) {
    engine.Invalidate(IVObject::kPassDirect);
    engine.Render();
  }
  // Set only after CloseTip, which refuses to act while a measurement runs.
  measuring_ = 1;
  DeviceToMillimetres(engine, x, y, depth, start_);
  end_[0] = end_[1] = end_[2] = kBackground;
  startPixel_[0] = ToPixel(x), startPixel_[1] = ToPixel(y);
  if (tip_ != nullptr) tip_->Create();
  lineDrawn_ = 0;
  return true;
}

void MMouseModeMeasure::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                    float depth) {
  if (measuring_ == 0) return;
  if (x == lastX && y == lastY && depth == lastDepth) return;
  lastX = x, lastY = y, lastDepth = depth;
  const bool background = depth == kBackground;
  // Over the background end_ keeps the last surface point, although the text becomes XXX.
  if (!background) DeviceToMillimetres(engine, x, y, depth, end_);
  POINT ends[2] = {{startPixel_[0], startPixel_[1]}, {endPixel_[0], endPixel_[1]}};
  CDC* dc = engine.GetDC();
  if (dc != nullptr) {
    // R2_NOT inverts what is on screen, so drawing the same line twice restores it. The old line
    // must therefore be redrawn to the old endPixel_ before that is overwritten.
    const int32_t rop = dc->SetROP2(R2_NOT);
    if (lineDrawn_ != 0) {
      if (tip_ != nullptr) tip_->Show(false);
      dc->MoveTo(ends[0]);
      dc->LineTo(ends[1]);
    } else {
      lineDrawn_ = 1;
    }
    endPixel_[0] = ToPixel(x), endPixel_[1] = ToPixel(y);
    ends[1] = POINT{endPixel_[0], endPixel_[1]};
    dc->MoveTo(ends[0]);
    dc->LineTo(ends[1]);
    dc->SetROP2(rop);
    // Converts in place, so it has to follow the drawing, which uses logical points.
    dc->LPtoDP(ends, 2);
  } else {
    endPixel_[0] = ToPixel(x), endPixel_[1] = ToPixel(y);
    ends[1] = POINT{endPixel_[0], endPixel_[1]};
  }
  const std::string text =
      background ? std::string("XXX")
                 : FormatLength(float(std::sqrt(double(end_[0] - start_[0]) * (end_[0] - start_[0]) +
                                                double(end_[1] - start_[1]) * (end_[1] - start_[1]) +
                                                double(end_[2] - start_[2]) * (end_[2] - start_[2]))));
  // The sum is taken in 64 bits so that large coordinates cannot overflow; 10 and 21 give 15.
  if (tip_ != nullptr)
    tip_->ShowAt(int32_t((int64_t(ends[0].x) + ends[1].x) / 2),
                 int32_t((int64_t(ends[0].y) + ends[1].y) / 2), text.c_str());
}

void MMouseModeMeasure::LButtonUp(IVEngine&, uint32_t, int32_t, int32_t, float) {
  if (measuring_ == 0) return;
  measuring_ = 0;
  lineDrawn_ = 0;
}

void MMouseModeMeasure::CancelDrag() {
  measuring_ = 0;
  lineDrawn_ = 0;
}
