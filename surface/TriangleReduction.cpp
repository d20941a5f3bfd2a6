#include "surface/TriangleReduction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "app/core/MProgress.h"
#include "foundation/LeastSquares.h"
#include "surface/HashSet.h"
#include "surface/MPlane.h"
#include "surface/MTriangleMesh.h"
#include "surface/MTrianglePool.h"
#include "surface/PlanarProjection.h"
#include "surface/Vector3d.h"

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

// A triangle incident to the vertex being processed, with the corners after and before it.
struct Incident {
  MTriangle* triangle;
  MVertex* next;
  MVertex* prev;
};

// A triangle of the new triangulation, as indices into the ring.
struct NewTriangle {
  uint16_t i[3];
};

// Clears the work marks of the run.
void ClearMarks(MVertex& v) {
  v.mark = 0;
  v.flags = static_cast<uint8_t>(v.flags & MVertex::kClassBits);
}

// Whether t runs c → b → a.
bool RunsThrough(const MTriangle& t, const MVertex* c, const MVertex* b, const MVertex* a) {
  const int k = t.IndexOfVertex(c);
  return k >= 0 && t.vertex[(k + 1) % 3] == b && t.vertex[(k + 2) % 3] == a;
}

// The triangle c, b, a (any rotation) among c's triangles; null when there is none.
MTriangle* FindTriangle(const MVertex* c, const MVertex* b, const MVertex* a) {
  for (uint16_t i = 0; i < c->count; ++i) {
    MTriangle* t = c->TriangleAt(i);
    if (RunsThrough(*t, c, b, a)) return t;
  }
  return nullptr;
}

// Whether a triangle joins x and y: one that both list among their triangles. Comparing the
// two incident arrays reads no triangle record.
bool AreJoined(const MVertex* x, const MVertex* y) {
  for (uint16_t i = 0; i < x->count; ++i) {
    const MTriangle* t = x->incident[i];
    for (uint16_t j = 0; j < y->count; ++j) {
      if (y->incident[j] == t) return true;
    }
  }
  return false;
}

struct WideVector {
  Wide x, y, z;
};

WideVector Difference(const MVertex& p, const MVertex& q) {
  return {Wide(p.x) - q.x, Wide(p.y) - q.y, Wide(p.z) - q.z};
}

