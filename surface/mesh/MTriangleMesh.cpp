/*
 * Builds, edits, transforms and measures a triangle mesh. Vertices sit in a set ordered by their
 * coordinates; triangles sit in the live list, or in the removed list from which a removal can be
 * undone. AddTriangle registers a triangle with its corners before it joins the live list.
 * Operations that can disturb the vertex order either rebuild the set at once or clear
 * vertexSetOrdered_, and AddVertex and FindVertex then rebuild it before they search. MarkChanged
 * raises the revision and drops the cached volume and wall area, which GetMassProperties computes
 * again on demand.
 */
#include "surface/mesh/MTriangleMesh.h"

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "foundation/MTransform.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "surface/mesh/MTrianglePool.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kUnitsPerMm = 10000.0;
// Normal z below this faces down within about 30° of straight down.
const double kOverhangCosine = std::cos(2.6166666666666667);

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
// Bounds for a value about to be truncated toward zero: 2147483647.9 still becomes INT32_MAX,
// while 2147483648.0 does not fit. NaN fails both comparisons.
bool FitsInt32(double v) { return v > -2147483649.0 && v < 2147483648.0; }

// The extent of the vertices themselves (the box may have been left wider); false when there
// is no vertex.
bool VertexExtent(const HashSet& set, int64_t lo[3], int64_t hi[3]) {
  const HashSetNode* node = set.Head();
  if (node == nullptr) {
    return false;
  }
  lo[0] = hi[0] = node->vertex.x;
  lo[1] = hi[1] = node->vertex.y;
  lo[2] = hi[2] = node->vertex.z;
  for (; node != nullptr; node = node->next) {
    const int64_t p[3] = {node->vertex.x, node->vertex.y, node->vertex.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = p[k] < lo[k] ? p[k] : lo[k];
      hi[k] = p[k] > hi[k] ? p[k] : hi[k];
    }
  }
  return true;
}

int32_t& Coordinate(MVertex& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// One rotation about axis k by the angle with sine s and cosine c, in the program's sense: the
// axis k + 1 turns towards k + 2.
void RotateAbout(double p[3], int k, double s, double c) {
  // For k = 2 these are x and y: with s = 1 and c = 0 the point (1, 0, 0) becomes (0, 1, 0). Both
  // old values are saved because each result needs both.
  const int i = (k + 1) % 3;
  const int j = (k + 2) % 3;
  const double a = p[i];
  const double b = p[j];
  p[i] = c * a - s * b;
  p[j] = s * a + c * b;
}

// The three rotations of Rotate / RotateInverse, with sines and cosines rounded to float.
struct Rotation {
  double s[3];
  double c[3];
  bool zFirst;

  Rotation(float ax, float ay, float az, bool zFirstOrder) : zFirst(zFirstOrder) {
    const float angles[3] = {ax, ay, az};
    for (int k = 0; k < 3; ++k) {
      const double radians = double(angles[k]) * kPi / 180.0;
      s[k] = double(float(std::sin(radians)));
      c[k] = double(float(std::cos(radians)));
    }
  }

  void Apply(double p[3]) const {
    if (zFirst) {
      RotateAbout(p, 2, s[2], c[2]);
      RotateAbout(p, 1, s[1], c[1]);
      RotateAbout(p, 0, s[0], c[0]);
    } else {
      RotateAbout(p, 0, s[0], c[0]);
      RotateAbout(p, 1, s[1], c[1]);
      RotateAbout(p, 2, s[2], c[2]);
    }
  }

  // Turns the integer point about the centre and truncates toward zero.
  void ApplyAbout(int32_t& x, int32_t& y, int32_t& z, const Point3i& centre) const {
    double p[3] = {double(x) - centre.x, double(y) - centre.y, double(z) - centre.z};
    Apply(p);
    x = TruncateToInt(p[0] + centre.x);
    y = TruncateToInt(p[1] + centre.y);
    z = TruncateToInt(p[2] + centre.z);
  }
};

// The axis the next nudge of a point goes along, cycling x, y, z program-wide.
int g_nudgeAxis = 0;

}  // namespace

