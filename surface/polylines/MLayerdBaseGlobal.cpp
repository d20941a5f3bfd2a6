/*
 * Keeps the polyline sets of a project and shows, picks, grows, stores and loads them. One table
 * holds three lists of equal length (the sets, their visible flags and their used flags), so an
 * index means the same set in each. The current, source and target indices may hold special values
 * until the Resolve methods turn them into real ones; selections then go from the source set to
 * the target set. Drawing follows the visible flags, and a record is read into a spare object that
 * is taken over only when complete. Coordinates are in 1/10000 mm.
 */
#include "surface/polylines/MLayerdBaseGlobal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MTransform.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "objects/IVEngine.h"
#include "objects/MUpdateInfo.h"
#include "platform/gdi/CDC.h"
#include "surface/polylines/IVLayerdBaseGlobalPar.h"
#include "surface/polylines/IVParSetPolyline2D.h"

// Version 2.0 here matches the outer header that Write produces. Records with major version 1 go
// to ReadVersion1.
MDynClass MLayerdBaseGlobal::classMLayerdBaseGlobal =
    MDynClass::RegisterTagged(kClassName, kTag, 2, 0, &MLayerdBaseGlobal::Create, "IVObjectMouse");

namespace {

constexpr uint32_t kGrowBy = 16;
// The brush of the growth mode's rubber band.
constexpr COLORREF kBandColour = 0x00FFFF;

}  // namespace

MDynBase* MLayerdBaseGlobal::Create() { return new (std::nothrow) MLayerdBaseGlobal; }

MLayerdBaseGlobal::MLayerdBaseGlobal() : IVObject(kPass3D | kPassDirect) { Reset(); }

MLayerdBaseGlobal::~MLayerdBaseGlobal() { Clear(); }

// --- Sets -------------------------------------------------------------------------------------

MLayerdBaseGlobal::SetTable::~SetTable() {
  // The list holds plain pointers and the table owns the sets behind them, so they must be deleted
  // here.
  for (uint32_t i = 0; i < sets.GetCount(); ++i) delete *sets.GetAt(i);
}

void MLayerdBaseGlobal::Clear() { table_.reset(); }

void MLayerdBaseGlobal::Reset() {
  Clear();
  current_ = source_ = target_ = kNone;
  // The box starts inverted, minimum above maximum, so that the first set merged into it replaces
  // all six bounds.
  box[0] = box[2] = box[4] = MPointBlock::kEmptyMin;
  box[1] = box[3] = box[5] = kEmptyMax;
  growth_ = 9.0f;
  growthOn_ = 1;
  // The result is not passed on, so the table can hold fewer than kMaskSets sets when memory runs
  // out. Code that takes an index must test InRange before it uses Set.
  Grow(kMaskSets);
}

// growth_ holds a squared distance from 100 percent: the initial 9 gives 100 − 3 = 97. The lower
// limit of 0 keeps the square root defined for a negative growth_, which LButtonUp sets for a
// moment.
float MLayerdBaseGlobal::GetCorrelation() const {
  return 100.0f - std::sqrt(std::max(growth_, 0.0f));
}

void MLayerdBaseGlobal::SetCorrelation(float percent) {
  // Squaring drops the sign: 95 and 105 both store 25, and GetCorrelation answers 95 for either.
  const float distance = 100.0f - percent;
  growth_ = distance * distance;
}

// Adds sets one by one until `count` exist and never removes any. A failed insert takes back the
// inserts already made for the same index, so the three lists keep equal lengths; the sets added
// before it remain.
bool MLayerdBaseGlobal::Grow(uint32_t count) {
  if (table_ == nullptr) table_.reset(new (std::nothrow) SetTable);
  if (table_ == nullptr) return false;
  while (Count() < count) {
    const uint32_t i = Count();
    // The lists grow by half their size (16 at least): a record of many sets costs a few dozen
    // moves of them, not one per 16 sets.
    const uint32_t growBy = std::max(kGrowBy, i / 2);
    std::unique_ptr<MPolylineSet> set(new (std::nothrow) MPolylineSet);
    if (set == nullptr || !table_->visible.Insert(1, 0, growBy)) return false;
    if (!table_->used.Insert(0, 0, growBy)) {
      table_->visible.RemoveAt(i, kGrowBy);
      return false;
    }
    MPolylineSet* made = set.get();
    if (!table_->sets.Insert(made, 0, growBy)) {
      table_->visible.RemoveAt(i, kGrowBy);
      table_->used.RemoveAt(i, kGrowBy);
      return false;
    }
    // Ownership passes to the table only now that all three lists hold the index. Until then a
    // failure lets the unique_ptr free the set.
    set.release()->InitNameAndColour(i);
  }
  return true;
}

