/*
 * Builds a section of a mesh list: cuts by an axis-parallel plane become merged 3D segments turned
 * about the list's centre. For each mesh it takes, SliceObjects classifies and cuts through
 * mesh_slicing into a flat array of four values per segment. StoreSection merges straight runs in
 * that array and appends them to MSectionOutput with the plane position filled in. SectionAt puts
 * ClearSegments before this and RotateSectionSegments after it, and that order matters because the
 * turn works on whatever segments are stored.
 */
#include "surface/section/MeshSection.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/NumericHelpers.h"
#include "surface/section/MeshSlicing.h"

using mesh_slicing::Axis;

namespace {

constexpr double kPi = 3.14159265359;

bool Same(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }

bool Collinear(double angle, double tolerance) {
  // The tolerance is a full width and the test is strict: 1.0 accepts 179.6 but not 179.5. Going
  // straight on gives about 180, while doubling back gives a value near 0 or just under 360.
  const double half = tolerance / 2.0;
  return std::fabs(angle) < half || std::fabs(angle - 180.0) < half ||
         std::fabs(angle - 360.0) < half;
}

// When segments l and s share an end P: with A the other end of l and B that of s, either l
// becomes A→B (the turn at P is straight; `joined` set) or l becomes A→P and s P→B. False when
// they share no end.
bool Meet(int32_t* l, int32_t* s, double tolerance, bool& joined) {
  const int32_t* lp;
  const int32_t* sp;
  if (Same(l, s)) {
    lp = l, sp = s;
  } else if (Same(l, s + 2)) {
    lp = l, sp = s + 2;
  } else if (Same(l + 2, s)) {
    lp = l + 2, sp = s;
  } else if (Same(l + 2, s + 2)) {
    lp = l + 2, sp = s + 2;
  } else {
    return false;
  }
  const int32_t* la = lp == l ? l + 2 : l;
  const int32_t* sb = sp == s ? s + 2 : s;
  // The points are copied out first because la, lp and sb point into l and s, which are
  // overwritten below. For l = (0,0,10,0) and s = (10,0,20,0) the turn at P = (10,0) is 180, so l
  // becomes (0,0,20,0).
  const int32_t a[2] = {la[0], la[1]};
  const int32_t p[2] = {lp[0], lp[1]};
  const int32_t b[2] = {sb[0], sb[1]};
  joined = Collinear(TurnAngleAt(a[0], a[1], p[0], p[1], b[0], b[1]), tolerance);
  l[0] = a[0];
  l[1] = a[1];
  // On a join s keeps its old values, so the caller has to drop it.
  if (joined) {
    l[2] = b[0];
    l[3] = b[1];
  } else {
    l[2] = p[0];
    l[3] = p[1];
    s[0] = p[0];
    s[1] = p[1];
    s[2] = b[0];
    s[3] = b[1];
  }
  return true;
}

// Closes the chain out[first … kept): when it ends where it began, its last segment is joined
// into its first where the two are collinear. An open chain stays as it is: its ends may share
// a point only with their own neighbours, and turning them to meet would break the chain.
void CloseChain(int32_t* out, int32_t first, int32_t& kept, double tolerance) {
  assert(first <= kept);
  if (kept - first <= 1) return;
  int32_t* last = out + 4 * (kept - 1);
  int32_t* head = out + 4 * first;
  if (!Same(last + 2, head)) return;
  bool joined = false;
  if (!Meet(last, head, tolerance, joined) || !joined) return;
  // The merge loop compares a segment with its predecessor alone, so the seam of a loop is handled
  // here. With head (5,0,10,0) and last (0,0,5,0) the head becomes (0,0,10,0) and the last slot is
  // dropped; the segment before it ends at (0,0), so the loop still closes.
  std::memcpy(head, last, 4 * sizeof(int32_t));
  --kept;
}

template <Axis A>
bool StoreSection(MSectionOutput& output, MHatchList& list, int32_t count, int32_t p) {
  MHatch* node = list.head;
  if (node == nullptr || count <= 0) return true;
  if (count < node->count) {
    // When the shrink fails the old block stays valid, and the smaller count alone keeps the merge
    // off the unused tail.
    void* shrunk = std::realloc(node->values, sizeof(int32_t) * size_t(count));
    if (shrunk != nullptr) node->values = static_cast<int32_t*>(shrunk);
    node->count = count;
  }
  if (!MergeCollinearSegments(list, 1.0)) return false;
  // Read after the merge, which can lower the count. Reserving for all segments before writing the
  // first keeps a partly stored mesh out of the output.
  const int32_t segments = node->count / 4;
  if (!output.Reserve(segments)) return false;
  for (int32_t i = 0; i < segments; ++i) {
    const int32_t* s = node->values + 4 * i;
    MSectionSegment& r = output.segments[output.count++];
    // Undoes the slicer's in-plane order, which is (z, x) for y. There s = (1,2,3,4) at p = 5
    // gives {2,4,5,5,1,3}, the segment from (2,5,1) to (4,5,3).
    switch (A) {
      case Axis::Z:
        r = {s[0], s[2], s[1], s[3], p, p};
        break;
      case Axis::X:
        r = {p, p, s[0], s[2], s[1], s[3]};
        break;
      case Axis::Y:
        r = {s[1], s[3], p, p, s[0], s[2]};
        break;
    }
  }
  return true;
}

void AxisRange(const MMeshBox& box, Axis axis, int32_t& low, int32_t& high) {
  switch (axis) {
    case Axis::X:
      low = box.minX, high = box.maxX;
      return;
    case Axis::Y:
      low = box.minY, high = box.maxY;
      return;
    case Axis::Z:
      low = box.minZ, high = box.maxZ;
      return;
  }
}

template <Axis A>
bool SliceObjects(const MStlObjectList& objects, MSectionOutput& output, int32_t p,
                  bool selectedOnly) {
  int32_t low = 0;
  int32_t high = 0;
  AxisRange(objects.Box(), A, low, high);
  // The moved p is also the constant coordinate StoreSection writes, so the segments lie on the
  // plane that was cut.
  if (p < low || p > high) p = low;
  MTriangleMesh* mesh = selectedOnly ? objects.FindFirstSelected() : objects.GetFirst();
  for (; mesh != nullptr;
       mesh = selectedOnly ? MStlObjectList::FindNextSelected(mesh) : mesh->Next()) {
    if (mesh->Flags().Value() == 0) continue;
    // CountCrossing also writes the marks SliceMesh reads, so it must run first with the same axis
    // and p. The product needs 64 bits: 536,870,912 triangles would take 2,147,483,648 values, one
    // more than an int32_t holds.
    const int64_t values = 4 * int64_t(mesh_slicing::CountCrossing(A, *mesh, p));
    if (values == 0) continue;
    if (values > INT32_MAX) return false;
    MHatchList local;
    MHatch* node = new (std::nothrow) MHatch;
    if (node == nullptr) return false;
    local.head = node;
    local.count = 1;
    node->values = static_cast<int32_t*>(std::calloc(size_t(values), sizeof(int32_t)));
    if (node->values == nullptr) return false;
    node->count = static_cast<int32_t>(values);
    int32_t index = 0;
    // Four values per triangle to cut hold every chain.
    [[maybe_unused]] const bool cut =
        mesh_slicing::SliceMesh(A, *mesh, node->values, node->count, index, p);
    assert(cut && index <= node->count);
    // index can still be 0 when the counted triangles all lie in the plane; StoreSection then adds
    // nothing and reports success.
    if (!StoreSection<A>(output, local, index, p)) return false;
  }
  return true;
}

template <Axis A>
bool SectionAt(const MStlObjectList& objects, MSectionOutput& output, int32_t position, float ax,
               float ay, float az, bool selectedOnly) {
  const MMeshBox& box = objects.Box();
  // Summed in 64 bits because two int32_t bounds can overflow; the division truncates towards
  // zero, so −3 and 0 give −1.
  const int32_t cx = static_cast<int32_t>((int64_t(box.minX) + box.maxX) / 2);
  const int32_t cy = static_cast<int32_t>((int64_t(box.minY) + box.maxY) / 2);
  const int32_t cz = static_cast<int32_t>((int64_t(box.minZ) + box.maxZ) / 2);
  output.ClearSegments();
  const bool cut = SliceObjects<A>(objects, output, position, selectedOnly);
  // Runs even after a failed cut, so the segments stored before the failure are turned and the box
  // and angles match them.
  RotateSectionSegments(output, ax, ay, az, cx, cy, cz);
  return cut;
}

// Turns (u, v) by the angle whose cosine and sine are c and s.
void Turn(float& u, float& v, float c, float s) {
  // Both results are computed before either is assigned, since v needs the old u. With c = 0 and s
  // = 1, (10, 0) becomes (0, 10).
  const float nu = c * u - s * v;
  const float nv = s * u + c * v;
  u = nu;
  v = nv;
}

}  // namespace

