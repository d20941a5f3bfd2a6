/*
 * Builds a binary tree of integer boxes over a mesh's triangles and searches it for the triangle
 * nearest to a point. Build sorts the triangles by a space-filling code, so that neighbours in the
 * array tend to be neighbours in space, then fills one flat array of boxes from the leaves up to a
 * single root. Nearest walks that array down from the root with a small explicit stack. The
 * entries point into the mesh, so Holds must be true for the mesh before Nearest is called.
 */
#include "surface/mesh/TriangleDistanceIndex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <type_traits>

#include "platform/LargeBlocks.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/PointMeshDistance.h"

namespace {

constexpr int kAxisBits = 10;
constexpr uint32_t kAxisCells = 1u << kAxisBits;
constexpr int kRadixBits = 10;
constexpr uint32_t kRadixBuckets = 1u << kRadixBits;

// The ten low bits of v spread to every third bit.
uint32_t Spread(uint32_t v) {
  // Bit i moves to bit 3i, which leaves two free bits for the other axes: 5 (binary 101) becomes
  // 65, bits 0 and 6.
  v &= 0x3FF;
  v = (v | (v << 16)) & 0x030000FF;
  v = (v | (v << 8)) & 0x0300F00F;
  v = (v | (v << 4)) & 0x030C30C3;
  v = (v | (v << 2)) & 0x09249249;
  return v;
}

// Arrays from this size on take large pages, mapped before they are filled.
constexpr size_t kLargeArrayBytes = size_t(1) << 20;

}  // namespace

void TriangleIndexRelease::operator()(void* block) const {
  // The flag was set by NewArray beside the pointer, so a block goes back to the allocator it came
  // from.
  if (large) {
    vx::platform::FreeLargeBlock(block);
  } else {
    ::operator delete[](block, std::nothrow);
  }
}

template <typename T>
TriangleDistanceIndex::Array<T> TriangleDistanceIndex::NewArray(size_t count) {
  // The storage is raw and no constructor or destructor runs on it, which is only valid for
  // trivial types.
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
  const size_t bytes = count * sizeof(T);
  const bool large = bytes >= kLargeArrayBytes;
  void* block = large ? vx::platform::AllocateMappedLargeBlock(bytes)
                      : ::operator new[](bytes, std::nothrow);
  // A failed allocation gives an empty Array, which Build tests for.
  return Array<T>(static_cast<T*>(block), TriangleIndexRelease{large});
}

