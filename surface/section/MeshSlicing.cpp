/*
 * Cuts a triangle mesh with an axis-parallel plane and writes the cut as chains of four-value
 * segments. Classify stores a border code and a state in the scratch bytes of the live triangles,
 * and SliceMesh then starts chains at those still marked kSliceToCut. CutChain walks from triangle
 * to triangle by exit codes, while two rule tables give the point to write and the next exit.
 * Triangles that have been written become kSliceCut, which stops a chain from entering them again,
 * so a second cut needs a fresh classification. The suffixed functions and the Axis forms share
 * the same templates.
 */
#include "surface/section/MeshSlicing.h"

#include <cassert>

#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"

namespace {

using mesh_slicing::Axis;

// The compared coordinate H and the in-plane pair (U, V) of each cut.
struct AxisZ {
  static int32_t H(const MVertex& v) { return v.z; }
  static int32_t U(const MVertex& v) { return v.x; }
  static int32_t V(const MVertex& v) { return v.y; }
};
struct AxisX {
  static int32_t H(const MVertex& v) { return v.x; }
  static int32_t U(const MVertex& v) { return v.y; }
  static int32_t V(const MVertex& v) { return v.z; }
};
// The pair is (z, x), following the cycle x, y, z, x, so a reader of a y cut must swap it back.
struct AxisY {
  static int32_t H(const MVertex& v) { return v.y; }
  static int32_t U(const MVertex& v) { return v.z; }
  static int32_t V(const MVertex& v) { return v.x; }
};

void SetScratch(MTriangle& t, uint8_t border, uint8_t state) {
  t.work[0] = border;
  t.work[2] = state;
}

template <class A>
void Classify(MTriangle& t, int32_t h) {
  const int32_t z[3] = {A::H(*t.vertex[0]), A::H(*t.vertex[1]), A::H(*t.vertex[2])};
  if (z[0] < h && z[1] < h && z[2] < h) return SetScratch(t, 0, kSliceBelow);
  if (z[0] > h && z[1] > h && z[2] > h) return SetScratch(t, 0, kSliceAbove);
  uint8_t border = 0;
  for (int k = 0; k < 3; ++k) {
    // Each corner on the plane adds 10 + k, and the sums are distinct: one corner gives 10 to 12,
    // two give 21 to 23, three give 33. Corners 0 and 2 give 10 + 12 = 22.
    if (z[k] == h) border = static_cast<uint8_t>(border + 10 + k);
  }
  if (border >= 20) {
    if (border != 33) {
      // The corner off the plane decides who writes an edge lying in it: a triangle above gives
      // way, so an edge between one triangle above and one below is written once.
      const int third = border == 21 ? 2 : border == 22 ? 1 : 0;
      if (z[third] > h) return SetScratch(t, 0, kSliceAbove);
    }
    return SetScratch(t, border, kSliceToCut);
  }
  if (border >= 10) {
    const int k = border - 10;
    // Neither difference is zero, as a single corner is on the plane. A negative product therefore
    // means the opposite edge crosses; otherwise the sign of da holds for both corners.
    const double da = double(z[(k + 1) % 3]) - h;
    const double db = double(z[(k + 2) % 3]) - h;
    if (da * db < 0.0) return SetScratch(t, border, kSliceToCut);
    return SetScratch(t, 0, da >= 0.0 ? kSliceAbove : kSliceBelow);
  }
  const double d0 = double(z[0]) - h;
  const double d1 = double(z[1]) - h;
  const double d2 = double(z[2]) - h;
  // With corners strictly on both sides exactly two edges cross, so the sum is 3, 5 or 6. Heights
  // 0, 10, 20 at h = 5 cross edges 0 and 2: 1 + 4 = 5.
  if (d1 * d0 < 0.0) border += 1;
  if (d2 * d1 < 0.0) border += 2;
  if (d2 * d0 < 0.0) border += 4;
  SetScratch(t, border, kSliceToCut);
}

template <class A>
void EdgeCrossing(const MTriangle& t, int k, int32_t h, int32_t& u, int32_t& v) {
  const MVertex& a = *t.vertex[k];
  const MVertex& b = *t.vertex[(k + 1) % 3];
  const double d = double(A::H(a)) - A::H(b);
  // The edge must cross the plane, or d could be zero. For H from 0 to 10, U from 0 to 100 and h =
  // 3, s is 0.3, so the point is taken from b: f = 0.7 and u = −100 · 0.7 + 100 = 30. With the
  // corners swapped s is 0.7 and the other branch gives 100 − 100 · 0.7, the same point.
  const double s = (double(A::H(a)) - h) / d;
  const double du = double(A::U(a)) - A::U(b);
  const double dv = double(A::V(a)) - A::V(b);
  if (s < 0.5) {
    const double f = (double(h) - A::H(b)) / d;
    u = RoundDoubleToInt(du * f + A::U(b));
    v = RoundDoubleToInt(dv * f + A::V(b));
  } else {
    u = RoundDoubleToInt(A::U(a) - du * s);
    v = RoundDoubleToInt(A::V(a) - dv * s);
  }
}

// A point of a triangle: edge crossing 0 … 2 or corner 10 … 12.
enum : uint8_t { kE0 = 0, kE1 = 1, kE2 = 2, kC0 = 10, kC1 = 11, kC2 = 12 };

template <class A>
void WritePoint(const MTriangle& t, uint8_t point, int32_t h, int32_t* out) {
  if (point < kC0) {
    EdgeCrossing<A>(t, point, h, out[0], out[1]);
  } else {
    const MVertex& c = *t.vertex[point - kC0];
    out[0] = A::U(c);
    out[1] = A::V(c);
  }
}

struct StartRule {
  uint8_t border, from, to, exit;
};
// The exit names the edge or corner of the second point: border 10 runs from corner 0 to the
// crossing on edge 1 and leaves across edge 1. Edges in the plane run 0 to 1, 1 to 2 or 2 to 0,
// the triangle's own corner order.
constexpr StartRule kStartRules[] = {
    {3, kE0, kE1, 1},    {5, kE0, kE2, 2},    {6, kE1, kE2, 2},
    {10, kC0, kE1, 1},   {11, kC1, kE2, 2},   {12, kC2, kE0, 0},
    {21, kC0, kC1, 245}, {22, kC2, kC0, 246}, {23, kC1, kC2, 244},
};

struct ContinueRule {
  uint8_t border, entry, point, exit;
};
// Two rows per border, one for each direction of travel. With border 10, entry across edge 1
// writes corner 0 and leaves through it as 246; entry at corner 0 writes the crossing on edge 1
// and leaves there.
constexpr ContinueRule kContinueRules[] = {
    {3, 0, kE1, 1},      {3, 1, kE0, 0},      {5, 0, kE2, 2},      {5, 2, kE0, 0},
    {6, 2, kE1, 1},      {6, 1, kE2, 2},      {10, 1, kC0, 246},   {10, 246, kE1, 1},
    {11, 2, kC1, 245},   {11, 245, kE2, 2},   {12, 0, kC2, 244},   {12, 244, kE0, 0},
    {21, 246, kC1, 245}, {21, 245, kC0, 246}, {22, 246, kC2, 244}, {22, 244, kC0, 246},
    {23, 245, kC2, 244}, {23, 244, kC1, 245},
};

template <class A>
void StartSegment(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code) {
  code = kChainEnd;
  const uint8_t border = SliceBorderCode(t);
  if (border == 33) return;
  for (const StartRule& r : kStartRules) {
    if (r.border != border) continue;
    if (border >= 21) {
      const int third = border == 21 ? 2 : border == 22 ? 1 : 0;
      if (A::H(*t.vertex[third]) >= h) return;
    }
    WritePoint<A>(t, r.from, h, values + index);
    WritePoint<A>(t, r.to, h, values + index + 2);
    index += 4;
    t.work[2] = kSliceCut;
    code = r.exit;
    return;
  }
  // Marked as cut although nothing was written, so no later chain enters this triangle.
  t.work[2] = kSliceCut;
  WarningBox("Impossible border value");
}

template <class A>
void ContinueSegment(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code) {
  const uint8_t border = SliceBorderCode(t);
  for (const ContinueRule& r : kContinueRules) {
    if (r.border != border || r.entry != code) continue;
    WritePoint<A>(t, r.point, h, values + index);
    index += 2;
    t.work[2] = kSliceCut;
    code = r.exit;
    return;
  }
  WarningBox("Error 24 in slicing");
  // Drops the start pair CutChain copied, so no half segment remains. The triangle stays
  // kSliceToCut and can still begin a chain if SliceMesh reaches it later.
  index -= 2;
  code = kChainEnd;
}

// The entry code into `next` across the edge it shares with `from` (edge c of from).
bool EntryAcrossEdge(const MTriangle& from, int c, const MTriangle& next, uint8_t& entry) {
  const int i = next.IndexOfVertex(from.vertex[c]);
  const int j = next.IndexOfVertex(from.vertex[(c + 1) % 3]);
  if (i < 0 || j < 0) return false;
  // The sum names the edge whichever way round next lists its corners: 0 and 1 give edge 0, 0 and
  // 2 give edge 2, 1 and 2 give edge 1.
  switch (i + j) {
    case 1:
      entry = 0;
      return true;
    case 2:
      entry = 2;
      return true;
    case 3:
      entry = 1;
      return true;
    default:
      return false;
  }
}

template <class A>
bool CutChain(MTriangle* t, int32_t* values, int32_t capacity, int32_t& index, int32_t h) {
  if (capacity - index < 4) return false;
  uint8_t code = kChainEnd;
  StartSegment<A>(*t, values, h, index, code);
  MTriangle* current = t;
  while (code != kChainEnd) {
    // A live chain has written its start segment, and the triangle it stands on is cut.
    assert(index >= 4 && index <= capacity && SliceState(*current) == kSliceCut);
    MTriangle* next = nullptr;
    uint8_t entry = 0;
    if (code >= 244 && code <= 246) {
      // k goes in as the corner of current and comes back as the corner of the same vertex in
      // next. Leaving by 244 means corner 2; if that vertex is corner 0 in next, the entry is 246.
      int k = 246 - code;
      next = FindTriangleAroundVertex(current, k);
      if (next == nullptr) break;
      entry = static_cast<uint8_t>(246 - k);
    } else if (code <= 2) {
      next = current->GetNeighbour(code);
      // A null neighbour leaves the chain open; a neighbour already cut can be the chain's own
      // start, and then the loop has closed.
      if (next == nullptr || SliceState(*next) != kSliceToCut) break;
      if (!EntryAcrossEdge(*current, code, *next, entry)) break;
    } else {
      break;
    }
    if (capacity - index < 4) return false;
    // Each step moves on to a triangle still to cut, so the walk ends.
    assert(next != current && SliceState(*next) == kSliceToCut);
    // Copying the last end as the new start makes the segments meet exactly, without computing the
    // point again from the other triangle.
    values[index] = values[index - 2];
    values[index + 1] = values[index - 1];
    index += 2;
    code = entry;
    ContinueSegment<A>(*next, values, h, index, code);
    current = next;
  }
  return true;
}

// Overwrites the triangles' scratch even though the mesh is const. Triangles lying in the plane
// are counted too, and a triangle yields at most one segment, so four values per counted triangle
// are an upper bound.
template <class A>
int32_t CountCrossing(const MTriangleMesh& mesh, int32_t h) {
  int32_t n = 0;
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    Classify<A>(*t, h);
    if (SliceState(*t) == kSliceToCut) ++n;
  }
  return n;
}