// Moves the point by 2 units along one axis, which gives a vertex whose key is taken a new one.
// Three calls in a row use three different axes. Next to INT32_MAX the step goes down instead of
// overflowing.
void PerturbPoint(int32_t& x, int32_t& y, int32_t& z) {
  const int axis = g_nudgeAxis;
  g_nudgeAxis = (g_nudgeAxis + 1) % 3;
  int32_t& coordinate = axis == 0 ? x : axis == 1 ? y : z;
  coordinate = coordinate <= INT32_MAX - 2 ? coordinate + 2 : coordinate - 2;
}

// Orders by z, then x, then y: the key (9, 9, 1) sorts before (0, 0, 2) because z decides first.
// Zero means all three coordinates are equal.
int CompareVertexKey(const MVertex& key, const HashSetNode& node) {
  const MVertex& v = node.vertex;
  if (key.z != v.z) {
    return key.z < v.z ? -1 : 1;
  }
  if (key.x != v.x) {
    return key.x < v.x ? -1 : 1;
  }
  if (key.y != v.y) {
    return key.y < v.y ? -1 : 1;
  }
  return 0;
}

namespace {

std::atomic<uint64_t> g_meshIdentities{0};

}  // namespace

MTriangleMesh::MTriangleMesh()
    : flags_(true), identity_(g_meshIdentities.fetch_add(1, std::memory_order_relaxed) + 1) {
  flags_.SetBit0(true);
  name_[0] = '\0';
  vertexSet_.Init(CompareVertexKey, HashSet::kDefaultCapacity, HashSet::kDefaultSegmentLimit);
}

MTriangleMesh::~MTriangleMesh() { Clear(); }

void MTriangleMesh::SetName(const char* name) {
  name_[0] = '\0';
  if (name != nullptr) {
    std::strncat(name_, name, kMaxNameLength);
  }
}

// --- Contents ----------------------------------------------------------------------------------

void MTriangleMesh::Clear() {
  borderRings_.Clear();
  sharpLines_.Clear();
  borderLines_.Clear();
  live_.DeleteAll();
  removed_.DeleteAll();
  vertexSet_.Clear();
  triangleCount_ = 0;
  box_ = MMeshBox();
  std::memset(centre_, 0, sizeof centre_);
  std::memset(corners_, 0, sizeof corners_);
  volume_ = -1.0;
  wallArea_ = -1.0;
  ++revision_;
}

void MTriangleMesh::WidenBox(int32_t x, int32_t y, int32_t z) {
  if (x < box_.minX) box_.minX = x;
  if (x > box_.maxX) box_.maxX = x;
  if (y < box_.minY) box_.minY = y;
  if (y > box_.maxY) box_.maxY = y;
  if (z < box_.minZ) box_.minZ = z;
  if (z > box_.maxZ) box_.maxZ = z;
}

MVertex* MTriangleMesh::AddVertex(const int32_t p[3]) { return AddVertex(p[0], p[1], p[2]); }

MVertex* MTriangleMesh::AddVertex(int32_t x, int32_t y, int32_t z) {
  if (vertexSet_.Comparator() == nullptr &&
      vertexSet_.Init(CompareVertexKey, HashSet::kDefaultCapacity, HashSet::kDefaultSegmentLimit) <
          0) {
    return nullptr;
  }
  SortVertexSet();
  // Read before the insertion: the first vertex replaces the box, so that the bounds of an empty
  // mesh do not stretch it.
  const bool first = vertexSet_.Count() == 0;
  MVertex* v = vertexSet_.Insert(MVertex(x, y, z));
  if (v == nullptr) {
    return nullptr;
  }
  if (first) {
    box_ = {x, x, y, y, z, z};
  } else {
    WidenBox(x, y, z);
  }
  v->ClearClass();
  return v;
}

// Not a pure lookup: after a transformation the pending rebuild runs here, and it nudges apart
// vertices that have come to coincide.
MVertex* MTriangleMesh::FindVertex(int32_t x, int32_t y, int32_t z) {
  SortVertexSet();
  return vertexSet_.Find(MVertex(x, y, z));
}

