/*
 * Collects picks in a shared list and calls Build once enough are there. Press, drag and release
 * work on the slot at index count: the press fills it, the drag moves it, and the release converts
 * it in place and counts it. A background depth in that slot means nothing is pending.
 */
#include "app/MUpdateCreatePicking.h"

#include "foundation/MObjectRef.h"
#include "objects/IVEngine.h"
#include "objects/ObjectCursor.h"
#include "platform/gdi/CDC.h"

void MUpdateCreatePicking::Picks::Reset() {
  count = 0;
  for (float* point : points) point[0] = point[1] = 0, point[2] = kBackground;
}

MUpdateCreatePicking::MUpdateCreatePicking(uint32_t id, ReadoutMaker makeReadout, uintptr_t cursor,
                                           Picks& picks, Take take, bool resetPicks)
    : MUpdateCreate(id, makeReadout), picks_(picks), cursor_(cursor), take_(take) {
  if (resetPicks) picks_.Reset();
}

bool MUpdateCreatePicking::SetCursor(IVEngine&, int32_t, int32_t, float depth) {
  if (depth == kBackground) return false;
  object_cursor::Show(cursor_);
  return true;
}

bool MUpdateCreatePicking::LButtonDown(IVEngine&, uint32_t, int32_t x, int32_t y, float depth) {
  float* pending = picks_.Pending();
  // Cleared before the test, so a declined press leaves no older pick for a drag to move.
  pending[2] = kBackground;
  if (depth == kBackground) return false;
  pending[0] = float(x), pending[1] = float(y), pending[2] = depth;
  picks_.markerDrawn = 0;
  return true;
}

void MUpdateCreatePicking::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                       float depth) {
  float* pending = picks_.Pending();
  CDC* dc = engine.GetDC();
  if (depth == kBackground || pending[2] == kBackground || dc == nullptr) return;
  const int32_t rop = dc->SetROP2(R2_NOT);
  // Inverting the same pixel twice restores it, so the old marker is erased before its position is
  // overwritten.
  if (picks_.markerDrawn != 0) DrawPickMarker(*dc, pending);
  pending[0] = float(x), pending[1] = float(y), pending[2] = depth;
  DrawPickMarker(*dc, pending);
  picks_.markerDrawn = 1;
  dc->SetROP2(rop);
}

void MUpdateCreatePicking::LButtonUp(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                     float depth) {
  float* pick = picks_.Pending();
  switch (take_) {
    case Take::kRelease:
      if (depth == kBackground) return;
      pick[0] = float(x), pick[1] = float(y), pick[2] = depth;
      break;
    case Take::kPendingOverObject:
      if (depth == kBackground) return;
      [[fallthrough]];
    case Take::kPending:
      if (pick[2] == kBackground) return;
      break;
  }
  ConvertPick(engine, pick);
  // With needed at 3, the first two taken picks return here and the third builds.
  if (++picks_.count < picks_.needed) return;
  Build(engine, picks_.points);
  // Comes after Build, which reads the points. With four picks needed, count is now 4 and Pending
  // would point past the array until it is back at 0.
  picks_.Reset();
}

void MUpdateCreatePicking::ConvertPick(IVEngine& engine, float pick[3]) const {
  DeviceToAxis(engine, pick);
}