// Asking for a set makes it: index 20 in a table of 18 adds the sets 18, 19 and 20. The lists hold
// pointers, so later growth moves those and not the set itself; the answer stays valid until the
// table is cleared or replaced.
MPolylineSet* MLayerdBaseGlobal::GetSet(uint32_t i) {
  if (i >= kNone || !Grow(i + 1)) return nullptr;
  return &Set(i);
}

// A set is free when none of its slices holds a polyline, whatever its used flag says. If sets 16
// to 19 of 20 are filled, a search from 16 adds set 20 and answers 20. A failure answers Count(),
// an index out of range, so callers test for that.
uint32_t MLayerdBaseGlobal::FindFreeSet(uint32_t from) {
  for (uint32_t i = from; i < Count(); ++i) {
    const MPolylineSet& set = Set(i);
    bool empty = true;
    for (uint32_t k = 0; k < set.GetSliceCount() && empty; ++k)
      empty = set.GetSlice(k).GetCount() == 0;
    if (empty) return i;
  }
  const uint32_t k = from >= Count() ? from : Count();
  if (k >= kNone || !Grow(k + 1)) return Count();
  return k;
}

uint8_t MLayerdBaseGlobal::IsSetUsed(uint32_t i) const {
  return InRange(i) ? *table_->used.GetAt(i) : 0;
}

uint8_t MLayerdBaseGlobal::GetSetFlags(uint32_t i) const {
  return InRange(i) ? *table_->visible.GetAt(i) : 0;
}

void MLayerdBaseGlobal::SetSetFlag(uint32_t i, uint8_t visible) {
  if (InRange(i)) *table_->visible.GetAt(i) = visible;
}

bool MLayerdBaseGlobal::GetSetName(uint32_t i, MString& name) const {
  if (!InRange(i)) return false;
  name = Set(i).attributes.name;
  return true;
}

void MLayerdBaseGlobal::SetSetName(uint32_t i, const MString& name) {
  if (InRange(i)) Set(i).attributes.name = name;
}

uint32_t MLayerdBaseGlobal::GetSetColour(uint32_t i) const {
  if (InRange(i)) return Set(i).attributes.color.GetColorRef();
  return InRange(0) ? Set(0).attributes.color.GetColorRef() : 0;
}

void MLayerdBaseGlobal::SetSetColour(const MColor& colour, uint32_t i) {
  if (InRange(i)) Set(i).attributes.color = colour;
}

void MLayerdBaseGlobal::DeleteSet(uint32_t i) {
  if (!InRange(i)) return;
  // The slot stays in the table, so the indices of later sets do not shift. The visible flag goes
  // back to 1, so polylines added by GrowSelection, which sets only the used flag, show without
  // another call.
  Set(i).Free();
  *table_->used.GetAt(i) = 0;
  *table_->visible.GetAt(i) = 1;
}

bool MLayerdBaseGlobal::ClearSet(uint16_t i) {
  if (!InRange(i)) return false;
  // Unlike DeleteSet this also hides the slot. Polylines selected into it stay undrawn until
  // SetSetFlag or StoreSet makes it visible again.
  Set(i).Free();
  *table_->used.GetAt(i) = 0;
  *table_->visible.GetAt(i) = 0;
  return true;
}

// --- Indices ----------------------------------------------------------------------------------

uint32_t MLayerdBaseGlobal::SetCurrentSet(uint32_t i) {
  current_ = i == kNone ? 0 : i;
  return current_;
}

uint32_t MLayerdBaseGlobal::ResolveCurrent() {
  // The replacement is stored, not just answered. Index 0 need not exist, nor need any other value
  // given to SetCurrentSet, so users of the current set test InRange.
  if (current_ == kNone) current_ = 0;
  return current_;
}

uint32_t MLayerdBaseGlobal::ResolveTarget() {
  // A target among the mask sets is taken as it stands, even if the table is shorter. The other
  // cases write their result into target_: a target that followed the current set stays on that
  // set when the current one changes later.
  if (target_ < kMaskSets) return target_;
  if (target_ == kCurrent)
    target_ = ResolveCurrent();
  else if (target_ == kNone || target_ >= Count())
    target_ = FindFreeSet(kMaskSets);
  return target_;
}

uint32_t MLayerdBaseGlobal::ResolveSource() {
  // For the source, kNone means the current set, while for the target it means a free set. An
  // index past the table becomes the first empty set counted from 0, so mask sets are included in
  // that search.
  if (source_ == kCurrent || source_ == kNone)
    source_ = ResolveCurrent();
  else if (source_ >= Count())
    source_ = FindFreeSet(0);
  return source_;
}