// The corners are compared as pointers, so three different vertices on one line are accepted and
// get the normal (0, 0, 0). A record that cannot be linked goes back to the pool.
MTriangle* MTriangleMesh::AddTriangle(MVertex* a, MVertex* b, MVertex* c) {
  if (a == nullptr || b == nullptr || c == nullptr || a == b || b == c || a == c) {
    return nullptr;
  }
  MTriangle* t = MTrianglePool::Take();
  if (t == nullptr) {
    return nullptr;
  }
  t->vertex[0] = a;
  t->vertex[1] = b;
  t->vertex[2] = c;
  t->ComputePlane();
  if (!LinkTriangle(t)) {
    MTrianglePool::Give(t);
    return nullptr;
  }
  return t;
}

// All or nothing: when corner 2 cannot register t, corners 0 and 1 let go of it again. t must be
// in no list, as Append overwrites its links.
bool MTriangleMesh::LinkTriangle(MTriangle* t) {
  for (int k = 0; k < 3; ++k) {
    if (!t->vertex[k]->AddTriangle(t)) {
      for (int j = 0; j < k; ++j) {
        t->vertex[j]->RemoveTriangle(t);
      }
      return false;
    }
  }
  for (MVertex* v : t->vertex) {
    v->ClearClass();
  }
  live_.Append(t);
  ++triangleCount_;
  MarkChanged();
  return true;
}

// −1 means not computed, and GetMassProperties tests for it. A method that changes the geometry or
// the live list must call this or reset the measures itself, or old values would be returned.
void MTriangleMesh::MarkChanged() {
  ++revision_;
  volume_ = -1.0;
  wallArea_ = -1.0;
  unchangedSinceRead_ = 0;
}

// Makes a live triangle as AddTriangle does, but without entering it in the corners' incident
// lists; keeping those in step is left to the caller. The preconditions are asserted, so a build
// with NDEBUG does not test them.
MTriangle* MTriangleMesh::AppendTriangleRecord(MVertex* a, MVertex* b, MVertex* c) {
  assert(a != nullptr && b != nullptr && c != nullptr && a != b && b != c && a != c);
  MTriangle* t = MTrianglePool::Take();
  if (t == nullptr) return nullptr;
  t->vertex[0] = a;
  t->vertex[1] = b;
  t->vertex[2] = c;
  t->ComputePlane();
  for (MVertex* v : t->vertex) v->ClearClass();
  live_.Append(t);
  ++triangleCount_;
  MarkChanged();
  return t;
}

// Counterpart of AppendTriangleRecord: the incident lists are not touched here either, so the
// caller must take t out of them before the record is reused.
void MTriangleMesh::ReleaseTriangleRecord(MTriangle* t) {
  for (MVertex* v : t->vertex) v->ClearClass();
  live_.Unlink(t);
  --triangleCount_;
  MarkChanged();
  MTrianglePool::Give(t);
}

// t must be in the live list. Its corners forget it in every mode, but they stay in the vertex set
// even when no triangle uses them any more.
void MTriangleMesh::RemoveTriangle(MTriangle* t, int mode) {
  if (t == nullptr) {
    return;
  }
  for (MVertex* v : t->vertex) {
    v->ClearClass();
    v->RemoveTriangle(t);
  }
  live_.Unlink(t);
  --triangleCount_;
  MarkChanged();
  if (mode == kRemoveDelete) {
    delete t;
  } else if (mode == kRemoveToPool) {
    MTrianglePool::Give(t);
  } else {
    // The kept triangle still points at its vertices, which lets UndoLastRemoval link it again.
    // The next generation is derived from the list's tail, alternating 0 and 1, so each removal
    // with kRemoveNextGeneration forms its own group; a batch to be undone together needs one
    // fixed mode.
    if (mode == kRemoveNextGeneration) {
      mode = NextRemovalMode();
    }
    t->work[1] = static_cast<uint8_t>(mode);
    removed_.Append(t);
  }
}

int MTriangleMesh::NextRemovalMode() const {
  const MTriangle* last = removed_.Tail();
  return last == nullptr ? 0 : (last->work[1] + 1) % 2;
}

