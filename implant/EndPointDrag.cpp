/*
 * Holds two device-space copies of a line's ends and redraws the line as one of them follows the
 * mouse. Begin or BeginAt arms the drag, Move shifts the grabbed copy, and End, EndInDevice or
 * Cancel finishes it. The shown flag records whether an inverted line is on the screen, so that it
 * is erased exactly once.
 */
#include "implant/EndPointDrag.h"

#include <cmath>
#include <cstring>

#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"

void EndPointDrag::Begin(IVEngine& engine, const float a[3], const float b[3], int grabbed) {
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  std::memcpy(ends_[0], a, sizeof ends_[0]);
  std::memcpy(ends_[1], b, sizeof ends_[1]);
  for (float* end : ends_) toDevice.Apply(end[0], end[1], end[2]);
  // Any value other than 0 grabs end b.
  grabbed_ = grabbed == 0 ? 0 : 1;
  shown_ = false;
  active_ = true;
}

void EndPointDrag::BeginAt(const float device[3]) {
  std::memcpy(ends_[0], device, sizeof ends_[0]);
  std::memcpy(ends_[1], device, sizeof ends_[1]);
  grabbed_ = 1;
  shown_ = false;
  active_ = true;
}

void EndPointDrag::DrawLine(IVEngine& engine) const {
  CDC* dc = engine.GetDC();
  if (dc == nullptr) return;
  const auto at = [&](int k) {
    return POINT{TruncateSaturated(double(ends_[k][0])), TruncateSaturated(double(ends_[k][1]))};
  };
  // R2_NOT inverts pixels, so the same line drawn again restores them. This needs unchanged ends
  // and the same direction, as LineTo leaves out the last pixel.
  const int32_t previous = dc->SetROP2(R2_NOT);
  dc->MoveTo(at(grabbed_));
  dc->LineTo(at(1 - grabbed_));
  dc->SetROP2(previous);
}

void EndPointDrag::Move(IVEngine& engine, float x, float y) {
  if (active_) Move(engine, x, y, ends_[grabbed_][2]);
}

void EndPointDrag::Move(IVEngine& engine, float x, float y, float depth) {
  if (!active_ || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(depth) ||
      engine.GetDC() == nullptr)
    return;
  // The old line must go before the copy changes, or its pixels could not be found again.
  if (shown_) DrawLine(engine);
  ends_[grabbed_][0] = x;
  ends_[grabbed_][1] = y;
  ends_[grabbed_][2] = depth;
  DrawLine(engine);
  shown_ = true;
}

void EndPointDrag::Cancel(IVEngine& engine) {
  if (shown_) DrawLine(engine);
  shown_ = false;
  active_ = false;
}

bool EndPointDrag::EndInDevice(IVEngine& engine, float a[3], float b[3]) {
  if (!active_) return false;
  Cancel(engine);
  std::memcpy(a, ends_[0], sizeof ends_[0]);
  std::memcpy(b, ends_[1], sizeof ends_[1]);
  return true;
}

bool EndPointDrag::End(IVEngine& engine, float a[3], float b[3]) {
  float ends[2][3];
  if (!EndInDevice(engine, ends[0], ends[1])) return false;
  // Converted and checked in local copies; a non-finite result ends the drag but leaves a and b
  // alone.
  for (float* end : ends) engine.DeviceToObject(end[0], end[1], end[2]);
  for (const float* end : ends)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(end[k])) return false;
  std::memcpy(a, ends[0], sizeof ends[0]);
  std::memcpy(b, ends[1], sizeof ends[1]);
  return true;
}

bool EndPointDrag::IsLine(const float a[3], const float b[3]) {
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(a[k]) || !std::isfinite(b[k])) return false;
  return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
}
