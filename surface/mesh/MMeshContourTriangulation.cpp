// The ear clipping of a ring of projected mesh vertices, with its staged fallback: ordinary
// convex ears with a free diagonal first, then the degenerate corners, then ears that barely
// change the turning, convex ears without the diagonal test, and at last any ear.
#include <algorithm>
#include <cmath>

#include "foundation/MeshDiagnostics.h"
#include "surface/mesh/MMeshContour.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/SegmentGeometry.h"

namespace {

double Angle(const MMeshContourNode* a, const MMeshContourNode* b, const MMeshContourNode* c) {
  return Angle2D(*a->vertex, *b->vertex, *c->vertex);
}

// The term of the ring area formula for the edge a → b, twice.
Int128 AreaTerm(const MMeshContourNode* a, const MMeshContourNode* b) {
  return Int128(int64_t(a->vertex->y) + b->vertex->y) * (int64_t(b->vertex->x) - a->vertex->x);
}

void UndoProjection(MVertex& v, const float normal[3], int mode) {
  if (mode == kRotationMode) {
    RotateVertexFromNormal(v, normal);
  } else {
    UnprojectVertex(v, static_cast<ProjectionCode>(mode));
  }
}

}  // namespace

// The state of one triangulation: the ring's turning and twice its area, kept up to date cut by
// cut so that the class of the ring without a node costs a constant time.
class EarClipper {
 public:
  EarClipper(MMeshContour& ring, MTriangleMesh& mesh, const float normal[3], int mode)
      : ring_(ring), mesh_(mesh), normal_(normal), mode_(mode) {}

  // The main loop and the last cut → false when the mesh ran out of triangles.
  bool Run();

 private:
  struct Change {
    double turning;
    Int128 area;
  };

  // What removing `mid` does to the totals.
  Change Removing(const MMeshContourNode* mid) const;
  // Cuts the ear at `node`, keeping the totals → false when the mesh failed.
  bool Cut(MMeshContourNode* node);
  bool IsConvex(double angle) const {
    return (angle < 180.0 && r_ == 2) || (angle > 180.0 && r_ == 1);
  }
  // The diagonal from `node` to its next-but-one meets no other ring edge but at its ends.
  bool DiagonalIsFree(const MMeshContourNode* node) const;
  bool KeepsClassWithout(const MMeshContourNode* mid) const;
  MMeshContourNode* HeaviestNode() const;
  // The change of the turning along five nodes when the middle of the three inner ones goes.
  double TurningChange(const MMeshContourNode* node) const;

  MMeshContour& ring_;
  MTriangleMesh& mesh_;
  const float* normal_;
  int mode_;
  double turning_ = 0.0;
  Int128 area_ = 0;
  int r_ = 0;
};

EarClipper::Change EarClipper::Removing(const MMeshContourNode* mid) const {
  const MMeshContourNode* node = mid->prev;
  const MMeshContourNode* end = mid->next;
  const MMeshContourNode* before = node->prev;
  const MMeshContourNode* after = end->next;
  const double old = (180.0 - Angle(before, node, mid)) + (180.0 - Angle(node, mid, end)) +
                     (180.0 - Angle(mid, end, after));
  const double now = (180.0 - Angle(before, node, end)) + (180.0 - Angle(node, end, after));
  return {now - old, AreaTerm(node, end) - AreaTerm(node, mid) - AreaTerm(mid, end)};
}

bool EarClipper::Cut(MMeshContourNode* node) {
  if (ring_.Count() < 3) return true;
  const Change change = Removing(node->next);
  if (ring_.CutEar(mesh_, node, normal_, mode_) < 0) return false;
  turning_ += change.turning;
  area_ += change.area;
  return true;
}

bool EarClipper::DiagonalIsFree(const MMeshContourNode* node) const {
  const MMeshContourNode* mid = node->next;
  const MMeshContourNode* end = mid->next;
  const MVertex& p = *node->vertex;
  const MVertex& q = *end->vertex;
  // An edge whose box lies apart from the diagonal's is apart from it (SegmentIntersection2D
  // tests the boxes first); only the others need the exact relation.
  const int32_t minX = std::min(p.x, q.x), maxX = std::max(p.x, q.x);
  const int32_t minY = std::min(p.y, q.y), maxY = std::max(p.y, q.y);
  for (const MMeshContourNode* e = end->next; e != node->prev; e = e->next) {
    const MMeshContourNode* f = e->next;
    if (f != nullptr && f->vertex != nullptr) {
      const MVertex& a = *e->vertex;
      const MVertex& b = *f->vertex;
      if ((a.x < minX && b.x < minX) || (a.x > maxX && b.x > maxX) ||
          (a.y < minY && b.y < minY) || (a.y > maxY && b.y > maxY)) {
        continue;
      }
    }
    const int code = SegmentEdgeRelation(p, q, e);
    if (code != kSegmentsApart && code != kSegmentEndTouches) return false;
  }
  return true;
}

bool EarClipper::KeepsClassWithout(const MMeshContourNode* mid) const {
  const Change change = Removing(mid);
  return MMeshContour::FirstTestClass(turning_ + change.turning, area_ + change.area,
                                      ring_.Count() - 1) == r_;
}

MMeshContourNode* EarClipper::HeaviestNode() const {
  MMeshContourNode* best = ring_.First();
  MMeshContourNode* node = best->next;
  for (int32_t i = 1; i < ring_.Count(); ++i, node = node->next) {
    if (node->SignedWeight() > best->SignedWeight()) best = node;
  }
  return best;
}