int32_t MTriangleMesh::UndoLastRemoval() {
  const MTriangle* last = removed_.Tail();
  if (last == nullptr) {
    return 0;
  }
  const uint8_t generation = last->work[1];
  int32_t restored = 0;
  // With generations 0, 0, 1, 1 in the list, the first call restores the last two and the next
  // call the two before them, each time in reverse order.
  while (MTriangle* t = removed_.Tail()) {
    if (t->work[1] != generation) {
      break;
    }
    removed_.Unlink(t);
    // A live triangle keeps its edge-line marks in work[1], so the generation must not stay there.
    t->work[1] = 0;
    if (!LinkTriangle(t)) {
      t->work[1] = generation;
      removed_.Append(t);
      break;
    }
    ++restored;
  }
  if (restored > 0) ClassifyVertices(false);
  return restored;
}

void MTriangleMesh::ReleaseToPool() {
  // Removed triangles point at the vertices that go now, so they go to the pool as well.
  for (MTriangleList* list : {&live_, &removed_}) {
    MTriangle* t = list->DetachAll();
    while (t != nullptr) {
      MTriangle* next = t->next;
      MTrianglePool::Give(t);
      t = next;
    }
  }
  borderRings_.Clear();
  sharpLines_.Clear();
  borderLines_.Clear();
  vertexSet_.Clear();
  triangleCount_ = 0;
  MarkChanged();
}

int32_t MTriangleMesh::RemoveTwinPairs() {
  int32_t pairs = 0;
  MTriangle* t = live_.Head();
  while (t != nullptr) {
    MTriangle* next = t->next;
    MTriangle* twin = t->FindReversedTwin();
    if (twin != nullptr) {
      // The twin is removed too, so when it is the saved successor the walk has to step past it
      // first, while its link still holds.
      if (twin == next) {
        next = next->next;
      }
      RemoveTriangle(t, kRemoveToPool);
      RemoveTriangle(twin, kRemoveToPool);
      ++pairs;
    }
    t = next;
  }
  return pairs;
}

void MTriangleMesh::TrimIncidentLists() {
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    node->vertex.TrimTriangles();
  }
}

// Numbers run from 0 in the set's list order. UnnumberVertices writes 0, which is also the first
// vertex's number, so 0 alone does not mean unnumbered.
void MTriangleMesh::NumberVertices() {
  uint32_t number = 0;
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    node->vertex.number = number++;
  }
}

void MTriangleMesh::UnnumberVertices() {
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    node->vertex.number = 0;
  }
}

void MTriangleMesh::SortVertexSet() {
  if (vertexSetOrdered_ != 0) {
    return;
  }
  if (vertexSet_.Count() > 0) {
    RebuildVertexSet();
  }
  vertexSetOrdered_ = 1;
}

// Inserts the existing nodes again instead of copies, so the vertex pointers held by triangles
// stay valid. The chain link is read before the insertion changes it.
void MTriangleMesh::RebuildVertexSet() {
  HashSetNode* node = vertexSet_.DetachAll();
  while (node != nullptr) {
    HashSetNode* next = node->next;
    AddVertexNodeUnique(node);
    node = next;
  }
}

bool MTriangleMesh::AddVertexNodeUnique(HashSetNode* node) {
  if (vertexSet_.Comparator() == nullptr) {
    return false;
  }
  // InsertNode gives back another node when the key is taken. The vertex is then nudged and tried
  // again, so coinciding vertices stay separate instead of being merged.
  while (vertexSet_.InsertNode(node) != node) {
    PerturbPoint(node->vertex.x, node->vertex.y, node->vertex.z);
  }
  WidenBox(node->vertex.x, node->vertex.y, node->vertex.z);
  ++revision_;
  return true;
}

void MTriangleMesh::ResetBoundingBox() {
  int64_t lo[3];
  int64_t hi[3];
  if (!VertexExtent(vertexSet_, lo, hi)) {
    box_ = {0, kMeshUnitsPerMm, 0, kMeshUnitsPerMm, 0, kMeshUnitsPerMm};
    return;
  }
  box_ = {int32_t(lo[0]), int32_t(hi[0]), int32_t(lo[1]),
          int32_t(hi[1]), int32_t(lo[2]), int32_t(hi[2])};
}