WideVector Cross(const WideVector& a, const WideVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool IsZero(const WideVector& a) { return a.x == 0 && a.y == 0 && a.z == 0; }

double Length(const WideVector& a) {
  const double x = double(a.x), y = double(a.y), z = double(a.z);
  return std::sqrt(x * x + y * y + z * z);
}

// Whether v and the ring vertices lie exactly in one plane (and not all on one line).
bool ExactlyCoplanar(const MVertex& v, const std::vector<MVertex*>& ring) {
  WideVector normal{0, 0, 0};
  const size_t n = ring.size();
  for (size_t i = 0; i + 1 < n && IsZero(normal); ++i)
    normal = Cross(Difference(*ring[i], v), Difference(*ring[i + 1], v));
  if (IsZero(normal)) return false;
  // Differences of int32 take 33 bits, their cross product 67, its dot product with a third
  // difference 102: no overflow.
  for (const MVertex* u : ring) {
    const WideVector d = Difference(*u, v);
    if (normal.x * d.x + normal.y * d.y + normal.z * d.z != 0) return false;
  }
  return true;
}

// Distance (units) of v from the line through a and b; from a when they coincide.
double DistanceFromLine(const MVertex& v, const MVertex& a, const MVertex& b) {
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

// The pool hands out its oldest records, long out of the cache. This keeps the next few on
// their way into the cache, one link further per step, so that following a link never waits
// for a record that was asked for only just before.
class PoolLookahead {
 public:
  void Step() {
    const MTriangle* head = MTrianglePool::Pooled().head;
    if (ahead_ <= 0) {
      frontier_ = head;
      ahead_ = head != nullptr ? 1 : 0;
    } else if (ahead_ < kAhead && frontier_->next != head) {
      frontier_ = frontier_->next;
      ++ahead_;
    } else {
      return;
    }
    __builtin_prefetch(frontier_);
  }
  // Records were taken from the head.
  void Took(int n) { ahead_ -= n; }
  // Records were added before the frontier could be trusted.
  void Reset() { ahead_ = 0; }

 private:
  static constexpr int kAhead = 12;
  const MTriangle* frontier_ = nullptr;
  int ahead_ = 0;  // records from the head up to the frontier
};

// The work state of one run, reused from vertex to vertex.
class VertexRemoval {
 public:
  // The work arrays start large enough for any fan but freak ones: a request of a kilobyte or
  // more makes the C heap consolidate all its small free blocks, of which a run frees millions.
  VertexRemoval(MTriangleMesh& mesh, double cosAngle, bool keepBorderCaps)
      : mesh_(mesh), cosAngle_(cosAngle), keepBorderCaps_(keepBorderCaps) {
    incident_.reserve(kReservedFan);
    ring_.reserve(kReservedFan);
    fan_.reserve(kReservedFan);
    added_.reserve(kReservedFan);
    cancels_.reserve(kReservedFan);
    across_.reserve(kReservedFan);
    stays_.reserve(kReservedFan);
    polygon_.reserve(kReservedFan);
    projected_.reserve(kReservedFan);
  }

  // Removes v when it passes the tests at the pass tolerance. When v is kept, `needed` is the
  // smallest tolerance at which a vertex with the same fan could pass them: the tests read
  // nothing but the fan and its ring, so until the fan changes v can be passed over while the
  // tolerance stays below it. kNever when no tolerance will do, 0 when only the rest of the
  // mesh held the removal back.
  Outcome Process(MVertex& v, int32_t tolerance, int32_t& needed);
  // Moves the look-ahead on the records the pool will hand out by one link.
  void StepPoolLookahead() { pool_.Step(); }

 private:
  static constexpr size_t kReservedFan = 1024;

  // Fills ring_ and fan_ with the closed fan of v → false when the fan is open or v has
  // triangles outside it.
  bool WalkFan(MVertex& v);
  // Whether fan_[i] runs v → ring_[i] → ring_[i + 1] all the way round (for asserts).
  [[maybe_unused]] bool FanRunsAroundRing(const MVertex& v) const;
  VertexClass Classify();
  // The tolerance the flatness test needs: the largest distance of v and the ring from their
  // least-squares plane (rounded up), 0 when they lie exactly in one plane, kNever when they
  // have no least-squares plane and lie in none.
  int32_t FlatnessNeeded(const MVertex& v, int32_t tolerance);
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
  // Whether a new triangle that stays (has no twin) would lie folded flat onto the triangle
  // across one of its ring edges, facing the other way: the surface would end there in a sheet
  // of no thickness, as a small closed shell does when the removal would flatten it.
  // Fills stays_ and across_.
  bool FoldsOntoNeighbour();
  // Whether the fan stands on a border all round, out of its ring's plane: no ring edge has a
  // triangle across it (after FoldsOntoNeighbour). See TriangleReduction.h.
  bool StandsOnBorder(const MVertex& v) const;
  Outcome Apply(MVertex& v);

  MTriangleMesh& mesh_;
  double cosAngle_;
  bool keepBorderCaps_;
  std::vector<Incident> incident_;
  std::vector<MVertex*> ring_;   // u0 … u(m−1)
  std::vector<MTriangle*> fan_;  // T0 … T(m−1), Ti = (v, ui, ui+1)
  size_t featureA_ = 0;          // ring indices of the two feature edges of class 4
  size_t featureB_ = 0;
  std::vector<NewTriangle> added_;
  std::vector<MTriangle*> cancels_;       // by new triangle: its reversed twin, or null
  std::vector<const MTriangle*> across_;  // by ring edge i → i + 1: the triangle across it
  std::vector<uint8_t> stays_;     // by ring edge: whether a new triangle that stays follows it
  std::vector<uint16_t> polygon_;  // ring indices
  std::vector<Vector3d> projected_;
  MPlaneFitSums sums_;
  MPlane plane_;
  PoolLookahead pool_;
};

bool VertexRemoval::WalkFan(MVertex& v) {
  assert(v.count > 0);
  incident_.clear();
  for (uint16_t i = 0; i < v.count; ++i) {
    MTriangle* t = v.TriangleAt(i);
    const int k = t->IndexOfVertex(&v);
    assert(k >= 0);
    incident_.push_back({t, t->vertex[(k + 1) % 3], t->vertex[(k + 2) % 3]});
  }
  const Incident& first = incident_[0];
  ring_.assign({first.next, first.prev});
  fan_.assign({first.triangle});
  MVertex* p = first.prev;
  while (fan_.size() <= incident_.size()) {
    int into = 0;   // triangles with the edge p → v
    int outOf = 0;  // triangles with the edge v → p
    const Incident* following = nullptr;
    for (const Incident& entry : incident_) {
      if (entry.prev == p) ++into;
      if (entry.next == p) {
        ++outOf;
        following = &entry;
      }
    }
    if (into != 1 || outOf != 1) return false;
    if (following->triangle == first.triangle) {
      ring_.pop_back();
      assert(FanRunsAroundRing(v));
      return fan_.size() == incident_.size();
    }
    p = following->prev;
    ring_.push_back(p);
    fan_.push_back(following->triangle);
  }
  return false;
}

bool VertexRemoval::FanRunsAroundRing(const MVertex& v) const {
  const size_t m = ring_.size();
  if (fan_.size() != m) return false;
  for (size_t i = 0; i < m; ++i)
    if (!RunsThrough(*fan_[i], &v, ring_[i], ring_[(i + 1) % m])) return false;
  return true;
}

VertexClass VertexRemoval::Classify() {
  const size_t m = fan_.size();
  int features = 0;
  for (size_t i = 0; i < m; ++i) {
    const MTriangle* before = fan_[(i + m - 1) % m];
    const MTriangle* after = fan_[i];
    if (Dot(before->normal, after->normal) < cosAngle_) {
      if (++features == 3) return VertexClass::kCorner;
      (features == 1 ? featureA_ : featureB_) = i;
    }
  }
  if (features == 0) return VertexClass::kFlat;
  return features == 1 ? VertexClass::kOneFeature : VertexClass::kStraightFeature;
}

int32_t VertexRemoval::FlatnessNeeded(const MVertex& v, int32_t tolerance) {
  sums_.Reset();
  sums_.Add(v.x, v.y, v.z);
  for (const MVertex* u : ring_) sums_.Add(u->x, u->y, u->z);
  if (!plane_.Fit(sums_)) return ExactlyCoplanar(v, ring_) ? 0 : kNever;
  double largest = plane_.Distance(v);
  for (const MVertex* u : ring_) largest = std::max(largest, plane_.Distance(*u));
  // The fit carries rounding errors that would keep a vertex lying exactly in the plane of its
  // ring from ever going at tolerance 0, and for a plane through the origin it is far off.
  const int32_t needed = ToleranceFor(largest);
  if (needed > tolerance && ExactlyCoplanar(v, ring_)) return 0;
  return needed;
}

bool VertexRemoval::Triangulate(ProjectionCode code) {
  assert(ring_.size() <= UINT16_MAX);
  projected_.clear();
  for (uint16_t i : polygon_) {
    Vector3d p = Vector3d::FromInt(*ring_[i]);
    ProjectPoint(p, code);
    projected_.push_back(p);
  }
  // The polygon is walked as a circle: after the ear at h is cut off, the next corner examined
  // is the one after n.
  size_t first = 0;
  while (polygon_.size() > 2) {
    const size_t count = polygon_.size();
    const size_t last = (first + count - 1) % count;
    const size_t second = (first + 1) % count;
    const Vector3d& t = projected_[last];
    const Vector3d& h = projected_[first];
    const Vector3d& n = projected_[second];
    const double s = (t.x - h.x) * (n.y - h.y) - (t.y - h.y) * (n.x - h.x);
    if (!(s < 0.0)) return false;
    assert(polygon_.size() == projected_.size());
    added_.push_back({{polygon_[last], polygon_[first], polygon_[second]}});
    polygon_.erase(polygon_.begin() + std::ptrdiff_t(first));
    projected_.erase(projected_.begin() + std::ptrdiff_t(first));
    first = (first + 1) % polygon_.size();
  }
  return true;
}

bool VertexRemoval::TriangulateHalf(size_t from, size_t to) {
  const size_t m = ring_.size();
  const ProjectionCode code = DominantAxisOfNormal(fan_[from]->normal);
  polygon_.clear();
  for (size_t i = from; i != to; i = (i + 1) % m) {
    if (!FacesProjection(fan_[i]->normal, code)) return false;
    polygon_.push_back(uint16_t(i));
  }
  polygon_.push_back(uint16_t(to));
  return Triangulate(code);
}

bool VertexRemoval::IsDiagonal(uint16_t i, uint16_t j) const {
  const size_t m = ring_.size();
  assert(i < m && j < m);
  const size_t d = (j + m - i) % m;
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
      joined = i < j && IsDiagonal(i, j) && AreJoined(ring_[i], ring_[j]);
    }
  }
  cancels_.assign(added_.size(), nullptr);
  for (size_t n = 0; n < added_.size(); ++n) {
    const NewTriangle& t = added_[n];
    const bool followsRing =
        !IsDiagonal(t.i[0], t.i[1]) && !IsDiagonal(t.i[1], t.i[2]) && !IsDiagonal(t.i[2], t.i[0]);
    if (!joined && !followsRing) continue;
    cancels_[n] = FindTriangle(ring_[t.i[2]], ring_[t.i[1]], ring_[t.i[0]]);
    if (cancels_[n] != nullptr || !joined) continue;
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = t.i[k];
      const uint16_t j = t.i[(k + 1) % 3];
      if (IsDiagonal(i, j) && AreJoined(ring_[i], ring_[j])) return false;
    }
  }
  return true;
}

