/*
 * Keeps one slice object per image and moves, copies, aligns and exports the polylines in them.
 * Slices are created in MakeSlices, which Alloc and Resize call; the copying methods size the set
 * first and then fill it slice by slice. The selection and alignment walks start from one polyline
 * and go outwards in both directions, each match becoming the reference for the next slice until a
 * slice offers none. SelectConnected moves handles out of the source, SelectPartial copies
 * stretches of points, and AlignStarts turns polylines in place. The exports count first and then
 * fill flat arrays.
 */
#include "surface/polylines/MPolylineSet.h"

#include <cassert>

#include "imaging/ContourAlignment.h"

namespace {

constexpr uint8_t kPalette[MPolylineSet::kPaletteSize][3] = {
    {255, 255, 0},  {0, 255, 255},  {255, 0, 255},   {255, 128, 0},   {255, 0, 0},   {0, 0, 255},
    {128, 128, 64}, {128, 64, 128}, {255, 128, 128}, {128, 128, 255}, {96, 128, 64}, {96, 64, 128},
    {64, 64, 96},   {96, 96, 64},   {64, 128, 96},   {0, 255, 0},
};

// The palette entry the next set takes; shared by the whole program.
constinit int g_nextPaletteEntry = 0;

}  // namespace

MPolylineSetAttributes::MPolylineSetAttributes() : IVParBaseLine(MColor(255, 128, 0), 0) {}

MPolylineSet::MPolylineSet(const MPolylineSet& other) {
  CopySlicesFrom(other);
  minX = other.minX;
  maxX = other.maxX;
  minY = other.minY;
  maxY = other.maxY;
  minZ = other.minZ;
  maxZ = other.maxZ;
}

// --- Slices -----------------------------------------------------------------------------------

MSetPolyLine2D& MPolylineSet::GetSlice(uint32_t index) {
  assert(index < slices_.GetCount());
  return *MSetPolyLine2D::From(slices_.GetAt(index)->GetObject());
}

const MSetPolyLine2D& MPolylineSet::GetSlice(uint32_t index) const {
  assert(index < slices_.GetCount());
  return *MSetPolyLine2D::From(slices_.GetAt(index)->GetObject());
}

// Stops at the first failure with the earlier objects still in their handles, so the caller has to
// drop the whole array: Alloc frees it, and Resize lets its local buffer go.
bool MPolylineSet::MakeSlices(MObjectRef* slices, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (slices[i].CreateByClass(&MSetPolyLine2D::classMSetPolyLine2D) == nullptr) return false;
  }
  return true;
}

bool MPolylineSet::Alloc(uint32_t n) {
  // An equal count keeps the old slices with their polylines, so this call does not empty a set.
  if (n == slices_.GetCount()) return true;
  if (!slices_.Alloc(n)) return false;
  if (MakeSlices(slices_.GetData(), n)) return true;
  slices_.Free();
  return false;
}

bool MPolylineSet::Resize(uint32_t n) {
  const uint32_t old = slices_.GetCount();
  if (n <= old) return slices_.Resize(n);
  MBuffer<MObjectRef> added;
  // The new slices are built aside and slices_ grows last, so a failure at any of the three steps
  // leaves the set as it was.
  if (!added.Alloc(n - old) || !MakeSlices(added.GetData(), n - old) || !slices_.Resize(n))
    return false;
  for (uint32_t i = old; i < n; ++i) *slices_.GetAt(i) = *added.GetAt(i - old);
  return true;
}

void MPolylineSet::Free() { slices_.Free(); }

bool MPolylineSet::CopySlicesFrom(const MPolylineSet& other) {
  if (!Alloc(other.GetSliceCount())) return false;
  // CopyFrom stands left of && below so that the remaining slices are still copied after one has
  // failed.
  bool complete = true;
  for (uint32_t i = 0; i < other.GetSliceCount(); ++i)
    complete = GetSlice(i).CopyFrom(other.GetSlice(i)) && complete;
  return complete;
}