MSectionOutput::~MSectionOutput() { std::free(segments); }

// The box and angles keep their old values until RotateSectionSegments sets them.
void MSectionOutput::ClearSegments() {
  std::free(segments);
  segments = nullptr;
  count = 0;
  capacity = 0;
}

bool MSectionOutput::Reserve(int32_t more) {
  if (more <= capacity - count) return true;
  int64_t wanted = int64_t(count) + more;
  const int64_t doubled = 2 * int64_t(capacity);
  // Doubling keeps repeated appends cheap: with capacity 100, count 90 and 20 more, 110 are needed
  // and 200 allocated. If doubling passes INT32_MAX, the exact need is tried instead.
  if (doubled > wanted) wanted = doubled;
  if (wanted > INT32_MAX) wanted = int64_t(count) + more;
  if (wanted > INT32_MAX) return false;
  void* grown = std::realloc(segments, sizeof(MSectionSegment) * size_t(wanted));
  // A failed realloc leaves the old block alone, so segments is replaced after this check.
  if (grown == nullptr) return false;
  segments = static_cast<MSectionSegment*>(grown);
  capacity = static_cast<int32_t>(wanted);
  return true;
}

void MSectionOutput::UpdateBox() {
  minX = minY = minZ = INT32_MAX;
  maxX = maxY = maxZ = INT32_MIN;
  for (int32_t i = 0; i < count; ++i) {
    const MSectionSegment& s = segments[i];
    minX = IntMin(minX, IntMin(s.x1, s.x2));
    minY = IntMin(minY, IntMin(s.y1, s.y2));
    minZ = IntMin(minZ, IntMin(s.z1, s.z2));
    maxX = IntMax(maxX, IntMax(s.x1, s.x2));
    maxY = IntMax(maxY, IntMax(s.y1, s.y2));
    maxZ = IntMax(maxZ, IntMax(s.z1, s.z2));
  }
}