uint32_t MLayerdBaseGlobal::SelectSet(uint32_t i) {
  target_ = i;
  return ResolveTarget();
}

uint32_t MLayerdBaseGlobal::SelectSource(uint32_t i) {
  source_ = i;
  return ResolveSource();
}

// --- Storing and boxes ------------------------------------------------------------------------

void MLayerdBaseGlobal::WidenBox(const MPolylineSet& set) {
  const int32_t other[6] = {set.minX, set.maxX, set.minY, set.maxY, set.minZ, set.maxZ};
  // Minimum and maximum alternate in both arrays, hence the step of 2. Bounds only move outwards
  // here, so freeing or replacing a set leaves its old extent in the box.
  for (int k = 0; k < 6; k += 2) {
    if (other[k] < box[k]) box[k] = other[k];
    if (other[k + 1] > box[k + 1]) box[k + 1] = other[k + 1];
  }
}

bool MLayerdBaseGlobal::StoreSet(const MPolylineSet& set) {
  ResolveCurrent();
  if (target_ >= kMaskSets) ResolveTarget();
  // This catches a mask index that ResolveTarget accepts without looking at the table. The second
  // test then covers a search that could not add a set.
  if (!InRange(target_)) target_ = FindFreeSet(kMaskSets);
  if (!InRange(target_)) return false;
  MPolylineSet& stored = Set(target_);
  // The old slices are freed before the copy, so `set` must not be the stored set itself. A copy
  // that ends early is still marked used and visible, and the false answer tells the caller.
  stored.Free();
  const bool complete = stored.AssignSlices(set);
  *table_->used.GetAt(target_) = 1;
  *table_->visible.GetAt(target_) = 1;
  WidenBox(set);
  return complete;
}

void MLayerdBaseGlobal::MergeSetBox(uint32_t i) {
  if (InRange(i)) WidenBox(Set(i));
}

void MLayerdBaseGlobal::UpdateSetBox(uint32_t i) {
  if (!InRange(i)) return;
  // This is for a set whose polylines have changed: its own boxes are computed again before the
  // merge, whereas MergeSetBox relies on the bounds already there.
  Set(i).RecomputeBoxes();
  WidenBox(Set(i));
}

// --- The current set --------------------------------------------------------------------------

bool MLayerdBaseGlobal::CollectSetPoints(MBuffer<double>& xyz, MBuffer<int32_t>& counts) {
  // ResolveCurrent must run first, since it may replace kNone in current_, which Set then uses.
  // The methods below depend on the same order within their conditions.
  return InRange(ResolveCurrent()) && Set(current_).GetAllPoints(xyz, counts);
}

bool MLayerdBaseGlobal::CollectSetPointsFloat(MBuffer<float>& xyz, MBuffer<int32_t>& counts) {
  return InRange(ResolveCurrent()) && Set(current_).GetAllPointsFloat(xyz, counts);
}

bool MLayerdBaseGlobal::CollectCirclePoints(MBuffer<double>& xyz, MBuffer<int32_t>& counts,
                                            int32_t slice) {
  return InRange(ResolveCurrent()) && Set(current_).GetSlicePoints(xyz, counts, slice);
}

bool MLayerdBaseGlobal::CollectCirclePointsFloat(MBuffer<float>& xyz, MBuffer<int32_t>& counts,
                                                 int32_t slice) {
  return InRange(ResolveCurrent()) && Set(current_).GetSlicePointsFloat(xyz, counts, slice);
}

bool MLayerdBaseGlobal::GetCurrentSetCentroids(MBuffer<double>& xyz) {
  return InRange(ResolveCurrent()) && Set(current_).GetCentroids(xyz);
}

bool MLayerdBaseGlobal::GetCurrentSetCentroidsFloat(MBuffer<float>& xyz) {
  return InRange(ResolveCurrent()) && Set(current_).GetCentroidsFloat(xyz);
}

bool MLayerdBaseGlobal::AlignCurrentSetStarts() {
  return InRange(ResolveCurrent()) && Set(current_).AlignStarts(-1);
}

int32_t MLayerdBaseGlobal::FirstSliceWithSeveral() {
  return InRange(ResolveCurrent()) ? Set(current_).FirstSliceWithSeveral() : -1;
}

// --- Source to target -------------------------------------------------------------------------

void MLayerdBaseGlobal::GrowSelection(int32_t slice, int32_t polyline, float tolerance) {
  // Both indices are resolved before either set is touched, because resolving can add sets to the
  // table or fail to find one.
  const uint32_t target = ResolveTarget();
  const uint32_t source = ResolveSource();
  if (!InRange(target) || !InRange(source)) return;
  *table_->used.GetAt(target) = 1;
  Set(target).SelectConnected(Set(source), slice, polyline, tolerance);
}

