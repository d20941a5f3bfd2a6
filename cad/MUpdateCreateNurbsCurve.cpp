/*
 * Collects picks through the mouse handlers and fits a curve on a double click. The shared list
 * holds count taken picks in axis coordinates, and the entry at index count is the pending pick in
 * device coordinates. A press opens that entry, a drag moves it, and a release converts it and
 * raises count. The depth kBackground in an entry marks that no pick is pending, which the drag
 * and release handlers test.
 */
#include "cad/MUpdateCreateNurbsCurve.h"

#include "cad/IVNurbsCurve.h"
#include "cad/NurbsFitting.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"
#include "objects/ObjectCursor.h"
#include "platform/gdi/CDC.h"

void MUpdateCreateNurbsCurve::Picks::Reset() {
  points.clear();
  count = 0;
  markerDrawn = 0;
}

MUpdateCreateNurbsCurve::Picks& MUpdateCreateNurbsCurve::SharedPicks() {
  static Picks picks;
  return picks;
}

MUpdateCreateNurbsCurve::MUpdateCreateNurbsCurve(uint32_t id, ReadoutMaker makeReadout)
    : MUpdateCreate(id, makeReadout) {
  SharedPicks().Reset();
}

MNurbsCurve MUpdateCreateNurbsCurve::FitDefinition(uint32_t picks) {
  MNurbsCurve definition;
  definition.closure = 0;
  // The order may not exceed the number of control points: two picks allow only order 2, while
  // three picks give order 3 with three control points.
  definition.order = picks == 2 ? 2 : 3;
  definition.count = int32_t(picks);
  return definition;
}

bool MUpdateCreateNurbsCurve::SetCursor(IVEngine&, int32_t, int32_t, float depth) {
  if (depth == kBackground) return false;
  object_cursor::Show(kCursor);
  return true;
}

bool MUpdateCreateNurbsCurve::LButtonDown(IVEngine&, uint32_t, int32_t x, int32_t y,
                                          float depth) {
  Picks& picks = SharedPicks();
  if (picks.points.size() <= picks.count) picks.points.resize(picks.count + 1);
  std::array<float, 3>& pending = picks.points[picks.count];
  // The mark is set before the depth test, so a declined press cannot leave an earlier pending
  // position for the next drag or release.
  pending[2] = kBackground;
  if (depth == kBackground) return false;
  pending = {float(x), float(y), depth};
  // No marker is drawn for this pick yet; a leftover 1 would make the first drag invert a pixel
  // that was never inverted.
  picks.markerDrawn = 0;
  return true;
}

void MUpdateCreateNurbsCurve::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                          float depth) {
  Picks& picks = SharedPicks();
  CDC* dc = engine.GetDC();
  if (picks.count >= picks.points.size() || dc == nullptr || depth == kBackground) return;
  std::array<float, 3>& pending = picks.points[picks.count];
  if (pending[2] == kBackground) return;
  // R2_NOT inverts, so drawing the marker again at the old position erases it before the new one
  // is drawn.
  const int32_t rop = dc->SetROP2(R2_NOT);
  if (picks.markerDrawn != 0) DrawPickMarker(*dc, pending.data());
  pending = {float(x), float(y), depth};
  DrawPickMarker(*dc, pending.data());
  picks.markerDrawn = 1;
  dc->SetROP2(rop);
}

void MUpdateCreateNurbsCurve::LButtonUp(IVEngine& engine, uint32_t, int32_t, int32_t,
                                        float depth) {
  Picks& picks = SharedPicks();
  if (picks.count >= picks.points.size() || depth == kBackground) return;
  std::array<float, 3>& pending = picks.points[picks.count];
  if (pending[2] == kBackground) return;
  DeviceToAxis(engine, pending.data());
  // Now count equals the list size, so further drags and releases return early until the next
  // press adds an entry.
  ++picks.count;
}

void MUpdateCreateNurbsCurve::LButtonDblClk(IVEngine& engine, uint32_t, int32_t, int32_t,
                                            float) {
  Picks& picks = SharedPicks();
  if (picks.count < 2) return;
  MObjectRef object("IVNurbsCurve"), record("IVParNurbsCurve");
  IVNurbsCurve* curve = IVNurbsCurve::From(object);
  std::vector<double> points;
  points.reserve(size_t(picks.count) * 3);
  for (uint32_t i = 0; i < picks.count; ++i)
    for (float value : picks.points[i]) points.push_back(double(value));
  const int32_t count = int32_t(picks.count);
  // The points and count are copied out before this, and every return below then leaves the list
  // empty.
  picks.Reset();
  if (curve == nullptr || record.GetObject() == nullptr) return;
  curve->SetDefinition(FitDefinition(uint32_t(count)));
  // A refused or failed fit makes no curve.
  if (!NurbsCurveFit(count, points.data(), *curve)) return;
  // The qualified name calls IVObject's own SetAxis, bypassing any version in a derived class.
  curve->IVObject::SetAxis(GetAxis());
  curve->Rebuild(0.01f);
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}