// Whether x lists t among its triangles (reads no triangle record).
bool Lists(const MVertex* x, const MTriangle* t) {
  for (uint16_t i = 0; i < x->count; ++i)
    if (x->incident[i] == t) return true;
  return false;
}

// The triangle outside v's fan across the ring edge from a to b: the first of b's triangles
// that runs b → a, null when there is none. `inFan` is v's triangle on that edge; triangles a
// does not list cannot run b → a, so only shared ones are read.
const MTriangle* TriangleAcross(const MVertex* a, const MVertex* b, const MTriangle* inFan) {
  for (uint16_t i = 0; i < b->count; ++i) {
    const MTriangle* t = b->incident[i];
    if (t == inFan || !Lists(a, t)) continue;
    const int k = t->IndexOfVertex(b);
    if (t->vertex[(k + 1) % 3] == a) return t;
  }
  return nullptr;
}

// The normal (not normalised) of the triangle a, b, c in double.
void TriangleNormal(const MVertex& a, const MVertex& b, const MVertex& c, double n[3]) {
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

bool VertexRemoval::FoldsOntoNeighbour() {
  // The triangles across the ring edges of new triangles that stay are found first and their
  // records asked for together, so that reading them waits once rather than once per edge.
  const size_t m = ring_.size();
  const auto staying = [&](size_t i) { return stays_[i] != 0; };
  stays_.assign(m, 0);
  for (size_t n = 0; n < added_.size(); ++n) {
    if (cancels_[n] != nullptr) continue;
    const NewTriangle& t = added_[n];
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = t.i[k];
      if ((i + 1) % m == t.i[(k + 1) % 3]) stays_[i] = 1;
    }
  }
  for (size_t i = 0; i < m; ++i) {
    if (!staying(i)) continue;
    const MVertex* b = ring_[(i + 1) % m];
    for (uint16_t j = 0; j < b->count; ++j) {
      const MTriangle* t = b->incident[j];
      if (t != fan_[i] && Lists(ring_[i], t)) __builtin_prefetch(t);
    }
  }
  across_.assign(m, nullptr);
  for (size_t i = 0; i < m; ++i) {
    if (!staying(i)) continue;
    across_[i] = TriangleAcross(ring_[i], ring_[(i + 1) % m], fan_[i]);
    if (across_[i] != nullptr) {
      for (const MVertex* u : across_[i]->vertex) __builtin_prefetch(u);
    }
  }
  for (size_t n = 0; n < added_.size(); ++n) {
    if (cancels_[n] != nullptr) continue;
    const NewTriangle& t = added_[n];
    double normal[3];
    TriangleNormal(*ring_[t.i[0]], *ring_[t.i[1]], *ring_[t.i[2]], normal);
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = t.i[k];
      if ((i + 1) % m != t.i[(k + 1) % 3]) continue;
      const MTriangle* across = across_[i];
      if (across == nullptr) continue;
      double other[3];
      TriangleNormal(*across->vertex[0], *across->vertex[1], *across->vertex[2], other);
      if (Opposite(normal, other)) return true;
    }
  }
  return false;
}