bool MLayerdBaseGlobal::PartialSelection(int32_t slice, int32_t polyline, int32_t from, int32_t to,
                                         float tolerance) {
  const uint32_t target = ResolveTarget();
  const uint32_t source = ResolveSource();
  if (!InRange(target) || !InRange(source)) return false;
  *table_->used.GetAt(target) = 1;
  return Set(target).SelectPartial(Set(source), slice, polyline, from, to, tolerance);
}

bool MLayerdBaseGlobal::CopySourceToTarget() {
  const uint32_t target = ResolveTarget();
  const uint32_t source = ResolveSource();
  if (!InRange(target) || !InRange(source)) return false;
  *table_->used.GetAt(target) = 1;
  // When both indices name one set there is nothing to copy, and that counts as success.
  return target == source || Set(target).CopySlices(Set(source));
}

// --- Queries ----------------------------------------------------------------------------------

bool MLayerdBaseGlobal::ProjectSetBoxOnLine(float nearest[3], float farthest[3],
                                            const float origin[3], const float direction[3],
                                            uint32_t i) const {
  if (!InRange(i) || *table_->used.GetAt(i) == 0) return false;
  const MPolylineSet& set = Set(i);
  // Inverted bounds mean that the set has no extent, and projecting them would give a meaningless
  // span.
  if (set.minX > set.maxX || set.minY > set.maxY || set.minZ > set.maxZ) return false;
  const double xs[2] = {set.minX * 0.0001, set.maxX * 0.0001};
  const double ys[2] = {set.minY * 0.0001, set.maxY * 0.0001};
  const double zs[2] = {set.minZ * 0.0001, set.maxZ * 0.0001};
  float low = FLT_MAX, high = -FLT_MAX;
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of `corner` choose minimum or maximum for x, y and z: corner 5, binary 101,
    // takes the maximum x, minimum y and maximum z.
    const float p[3] = {float(xs[corner & 1]), float(ys[(corner >> 1) & 1]),
                        float(zs[(corner >> 2) & 1])};
    // The dot product is a distance in mm only for a direction of length 1; with length 2 the
    // resulting points lie four times too far from the origin. For x bounds of 10000 and 30000,
    // origin 0 and direction +x, the values are 1 and 3. "Nearest" means lowest along the
    // direction, so it may lie behind the origin.
    const float t = (p[0] - origin[0]) * direction[0] + (p[1] - origin[1]) * direction[1] +
                    (p[2] - origin[2]) * direction[2];
    if (t < low) low = t;
    if (t > high) high = t;
  }
  for (int k = 0; k < 3; ++k) {
    nearest[k] = origin[k] + low * direction[k];
    farthest[k] = origin[k] + high * direction[k];
  }
  return true;
}

// --- Display and polyline growing -------------------------------------------------------------

float MLayerdBaseGlobal::GetSlabThickness() const {
  const MShared<MGeometryRecord>* body = geometry_.GetPtr();
  return body != nullptr ? body->GetPayload().tiltedSliceDistance : 0.0f;
}

void MLayerdBaseGlobal::FillSliceRecord(IVEngine& engine, IVParSetPolyline2D& slab) const {
  engine.GetDrawParameters(slab);
  // The displayed point is brought into the polylines' own frame, because its z is compared with
  // the slice heights there.
  engine.GetViewTransform(IVEngine::kObjectPlacement)
      .ApplyInverse(slab.point[0], slab.point[1], slab.point[2]);
  slab.thickness = GetSlabThickness();
}

bool MLayerdBaseGlobal::PickPolyline(IVEngine& engine, int32_t x0, int32_t y0, int32_t x1,
                                     int32_t y1) {
  ResolveCurrent();
  const uint32_t source = ResolveSource();
  const uint32_t target = ResolveTarget();
  if (!InRange(source) || !InRange(target)) return false;
  IVParSetPolyline2D slab;
  FillSliceRecord(engine, slab);
  const double shown = std::trunc(double(slab.point[2]));
  // Half the slab in 1/10000 mm: a thickness of 2 mm gives 10000, or 1 mm to each side. The
  // comparison below is strict, so a slice exactly that far away is not picked.
  const double half = 5000.0 * double(slab.thickness);
  MPolylineSet& from = Set(source);
  int32_t pickSlice = -1, pickPolyline = -1;
  // The search ends with the first slice that has a hit, but the rest of that slice is still
  // tested. Two hits are therefore noticed only within one slice. A true answer says that the
  // search ran, not that something was hit.
  for (uint32_t k = 0; k < from.GetSliceCount() && pickSlice < 0; ++k) {
    MSetPolyLine2D& slice = from.GetSlice(k);
    if (!(std::fabs(double(slice.z) - shown) < half)) continue;
    for (uint32_t i = 0; i < slice.GetCount(); ++i) {
      const MPointBlock* block = slice.GetPolyline(i).Get();
      if (block == nullptr || !block->HitsRectangle(x0, y0, x1, y1)) continue;
      if (pickSlice >= 0) {
        InfoBox("More than one polyline selected");
        return false;
      }
      pickSlice = int32_t(k);
      pickPolyline = int32_t(i);
    }
  }
  Set(target).SelectConnected(from, pickSlice, pickPolyline, growth_);
  return true;
}