// The sum is formed in 64 bits so that it cannot overflow; halving truncates toward zero, so
// bounds −5 and 0 give a centre of −2.
void MTriangleMesh::SetCornerPoints() {
  centre_[0] = int32_t((int64_t(box_.minX) + box_.maxX) / 2);
  centre_[1] = int32_t((int64_t(box_.minY) + box_.maxY) / 2);
  centre_[2] = int32_t((int64_t(box_.minZ) + box_.maxZ) / 2);
  const int32_t corners[8][3] = {
      {box_.minX, box_.minY, box_.minZ}, {box_.minX, box_.maxY, box_.minZ},
      {box_.minX, box_.maxY, box_.maxZ}, {box_.minX, box_.minY, box_.maxZ},
      {box_.maxX, box_.minY, box_.minZ}, {box_.maxX, box_.maxY, box_.minZ},
      {box_.maxX, box_.minY, box_.maxZ}, {box_.maxX, box_.maxY, box_.maxZ},
  };
  std::memcpy(corners_, corners, sizeof corners_);
}

// --- Transformations -----------------------------------------------------------------------------

bool MTriangleMesh::Translate(int32_t dx, int32_t dy, int32_t dz) {
  if (dx == 0 && dy == 0 && dz == 0) {
    return false;
  }
  const int64_t d[3] = {dx, dy, dz};
  auto fits = [&d](const int64_t p[3]) {
    return FitsInt32(p[0] + d[0]) && FitsInt32(p[1] + d[1]) && FitsInt32(p[2] + d[2]);
  };
  int64_t lo[3];
  int64_t hi[3];
  // The range tests all come before the first write, so a refused shift leaves the mesh as it was.
  // Testing both extremes covers every vertex between them.
  if (VertexExtent(vertexSet_, lo, hi) && (!fits(lo) || !fits(hi))) {
    return false;
  }
  const int64_t boxLo[3] = {box_.minX, box_.minY, box_.minZ};
  const int64_t boxHi[3] = {box_.maxX, box_.maxY, box_.maxZ};
  const int64_t centre[3] = {centre_[0], centre_[1], centre_[2]};
  if (!fits(boxLo) || !fits(boxHi) || !fits(centre)) {
    return false;
  }
  for (const int32_t* corner : corners_) {
    const int64_t p[3] = {corner[0], corner[1], corner[2]};
    if (!fits(p)) {
      return false;
    }
  }

  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    node->vertex.x += dx;
    node->vertex.y += dy;
    node->vertex.z += dz;
  }
  box_ = {box_.minX + dx, box_.maxX + dx, box_.minY + dy,
          box_.maxY + dy, box_.minZ + dz, box_.maxZ + dz};
  for (int k = 0; k < 3; ++k) {
    centre_[k] += int32_t(d[k]);
    for (int32_t* corner : corners_) {
      corner[k] += int32_t(d[k]);
    }
  }
  // A translation keeps the key order.
  MarkChanged();
  return true;
}

void MTriangleMesh::Transform(const MTransform& transform) { TransformWith(transform, false); }

void MTriangleMesh::TransformInverse(const MTransform& transform) {
  TransformWith(transform, true);
}

