#include "surface/calculation/TriangleReduction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "app/MProgress.h"
#include "foundation/LeastSquares.h"
#include "surface/mesh/MPlane.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/mesh/PlanarProjection.h"
#include "surface/calculation/ReductionMesh.h"

namespace {

__extension__ typedef __int128 Wide;

constexpr double kPi = 3.14159265359;

// The progress is advanced in lumps of this many vertices.
constexpr uint32_t kProgressLump = 1024;

// A tolerance no pass reaches.
constexpr int32_t kNever = std::numeric_limits<int32_t>::max();

// The smallest integer tolerance t with distance ≤ t.
int32_t ToleranceFor(double distance) {
  const double t = std::ceil(distance);
  return t < double(kNever) ? int32_t(t) : kNever;
}

// Class 3, the open fan, is found by the fan walk before any classification.
enum class VertexClass { kFlat = 1, kOneFeature = 2, kStraightFeature = 4, kCorner = 5 };

enum class Outcome { kKept, kRemoved, kOutOfMemory };

using Vertex = ReductionMesh::Vertex;
using Corner = ReductionMesh::Corner;

// No triangle.
constexpr uint32_t kNone = ReductionMesh::kAny;

// A triangle of the new triangulation, as indices into the ring.
struct NewTriangle {
  uint16_t i[3];
};

// The triangle across a ring edge: its number and corners in its own order.
struct Across {
  uint32_t triangle = kNone;
  uint32_t v[3] = {0, 0, 0};
};

// Exact vector arithmetic on vertex differences, in 64 bits where the differences are known to
// be small enough and in 128 bits otherwise.
template <class Int>
struct IntVector {
  Int x, y, z;
};
using WideVector = IntVector<Wide>;

template <class Int = Wide>
IntVector<Int> Difference(const Vertex& p, const Vertex& q) {
  return {Int(p.x) - q.x, Int(p.y) - q.y, Int(p.z) - q.z};
}

template <class Int>
IntVector<Int> Cross(const IntVector<Int>& a, const IntVector<Int>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class Int>
bool IsZero(const IntVector<Int>& a) {
  return a.x == 0 && a.y == 0 && a.z == 0;
}

// Differences below this in every coordinate keep the coplanarity test within 64 bits: their
// cross products stay below 2·2⁴⁰ and the dot products with a third difference below 6·2⁶⁰.
constexpr int64_t kSmallDifference = int64_t(1) << 20;

double Length(const WideVector& a) {
  const double x = double(a.x), y = double(a.y), z = double(a.z);
  return std::sqrt(x * x + y * y + z * z);
}

// Distance (units) of v from the line through a and b; from a when they coincide.
double DistanceFromLine(const Vertex& v, const Vertex& a, const Vertex& b) {
  const WideVector ab = Difference(b, a);
  const WideVector av = Difference(v, a);
  if (IsZero(ab)) return Length(av);
  const WideVector c = Cross(av, ab);
  if (IsZero(c)) return 0.0;
  return Length(c) / Length(ab);
}

double Dot(const float a[3], const float b[3]) {
  return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

// The normal (not normalised) of the triangle a, b, c in double.
void TriangleNormal(const Vertex& a, const Vertex& b, const Vertex& c, double n[3]) {
  const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
  const double w[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
  n[0] = u[1] * w[2] - u[2] * w[1];
  n[1] = u[2] * w[0] - u[0] * w[2];
  n[2] = u[0] * w[1] - u[1] * w[0];
}

// Whether two normals point in opposite directions to within rounding.
bool Opposite(const double n[3], const double m[3]) {
  const double dot = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
  const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  const double mm = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
  return dot < 0.0 && dot * dot >= nn * mm * (1.0 - 1e-12);
}

// The index after i in a ring of m.
size_t After(size_t i, size_t m) { return i + 1 == m ? 0 : i + 1; }

// The work state of one run, reused from vertex to vertex.
class VertexRemoval {
 public:
  // The work arrays start large enough for any fan but freak ones.
  VertexRemoval(ReductionMesh& mesh, LargeArray<uint8_t>& marks, double cosAngle,
                bool keepBorderCaps)
      : mesh_(mesh), marks_(marks), cosAngle_(cosAngle), keepBorderCaps_(keepBorderCaps) {
    ring_.reserve(kReservedFan);
    fan_.reserve(kReservedFan);
    added_.reserve(kReservedFan);
    cancels_.reserve(kReservedFan);
    across_.reserve(kReservedFan);
    stays_.reserve(kReservedFan);
    polygon_.reserve(kReservedFan);
    projected_.reserve(kReservedFan);
    if (keepBorderCaps_) MarkBorderVertices();
    after_.reserve(kReservedFan);
    before_.reserve(kReservedFan);
  }

  // Removes v when it passes the tests at the pass tolerance. When v is kept, `needed` is the
  // smallest tolerance at which a vertex with the same fan could pass them: the tests read
  // nothing but the fan and its ring, so until the fan changes v can be passed over while the
  // tolerance stays below it. kNever when no tolerance will do, 0 when only the rest of the
  // mesh held the removal back. Throws std::bad_alloc, the mesh then being whole up to at
  // most v's hole left partly filled.
  Outcome Process(uint32_t v, int32_t tolerance, int32_t& needed);

 private:
  static constexpr size_t kReservedFan = 1024;

  const Vertex& At(uint32_t u) const { return mesh_.VertexAt(u); }
  const float* NormalOf(uint32_t t) const { return mesh_.NormalOf(t).n; }
  // Fills ring_ and fan_ with the closed fan of v → false when the fan is open or v has
  // triangles outside it.
  bool WalkFan(uint32_t v);
  // Whether fan_[i] runs v → ring_[i] → ring_[i + 1] all the way round (for asserts).
  [[maybe_unused]] bool FanRunsAroundRing(uint32_t v) const;
  VertexClass Classify();
  // Whether v and the ring vertices lie exactly in one plane (and not all on one line).
  bool ExactlyCoplanar(const Vertex& v) const;
  // The same in the integer type Int, which must hold the products of the ring's differences.
  template <class Int>
  bool CoplanarWith(const Vertex& v) const;
  // The tolerance the flatness test needs: the largest distance of v and the ring from their
  // least-squares plane (rounded up), 0 when they lie exactly in one plane, kNever when they
  // have no least-squares plane and lie in none.
  int32_t FlatnessNeeded(const Vertex& v, int32_t tolerance);
  // Ear clipping of the polygon of ring indices (closed from its last vertex to its first) in
  // the plane of `code`; appends the triangles to added_ → false when a corner is not strictly
  // convex.
  bool Triangulate(ProjectionCode code);
  // Triangulates the part of the ring from index `from` to `to` (cyclic, both included) when
  // the triangles between them all face the projection code of the first.
  bool TriangulateHalf(size_t from, size_t to);
  // Whether ring indices i and j are not neighbours in the ring.
  bool IsDiagonal(uint16_t i, uint16_t j) const;
  // Whether the new triangles can replace the fan: none of them uses an edge that already
  // joins two of its vertices outside the fan, unless it cancels with its reversed twin.
  // Sets cancels_ for each new triangle that has a twin.
  bool CanReplaceFan();
  // The triangle outside the fan across ring edge i → i + 1: the first of the triangles of
  // ring vertex i + 1 that runs from it to ring vertex i.
  Across TriangleAcross(size_t i) const;
  // Whether a new triangle that stays (has no twin) would lie folded flat onto the triangle
  // across one of its ring edges, facing the other way: the surface would end there in a sheet
  // of no thickness, as a small closed shell does when the removal would flatten it.
  // Fills stays_ and, where it is set, across_ (all of them when the result is false).
  bool FoldsOntoNeighbour();
  // Whether the fan stands on a border all round, out of its ring's plane: no ring edge has a
  // triangle across it (after FoldsOntoNeighbour). See TriangleReduction.h.
  bool StandsOnBorder(const Vertex& v) const;
  // Sets onBorder_ for the ends of every edge that no triangle has the other way round. A
  // removal keeps the border as it is, so the marks hold for the whole run.
  void MarkBorderVertices();
  // Whether a new triangle that stays has all three corners on a border (after
  // CanReplaceFan) while v lies out of its ring's plane. See TriangleReduction.h.
  bool LaysBorderLid(const Vertex& v) const;
  Outcome Apply(uint32_t v);

  ReductionMesh& mesh_;
  LargeArray<uint8_t>& marks_;
  LargeArray<uint8_t> onBorder_;  // by vertex, with keepBorderCaps_: see MarkBorderVertices  // by vertex: 0 not visited, 1 next to a removal, 2 removed
  double cosAngle_;
  bool keepBorderCaps_;
  std::vector<uint32_t> ring_;  // u0 … u(m−1)
  std::vector<uint32_t> fan_;   // T0 … T(m−1), Ti = (v, ui, ui+1)
  size_t featureA_ = 0;         // ring indices of the two feature edges of class 4
  size_t featureB_ = 0;
  std::vector<NewTriangle> added_;
  std::vector<uint32_t> cancels_;  // by new triangle: its reversed twin, or kNone
  std::vector<Across> across_;     // by ring edge i → i + 1
  std::vector<uint8_t> stays_;     // by ring edge: whether a new triangle that stays follows it
  std::vector<uint16_t> polygon_;  // ring indices
  struct Projected {
    double x, y;
  };
  std::vector<Projected> projected_;  // by place in polygon_
  std::vector<uint16_t> after_;      // by place in polygon_: the next corner left, and the one
  std::vector<uint16_t> before_;     // before it
  MPlaneFitSums sums_;
  MPlane plane_;
};

bool VertexRemoval::WalkFan(uint32_t v) {
  const uint16_t count = At(v).count;
  assert(count > 0);
  const Corner* corners = mesh_.CornersOf(v);
  // The fan is closed and v has no triangles outside it exactly when every edge p → v and
  // every edge v → p is met once. Following each triangle's previous vertex p to a triangle
  // that starts with p comes back to the first triangle after all of them exactly when the
  // previous vertices are also the next ones, so that with distinct previous vertices the
  // next ones are distinct as well.
  for (uint16_t i = 1; i < count; ++i) {
    for (uint16_t j = 0; j < i; ++j) {
      if (corners[i].prev == corners[j].prev) return false;
    }
  }
  ring_.resize(count);
  fan_.resize(count);
  ring_[0] = corners[0].next;
  fan_[0] = corners[0].Triangle();
  uint16_t at = 0;  // the corner of the last triangle taken
  for (uint16_t k = 1;; ++k) {
    const uint32_t p = corners[at].prev;
    uint16_t i = 0;
    while (corners[i].next != p) {
      if (++i == count) return false;
    }
    if (i == 0) {
      assert(k != count || FanRunsAroundRing(v));
      return k == count;
    }
    if (k == count) return false;
    ring_[k] = p;
    fan_[k] = corners[i].Triangle();
    at = i;
  }
}

bool VertexRemoval::FanRunsAroundRing(uint32_t v) const {
  const size_t m = ring_.size();
  if (fan_.size() != m) return false;
  for (size_t i = 0; i < m; ++i) {
    const Corner* c = mesh_.FindCorner(v, ring_[i], ring_[After(i, m)]);
    if (c == nullptr || c->Triangle() != fan_[i]) return false;
  }
  return true;
}

VertexClass VertexRemoval::Classify() {
  const size_t m = fan_.size();
  int features = 0;
  const float* before = NormalOf(fan_[m - 1]);
  for (size_t i = 0; i < m; ++i) {
    const float* after = NormalOf(fan_[i]);
    const double dot = Dot(before, after);
    before = after;
    if (dot < cosAngle_) {
      if (++features == 3) return VertexClass::kCorner;
      (features == 1 ? featureA_ : featureB_) = i;
    }
  }
  if (features == 0) return VertexClass::kFlat;
  return features == 1 ? VertexClass::kOneFeature : VertexClass::kStraightFeature;
}

bool VertexRemoval::ExactlyCoplanar(const Vertex& v) const {
  int64_t largest = 0;
  for (const uint32_t u : ring_) {
    const IntVector<int64_t> d = Difference<int64_t>(At(u), v);
    largest = std::max({largest, d.x < 0 ? -d.x : d.x, d.y < 0 ? -d.y : d.y, d.z < 0 ? -d.z : d.z});
  }
  // Differences of int32 take 33 bits, their cross product 67, its dot product with a third
  // difference 102: no overflow in 128 bits.
  return largest < kSmallDifference ? CoplanarWith<int64_t>(v) : CoplanarWith<Wide>(v);
}

template <class Int>
bool VertexRemoval::CoplanarWith(const Vertex& v) const {
  IntVector<Int> normal{0, 0, 0};
  const size_t n = ring_.size();
  for (size_t i = 0; i + 1 < n && IsZero(normal); ++i)
    normal = Cross(Difference<Int>(At(ring_[i]), v), Difference<Int>(At(ring_[i + 1]), v));
  if (IsZero(normal)) return false;
  for (const uint32_t u : ring_) {
    const IntVector<Int> d = Difference<Int>(At(u), v);
    if (normal.x * d.x + normal.y * d.y + normal.z * d.z != 0) return false;
  }
  return true;
}

int32_t VertexRemoval::FlatnessNeeded(const Vertex& v, int32_t tolerance) {
  sums_.Reset();
  sums_.Add(v.x, v.y, v.z);
  for (const uint32_t u : ring_) {
    const Vertex& p = At(u);
    sums_.Add(p.x, p.y, p.z);
  }
  if (!plane_.Fit(sums_)) return ExactlyCoplanar(v) ? 0 : kNever;
  double largest = plane_.Distance(v);
  for (const uint32_t u : ring_) largest = std::max(largest, plane_.Distance(At(u)));
  // The fit carries rounding errors that would keep a vertex lying exactly in the plane of its
  // ring from ever going at tolerance 0, and for a plane through the origin it is far off.
  const int32_t needed = ToleranceFor(largest);
  if (needed > tolerance && ExactlyCoplanar(v)) return 0;
  return needed;
}

bool VertexRemoval::Triangulate(ProjectionCode code) {
  assert(ring_.size() <= UINT16_MAX);
  const size_t count = polygon_.size();
  projected_.resize(count);
  after_.resize(count);
  before_.resize(count);
  for (size_t k = 0; k < count; ++k) {
    ProjectedXY(At(ring_[polygon_[k]]), code, projected_[k].x, projected_[k].y);
    after_[k] = uint16_t(k + 1 == count ? 0 : k + 1);
    before_[k] = uint16_t(k == 0 ? count - 1 : k - 1);
  }
  // The polygon is walked as a circle: after the ear at h is cut off, the next corner examined
  // is the one after n.
  uint16_t h = 0;
  for (size_t left = count; left > 2; --left) {
    const uint16_t t = before_[h];
    const uint16_t n = after_[h];
    const Projected& pt = projected_[t];
    const Projected& ph = projected_[h];
    const Projected& pn = projected_[n];
    const double s = (pt.x - ph.x) * (pn.y - ph.y) - (pt.y - ph.y) * (pn.x - ph.x);
    if (!(s < 0.0)) return false;
    added_.push_back({{polygon_[t], polygon_[h], polygon_[n]}});
    after_[t] = n;
    before_[n] = t;
    h = after_[n];
  }
  return true;
}

bool VertexRemoval::TriangulateHalf(size_t from, size_t to) {
  const size_t m = ring_.size();
  const ProjectionCode code = DominantAxisOfNormal(NormalOf(fan_[from]));
  polygon_.clear();
  for (size_t i = from; i != to; i = After(i, m)) {
    if (!FacesProjection(NormalOf(fan_[i]), code)) return false;
    polygon_.push_back(uint16_t(i));
  }
  polygon_.push_back(uint16_t(to));
  return Triangulate(code);
}

bool VertexRemoval::IsDiagonal(uint16_t i, uint16_t j) const {
  const size_t m = ring_.size();
  assert(i < m && j < m);
  const size_t d = j >= i ? j - i : j + m - i;
  return d != 1 && d != m - 1;
}

bool VertexRemoval::CanReplaceFan() {
  // A new triangle whose edges all follow the ring (only a ring of three has one) may be the
  // twin of the triangle behind the ring; any other twin shares a diagonal with its triangle,
  // so where no diagonal exists outside the fan, there is no twin either.
  bool joined = false;
  for (const NewTriangle& t : added_) {
    for (int k = 0; k < 3 && !joined; ++k) {
      const uint16_t i = t.i[k];
      const uint16_t j = t.i[(k + 1) % 3];
      joined = i < j && IsDiagonal(i, j) && mesh_.AreJoined(ring_[i], ring_[j]);
    }
  }
  const size_t count = added_.size();
  cancels_.assign(count, kNone);
  // Only in a ring of three do all of a triangle's edges follow the ring.
  if (!joined && ring_.size() != 3) return true;
  for (size_t n = 0; n < count; ++n) {
    const NewTriangle& t = added_[n];
    // The triangle c, b, a (any rotation) among c's triangles.
    const Corner* twin = mesh_.FindCorner(ring_[t.i[2]], ring_[t.i[1]], ring_[t.i[0]]);
    if (twin != nullptr) cancels_[n] = twin->Triangle();
    if (cancels_[n] != kNone || !joined) continue;
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = t.i[k];
      const uint16_t j = t.i[(k + 1) % 3];
      if (IsDiagonal(i, j) && mesh_.AreJoined(ring_[i], ring_[j])) return false;
    }
  }
  return true;
}

Across VertexRemoval::TriangleAcross(size_t i) const {
  const size_t m = ring_.size();
  const uint32_t a = ring_[i];
  const uint32_t b = ring_[After(i, m)];
  Across across;
  const Corner* c = mesh_.FindCorner(b, a, ReductionMesh::kAny, fan_[i]);
  if (c == nullptr) return across;
  const int k = c->Index();
  across.triangle = c->Triangle();
  across.v[k] = b;
  across.v[k == 2 ? 0 : k + 1] = a;
  across.v[k == 0 ? 2 : k - 1] = c->prev;
  return across;
}

bool VertexRemoval::FoldsOntoNeighbour() {
  // The runs read for the triangles across the ring edges are asked for together, so that
  // reading them waits once rather than once per edge.
  const size_t m = ring_.size();
  for (size_t i = 0; i < m; ++i) __builtin_prefetch(mesh_.CornersOf(ring_[i]));
  stays_.assign(m, 0);
  across_.resize(m);
  for (size_t n = 0, count = added_.size(); n < count; ++n) {
    if (cancels_[n] != kNone) continue;
    const NewTriangle& t = added_[n];
    double normal[3];
    bool normalKnown = false;
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = t.i[k];
      if (After(i, m) != t.i[k == 2 ? 0 : k + 1]) continue;
      stays_[i] = 1;
      const Across& across = across_[i] = TriangleAcross(i);
      if (across.triangle == kNone) continue;
      if (!normalKnown) {
        TriangleNormal(At(ring_[t.i[0]]), At(ring_[t.i[1]]), At(ring_[t.i[2]]), normal);
        normalKnown = true;
      }
      double other[3];
      TriangleNormal(At(across.v[0]), At(across.v[1]), At(across.v[2]), other);
      if (Opposite(normal, other)) return true;
    }
  }
  return false;
}

void VertexRemoval::MarkBorderVertices() {
  const uint32_t count = mesh_.VertexCount();
  onBorder_.resize(count);
  for (uint32_t u = 0; u < count; ++u) onBorder_[u] = 0;
  for (uint32_t u = 0; u < count; ++u) {
    const Corner* corners = mesh_.CornersOf(u);
    for (uint16_t i = 0; i < At(u).count; ++i) {
      const uint32_t next = corners[i].next;
      if (mesh_.FindCorner(next, u) == nullptr) onBorder_[u] = onBorder_[next] = 1;
    }
  }
}

bool VertexRemoval::LaysBorderLid(const Vertex& v) const {
  for (size_t n = 0, count = added_.size(); n < count; ++n) {
    if (cancels_[n] != kNone) continue;
    const NewTriangle& t = added_[n];
    if (onBorder_[ring_[t.i[0]]] && onBorder_[ring_[t.i[1]]] && onBorder_[ring_[t.i[2]]])
      return !ExactlyCoplanar(v);
  }
  return false;
}

bool VertexRemoval::StandsOnBorder(const Vertex& v) const {
  const size_t m = ring_.size();
  for (size_t i = 0; i < m; ++i) {
    const uint32_t across = stays_[i] != 0 ? across_[i].triangle : TriangleAcross(i).triangle;
    if (across != kNone) return false;
  }
  return !ExactlyCoplanar(v);
}

Outcome VertexRemoval::Apply(uint32_t v) {
  if (!CanReplaceFan() || FoldsOntoNeighbour() ||
      (keepBorderCaps_ && (StandsOnBorder(At(v)) || LaysBorderLid(At(v)))))
    return Outcome::kKept;
  assert(cancels_.size() == added_.size());
  const size_t m = ring_.size();
  mesh_.RemoveFan(v, fan_.data(), ring_.data(), m);
  marks_[v] = 2;
  for (size_t n = 0, count = added_.size(); n < count; ++n) {
    const uint32_t a = ring_[added_[n].i[0]];
    const uint32_t b = ring_[added_[n].i[1]];
    const uint32_t c = ring_[added_[n].i[2]];
    marks_[a] = marks_[b] = marks_[c] = 1;
    if (cancels_[n] != kNone)
      mesh_.RemoveTriangle(cancels_[n], a, b, c);
    else if (!mesh_.AddTriangle(a, b, c))
      return Outcome::kOutOfMemory;
  }
  return Outcome::kRemoved;
}

Outcome VertexRemoval::Process(uint32_t v, int32_t tolerance, int32_t& needed) {
  needed = kNever;
  if (!WalkFan(v)) return Outcome::kKept;
  added_.clear();
  const Vertex& position = At(v);
  switch (Classify()) {
    case VertexClass::kFlat:
      needed = FlatnessNeeded(position, tolerance);
      if (needed > tolerance) return Outcome::kKept;
      needed = kNever;
      polygon_.clear();
      for (size_t i = 0; i < ring_.size(); ++i) polygon_.push_back(uint16_t(i));
      if (!Triangulate(DominantAxisOfNormal(NormalOf(fan_[0])))) return Outcome::kKept;
      break;
    case VertexClass::kStraightFeature:
      needed = ToleranceFor(DistanceFromLine(position, At(ring_[featureA_]), At(ring_[featureB_])));
      if (needed > tolerance) return Outcome::kKept;
      needed = kNever;
      if (!TriangulateHalf(featureA_, featureB_) || !TriangulateHalf(featureB_, featureA_))
        return Outcome::kKept;
      break;
    default:
      return Outcome::kKept;
  }
  // A polygon of k corners gives k - 2 triangles; the two halves of class 4 share their ends.
  assert(added_.size() + 2 == ring_.size());
  needed = 0;
  return Apply(v);
}

// Asks for the memory that the visit of a vertex a few places ahead will read: its corners,
// the normals of its triangles, the positions of its ring and their corners, each step once
// the one before has had time to arrive. Vertices the pass will pass over are left out.
void PrefetchAhead(const ReductionMesh& mesh, const LargeArray<uint32_t>& visit,
                   const LargeArray<int32_t>& needed, const LargeArray<uint8_t>& marks, size_t i,
                   int32_t tolerance) {
  const auto visited = [&](size_t k) { return k < visit.size() && needed[k] <= tolerance; };
  const auto unmarked = [&](size_t k) { return visited(k) && marks[visit[k]] == 0; };
  if (visited(i + 12)) __builtin_prefetch(mesh.CornersOf(visit[i + 12]));
  if (unmarked(i + 6)) {
    const uint32_t ahead = visit[i + 6];
    const Corner* corners = mesh.CornersOf(ahead);
    for (uint16_t k = 0; k < mesh.VertexAt(ahead).count; ++k) {
      __builtin_prefetch(&mesh.NormalOf(corners[k].Triangle()));
      __builtin_prefetch(&mesh.VertexAt(corners[k].next));
    }
  }
  if (unmarked(i + 2)) {
    const uint32_t ahead = visit[i + 2];
    const Corner* corners = mesh.CornersOf(ahead);
    for (uint16_t k = 0; k < mesh.VertexAt(ahead).count; ++k)
      __builtin_prefetch(mesh.CornersOf(corners[k].next));
  }
}

// The passes of a run over the mesh's copy → vertices removed; outOfMemory tells whether a
// pass ended for want of memory.
int32_t RunPasses(ReductionMesh& mesh, int32_t tolerance, int32_t iterations, double cosAngle,
                  bool keepBorderCaps, bool showProgress, bool& outOfMemory) {
  // The vertices still carrying triangles, in set order; a vertex leaves the list once it has
  // lost its triangles.
  const uint32_t vertexCount = mesh.SetCount();
  LargeArray<uint32_t> visit;
  LargeArray<int32_t> needed;  // see VertexRemoval::Process
  LargeArray<uint8_t> marks;
  visit.resize(mesh.VertexCount());
  needed.resize(mesh.VertexCount());
  marks.resize(mesh.VertexCount());
  for (uint32_t v = 0; v < mesh.VertexCount(); ++v) {
    visit[v] = v;
    needed[v] = 0;
    marks[v] = 0;
  }

  VertexRemoval removal(mesh, marks, cosAngle, keepBorderCaps);
  int32_t removed = 0;
  outOfMemory = false;
  for (int32_t pass = 0; pass < iterations && !outOfMemory; ++pass) {
    const int32_t passTolerance = int32_t(int64_t(pass + 1) * tolerance / iterations);
    if (showProgress) ProgressBeginStep(0.0, double(vertexCount), nullptr);
    uint32_t advanced = 0;
    for (size_t i = 0; i < visit.size(); ++i) {
      const uint32_t v = visit[i];
      const uint32_t place = mesh.Place(v);
      if (place - advanced >= kProgressLump) {
        if (showProgress) ProgressAdvance(double(place - advanced));
        advanced = place;
      }
      PrefetchAhead(mesh, visit, needed, marks, i, passTolerance);
      if (needed[i] > passTolerance) continue;
      if (marks[v] != 0 || mesh.VertexAt(v).count == 0) continue;
      Outcome outcome;
      try {
        outcome = removal.Process(v, passTolerance, needed[i]);
      } catch (const std::bad_alloc&) {
        outcome = Outcome::kOutOfMemory;
      }
      if (outcome == Outcome::kRemoved) {
        ++removed;
      } else if (outcome == Outcome::kOutOfMemory) {
        outOfMemory = true;
        break;
      }
    }
    if (showProgress) {
      ProgressAdvance(double(vertexCount - advanced));
      ProgressEndStep();
    }
    // Drops the vertices left without triangles and clears the marks of the others for the
    // next pass; a vertex next to a removal has a new fan and is tested afresh.
    size_t kept = 0;
    for (size_t i = 0; i < visit.size(); ++i) {
      const uint32_t v = visit[i];
      const bool newFan = marks[v] == 1;
      marks[v] = 0;
      if (mesh.VertexAt(v).count == 0) continue;
      visit[kept] = v;
      needed[kept++] = newFan ? 0 : needed[i];
    }
    visit.resize(kept);
    needed.resize(kept);
  }
  return removed;
}

}  // namespace

TriangleReduction::TriangleReduction() { Init(); }

void TriangleReduction::Init() {
  mesh_ = nullptr;
  tolerance_ = 1000;
  iterations_ = 5;
}

int32_t TriangleReduction::Run(MTriangleMesh& mesh, int32_t tolerance, int32_t iterations,
                               double angle) {
  mesh_ = &mesh;
  tolerance_ = tolerance < 0 ? 0 : (tolerance > kMaxTolerance ? kMaxTolerance : tolerance);
  iterations_ = iterations < 0 ? 0 : (iterations > kMaxIterations ? kMaxIterations : iterations);
  angle_ = !(angle > 0.0) ? 0.0 : (angle > kMaxAngle ? kMaxAngle : angle);
  const double cosAngle = std::cos(angle_ * kPi / 180.0);

  mesh.SortVertexSet();
  int32_t removed = -1;
  try {
    // The passes run on a compact copy (ReductionMesh.h), which is written back at the end.
    ReductionMesh work(mesh);
    bool outOfMemory = false;
    removed = RunPasses(work, tolerance_, iterations_, cosAngle, keepBorderCaps_, showsProgress_,
                        outOfMemory);
    if (!work.Store(mesh) || outOfMemory) removed = -1;
  } catch (const std::bad_alloc&) {
    removed = -1;
  }
  MTrianglePool::Trim(0);
  return removed;
}