uint32_t MLayerdBaseGlobal::PickPolylines(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const uint32_t source = ResolveSource();
  const uint32_t target = ResolveTarget();
  // A set cannot be moved into itself, so equal indices end the call before anything changes.
  if (!InRange(source) || !InRange(target) || source == target) return 0;
  MPolylineSet& from = Set(source);
  MPolylineSet& to = Set(target);
  // Polylines keep their slice number when they move, so the target needs at least as many slices
  // as the source. Unlike PickPolyline, this looks at every slice, whatever height is displayed.
  if (to.GetSliceCount() < from.GetSliceCount() && !to.Resize(from.GetSliceCount())) return 0;
  uint32_t moved = 0;
  for (uint32_t k = 0; k < from.GetSliceCount(); ++k) {
    MSetPolyLine2D& slice = from.GetSlice(k);
    // From the end, so that a move leaves the indices still to be tested in place.
    for (uint32_t i = slice.GetCount(); i > 0; --i) {
      const MPointBlock* block = slice.GetPolyline(i - 1).Get();
      if (block != nullptr && block->HitsRectangle(x0, y0, x1, y1) &&
          to.MovePolyline(from, int32_t(k), int32_t(i - 1)))
        ++moved;
    }
  }
  if (moved != 0) {
    *table_->used.GetAt(target) = 1;
    // One pass after all the moves is enough to bring the target's boxes up to date.
    to.RecomputeBoxes();
  }
  return moved;
}

bool MLayerdBaseGlobal::Draw3D(IVEngine& engine, IVPar* record) {
  // An engine in slice state is served by Draw2D, which has the opposite test. Having nothing to
  // draw counts as success in both.
  if (Count() == 0 || engine.IsSliceState()) return true;
  const IVLayerdBaseGlobalPar* par = IVLayerdBaseGlobalPar::From(record);
  const bool closing = par != nullptr && par->closing != 0;
  for (uint32_t i = 0; i < Count(); ++i) {
    // Only the visible flag decides here; the used flag matters for the bounding box and the line
    // projection.
    if (*table_->visible.GetAt(i) == 0) continue;
    MPolylineSet& set = Set(i);
    engine.SetDrawParameters(set.attributes, 1);
    for (uint32_t k = 0; k < set.GetSliceCount(); ++k) {
      if (closing)
        set.GetSlice(k).Draw3DWithClosing(engine);
      else
        set.GetSlice(k).Draw3D(engine, nullptr);
    }
  }
  return true;
}

bool MLayerdBaseGlobal::Draw2D(IVEngine& engine, IVPar*, CDC& dc, int pass) {
  if (Count() == 0 || !engine.IsSliceState()) return true;
  IVParSetPolyline2D slab;
  FillSliceRecord(engine, slab);
  for (uint32_t i = 0; i < Count(); ++i) {
    if (*table_->visible.GetAt(i) == 0) continue;
    MPolylineSet& set = Set(i);
    CPen pen(uint32_t(set.attributes.penStyle), set.attributes.penWidth,
             set.attributes.color.GetColorRef());
    const HPEN old = dc.SelectObject(&pen);
    bool drawn = true;
    // A failure ends the loop instead of returning at once, so that the old pen is selected again
    // before `pen` is destroyed. A pen must not be deleted while a device context still has it
    // selected.
    for (uint32_t k = 0; k < set.GetSliceCount() && drawn; ++k)
      drawn = set.GetSlice(k).Draw2D(engine, &slab, dc, pass);
    dc.SelectObject(old);
    if (!drawn) return false;
  }
  return true;
}

uint32_t MLayerdBaseGlobal::HitTest(IVPar*, IVEngine&, float, float, float, uint32_t modeId) {
  // No geometry is tested: in growth mode every point answers kGrowthPart, so a press anywhere can
  // start the rubber band. The mouse methods below act on that part only.
  return modeId == kGrowthMode ? kGrowthPart : 0;
}