bool TriangleDistanceIndex::Build(const MTriangleMesh& mesh) {
  // Cleared first, so that Holds is false if the build fails part way.
  mesh_ = nullptr;
  entries_.reset();
  boxes_.reset();
  levels_ = 0;
  uint32_t n = 0;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) ++n;
  count_ = n;
  if (n > 0) {
    // Rounded up, so the last leaf may be partly filled but is not empty. Twenty triangles give 3
    // leaves, and the loop below counts 3 + 2 + 1 = 6 nodes.
    const uint32_t leaves = (n + kLeafSize - 1) / kLeafSize;
    uint32_t nodes = 0;
    for (uint32_t width = leaves;; width = (width + 1) / 2) {
      nodes += width;
      if (width == 1) break;
    }
    entries_ = NewArray<Entry>(n);
    Array<Entry> swap = NewArray<Entry>(n);
    boxes_ = NewArray<Box>(nodes);
    if (!entries_ || !swap || !boxes_) {
      entries_.reset();
      boxes_.reset();
      return false;
    }
    // The grid of the curve spans the vertices (their centres lie within).
    int64_t low[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
    int64_t high[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
    for (const HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next) {
      const int32_t p[3] = {node->vertex.x, node->vertex.y, node->vertex.z};
      for (int a = 0; a < 3; ++a) {
        low[a] = std::min(low[a], int64_t(p[a]));
        high[a] = std::max(high[a], int64_t(p[a]));
      }
    }
    double scale[3];
    for (int a = 0; a < 3; ++a) {
      // Without vertices low stays above high; both become 0 and the scale below is 0 too.
      if (low[a] > high[a]) low[a] = high[a] = 0;
      // Centres are taken doubled (the sum of a box's ends).
      scale[a] = high[a] > low[a] ? kAxisCells / (2.0 * double(high[a] - low[a])) : 0.0;
    }
    uint32_t i = 0;
    for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next, ++i) {
      int32_t tl[3], th[3];
      TriangleBox(*t, tl, th);
      uint32_t cell[3];
      for (int a = 0; a < 3; ++a) {
        const double at = double(int64_t(tl[a]) + th[a] - 2 * low[a]) * scale[a];
        // A centre at the far end would give 1024, whose only set bit Spread masks away, so it is
        // held at cell 1023.
        cell[a] = at <= 0.0 ? 0u : (at >= kAxisCells - 1 ? kAxisCells - 1 : uint32_t(at));
      }
      // The x bits take the lowest place of each group of three, then y, then z. The list index is
      // kept because the sort loses the list order that Nearest needs for ties.
      entries_[i] = {t, i, Spread(cell[0]) | (Spread(cell[1]) << 1) | (Spread(cell[2]) << 2)};
    }
    // A stable radix sort of the 30-bit codes, ten bits a pass; an odd number of passes ends
    // in `swap`, which then becomes the entries.
    for (int shift = 0; shift < 3 * kAxisBits; shift += kRadixBits) {
      uint32_t start[kRadixBuckets + 1] = {};
      // Counts go one slot up, so that after the running sum start[b] is the first output place of
      // digit b. Digits 2, 0, 2 give starts 0, 1, 1 for the digits 0, 1, 2.
      for (i = 0; i < n; ++i) ++start[((entries_[i].code >> shift) & (kRadixBuckets - 1)) + 1];
      for (uint32_t b = 0; b < kRadixBuckets; ++b) start[b + 1] += start[b];
      for (i = 0; i < n; ++i) {
        // Reading front to back and advancing the start keeps equal digits in their order;
        // otherwise a later pass would undo the earlier ones.
        swap[start[(entries_[i].code >> shift) & (kRadixBuckets - 1)]++] = entries_[i];
      }
      entries_.swap(swap);
    }
    swap.reset();
    // The leaves, then each level from the one below.
    auto join = [](Box& into, const Box& other) {
      for (int a = 0; a < 3; ++a) {
        into.low[a] = std::min(into.low[a], other.low[a]);
        into.high[a] = std::max(into.high[a], other.high[a]);
      }
    };
    for (uint32_t leaf = 0; leaf < leaves; ++leaf) {
      const uint32_t first = leaf * kLeafSize;
      const uint32_t end = std::min(n, first + kLeafSize);
      Box box;
      // The first triangle's box seeds the join, so no artificial empty box is needed.
      TriangleBox(*entries_[first].triangle, box.low, box.high);
      for (uint32_t k = first + 1; k < end; ++k) {
        Box other;
        TriangleBox(*entries_[k].triangle, other.low, other.high);
        join(box, other);
      }
      boxes_[leaf] = box;
    }
    levelStart_[0] = 0;
    levelCount_[0] = leaves;
    levels_ = 1;
    while (levelCount_[levels_ - 1] > 1) {
      const uint32_t below = levelStart_[levels_ - 1];
      const uint32_t belowCount = levelCount_[levels_ - 1];
      const uint32_t at = below + belowCount;
      const uint32_t count = (belowCount + 1) / 2;
      for (uint32_t k = 0; k < count; ++k) {
        Box box = boxes_[below + 2 * k];
        // The last node of an odd level has no partner and its box is passed up unchanged.
        if (2 * k + 1 < belowCount) join(box, boxes_[below + 2 * k + 1]);
        boxes_[at + k] = box;
      }
      levelStart_[levels_] = at;
      levelCount_[levels_] = count;
      ++levels_;
    }
  }
  // Set after the arrays are complete. A mesh without triangles is held as well, with no levels;
  // Nearest then returns on count_.
  mesh_ = &mesh;
  identity_ = mesh.Identity();
  revision_ = mesh.Revision();
  return true;
}

