/*
 * Gives a mesh triangle its pooled storage, orientation handling, neighbour searches and measures
 * in millimetres. Corners are pointers to shared vertices that list their incident triangles; the
 * neighbour and twin searches scan those lists, so they find just what is registered there. Corner
 * order carries the orientation, and Flip keeps the stored normal in step with it. SignedVolume
 * takes its sign from that normal, so ComputePlane has to run after corners move.
 */
#include "surface/mesh/MTriangle.h"

#include <cmath>

#include "foundation/MRecordBlocks.h"

namespace {

using TriangleBlocks = MRecordBlocks<sizeof(MTriangle)>;

// The single-precision third that mean z values are formed with.
constexpr double kThird = double(0.33333334f);
constexpr double kUnitsPerMm = 10000.0;
constexpr double kDegreesPerRadian = 57.29577951307855;

}  // namespace

void* MTriangle::operator new(size_t bytes) {
  void* record = operator new(bytes, std::nothrow);
  if (record == nullptr) {
    throw std::bad_alloc();
  }
  return record;
}

// The size is ignored: records are laid out for sizeof(MTriangle), so a larger derived type would
// not fit. Null goes back to the caller, and the throwing form turns it into std::bad_alloc.
void* MTriangle::operator new(size_t, const std::nothrow_t&) noexcept {
  return TriangleBlocks::Allocate();
}

void MTriangle::operator delete(void* record) noexcept { TriangleBlocks::Release(record); }

void MTriangle::ReleaseEmptyRecordBlocks() { TriangleBlocks::ReleaseEmptyBlocks(); }

uint32_t MTriangle::RecordBlockCount() { return TriangleBlocks::BlockCount(); }

uint64_t MTriangle::RecordCount() { return TriangleBlocks::LiveCount(); }

void MTriangle::ClearGeometry() {
  normal[0] = normal[1] = normal[2] = 0.0f;
  vertex[0] = vertex[1] = vertex[2] = nullptr;
  work[0] = work[1] = work[2] = 0;
  work[3] = static_cast<uint8_t>(work[3] & kStateBits);
}

void MTriangle::CopyGeometry(const MTriangle& source) {
  for (int k = 0; k < 3; ++k) {
    normal[k] = source.normal[k];
    vertex[k] = source.vertex[k];
  }
  work[0] = source.work[0];
  work[1] = source.work[1];
  work[2] = source.work[2];
  // The kStateBits part of work[3] stays this triangle's own; the other bits come from the source.
  work[3] = static_cast<uint8_t>((source.work[3] & ~kStateBits) | (work[3] & kStateBits));
}

void MTriangle::CrossProduct(double n[3]) const {
  const MVertex& p0 = *vertex[0];
  const MVertex& p1 = *vertex[1];
  const MVertex& p2 = *vertex[2];
  // Converting before subtracting avoids int32 overflow: 2,000,000,000 − (−2,000,000,000) fits a
  // double exactly.
  const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y, az = double(p1.z) - p0.z;
  const double bx = double(p2.x) - p1.x, by = double(p2.y) - p1.y, bz = double(p2.z) - p1.z;
  n[0] = ay * bz - az * by;
  n[1] = az * bx - ax * bz;
  n[2] = ax * by - ay * bx;
}

bool MTriangle::ComputePlane() { return UnitNormalOf(*vertex[0], *vertex[1], *vertex[2], normal); }

// Also catches distinct corners on a line, such as x = 0, 1, 2 with equal y and z, which
// IsDegenerate lets pass.
bool MTriangle::HasZeroArea() const {
  double n[3];
  CrossProduct(n);
  return n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0;
}

// k must be 0 to 2. Swapping the ends of edge k reverses the winding, so the normal is negated
// with it; k = 1 turns (A, B, C) into (A, C, B).
void MTriangle::Flip(int k) {
  normal[0] = -normal[0];
  normal[1] = -normal[1];
  normal[2] = -normal[2];
  MVertex* v = vertex[k];
  vertex[k] = vertex[(k + 1) % 3];
  vertex[(k + 1) % 3] = v;
}

MTriangle* MTriangle::GetNeighbour(int k) const {
  if (k < 0 || k > 2) {
    return nullptr;
  }
  const MVertex* from = vertex[k];
  const MVertex* to = vertex[(k + 1) % 3];
  for (uint16_t i = 0; i < from->count; ++i) {
    MTriangle* other = from->incident[i];
    if (other != this && other->IndexOfVertex(to) >= 0) {
      return other;
    }
  }
  return nullptr;
}