template <class A>
bool SliceMesh(const MTriangleMesh& mesh, int32_t* values, int32_t capacity, int32_t& index,
               int32_t h) {
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    // The state is read on arrival, since an earlier chain may have cut this triangle. A chain is
    // followed in one direction, so an open cut entered midway can come out as several chains.
    // index continues from the caller's value.
    if (SliceState(*t) == kSliceToCut && !CutChain<A>(t, values, capacity, index, h)) return false;
  }
  return true;
}

}  // namespace

void ClassifyTriangleZ(MTriangle& t, int32_t h) { Classify<AxisZ>(t, h); }
void ClassifyTriangleX(MTriangle& t, int32_t h) { Classify<AxisX>(t, h); }
void ClassifyTriangleY(MTriangle& t, int32_t h) { Classify<AxisY>(t, h); }

int32_t CountCrossingTrianglesZ(const MTriangleMesh& mesh, int32_t h) {
  return CountCrossing<AxisZ>(mesh, h);
}
int32_t CountCrossingTrianglesX(const MTriangleMesh& mesh, int32_t h) {
  return CountCrossing<AxisX>(mesh, h);
}
int32_t CountCrossingTrianglesY(const MTriangleMesh& mesh, int32_t h) {
  return CountCrossing<AxisY>(mesh, h);
}