bool MLayerdBaseGlobal::LButtonDown(IVPar*, IVEngine&, uint32_t, float x, float y, float,
                                    uint32_t part) {
  if (part != kGrowthPart) return false;
  // Start and end are made equal, so a click without a drag ends as a rectangle with no extent
  // instead of using the end of an earlier band.
  bandStartX_ = bandEndX_ = x;
  bandStartY_ = bandEndY_ = y;
  bandFirst_ = 1;
  return true;
}

void MLayerdBaseGlobal::LDragMove(IVPar*, IVEngine& engine, uint32_t, float x, float y, float,
                                  uint32_t part) {
  if (part != kGrowthPart) return;
  bandEndX_ = x;
  bandEndY_ = y;
  CDC* dc = engine.GetDC();
  if (dc == nullptr) return;
  POINT corners[2] = {{TruncateSaturated(bandStartX_), TruncateSaturated(bandStartY_)},
                      {TruncateSaturated(bandEndX_), TruncateSaturated(bandEndY_)}};
  dc->LPtoDP(corners, 2);
  RECT band;
  // The corners are sorted after the conversion to device points, since the mapping can reverse an
  // axis and the drag may run in any direction.
  band.left = corners[0].x < corners[1].x ? corners[0].x : corners[1].x;
  band.right = corners[0].x < corners[1].x ? corners[1].x : corners[0].x;
  band.top = corners[0].y < corners[1].y ? corners[0].y : corners[1].y;
  band.bottom = corners[0].y < corners[1].y ? corners[1].y : corners[0].y;
  CBrush brush(kBandColour);
  const SIZE frame{1, 1};
  // The first call passes no earlier rectangle because nothing is on the screen yet. Later calls
  // pass the last one drawn so that it is erased, which is why bandDrawn_ changes only after
  // drawing.
  dc->DrawDragRect(&band, frame, bandFirst_ != 0 ? nullptr : &bandDrawn_, frame, &brush, &brush);
  bandFirst_ = 0;
  bandDrawn_ = band;
}

void MLayerdBaseGlobal::LButtonUp(IVPar*, IVEngine& engine, uint32_t, float, float, float,
                                  uint32_t part) {
  if (part != kGrowthPart) return;
  MTransform own;
  GetTransform(own);
  float ax = bandStartX_, ay = bandStartY_, az = 0.0f;
  float bx = bandEndX_, by = bandEndY_, bz = 0.0f;
  // The polylines are tested in the object's own frame, so both corners go back through its
  // transform. They are sorted only afterwards, as a rotation can swap which one is lower.
  own.ApplyInverse(ax, ay, az);
  own.ApplyInverse(bx, by, bz);
  const float x0 = ax < bx ? ax : bx, x1 = ax < bx ? bx : ax;
  const float y0 = ay < by ? ay : by, y1 = ay < by ? by : ay;
  const float kept = growth_;
  // PickPolyline takes its tolerance from growth_, so switching growth off means lending it −1 for
  // this one call. The user's value must be put back afterwards, or GetCorrelation would answer
  // 100.
  if (growthOn_ == 0) growth_ = -1.0f;
  PickPolyline(engine, TruncateSaturated(x0), TruncateSaturated(y0), TruncateSaturated(x1),
               TruncateSaturated(y1));
  growth_ = kept;
  // PickPolyline has resolved target_ by now, so this marks the set that received the selection.
  if (InRange(target_)) *table_->used.GetAt(target_) = 1;
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, this);
  hint.Send();
}

// --- IVObject ---------------------------------------------------------------------------------

void MLayerdBaseGlobal::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY,
                                       float& minZ, float& maxZ) const {
  // The bounds start inverted and stay so when no set is both used and visible; callers must
  // expect a minimum above the maximum. They are gathered from the sets, because the member box
  // also covers hidden ones. The values stay in 1/10000 mm, unlike those of ProjectSetBoxOnLine.
  minX = minY = minZ = FLT_MAX;
  maxX = maxY = maxZ = -FLT_MAX;
  for (uint32_t i = 0; i < Count(); ++i) {
    if (*table_->used.GetAt(i) == 0 || *table_->visible.GetAt(i) == 0) continue;
    const MPolylineSet& set = Set(i);
    const float low[3] = {float(set.minX), float(set.minY), float(set.minZ)};
    const float high[3] = {float(set.maxX), float(set.maxY), float(set.maxZ)};
    if (low[0] < minX) minX = low[0];
    if (high[0] > maxX) maxX = high[0];
    if (low[1] < minY) minY = low[1];
    if (high[1] > maxY) maxY = high[1];
    if (low[2] < minZ) minZ = low[2];
    if (high[2] > maxZ) maxZ = high[2];
  }
}