bool MPolylineSet::AssignSlices(const MPolylineSet& other) {
  if (&other == this) return true;
  const bool complete = CopySlicesFrom(other);
  minX = other.minX;
  maxX = other.maxX;
  minY = other.minY;
  maxY = other.maxY;
  minZ = other.minZ;
  maxZ = other.maxZ;
  return complete;
}

bool MPolylineSet::CopySlices(const MPolylineSet& other) {
  if (&other == this) return true;
  const uint32_t n = other.GetSliceCount();
  // An empty set gets fresh slices, a smaller one grows and a larger one keeps its extra slices: 7
  // slices receiving 5 leave slices 5 and 6 untouched.
  if (GetSliceCount() == 0 ? !Alloc(n) : GetSliceCount() < n && !Resize(n)) return false;
  bool complete = true;
  for (uint32_t i = 0; i < n; ++i) complete = GetSlice(i).CopyFrom(other.GetSlice(i)) && complete;
  return complete;
}

int32_t MPolylineSet::FirstSliceWithSeveral() const {
  for (uint32_t i = 0; i < GetSliceCount(); ++i)
    if (GetSlice(i).GetCount() >= 2) return int32_t(i);
  return -1;
}

// --- Selection --------------------------------------------------------------------------------

bool MPolylineSet::InRange(const MPolylineSet& source, int32_t s, int32_t p) const {
  // The signs are tested before the casts, which would turn -1 into 4294967295, and s is checked
  // against the source before its slice is opened.
  return s >= 0 && p >= 0 && uint32_t(s) < GetSliceCount() &&
         uint32_t(s) < source.GetSliceCount() &&
         uint32_t(p) < source.GetSlice(uint32_t(s)).GetCount();
}

void MPolylineSet::Move(MPolylineSet& source, uint32_t k, uint32_t p) {
  MSetPolyLine2D& from = source.GetSlice(k);
  // Adding comes first and the removal depends on it, so a polyline that cannot be added stays in
  // the source.
  if (GetSlice(k).AddPolyline(from.GetPolyline(p))) from.RemovePolyline(p);
}

bool MPolylineSet::MovePolyline(MPolylineSet& source, int32_t k, int32_t p) {
  if (&source == this || !InRange(source, k, p)) return false;
  Move(source, uint32_t(k), uint32_t(p));
  return true;
}

void MPolylineSet::SelectConnected(MPolylineSet& source, int32_t s, int32_t p, float tolerance) {
  if (&source == this) return;
  if (GetSliceCount() == 0) Alloc(source.GetSliceCount());
  if (InRange(source, s, p)) {
    const uint32_t slices = Min(GetSliceCount(), source.GetSliceCount());
    // This copy of the handle keeps the body reachable after Move has taken the polyline out of
    // the source, and both walks start from it.
    const MPointBlockList picked = source.GetSlice(uint32_t(s)).GetPolyline(uint32_t(p));
    Move(source, uint32_t(s), uint32_t(p));
    for (int direction : {1, -1}) {
      MPointBlockList reference = picked;
      for (int64_t k = int64_t(s) + direction; k >= 0 && k < int64_t(slices); k += direction) {
        int32_t index = -1;
        const float d = source.GetSlice(uint32_t(k)).FindBestMatch(index, *reference.Get());
        // A negative tolerance, or a distance that is no number, ends the walk.
        if (index < 0 || !(d <= tolerance)) break;
        // Taken before Move, because removing the polyline makes index stale in the source. The
        // next slice is compared with this match, not with the pick, so the selection can follow a
        // slowly changing shape.
        reference = source.GetSlice(uint32_t(k)).GetPolyline(uint32_t(index));
        Move(source, uint32_t(k), uint32_t(index));
      }
    }
  }
  RecomputeBoxes();
}