void MTriangleMesh::TransformWith(const MTransform& transform, bool inverse) {
  auto map = [&transform, inverse](float& x, float& y, float& z) {
    if (inverse) {
      transform.ApplyInverse(x, y, z);
    } else {
      transform.Apply(x, y, z);
    }
  };
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    MVertex& v = node->vertex;
    float x = float(v.x), y = float(v.y), z = float(v.z);
    map(x, y, z);
    v.x = TruncateToInt(x);
    v.y = TruncateToInt(y);
    v.z = TruncateToInt(z);
  }
  ResetBoundingBox();

  // Normals turn with the matrix whose rows have unit length.
  const float* matrix = inverse ? transform.Inverse() : transform.Matrix();
  // Dividing a row by its length takes the scale out of it: (0, 2, 0) becomes (0, 1, 0). A row of
  // zeros stays zero instead of being divided by 0.
  double rows[9];
  for (int r = 0; r < 3; ++r) {
    const double length = std::sqrt(double(matrix[3 * r]) * matrix[3 * r] +
                                    double(matrix[3 * r + 1]) * matrix[3 * r + 1] +
                                    double(matrix[3 * r + 2]) * matrix[3 * r + 2]);
    for (int c = 0; c < 3; ++c) {
      rows[3 * r + c] = length > 0.0 ? matrix[3 * r + c] / length : 0.0;
    }
  }
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    const double n[3] = {t->normal[0], t->normal[1], t->normal[2]};
    for (int r = 0; r < 3; ++r) {
      t->normal[r] = float(rows[3 * r] * n[0] + rows[3 * r + 1] * n[1] + rows[3 * r + 2] * n[2]);
    }
  }

  // The corner points are carried along with the mesh, so after a turn they can mark a tilted box,
  // while box_ stays parallel to the axes.
  for (int32_t* corner : corners_) {
    float x = float(corner[0]), y = float(corner[1]), z = float(corner[2]);
    map(x, y, z);
    corner[0] = TruncateToInt(x);
    corner[1] = TruncateToInt(y);
    corner[2] = TruncateToInt(z);
  }
  float x = float(centre_[0]), y = float(centre_[1]), z = float(centre_[2]);
  map(x, y, z);
  centre_[0] = RoundToInt(x);
  centre_[1] = RoundToInt(y);
  centre_[2] = RoundToInt(z);

  vertexSetOrdered_ = 0;
  MarkChanged();
}

bool MTriangleMesh::Rotate(float ax, float ay, float az, const Point3i& centre) {
  return RotateInOrder(ax, ay, az, centre, true);
}

bool MTriangleMesh::RotateInverse(float ax, float ay, float az, const Point3i& centre) {
  return RotateInOrder(ax, ay, az, centre, false);
}

bool MTriangleMesh::RotateInOrder(float ax, float ay, float az, const Point3i& centre,
                                  bool zFirst) {
  if (ax == 0.0f && ay == 0.0f && az == 0.0f) {
    return false;
  }
  const Rotation rotation(ax, ay, az, zFirst);
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    rotation.ApplyAbout(node->vertex.x, node->vertex.y, node->vertex.z, centre);
  }
  ResetBoundingBox();
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    double n[3] = {t->normal[0], t->normal[1], t->normal[2]};
    rotation.Apply(n);
    t->normal[0] = float(n[0]);
    t->normal[1] = float(n[1]);
    t->normal[2] = float(n[2]);
  }
  rotation.ApplyAbout(centre_[0], centre_[1], centre_[2], centre);
  for (int32_t* corner : corners_) {
    rotation.ApplyAbout(corner[0], corner[1], corner[2], centre);
  }
  // This must follow the box reset: a vertex nudged during the rebuild then widens the new box to
  // its final position.
  RebuildVertexSet();
  vertexSetOrdered_ = 1;
  MarkChanged();
  return true;
}