MObjectRef MLayerdBaseGlobal::CreatePar() const { return MObjectRef("IVLayerdBaseGlobalPar"); }

bool MLayerdBaseGlobal::ApplyTransform(const MTransform& t) {
  for (uint32_t i = 0; i < Count(); ++i) {
    MPolylineSet& set = Set(i);
    for (uint32_t k = 0; k < set.GetSliceCount(); ++k) set.GetSlice(k).ApplyTransform(t);
  }
  return true;
}

// --- Records ----------------------------------------------------------------------------------

bool MLayerdBaseGlobal::Write(MBinaryFile& stream) {
  MChunkHeader outer(kTag, 2, 0), data;
  if (!outer.WriteHeader(stream) || !WriteClassPart(stream, &classMLayerdBaseGlobal) ||
      !BeginData(stream, classMLayerdBaseGlobal, data))
    return false;
  int32_t count = int32_t(Count());
  if (stream.Write32(&count, 1) != 1) return false;
  for (uint32_t i = 0; i < Count(); ++i) {
    MPolylineSet& set = Set(i);
    int32_t slices = int32_t(set.GetSliceCount());
    // The order is visible, then used, and ReadData assigns the two bytes in that order. The
    // fields around them must match its reading order as well.
    uint8_t flags[2] = {*table_->visible.GetAt(i), *table_->used.GetAt(i)};
    if (stream.Write32(&slices, 1) != 1 || stream.Write8(flags, 2) != 2 ||
        !set.attributes.name.Write(stream) || !set.attributes.color.Write(stream))
      return false;
    for (uint32_t k = 0; k < set.GetSliceCount(); ++k)
      if (!set.GetSlice(k).WriteRecord(stream)) return false;
  }
  return EndPart(stream, data, outer);
}

bool MLayerdBaseGlobal::ReadSlices(MBinaryFile& stream, MPolylineSet& set, uint32_t slices,
                                   uint32_t& left) {
  // Dividing the bytes left avoids an overflow that multiplying the count could cause, and it
  // stops an impossible count before memory is requested. `left` is a reference, so the caller
  // goes on with what remains.
  if (slices > left / kSliceRecordSize) return false;
  if (slices != 0 && !set.Resize(slices)) return false;
  for (uint32_t k = 0; k < slices; ++k)
    if (!set.GetSlice(k).ReadRecord(stream, left)) return false;
  set.UpdateBox();
  WidenBox(set);
  return true;
}

bool MLayerdBaseGlobal::ReadData(MBinaryFile& stream, uint32_t left) {
  int32_t count = 0;
  if (left < 4 || stream.Read32(&count, 1) != 1) return false;
  left -= 4;
  if (count < 0 || uint32_t(count) > left / kSetRecordSize) return false;
  if (count == 0) {
    // A new object already holds the mask sets, so a record of zero sets has to remove them.
    Clear();
    return true;
  }
  // All sets of the new object are empty, so the search answers count − 1 itself, adding sets up
  // to it if needed. A smaller count leaves the extra mask sets in place, empty.
  if (FindFreeSet(uint32_t(count) - 1) >= Count()) return false;
  for (uint32_t i = 0; i < uint32_t(count); ++i) {
    int32_t slices = 0;
    uint8_t flags[2];
    uint16_t length = 0;
    if (left < kSetRecordSize || stream.Read32(&slices, 1) != 1 || stream.Read8(flags, 2) != 2)
      return false;
    left -= 6;
    // The name's length is read ahead and the position restored, because the name reads its own
    // length again. The 6 stands for the two length bytes and four bytes of colour: a name of 8
    // characters needs 14 bytes.
    const int32_t at = stream.Tell();
    if (stream.Read16(&length, 1) != 1 || uint32_t(length) + 6 > left || !stream.Seek(at, 0))
      return false;
    MPolylineSet& set = Set(i);
    if (!set.attributes.name.Read(stream) || !set.attributes.color.Read(stream)) return false;
    left -= uint32_t(length) + 6;
    *table_->visible.GetAt(i) = flags[0];
    *table_->used.GetAt(i) = flags[1];
    if (slices < 0 || !ReadSlices(stream, set, uint32_t(slices), left)) return false;
  }
  return true;
}