namespace {

// The closed polyline of `slice` nearest `reference` over all points of both, when its distance
// is at most `tolerance`; -1 otherwise.
int32_t NearestOverAllPoints(const MSetPolyLine2D& slice, const MPointBlock& reference,
                             float tolerance) {
  // The search admits distances up to 1.1 times the tolerance, but the return applies the
  // tolerance itself. With 2.0, a lone distance of 2.1 is recorded and then rejected, while a
  // later 1.5 replaces it and is accepted. Equal distances favour the later polyline.
  float best = 1.1f * tolerance;
  int32_t index = -1;
  for (uint32_t i = 0; i < slice.GetCount(); ++i) {
    const MShared<MPointBlock>* body = slice.GetPolyline(i).GetPtr();
    if (body == nullptr || !body->GetPayload().closed) continue;
    const MPointBlock& q = body->GetPayload();
    int32_t shift = 0;
    const float d = FindBestShift(reference.GetPoints(), q.GetPoints(),
                                  int32_t(reference.GetCount()), int32_t(q.GetCount()), shift);
    if (d <= best) {
      best = d;
      index = int32_t(i);
    }
  }
  return index >= 0 && best <= tolerance ? index : -1;
}

// The index of the point of `q` that follows the first point of `reference`, over all points.
int32_t CorrespondingPoint(const MPointBlock& reference, const MPointBlock& q) {
  int32_t shift = 0;
  FindBestShift(reference.GetPoints(), q.GetPoints(), int32_t(reference.GetCount()),
                int32_t(q.GetCount()), shift);
  return shift;
}

}  // namespace

bool MPolylineSet::SelectPartial(const MPolylineSet& source, int32_t s, int32_t p, int32_t from,
                                 int32_t to, float tolerance) {
  if (&source == this || !InRange(source, s, p)) return false;
  const uint32_t slices = Min(GetSliceCount(), source.GetSliceCount());
  const MPointBlockList picked = source.GetSlice(uint32_t(s)).GetPolyline(uint32_t(p));
  // A stretch that cannot be extracted, such as one running backwards on an open polyline, adds
  // nothing, and SelectPartial still returns true.
  auto copyStretch = [this](uint32_t k, const MPointBlock& polyline, int32_t a, int32_t b) {
    MPointBlockList stretch;
    if (stretch.Get() != nullptr && stretch.Get()->ExtractRange(polyline, a, b))
      GetSlice(k).AddPolyline(stretch);
  };
  copyStretch(uint32_t(s), picked.GetPtr()->GetPayload(), from, to);
  for (int direction : {1, -1}) {
    const MPointBlock* reference = &picked.GetPtr()->GetPayload();
    int32_t a = from, b = to;
    for (int64_t k = int64_t(s) + direction; k >= 0 && k < int64_t(slices); k += direction) {
      const MSetPolyLine2D& slice = source.GetSlice(uint32_t(k));
      const int32_t index = NearestOverAllPoints(slice, *reference, tolerance);
      if (index < 0) break;
      const MPointBlock& q = slice.GetPolyline(uint32_t(index)).GetPtr()->GetPayload();
      // Turning happens on a private copy, because the reference belongs to the source and must
      // keep its start point.
      MPointBlock scratch;
      if (!scratch.Assign(*reference)) break;
      const int32_t low = a < b ? a : b;
      const int32_t high = a < b ? b : a;
      // The two turns add up. With a = 7 and b = 2, low is 2 and high is 7: the first turn puts
      // point 2 in front, the next turns by 5 more and puts point 7 there.
      scratch.Rotate(low);
      const int32_t atLow = CorrespondingPoint(scratch, q);
      scratch.Rotate(int32_t(int64_t(high) - low));
      const int32_t atHigh = CorrespondingPoint(scratch, q);
      // Puts the matches back in the order of a and b. For a = 7 and b = 2, qa is the match of 7
      // and qb that of 2, so the stretch still runs from the start's match to the end's.
      const int32_t qa = a <= b ? atLow : atHigh;
      const int32_t qb = a <= b ? atHigh : atLow;
      copyStretch(uint32_t(k), q, qa, qb);
      reference = &q;
      a = qa;
      b = qb;
    }
  }
  return true;
}