bool VertexRemoval::StandsOnBorder(const MVertex& v) const {
  const size_t m = ring_.size();
  for (size_t i = 0; i < m; ++i) {
    const MTriangle* across =
        stays_[i] != 0 ? across_[i] : TriangleAcross(ring_[i], ring_[(i + 1) % m], fan_[i]);
    if (across != nullptr) return false;
  }
  return !ExactlyCoplanar(v, ring_);
}

Outcome VertexRemoval::Apply(MVertex& v) {
  if (!CanReplaceFan() || FoldsOntoNeighbour() || (keepBorderCaps_ && StandsOnBorder(v)))
    return Outcome::kKept;
  if (MTrianglePool::PooledCount() < added_.size()) {
    pool_.Reset();
    if (!MTrianglePool::Fill(uint32_t(added_.size()))) return Outcome::kKept;
  }
  assert(cancels_.size() == added_.size());
  // The triangles next to the fan's in the live list are relinked.
  for (const MTriangle* t : fan_) {
    __builtin_prefetch(t->next);
    __builtin_prefetch(t->prev);
  }
  for (MTriangle* t : fan_) mesh_.RemoveTriangle(t, MTriangleMesh::kRemoveToPool);
  v.mark = 2;
  for (size_t n = 0; n < added_.size(); ++n) {
    MVertex* a = ring_[added_[n].i[0]];
    MVertex* b = ring_[added_[n].i[1]];
    MVertex* c = ring_[added_[n].i[2]];
    a->mark = b->mark = c->mark = 1;
    if (cancels_[n] != nullptr)
      mesh_.RemoveTriangle(cancels_[n], MTriangleMesh::kRemoveToPool);
    else if (mesh_.AddTriangle(a, b, c) == nullptr)
      return Outcome::kOutOfMemory;
    else
      pool_.Took(1);
  }
  return Outcome::kRemoved;
}