void EdgeCrossingZ(const MTriangle& t, int k, int32_t h, int32_t& u, int32_t& v) {
  EdgeCrossing<AxisZ>(t, k, h, u, v);
}
void EdgeCrossingX(const MTriangle& t, int k, int32_t h, int32_t& u, int32_t& v) {
  EdgeCrossing<AxisX>(t, k, h, u, v);
}
void EdgeCrossingY(const MTriangle& t, int k, int32_t h, int32_t& u, int32_t& v) {
  EdgeCrossing<AxisY>(t, k, h, u, v);
}

void StartSliceSegmentZ(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code) {
  StartSegment<AxisZ>(t, values, h, index, code);
}
void StartSliceSegmentX(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code) {
  StartSegment<AxisX>(t, values, h, index, code);
}
void StartSliceSegmentY(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code) {
  StartSegment<AxisY>(t, values, h, index, code);
}

// code is the entry on the way in and the exit on the way out; the segment's start pair must
// already stand just before index.
void ContinueSliceSegmentZ(MTriangle& t, int32_t* values, int32_t h, int32_t& index,
                           uint8_t& code) {
  ContinueSegment<AxisZ>(t, values, h, index, code);
}
void ContinueSliceSegmentX(MTriangle& t, int32_t* values, int32_t h, int32_t& index,
                           uint8_t& code) {
  ContinueSegment<AxisX>(t, values, h, index, code);
}
void ContinueSliceSegmentY(MTriangle& t, int32_t* values, int32_t h, int32_t& index,
                           uint8_t& code) {
  ContinueSegment<AxisY>(t, values, h, index, code);
}