bool MPolylineSet::AlignStarts(int32_t k) {
  if (k == -1) {
    for (uint32_t i = 0; i < GetSliceCount() && k < 0; ++i)
      if (GetSlice(i).GetCount() == 1) k = int32_t(i);
  }
  // Returns null for an index outside the slices, which also ends the walk below, since its loop
  // has no bound of its own.
  auto single = [this](int64_t j) -> MPointBlock* {
    if (j < 0 || j >= int64_t(GetSliceCount()) || GetSlice(uint32_t(j)).GetCount() != 1)
      return nullptr;
    MPointBlock* block = GetSlice(uint32_t(j)).GetPolyline(0).Get();
    return block != nullptr && block->closed ? block : nullptr;
  };
  MPointBlock* start = single(k);
  if (start == nullptr) return false;
  for (int direction : {1, -1}) {
    const MPointBlock* reference = start;
    for (int64_t j = int64_t(k) + direction;; j += direction) {
      MPointBlock* q = single(j);
      if (q == nullptr) break;
      int32_t shift = 0;
      // Distinct counts are passed so that the closing point is not matched as a second start, and
      // the shift fits the modulus Rotate uses.
      FindBestShift(reference->GetPoints(), q->GetPoints(), int32_t(reference->GetDistinctCount()),
                    int32_t(q->GetDistinctCount()), shift);
      q->Rotate(shift);
      reference = q;
    }
  }
  return true;
}

// --- Point queries ----------------------------------------------------------------------------

template <class F>
bool MPolylineSet::Points(MBuffer<F>& xyz, MBuffer<int32_t>& counts, uint32_t first,
                          uint32_t end) const {
  // The first pass only measures, in 64 bits, so that the limit test below sees the true totals.
  uint64_t polylines = 0, points = 0;
  for (uint32_t k = first; k < end; ++k) {
    const MSetPolyLine2D& slice = GetSlice(k);
    polylines += slice.GetCount();
    for (uint32_t i = 0; i < slice.GetCount(); ++i)
      if (const MShared<MPointBlock>* body = slice.GetPolyline(i).GetPtr())
        points += body->GetPayload().GetDistinctCount();
  }
  // The old contents go before the sizes are known to fit, so a false return leaves both arrays
  // empty.
  xyz.Free();
  counts.Free();
  if (polylines > UINT32_MAX || 3 * points > UINT32_MAX || !xyz.Alloc(uint32_t(3 * points)) ||
      !counts.Alloc(uint32_t(polylines))) {
    xyz.Free();
    counts.Free();
    return false;
  }
  uint32_t j = 0, at = 0;
  for (uint32_t k = first; k < end; ++k) {
    const MSetPolyLine2D& slice = GetSlice(k);
    for (uint32_t i = 0; i < slice.GetCount(); ++i, ++j) {
      // A handle without a body still gets its entry, so counts stays in step with the polylines.
      // Polylines of 4, 0 and 3 distinct points give counts 4, 0, 3 and 21 coordinates, the third
      // starting at 12.
      const MShared<MPointBlock>* body = slice.GetPolyline(i).GetPtr();
      const uint32_t n = body != nullptr ? body->GetPayload().GetDistinctCount() : 0;
      *counts.GetAt(j) = int32_t(n);
      if (n == 0) continue;
      if constexpr (sizeof(F) == sizeof(double))
        body->GetPayload().ToDoublePoints(xyz.GetData() + at);
      else
        body->GetPayload().ToFloatPoints(xyz.GetData() + at);
      at += 3 * n;
    }
  }
  return true;
}

bool MPolylineSet::GetAllPoints(MBuffer<double>& xyz, MBuffer<int32_t>& counts) const {
  return Points(xyz, counts, 0, GetSliceCount());
}

bool MPolylineSet::GetAllPointsFloat(MBuffer<float>& xyz, MBuffer<int32_t>& counts) const {
  return Points(xyz, counts, 0, GetSliceCount());
}

bool MPolylineSet::GetSlicePoints(MBuffer<double>& xyz, MBuffer<int32_t>& counts, int32_t k) const {
  if (k < 0 || uint32_t(k) >= GetSliceCount() || GetSlice(uint32_t(k)).GetCount() == 0)
    return false;
  return Points(xyz, counts, uint32_t(k), uint32_t(k) + 1);
}