double TurnAngleAt(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double toDegrees = 180.0 / kPi;
  // The operands are widened before subtracting, so the differences cannot overflow. Right then
  // up, (0,0), (10,0), (10,10), gives 90 + 180 − 0 = 270; right then down gives 270 too, as both
  // vertical directions count as 90.
  const double d1 = x1 == x0 ? 90.0 : std::atan2(double(y1) - y0, double(x1) - x0) * toDegrees;
  const double d2 = x2 == x1 ? 90.0 : std::atan2(double(y2) - y1, double(x2) - x1) * toDegrees;
  double angle = d2 + 180.0 - d1;
  while (angle >= 360.0) angle -= 360.0;
  while (angle <= -360.0) angle += 360.0;
  return angle;
}

bool MergeCollinearSegments(MHatchList& list, double tolerance) {
  for (MHatch* node = list.head; node != nullptr; node = node->next) {
    if (node->count <= 3) continue;
    const int32_t segments = node->count / 4;
    int32_t* out = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(node->count)));
    if (out == nullptr) return false;
    std::memcpy(out, node->values, 4 * sizeof(int32_t));
    int32_t kept = 1;
    int32_t chainStart = 0;
    for (int32_t i = 1; i < segments; ++i) {
      int32_t* s = node->values + 4 * i;
      // A copy, because Meet may swap its ends; the node's values stay as they are until out
      // replaces them.
      int32_t candidate[4] = {s[0], s[1], s[2], s[3]};
      bool joined = false;
      if (Meet(out + 4 * (kept - 1), candidate, tolerance, joined)) {
        // The last kept segment already reaches the candidate's far end. The outline (0,0,10,0),
        // (10,0,20,0), (20,0,20,10), (20,10,0,0) ends with three segments, so count goes from 16
        // to 12.
        if (joined) continue;
      } else {
        CloseChain(out, chainStart, kept, tolerance);
        // Read after CloseChain, which may have lowered kept.
        chainStart = kept;
      }
      std::memcpy(out + 4 * kept, candidate, sizeof candidate);
      ++kept;
    }
    CloseChain(out, chainStart, kept, tolerance);
    assert(kept >= 1 && kept <= segments);
    void* shrunk = std::realloc(out, sizeof(int32_t) * 4 * size_t(kept));
    if (shrunk != nullptr) out = static_cast<int32_t*>(shrunk);
    std::free(node->values);
    node->values = out;
    node->count = 4 * kept;
  }
  return true;
}

