/*
 * Collects a press, drags and a release into two device points and makes an object from them. The
 * press opens the line held in line_, drags over the image move its end, and the release converts
 * both ends to the mode's axis for Create. The release's own position is ignored, so the object
 * ends where the last accepted drag left the line.
 */
#include "implant/MUpdateCreateByDrag.h"

#include <cfloat>

#include "objects/IVEngine.h"
#include "objects/ObjectCursor.h"

namespace {

constexpr float kBackground = -FLT_MAX;

}  // namespace

bool MUpdateCreateByDrag::SetCursor(IVEngine&, int32_t, int32_t, float depth) {
  if (depth == kBackground) return false;
  object_cursor::Show(object_cursor::kCross);
  return true;
}

bool MUpdateCreateByDrag::LButtonDown(IVEngine&, uint32_t, int32_t x, int32_t y, float depth) {
  // Dropped before the depth test, so that a refused press leaves no older line for the release to
  // finish.
  line_.Drop();
  if (depth == kBackground) return false;
  const float press[3] = {float(x), float(y), depth};
  line_.BeginAt(press);
  return true;
}

void MUpdateCreateByDrag::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                      float depth) {
  if (depth != kBackground) line_.Move(engine, float(x), float(y), depth);
}

void MUpdateCreateByDrag::LButtonUp(IVEngine& engine, uint32_t, int32_t, int32_t, float) {
  float first[3], second[3];
  if (!line_.EndInDevice(engine, first, second)) return;
  DeviceToAxis(engine, first);
  DeviceToAxis(engine, second);
  if (EndPointDrag::IsLine(first, second)) Create(engine, first, second);
}

void MUpdateCreateByDrag::CancelDrag() { line_.Drop(); }