bool MPolylineSet::GetSlicePointsFloat(MBuffer<float>& xyz, MBuffer<int32_t>& counts,
                                       int32_t k) const {
  if (k < 0 || uint32_t(k) >= GetSliceCount() || GetSlice(uint32_t(k)).GetCount() == 0)
    return false;
  return Points(xyz, counts, uint32_t(k), uint32_t(k) + 1);
}

template <class F>
bool MPolylineSet::Centroids(MBuffer<F>& xyz) const {
  uint64_t polylines = 0;
  for (uint32_t k = 0; k < GetSliceCount(); ++k) polylines += GetSlice(k).GetCount();
  xyz.Free();
  if (3 * polylines > UINT32_MAX || !xyz.Alloc(uint32_t(3 * polylines))) return false;
  F* out = xyz.GetData();
  for (uint32_t k = 0; k < GetSliceCount(); ++k) {
    const MSetPolyLine2D& slice = GetSlice(k);
    for (uint32_t i = 0; i < slice.GetCount(); ++i, out += 3) {
      const MShared<MPointBlock>* body = slice.GetPolyline(i).GetPtr();
      bool found = false;
      if (body != nullptr) {
        if constexpr (sizeof(F) == sizeof(double))
          found = body->GetPayload().CentroidDouble(out[0], out[1], out[2]);
        else
          found = body->GetPayload().CentroidFloat(out[0], out[1], out[2]);
      }
      // One polyline without points voids the whole result, where Points would record a count of 0
      // and go on.
      if (!found) {
        xyz.Free();
        return false;
      }
    }
  }
  return true;
}

bool MPolylineSet::GetCentroids(MBuffer<double>& xyz) const { return Centroids(xyz); }

bool MPolylineSet::GetCentroidsFloat(MBuffer<float>& xyz) const { return Centroids(xyz); }

// --- Box ----------------------------------------------------------------------------------------

void MPolylineSet::ResetBox() {
  minX = minY = minZ = MPointBlock::kEmptyMin;
  maxX = maxY = maxZ = MPointBlock::kEmptyMax;
}

void MPolylineSet::WidenBy(const MSetPolyLine2D& slice) {
  // A slice's box never shrinks, so an emptied slice may still carry the extent of polylines it
  // once held.
  if (slice.GetCount() == 0) return;
  if (slice.minX < minX) minX = slice.minX;
  if (slice.maxX > maxX) maxX = slice.maxX;
  if (slice.minY < minY) minY = slice.minY;
  if (slice.maxY > maxY) maxY = slice.maxY;
  // The unset height is the lowest 32-bit value and would become minZ. Such a slice widens x and y
  // only.
  if (slice.z == MPointBlock::kUnsetHeight) return;
  if (slice.z < minZ) minZ = slice.z;
  if (slice.z > maxZ) maxZ = slice.z;
}

void MPolylineSet::UpdateBox() {
  ResetBox();
  for (uint32_t i = 0; i < GetSliceCount(); ++i) WidenBy(GetSlice(i));
}

void MPolylineSet::RecomputeBoxes() {
  ResetBox();
  for (uint32_t i = 0; i < GetSliceCount(); ++i) {
    GetSlice(i).UpdateBox();
    WidenBy(GetSlice(i));
  }
}

// --- Attributes -------------------------------------------------------------------------------

void MPolylineSet::InitNameAndColour(uint32_t index) {
  // Index 15 gives "Set 16", and index 16 gives 16 - 15 = 1, so "Selection 1".
  if (index < uint32_t(kNamedSets))
    attributes.name.Format("Set %ld", long(index) + 1);
  else
    attributes.name.Format("Selection %ld", long(index) - (kNamedSets - 1));
  // The colour follows the order of calls, not the index; after entry 15 the counter returns to 0.
  attributes.color = PaletteColour(g_nextPaletteEntry);
  g_nextPaletteEntry = (g_nextPaletteEntry + 1) % kPaletteSize;
}

MColor MPolylineSet::PaletteColour(int index) {
  assert(index >= 0 && index < kPaletteSize);
  const uint8_t* rgb = kPalette[index];
  return MColor(rgb[0], rgb[1], rgb[2]);
}

int MPolylineSet::NextPaletteEntry() { return g_nextPaletteEntry; }