int MTriangle::GetEdgeNeighbours(int k, MTriangle*& triangle, int mode) const {
  const MVertex* from = vertex[k];
  const MVertex* to = vertex[(k + 1) % 3];
  int found = 0;
  for (uint16_t i = 0; i < to->count; ++i) {
    MTriangle* other = to->incident[i];
    if (other == this) continue;
    const int j = other->IndexOfVertex(to);
    // For edge A→B, a triangle (B, A, D) runs it backwards and counts in either mode; (A, B, D)
    // runs it the same way and counts only with mode 0. The output ends as the last match and is
    // untouched when there is none.
    if (other->vertex[(j + 1) % 3] == from || (mode == 0 && other->vertex[(j + 2) % 3] == from)) {
      ++found;
      triangle = other;
    }
  }
  return found;
}

bool MTriangle::IsDegenerate() const {
  auto same = [](const MVertex* a, const MVertex* b) {
    return a->x == b->x && a->y == b->y && a->z == b->z;
  };
  return same(vertex[0], vertex[1]) || same(vertex[1], vertex[2]) || same(vertex[0], vertex[2]);
}

// Reverses the winding but, unlike Flip, leaves the stored normal as it was.
void MTriangle::SwapFirstVertices() {
  MVertex* first = vertex[0];
  vertex[0] = vertex[1];
  vertex[1] = first;
}

MTriangle* MTriangle::FindDuplicate() const {
  const MVertex* v0 = vertex[0];
  for (uint16_t i = 0; i < v0->count; ++i) {
    MTriangle* other = v0->incident[i];
    if (other != this && other->IndexOfVertex(vertex[1]) >= 0 &&
        other->IndexOfVertex(vertex[2]) >= 0) {
      return other;
    }
  }
  return nullptr;
}

MTriangle* MTriangle::FindReversedTwin() const {
  const MVertex* v0 = vertex[0];
  for (uint16_t i = 0; i < v0->count; ++i) {
    MTriangle* other = v0->incident[i];
    if (other == this) {
      continue;
    }
    const int k = other->IndexOfVertex(v0);
    // Compared cyclically from v0, so (C, B, A) is found as the reverse of (A, B, C) wherever its
    // corners start.
    if (other->vertex[(k + 1) % 3] == vertex[2] && other->vertex[(k + 2) % 3] == vertex[1]) {
      return other;
    }
  }
  return nullptr;
}

double MTriangle::Area() const {
  const MVertex& p0 = *vertex[0];
  const MVertex& p1 = *vertex[1];
  const MVertex& p2 = *vertex[2];
  const double ax = (double(p1.x) - p0.x) / kUnitsPerMm, ay = (double(p1.y) - p0.y) / kUnitsPerMm,
               az = (double(p1.z) - p0.z) / kUnitsPerMm;
  const double bx = (double(p2.x) - p0.x) / kUnitsPerMm, by = (double(p2.y) - p0.y) / kUnitsPerMm,
               bz = (double(p2.z) - p0.z) / kUnitsPerMm;
  const double cx = ay * bz - az * by;
  const double cy = az * bx - ax * bz;
  const double cz = ax * by - ay * bx;
  return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

double MTriangle::ProjectedArea() const {
  const MVertex& p0 = *vertex[0];
  const MVertex& p1 = *vertex[1];
  const MVertex& p2 = *vertex[2];
  const double ax = (double(p1.x) - p0.x) / kUnitsPerMm, ay = (double(p1.y) - p0.y) / kUnitsPerMm;
  const double bx = (double(p2.x) - p0.x) / kUnitsPerMm, by = (double(p2.y) - p0.y) / kUnitsPerMm;
  return 0.5 * std::fabs(ax * by - ay * bx);
}

double MTriangle::MeanZ() const {
  const double sum = double(vertex[0]->z) + vertex[1]->z + vertex[2]->z;
  return sum * kThird / kUnitsPerMm;
}

// Volume of the upright prism between the triangle and z = 0. Summed over a closed mesh, upward
// facets add and downward ones subtract, leaving the enclosed volume; 6 mm² at a mean height of 2
// mm gives about +12 or −12 mm³.
double MTriangle::SignedVolume() const {
  if (normal[2] == 0.0f) {
    return 0.0;
  }
  const double volume = ProjectedArea() * MeanZ();
  return normal[2] > 0.0f ? volume : -volume;
}

double AngleBetweenNormals(const float a[3], const float b[3]) {
  // Unit vectors at angle θ lie 2·sin(θ/2) apart. Perpendicular normals give 1.414, half of it
  // 0.707, an arcsine of 45° and so 90°.
  const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
  double half = std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0;
  // Rounding can lift the half above 1 for opposite normals, where asin would return NaN.
  if (half > 1.0) {
    half = 1.0;
  }
  return 2.0 * std::asin(half) * kDegreesPerRadian;
}

// Returns the state before the change, 1 for marked, whereas ToggleExclusion returns the state
// after it.
int MTriangle::ToggleMarked() {
  if (IsMarked()) {
    ClearMarked();
    return 1;
  }
  SetMarked();
  return 0;
}

bool MTriangle::ToggleExclusion() {
  if (!IsExcluded()) {
    SetExcluded();
    return true;
  }
  ClearExcluded();
  return false;
}