bool TriangleDistanceIndex::Holds(const MTriangleMesh& mesh) const {
  // The address alone would not do, since another mesh can later occupy the same memory.
  return mesh_ == &mesh && identity_ == mesh.Identity() && revision_ == mesh.Revision();
}

double TriangleDistanceIndex::Nearest(double x, double y, double z,
                                      const MTriangle*& nearest) const {
  double best = DBL_MAX;
  // A point with a NaN is nearer to no triangle: every comparison with it fails.
  if (count_ == 0 || std::isnan(x) || std::isnan(y) || std::isnan(z)) return best;
  const MTriangle* found = nullptr;
  uint32_t foundIndex = 0;
  // `best` is a plain distance, while this limit is compared with squared box distances;
  // PruneBeyondSquared converts one to the other.
  double skipBeyond = DBL_MAX;
  struct Pending {
    int level;
    uint32_t node;
    double distance;  // squared, to the node's box
  };
  // Each level below the root adds at most one node waiting beside the one descended into.
  Pending stack[2 * 34];
  int top = 0;
  const int root = levels_ - 1;
  auto distanceTo = [&](int level, uint32_t node) {
    const Box& box = boxes_[levelStart_[level] + node];
    return BoxDistanceSquared(box.low, box.high, x, y, z);
  };
  stack[top++] = {root, 0, distanceTo(root, 0)};
  while (top > 0) {
    const Pending p = stack[--top];
    // Tested again because the limit may have shrunk while the node waited. A box exactly at the
    // limit is still visited.
    if (p.distance > skipBeyond) continue;
    if (p.level == 0) {
      const uint32_t first = p.node * kLeafSize;
      const uint32_t end = std::min(count_, first + kLeafSize);
      for (uint32_t k = first; k < end; ++k) {
        const Entry& e = entries_[k];
        const double d = PointTriangleDistance(*e.triangle, x, y, z);
        // Of equal distances the triangle first in the list wins, as in the search over all.
        if (d < best || (d == best && found != nullptr && e.listIndex < foundIndex)) {
          if (d < best) skipBeyond = PruneBeyondSquared(d);
          best = d;
          found = e.triangle;
          foundIndex = e.listIndex;
        }
      }
      continue;
    }
    const int child = p.level - 1;
    const uint32_t a = 2 * p.node;
    const uint32_t b = a + 1;
    const double da = distanceTo(child, a);
    // The last node of a level above an odd one has a single child; reading b would run into the
    // next level's boxes.
    if (b >= levelCount_[child]) {
      if (da <= skipBeyond) stack[top++] = {child, a, da};
      continue;
    }
    const double db = distanceTo(child, b);
    // The nearer child is taken next; the farther waits below it.
    const bool aFirst = da <= db;
    const Pending nearer = aFirst ? Pending{child, a, da} : Pending{child, b, db};
    const Pending farther = aFirst ? Pending{child, b, db} : Pending{child, a, da};
    if (farther.distance <= skipBeyond) stack[top++] = farther;
    if (nearer.distance <= skipBeyond) stack[top++] = nearer;
  }
  // The caller's pointer keeps its value when no triangle was found.
  if (found != nullptr) nearest = found;
  return best;
}

size_t TriangleDistanceIndex::MemoryBytes() const {
  if (levels_ == 0) return 0;
  // The top level has one node, so its start plus 1 is the number of boxes: starts 0, 3, 5 give 6.
  const size_t nodes = levelStart_[levels_ - 1] + 1;
  return count_ * sizeof(Entry) + nodes * sizeof(Box);
}