bool MTriangleMesh::Scale(double fx, double fy, double fz) {
  // The negated comparisons refuse NaN together with zero and negative factors.
  if (!(fx > 0.0) || !(fy > 0.0) || !(fz > 0.0)) {
    WarningBox("Impossible rescale values");
    return false;
  }
  if (fx == 1.0 && fy == 1.0 && fz == 1.0) {
    return false;
  }
  const double f[3] = {fx, fy, fz};
  auto fits = [&f](const int64_t p[3]) {
    return FitsInt32(double(p[0]) * f[0]) && FitsInt32(double(p[1]) * f[1]) &&
           FitsInt32(double(p[2]) * f[2]);
  };
  int64_t lo[3];
  int64_t hi[3];
  const int64_t boxLo[3] = {box_.minX, box_.minY, box_.minZ};
  const int64_t boxHi[3] = {box_.maxX, box_.maxY, box_.maxZ};
  if ((VertexExtent(vertexSet_, lo, hi) && (!fits(lo) || !fits(hi))) || !fits(boxLo) ||
      !fits(boxHi)) {
    WarningBox("Impossible rescale values");
    return false;
  }
  // With factor 0.5 both 2 and 3 become 1, and −3 becomes −1.
  auto scale = [&f](int32_t& v, int axis) { v = TruncateToInt(double(v) * f[axis]); };
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    scale(node->vertex.x, 0);
    scale(node->vertex.y, 1);
    scale(node->vertex.z, 2);
  }
  scale(box_.minX, 0);
  scale(box_.maxX, 0);
  scale(box_.minY, 1);
  scale(box_.maxY, 1);
  scale(box_.minZ, 2);
  scale(box_.maxZ, 2);
  // Centre and corners lie inside the box, so they fit as well.
  for (int k = 0; k < 3; ++k) {
    scale(centre_[k], k);
    for (int32_t* corner : corners_) {
      scale(corner[k], k);
    }
  }
  // Truncation can make vertices coincide: the set is sorted again before the next lookup.
  vertexSetOrdered_ = 0;
  MarkChanged();
  return true;
}

bool MTriangleMesh::MirrorX() { return MirrorAxis(0, 0); }

bool MTriangleMesh::Mirror(bool aboutY, int32_t c) {
  if (!MirrorAxis(aboutY ? 1 : 0, c)) {
    return false;
  }
  flags_.SetBit1(true);
  return true;
}

// Reflects a coordinate v to 2c − v: with c = 10, 3 becomes 17. axis must be 0 or 1. Gives false
// with the mesh unchanged when a result leaves int32, as INT32_MIN mirrored about 0 does.
bool MTriangleMesh::MirrorAxis(int axis, int32_t c) {
  const int64_t twice = 2 * int64_t(c);
  int64_t lo[3];
  int64_t hi[3];
  int32_t* boxMin = axis == 0 ? &box_.minX : &box_.minY;
  int32_t* boxMax = axis == 0 ? &box_.maxX : &box_.maxY;
  if (VertexExtent(vertexSet_, lo, hi) &&
      (!FitsInt32(twice - lo[axis]) || !FitsInt32(twice - hi[axis]))) {
    return false;
  }
  if (!FitsInt32(twice - *boxMin) || !FitsInt32(twice - *boxMax)) {
    return false;
  }
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    int32_t& v = Coordinate(node->vertex, axis);
    v = int32_t(twice - v);
  }
  // The lowest value becomes the highest: bounds 2 and 5 mirrored about 0 become −5 and −2. The
  // old minimum is needed after it is overwritten.
  const int32_t oldMin = *boxMin;
  *boxMin = int32_t(twice - *boxMax);
  *boxMax = int32_t(twice - oldMin);
  SetCornerPoints();
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    // A reflection reverses the winding; exchanging two corners makes it agree with the mirrored
    // normal again.
    t->normal[axis] = -t->normal[axis];
    t->SwapFirstVertices();
  }
  vertexSetOrdered_ = 0;
  MarkChanged();
  return true;
}