double EarClipper::TurningChange(const MMeshContourNode* node) const {
  const MMeshContourNode* mid = node->next;
  const MMeshContourNode* end = mid->next;
  const MMeshContourNode* before = node->prev;
  const MMeshContourNode* after = end->next;
  const double old = (Angle(before, node, mid) - 180.0) + (Angle(node, mid, end) - 180.0) +
                     (Angle(mid, end, after) - 180.0);
  const double now = (Angle(before, node, end) - 180.0) + (Angle(node, end, after) - 180.0);
  return old - now;
}

bool EarClipper::Run() {
  turning_ = ring_.Turning();
  area_ = ring_.TwiceSignedArea();
  r_ = MMeshContour::FirstTestClass(turning_, area_, ring_.Count());
  if (r_ == 2) ReportWarning("Triangulation case 1 :", "possible gaps in result");
  if (r_ == 0) ReportWarning("Triangulation case 2 :", "Polygon not triangulated");

  int64_t f = 0;
  MMeshContourNode* current = ring_.First();
  while (ring_.Count() >= 4) {
    const int64_t n = ring_.Count();
    if (r_ == 0) f = 8 * n;
    MMeshContourNode* candidate = f < n ? HeaviestNode() : current;
    MMeshContourNode* mid = candidate->next;
    MMeshContourNode* end = mid->next;
    const double angle = mid->GetAngle();
    // The node whose weight and whose previous node's weight change after the cuts.
    MMeshContourNode* cutAt = candidate;
    bool cut = true;
    bool ok = true;
    if (f < 2 * n) {
      if (IsConvex(angle) && DiagonalIsFree(candidate) && KeepsClassWithout(mid)) {
        ok = Cut(candidate);
      } else {
        candidate->weight = kRefusedEarWeight;
        cut = false;
      }
    } else if (f < 4 * n) {
      if (end->next->vertex == candidate->vertex) {
        ok = Cut(candidate) && Cut(candidate) && Cut(candidate);
      } else if (angle == 0.0 || PointsEqual2D(*candidate->vertex, *mid->vertex)) {
        ok = Cut(candidate);
      } else if (IsBetween(*candidate->vertex, *end->vertex, *end->next->vertex)) {
        ok = Cut(candidate) && Cut(candidate);
      } else if (IsBetween(*end->vertex, *candidate->vertex, *candidate->prev->vertex)) {
        cutAt = candidate->prev;
        ok = Cut(candidate) && Cut(cutAt);
      } else {
        cut = false;
      }
    } else if (f < 6 * n) {
      if (std::fabs(TurningChange(candidate)) < 1.0) {
        ok = Cut(candidate);
      } else {
        cut = false;
      }
    } else if (f < 8 * n) {
      if (IsConvex(angle)) {
        ok = Cut(candidate);
      } else {
        cut = false;
      }
    } else if (f < 10 * n) {
      ReportWarning("Triangulation case 3 :", "");
      ok = Cut(candidate);
    } else {
      ReportWarning("Triangulation case 4 :", "Unable to triangulate polygon");
      break;
    }
    if (!ok) return false;
    if (!cut) {
      ++f;
      current = candidate->next;
      continue;
    }
    f = 0;
    if (ring_.Count() < 3) break;
    cutAt->UpdateWeight();
    cutAt->prev->UpdateWeight();
    current = cutAt->next;
  }
  if (ring_.Count() == 3) return Cut(ring_.First());
  return true;
}

int MMeshContour::CutEar(MTriangleMesh& mesh, MMeshContourNode* node, const float normal[3],
                         int mode, MTriangle** made) {
  MMeshContourNode* mid = node->next;
  MMeshContourNode* end = mid->next;
  MVertex* a = node->vertex;
  MVertex* b = mid->vertex;
  MVertex* c = end->vertex;
  MTriangle* t = nullptr;
  if (a != b && b != c && a != c && !PointsEqual(*a, *b) && !PointsEqual(*b, *c) &&
      !PointsEqual(*a, *c)) {
    t = mesh.AddTriangle(a, b, c);
    if (t == nullptr) return -1;
    for (int k = 0; k < 3; ++k) t->normal[k] = normal[k];
  }
  if (made != nullptr) *made = t;
  UndoProjection(*b, normal, mode);
  LowerUseCount(*b);
  Unlink(mid);
  MEdgeBuffer::Release(mid);
  return t != nullptr ? 1 : 0;
}

void MMeshContour::Release(int mode, const float normal[3]) {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next)
    UndoProjection(*node->vertex, normal, mode);
  Clear();
}

bool MMeshContour::RemoveDegenerate(MTriangleMesh& mesh, const float normal[3], int mode) {
  MMeshContourNode* node = first_;
  int32_t idle = 0;
  while (count_ >= 3 && idle < count_) {
    MMeshContourNode* mid = node->next;
    if (mid->GetAngle() == 0.0 || PointsEqual2D(*node->vertex, *mid->vertex)) {
      if (CutEar(mesh, node, normal, mode) < 0) {
        Release(mode, normal);
        return false;
      }
      idle = 0;
    } else {
      node = mid;
      ++idle;
    }
  }
  if (count_ < 3) Release(mode, normal);
  return true;
}

bool MMeshContour::Triangulate(MTriangleMesh& mesh, const float normal[3], int mode) {
  if (!closed_ || count_ < 3) {
    Release(mode, normal);
    return true;
  }
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) node->UpdateWeight();
  if (!RemoveDegenerate(mesh, normal, mode)) return false;
  if (count_ < 3) return true;
  EarClipper clipper(*this, mesh, normal, mode);
  const bool ok = clipper.Run();
  Release(mode, normal);
  return ok;
}