Outcome VertexRemoval::Process(MVertex& v, int32_t tolerance, int32_t& needed) {
  needed = kNever;
  if (!WalkFan(v)) return Outcome::kKept;
  added_.clear();
  switch (Classify()) {
    case VertexClass::kFlat:
      needed = FlatnessNeeded(v, tolerance);
      if (needed > tolerance) return Outcome::kKept;
      needed = kNever;
      polygon_.clear();
      for (size_t i = 0; i < ring_.size(); ++i) polygon_.push_back(uint16_t(i));
      if (!Triangulate(DominantAxisOfNormal(fan_[0]->normal))) return Outcome::kKept;
      break;
    case VertexClass::kStraightFeature:
      needed = ToleranceFor(DistanceFromLine(v, *ring_[featureA_], *ring_[featureB_]));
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

// Asks for the memory that the visit of a vertex a few places ahead will read: its node, its
// incident array, its triangles, the nodes of its ring and their incident arrays, each step
// once the one before has had time to arrive. Vertices the pass will pass over are left out.
void PrefetchAhead(const std::vector<MVertex*>& live, const std::vector<int32_t>& needed, size_t i,
                   int32_t tolerance) {
  const auto visited = [&](size_t k) { return k < live.size() && needed[k] <= tolerance; };
  const auto unmarked = [&](size_t k) { return visited(k) && live[k]->mark == 0; };
  if (visited(i + 20)) __builtin_prefetch(live[i + 20]);
  if (visited(i + 12)) __builtin_prefetch(live[i + 12]->incident);
  if (unmarked(i + 6)) {
    const MVertex* ahead = live[i + 6];
    for (uint16_t k = 0; k < ahead->count; ++k) __builtin_prefetch(ahead->incident[k]);
  }
  for (size_t d : {size_t(3), size_t(1)}) {
    if (!unmarked(i + d)) continue;
    const MVertex* ahead = live[i + d];
    for (uint16_t k = 0; k < ahead->count; ++k) {
      for (const MVertex* u : ahead->incident[k]->vertex) {
        if (u == ahead) continue;
        if (d == 3)
          __builtin_prefetch(u);
        else
          __builtin_prefetch(u->incident);
      }
    }
  }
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
  // The vertex set does not change during a run. The vertices still carrying triangles are
  // kept in set order, with their places in the set for the progress; a vertex leaves the list
  // with its marks cleared once it has lost its triangles.
  std::vector<MVertex*> live;
  std::vector<uint32_t> place;
  std::vector<int32_t> needed;  // see VertexRemoval::Process
  live.reserve(size_t(mesh.VertexSet().Count()));
  place.reserve(live.capacity());
  needed.reserve(live.capacity());
  uint32_t vertexCount = 0;
  for (HashSetNode* node = mesh.VertexSet().Head(); node != nullptr;
       node = node->next, ++vertexCount) {
    ClearMarks(node->vertex);
    if (node->vertex.count > 0) {
      live.push_back(&node->vertex);
      place.push_back(vertexCount);
      needed.push_back(0);
    }
  }

  VertexRemoval removal(mesh, cosAngle, keepBorderCaps_);
  int32_t removed = 0;
  bool outOfMemory = false;
  for (int32_t pass = 0; pass < iterations_ && !outOfMemory; ++pass) {
    const int32_t passTolerance = int32_t(int64_t(pass + 1) * tolerance_ / iterations_);
    ProgressBeginStep(0.0, double(vertexCount), nullptr);
    uint32_t advanced = 0;
    for (size_t i = 0; i < live.size(); ++i) {
      if (place[i] - advanced >= kProgressLump) {
        ProgressAdvance(double(place[i] - advanced));
        advanced = place[i];
      }
      PrefetchAhead(live, needed, i, passTolerance);
      removal.StepPoolLookahead();
      if (needed[i] > passTolerance) continue;
      MVertex& v = *live[i];
      if (v.mark != 0 || v.count == 0) continue;
      const Outcome outcome = removal.Process(v, passTolerance, needed[i]);
      if (outcome == Outcome::kRemoved) {
        ++removed;
      } else if (outcome == Outcome::kOutOfMemory) {
        outOfMemory = true;
        break;
      }
    }
    ProgressAdvance(double(vertexCount - advanced));
    ProgressEndStep();
    // Drops the vertices left without triangles and clears the marks of the others for the
    // next pass; a vertex next to a removal has a new fan and is tested afresh.
    size_t kept = 0;
    for (size_t i = 0; i < live.size(); ++i) {
      if (i + 16 < live.size()) __builtin_prefetch(live[i + 16]);
      MVertex& v = *live[i];
      const bool newFan = v.mark == 1;
      ClearMarks(v);
      if (v.count == 0) continue;
      live[kept] = &v;
      place[kept] = place[i];
      needed[kept++] = newFan ? 0 : needed[i];
    }
    live.resize(kept);
    place.resize(kept);
    needed.resize(kept);
  }

  MTrianglePool::Trim(0);
  return outOfMemory ? -1 : removed;
}