// Shifts the vertices judged to face down by offset along z. True even when there are none; false,
// before anything is changed, when a shifted z would leave int32.
bool MTriangleMesh::OffsetDownFacingVertices(int32_t offset, float angleDegrees) {
  const double s = std::sin(std::fabs(double(angleDegrees)) * kPi / 180.0);
  // The verdict rests on the incident normals and not on coordinates, so the checking pass and the
  // moving pass below pick the same vertices.
  auto facesDown = [s](const MVertex& v) {
    if (v.count == 0) {
      return false;
    }
    bool allBelow = true;
    bool allAbove = true;
    bool allZero = true;
    int down = 0;
    int up = 0;
    double mostNegative = 0.0;
    double mostPositive = 0.0;
    for (uint16_t i = 0; i < v.count; ++i) {
      const double nz = v.incident[i]->normal[2];
      allBelow = allBelow && nz < 0.0;
      allAbove = allAbove && nz > 0.0;
      allZero = allZero && nz == 0.0;
      // At 30 degrees s is 0.5: a normal z from −1 to −0.5 counts as down, from 0.5 to 1 as up,
      // and steeper triangles count for neither.
      if (nz >= -1.0 && nz <= s - 1.0) {
        ++down;
      }
      if (nz >= 1.0 - s && nz <= 1.0) {
        ++up;
      }
      mostNegative = nz < mostNegative ? nz : mostNegative;
      mostPositive = nz > mostPositive ? nz : mostPositive;
    }
    if (allBelow) {
      return true;
    }
    if (allAbove) {
      return false;
    }
    if (down != up) {
      return down > up;
    }
    if (allZero) {
      return false;
    }
    auto arcSine = [](double value) { return std::asin(value > 1.0 ? 1.0 : value); };
    // After a tie the strongest downward normal must clearly outweigh the strongest upward one:
    // −0.8 against 0.6 gives 0.93 > 1.3 × 0.64 and faces down; −0.7 gives 0.78 and does not.
    return arcSine(std::fabs(mostNegative)) > 1.3 * arcSine(std::fabs(mostPositive));
  };

  for (const HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    if (facesDown(node->vertex) && !FitsInt32(int64_t(node->vertex.z) + offset)) {
      return false;
    }
  }
  bool any = false;
  int32_t minZ = 0;
  int32_t maxZ = 0;
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    MVertex& v = node->vertex;
    if (facesDown(v)) {
      v.z += offset;
    }
    minZ = !any || v.z < minZ ? v.z : minZ;
    maxZ = !any || v.z > maxZ ? v.z : maxZ;
    any = true;
  }
  if (any) {
    box_.minZ = minZ;
    box_.maxZ = maxZ;
  }
  vertexSetOrdered_ = 0;
  MarkChanged();
  return true;
}

// --- Measures ----------------------------------------------------------------------------------

double MTriangleMesh::ComputeSurfaceArea() const {
  double area = 0.0;
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    area += t->Area();
  }
  return area;
}

double MTriangleMesh::ComputeProjectedArea() const {
  double area = 0.0;
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    area += t->ProjectedArea();
  }
  return area;
}

// Adds the signed prisms between each triangle and z = 0. A column of 1 mm² from z = 2 mm to 5 mm
// gives 5 for its top and −2 for its bottom, 3 mm³ in all; its upright sides add nothing.
double MTriangleMesh::ComputeVolume() {
  double volume = 0.0;
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    volume += t->SignedVolume();
  }
  volume_ = volume;
  return volume;
}

// Weights each area by 1 − |normal z|: an upright triangle counts in full, a level one not at all,
// one with normal z 0.6 at 40 percent.
double MTriangleMesh::ComputeWallArea() {
  double area = 0.0;
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    area += t->Area() * (1.0 - std::fabs(double(t->normal[2])));
  }
  wallArea_ = area;
  return area;
}

// zBase is in millimetres. The result is the volume of the columns between zBase and the
// overhanging triangles; without such triangles all three values are 0.
double MTriangleMesh::ComputeOverhang(double& lowestZ, double& area, double zBase) const {
  double volume = 0.0;
  bool any = false;
  area = 0.0;
  lowestZ = 0.0;
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    // The limit is about −0.865, so a normal z of −0.9 counts and −0.8 does not.
    if (double(t->normal[2]) >= kOverhangCosine) {
      continue;
    }
    const double projected = t->ProjectedArea();
    const double z = t->MeanZ() - zBase;
    volume += projected * z;
    area += projected;
    lowestZ = !any || z < lowestZ ? z : lowestZ;
    any = true;
  }
  return volume;
}

// Volume and wall area are reused until the mesh changes. The overhang values are not cached and
// are computed on each call, with the box's lowest z, converted to millimetres, as their base.
void MTriangleMesh::GetMassProperties(double& volume, double& wallArea, double& overhangVolume,
                                      double& lowestZ, double& overhangArea) {
  if (volume_ == -1.0) {
    ComputeVolume();
  }
  if (wallArea_ == -1.0) {
    ComputeWallArea();
  }
  volume = volume_;
  wallArea = wallArea_;
  overhangVolume = ComputeOverhang(lowestZ, overhangArea, box_.minZ / kUnitsPerMm);
}