MTriangle* FindTriangleAroundVertex(const MTriangle* t, int& k) {
  const MVertex* vertex = t->vertex[k];
  for (uint16_t i = 0; i < vertex->count; ++i) {
    MTriangle* other = vertex->TriangleAt(i);
    // Border 33 has no row in kContinueRules, so a chain led into such a triangle would end with a
    // warning. k is left unchanged unless a triangle is found.
    if (other == t || SliceState(*other) != kSliceToCut || SliceBorderCode(*other) >= 30) continue;
    k = other->IndexOfVertex(vertex);
    assert(k >= 0);
    return other;
  }
  return nullptr;
}

// Works from the marks of the latest classification, so that must have used the same axis and h.
bool SliceMeshAtHeight(const MTriangleMesh& mesh, int32_t* values, int32_t capacity, int32_t& index,
                       int32_t h) {
  return SliceMesh<AxisZ>(mesh, values, capacity, index, h);
}
bool SliceMeshAtX(const MTriangleMesh& mesh, int32_t* values, int32_t capacity, int32_t& index,
                  int32_t h) {
  return SliceMesh<AxisX>(mesh, values, capacity, index, h);
}
bool SliceMeshAtY(const MTriangleMesh& mesh, int32_t* values, int32_t capacity, int32_t& index,
                  int32_t h) {
  return SliceMesh<AxisY>(mesh, values, capacity, index, h);
}

namespace mesh_slicing {

void Classify(Axis axis, MTriangle& t, int32_t h) {
  switch (axis) {
    case Axis::X:
      // The leading :: reaches the template; the plain name would find this namespace's own
      // function.
      return ::Classify<AxisX>(t, h);
    case Axis::Y:
      return ::Classify<AxisY>(t, h);
    case Axis::Z:
      return ::Classify<AxisZ>(t, h);
  }
}

bool CutChain(Axis axis, MTriangle* t, int32_t* values, int32_t capacity, int32_t& index,
              int32_t h) {
  switch (axis) {
    case Axis::X:
      return ::CutChain<AxisX>(t, values, capacity, index, h);
    case Axis::Y:
      return ::CutChain<AxisY>(t, values, capacity, index, h);
    case Axis::Z:
      return ::CutChain<AxisZ>(t, values, capacity, index, h);
  }
  return false;
}

int32_t CountCrossing(Axis axis, const MTriangleMesh& mesh, int32_t h) {
  switch (axis) {
    case Axis::X:
      return ::CountCrossing<AxisX>(mesh, h);
    case Axis::Y:
      return ::CountCrossing<AxisY>(mesh, h);
    case Axis::Z:
      return ::CountCrossing<AxisZ>(mesh, h);
  }
  return 0;
}

bool SliceMesh(Axis axis, const MTriangleMesh& mesh, int32_t* values, int32_t capacity,
               int32_t& index, int32_t h) {
  switch (axis) {
    case Axis::X:
      return ::SliceMesh<AxisX>(mesh, values, capacity, index, h);
    case Axis::Y:
      return ::SliceMesh<AxisY>(mesh, values, capacity, index, h);
    case Axis::Z:
      return ::SliceMesh<AxisZ>(mesh, values, capacity, index, h);
  }
  return false;
}

// Matches H of the axis structs, so a caller can compare heights as Classify does.
int32_t Height(Axis axis, const MVertex& v) {
  switch (axis) {
    case Axis::X:
      return v.x;
    case Axis::Y:
      return v.y;
    case Axis::Z:
      return v.z;
  }
  return v.z;
}

}  // namespace mesh_slicing