bool MLayerdBaseGlobal::ReadVersion1(MBinaryFile& stream, uint32_t left) {
  int32_t counts[2] = {0, 0};
  if (left < 8 || stream.Read32(counts, 2) != 2) return false;
  left -= 8;
  const int32_t sets = counts[0], slices = counts[1];
  if (sets < 0 || slices < 0 || uint32_t(sets) >= kNone) return false;
  // In this version all sets share one slice count. The product is formed in 64 bits because
  // 100000 sets of 100000 slices would wrap around in 32.
  if (slices != 0 && uint64_t(sets) * uint64_t(slices) > left / kSliceRecordSize) return false;
  for (uint32_t i = 0; i < uint32_t(sets); ++i) {
    // Only indices below i have been filled so far, so this answers i and adds the set when the
    // table is too short. The format has no flags, names or colours: both flags become 1 and the
    // rest stays as Grow set it.
    const uint32_t index = FindFreeSet(i);
    if (!InRange(index)) return false;
    *table_->visible.GetAt(index) = 1;
    *table_->used.GetAt(index) = 1;
    if (!ReadSlices(stream, Set(index), uint32_t(slices), left)) return false;
  }
  return true;
}

bool MLayerdBaseGlobal::Read(MBinaryFile& stream) {
  PartReader part(stream, classMLayerdBaseGlobal);
  if (!part.Open()) return false;
  // An IVObjectMouse part has no tag of its own, so the record holds none to read.
  if (!part.FindData()) return part.IsNested();
  const uint32_t left = part.GetData().GetLength();
  // Reading goes into a separate object, so a damaged record leaves this one unchanged.
  std::unique_ptr<MLayerdBaseGlobal> read(new (std::nothrow) MLayerdBaseGlobal);
  if (read == nullptr) return false;
  const bool done = !part.IsNested() && part.GetOuter().GetMajor() == 1
                        ? read->ReadVersion1(stream, left)
                        : read->ReadData(stream, left);
  if (!done) return false;
  TakeOver(*read);
  return true;
}

void MLayerdBaseGlobal::TakeOver(MLayerdBaseGlobal& other) {
  // Only the sets and the overall box change hands. The indices and growth settings stay, so an
  // index may now point past the new table until it is resolved or tested again.
  table_ = std::move(other.table_);
  for (int k = 0; k < 6; ++k) box[k] = other.box[k];
}

// --- Registry operations ----------------------------------------------------------------------

bool MLayerdBaseGlobal::CopyFrom(const MLayerdBaseGlobal& other) {
  // The table is dropped first, so `other` must be a different object.
  Clear();
  if (!Grow(other.GetSetCount())) return false;
  bool complete = true;
  for (uint32_t i = 0; i < other.GetSetCount(); ++i) {
    MPolylineSet& set = Set(i);
    // The call stands before `&& complete`, so the remaining sets are still copied after one has
    // failed.
    complete = set.AssignSlices(other.Set(i)) && complete;
    set.attributes.name = other.Set(i).attributes.name;
    set.attributes.color = other.Set(i).attributes.color;
    set.attributes.penStyle = other.Set(i).attributes.penStyle;
    set.attributes.mixMode = other.Set(i).attributes.mixMode;
    set.attributes.penWidth = other.Set(i).attributes.penWidth;
    *table_->visible.GetAt(i) = *other.table_->visible.GetAt(i);
    *table_->used.GetAt(i) = *other.table_->used.GetAt(i);
  }
  for (int k = 0; k < 6; ++k) box[k] = other.box[k];
  current_ = other.current_;
  source_ = other.source_;
  target_ = other.target_;
  growth_ = other.growth_;
  growthOn_ = other.growthOn_;
  geometry_ = other.geometry_;
  return complete;
}

MDynBase* MLayerdBaseGlobal::CreateNew() const {
  return CreateFilledCopy<MLayerdBaseGlobal>(&classMLayerdBaseGlobal,
                                             [this](MLayerdBaseGlobal& copy) {
                                               // CopyFrom handles only this class's own members, so
                                               // the IVObject part is assigned separately.
                                               static_cast<IVObject&>(copy) = *this;
                                               copy.CopyFrom(*this);
                                             });
}

const MDynClass* MLayerdBaseGlobal::GetDynClass() const { return &classMLayerdBaseGlobal; }

void* MLayerdBaseGlobal::Cast(const MDynClass* descriptor) {
  return descriptor == &classMLayerdBaseGlobal ? static_cast<MLayerdBaseGlobal*>(this)
                                               : IVObjectMouse::Cast(descriptor);
}

MLayerdBaseGlobal* MLayerdBaseGlobal::From(MDynBase* object) {
  return object != nullptr ? static_cast<MLayerdBaseGlobal*>(object->Cast(&classMLayerdBaseGlobal))
                           : nullptr;
}
