/*
 * Gathers picks one by one and turns them into a named polyline object. pixels_ and points_ run in
 * parallel: entries below count_ are taken picks, the entry at count_ is the pending one. A press
 * fills that entry, drags move it, a release converts it and raises count_, and a double click
 * lowers count_ by one and builds from what is left.
 */
#include "implant/MUpdateCreateDentalPolyline.h"

#include "foundation/MString.h"
#include "implant/IVDentalPolyline.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"
#include "objects/ObjectCursor.h"
#include "platform/gdi/CDC.h"

namespace {

// Shared by the modes of all views and raised just before a name is formatted, so the first
// polyline is D1.
int32_t nameCounter = 0;

void Line(CDC& dc, const std::array<float, 3>& from, const std::array<float, 3>& to) {
  dc.MoveTo(int32_t(from[0]), int32_t(from[1]));
  dc.LineTo(int32_t(to[0]), int32_t(to[1]));
}

}  // namespace

int32_t MUpdateCreateDentalPolyline::GetNameCounter() { return nameCounter; }

bool MUpdateCreateDentalPolyline::AppendPopupMenu(CMenu&) { return false; }

bool MUpdateCreateDentalPolyline::SetCursor(IVEngine&, int32_t, int32_t, float depth) {
  if (depth == kBackground) return false;
  object_cursor::Show(object_cursor::kCross);
  return true;
}

bool MUpdateCreateDentalPolyline::HasPending() const {
  // The background depth in the entry at count_ marks a refused press; the size test covers the
  // time before the first press.
  return count_ < pixels_.size() && pixels_[count_][2] != kBackground;
}

bool MUpdateCreateDentalPolyline::LButtonDown(IVEngine&, uint32_t, int32_t x, int32_t y,
                                              float depth) {
  // The lists may already reach this index, because a double click lowers count_ without shrinking
  // them; the old entry is then reused.
  if (pixels_.size() <= count_) pixels_.resize(count_ + 1);
  if (points_.size() <= count_) points_.resize(count_ + 1);
  // Marked empty before the depth test, or a refused press would leave the values of a dropped
  // pick looking pending.
  pixels_[count_][2] = points_[count_][2] = kBackground;
  if (depth == kBackground) return false;
  pixels_[count_] = {float(x), float(y), depth};
  // Nothing is inverted for this pick yet, so its first drag has nothing to erase.
  markerDrawn_ = 0;
  return true;
}

void MUpdateCreateDentalPolyline::DrawPending(CDC& dc) const {
  // Needs a pending pick, since the entry at count_ is read without a check.
  const std::array<float, 3>& pending = pixels_[count_];
  DrawPickMarker(dc, pending.data());
  if (count_ > 0) Line(dc, pixels_[count_ - 1], pending);
}

void MUpdateCreateDentalPolyline::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                              float depth) {
  CDC* dc = engine.GetDC();
  if (!HasPending() || depth == kBackground || dc == nullptr) return;
  // R2_NOT inverts what is under the pen, so drawing the same marker and segment twice restores
  // the picture. The old one must therefore be drawn again before pixels_ changes.
  const int32_t rop = dc->SetROP2(R2_NOT);
  if (markerDrawn_ != 0) DrawPending(*dc);
  pixels_[count_] = {float(x), float(y), depth};
  DrawPending(*dc);
  markerDrawn_ = 1;
  // Put back so that the lasting segment drawn at the release is not inverted.
  dc->SetROP2(rop);
}

void MUpdateCreateDentalPolyline::LButtonUp(IVEngine& engine, uint32_t, int32_t, int32_t,
                                            float depth) {
  CDC* dc = engine.GetDC();
  if (!HasPending() || depth == kBackground || dc == nullptr) return;
  if (count_ > 0) Line(*dc, pixels_[count_ - 1], pixels_[count_]);
  // The pick lies where the press or the last accepted drag put it, not at the release position.
  // DeviceToAxis converts the copy in place, while pixels_ keeps the device values from which the
  // next segment starts.
  points_[count_] = pixels_[count_];
  DeviceToAxis(engine, points_[count_].data());
  ++count_;
}

void MUpdateCreateDentalPolyline::LButtonDblClk(IVEngine& engine, uint32_t, int32_t, int32_t,
                                                float) {
  // The first click of the double click added a pick; with none taken there is none to drop.
  if (count_ > 0) --count_;
  if (count_ < 2) return;
  MObjectRef object("IVDentalPolyline"), record("IVParDentalPolyline");
  IVDentalPolyline* polyline = IVDentalPolyline::From(object);
  if (polyline == nullptr || record.GetObject() == nullptr) return;
  polyline->IVObject::SetAxis(GetAxis());
  std::vector<Point3f> points;
  points.reserve(count_);
  // Bounded by count_ and not by the size of the list, which still holds the dropped pick.
  for (uint32_t i = 0; i < count_; ++i)
    points.push_back(Point3f{points_[i][0], points_[i][1], points_[i][2]});
  polyline->SetPoints(std::move(points));
  MString name;
  name.Format("D%d", ++nameCounter);
  polyline->SetName(name.c_str());
  count_ = 0;
  pixels_.clear();
  points_.clear();
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}

bool MUpdateCreateDentalPolyline::RButtonDown(IVEngine& engine, uint32_t flags, int32_t x,
                                              int32_t y, float depth) {
  // With picks A and B taken, a right click over an object adds C, drops it and builds A to B.
  // Over the background the press is declined, B is dropped and the single pick left builds
  // nothing.
  LButtonDown(engine, flags, x, y, depth);
  LButtonUp(engine, flags, x, y, depth);
  LButtonDblClk(engine, flags, x, y, depth);
  return true;
}