bool StoreSectionSegmentsZ(MSectionOutput& output, MHatchList& list, int32_t count, int32_t p) {
  return StoreSection<Axis::Z>(output, list, count, p);
}
bool StoreSectionSegmentsX(MSectionOutput& output, MHatchList& list, int32_t count, int32_t p) {
  return StoreSection<Axis::X>(output, list, count, p);
}
bool StoreSectionSegmentsY(MSectionOutput& output, MHatchList& list, int32_t count, int32_t p) {
  return StoreSection<Axis::Y>(output, list, count, p);
}

// Appends to what the output already holds and leaves its box and angles alone, unlike SectionAtZ,
// which starts afresh.
bool SliceObjectsToSegmentsZ(const MStlObjectList& objects, MSectionOutput& output, int32_t p,
                             bool selectedOnly) {
  return SliceObjects<Axis::Z>(objects, output, p, selectedOnly);
}
bool SliceObjectsToSegmentsX(const MStlObjectList& objects, MSectionOutput& output, int32_t p,
                             bool selectedOnly) {
  return SliceObjects<Axis::X>(objects, output, p, selectedOnly);
}
bool SliceObjectsToSegmentsY(const MStlObjectList& objects, MSectionOutput& output, int32_t p,
                             bool selectedOnly) {
  return SliceObjects<Axis::Y>(objects, output, p, selectedOnly);
}

void RotateSectionSegments(MSectionOutput& output, float a, float b, float c, int32_t cx,
                           int32_t cy, int32_t cz) {
  // The angles describe this turn alone: a second call turns the already turned coordinates and
  // overwrites the angles.
  output.angleX = a;
  output.angleY = b;
  output.angleZ = c;
  const double toRadians = kPi / 180.0;
  const float ca = static_cast<float>(std::cos(a * toRadians));
  const float sa = static_cast<float>(std::sin(a * toRadians));
  const float cb = static_cast<float>(std::cos(b * toRadians));
  const float sb = static_cast<float>(std::sin(b * toRadians));
  const float cc = static_cast<float>(std::cos(c * toRadians));
  const float sc = static_cast<float>(std::sin(c * toRadians));
  auto turn = [&](int32_t& x, int32_t& y, int32_t& z) {
    float dx = static_cast<float>(int64_t(x) - cx);
    float dy = static_cast<float>(int64_t(y) - cy);
    float dz = static_cast<float>(int64_t(z) - cz);
    // Turns about different axes do not commute, so changing this order changes the result.
    Turn(dx, dy, cc, sc);  // about z: x towards y
    Turn(dz, dx, cb, sb);  // about y: z towards x
    Turn(dy, dz, ca, sa);  // about x: y towards z
    x = RoundDoubleToInt(double(dx) + cx);
    y = RoundDoubleToInt(double(dy) + cy);
    z = RoundDoubleToInt(double(dz) + cz);
  };
  for (int32_t i = 0; i < output.count; ++i) {
    MSectionSegment& s = output.segments[i];
    turn(s.x1, s.y1, s.z1);
    turn(s.x2, s.y2, s.z2);
  }
  output.UpdateBox();
}

bool SectionAtZ(const MStlObjectList& objects, MSectionOutput& output, int32_t position, float ax,
                float ay, float az, bool selectedOnly) {
  return SectionAt<Axis::Z>(objects, output, position, ax, ay, az, selectedOnly);
}
bool SectionAtX(const MStlObjectList& objects, MSectionOutput& output, int32_t position, float ax,
                float ay, float az, bool selectedOnly) {
  return SectionAt<Axis::X>(objects, output, position, ax, ay, az, selectedOnly);
}
bool SectionAtY(const MStlObjectList& objects, MSectionOutput& output, int32_t position, float ax,
                float ay, float az, bool selectedOnly) {
  return SectionAt<Axis::Y>(objects, output, position, ax, ay, az, selectedOnly);
}
