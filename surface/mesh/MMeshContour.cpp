/*
 * Builds rings of mesh vertices as doubly linked nodes and cuts them into triangles by ear
 * clipping. Points are appended to an open ring; Close then joins its ends, after which last_ is
 * null and the tail is first_->prev. Triangulate expects a closed ring whose vertices are already
 * projected: it weighs the corners, cuts the degenerate ones, then lets EarClipper choose ears.
 * Each cut goes through CutEar, which adds the triangle, maps the cut vertex back and lowers its
 * use count. Release maps back what remains and empties the ring, so triangulating a ring uses it
 * up.
 */
#include "surface/mesh/MMeshContour.h"

#include <algorithm>
#include <cmath>

#include "foundation/MeshDiagnostics.h"
#include "foundation/NumericHelpers.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/SegmentGeometry.h"

template class MNodeFreeList<MMeshContourNode, MEdgeBuffer::kRefillCount>;

// --- Nodes ---------------------------------------------------------------------------------------

double MMeshContourNode::GetAngle() const {
  // An end of an open ring counts as a straight corner, which UpdateWeight turns into weight 0.
  if (prev == nullptr || next == nullptr) return 180.0;
  return Angle2D(*prev->vertex, *vertex, *next->vertex);
}

// The weight describes the corner after this node, because a cut at a node removes the node that
// follows it. The factor 5/9 maps a deviation of 0 to 180 degrees from straight onto 0 to 100: a
// corner of 90 gives 90 · 5 / 9 = 50, a corner of 0 gives 100.
void MMeshContourNode::UpdateWeight() {
  const double angle = next != nullptr ? next->GetAngle() : 180.0;
  weight = static_cast<uint8_t>(std::fabs(180.0 - angle) * 5.0 / 9.0);
}

// Looks for triangles of class byte 0 that run along the edge to the next node in the opposite
// direction. The result is their number; with several, the outputs hold the last one found, and
// with none they stay untouched.
int MMeshContourNode::FindBorderTriangle(MTriangle*& triangle, MVertex*& third) const {
  if (next == nullptr) {
    ReportError("Bad edge in contour !", "");
    return 0;
  }
  int found = 0;
  const MVertex* before = next->vertex;
  for (uint16_t i = 0; i < vertex->count; ++i) {
    MTriangle* t = vertex->incident[i];
    if (t->ClassByte() != 0) continue;
    const int k = t->IndexOfVertex(vertex);
    // (k + 2) % 3 is the corner before this vertex in the triangle's own order, so the match
    // demands the edge next → this; a triangle using the edge as this → next is skipped.
    if (t->vertex[(k + 2) % 3] != before) continue;
    ++found;
    triangle = t;
    third = t->vertex[(k + 1) % 3];
  }
  return found;
}

// --- Edge buffer ---------------------------------------------------------------------------------

MMeshContourNode* MEdgeBuffer::Take() {
  MMeshContourNode* node = FreeList::Global().Alloc();
  if (node == nullptr) {
    ReportError("Unable to fill edge buffer", "");
    return nullptr;
  }
  // Resets what a former ring may have left in a recycled node. The links are not touched here.
  node->vertex = nullptr;
  node->weight = 0;
  node->done = 0;
  return node;
}

void MEdgeBuffer::Release(MMeshContourNode* node) { FreeList::Global().Free(node); }

// --- Rings ---------------------------------------------------------------------------------------

void MContourBox::Reset() {
  // Inverted limits let the first vertex set both ends of each range; for an empty ring the
  // minimum stays above the maximum.
  minX = minY = minZ = INT32_MAX;
  maxX = maxY = maxZ = INT32_MIN;
}

// Gives the nodes back but leaves the vertices' use counts alone; a caller that wants them lowered
// must do so first.
void MMeshContour::Clear() {
  MMeshContourNode* node = first_;
  // The count ends the walk, since in a closed ring next never becomes null. Each next is read
  // before its node is released.
  for (int32_t i = 0; i < count_ && node != nullptr; ++i) {
    MMeshContourNode* next = node->next;
    MEdgeBuffer::Release(node);
    node = next;
  }
  count_ = 0;
  first_ = last_ = nullptr;
  closed_ = false;
}

// On an open ring, a vertex equal to the last one adds nothing and returns the existing node. Use
// counts are not raised here. Null means that no node could be had.
MMeshContourNode* MMeshContour::AddPoint(MVertex* v) {
  if (count_ == 0) {
    MMeshContourNode* node = MEdgeBuffer::Take();
    if (node == nullptr) return nullptr;
    node->vertex = v;
    first_ = last_ = node;
    count_ = 1;
    closed_ = false;
    return node;
  }
  if (closed_) {
    ReportWarning("Unable to add point to open contour", "Contour is closed");
    // The new node goes between the tail and the first node, so it still becomes the last point of
    // the closed ring.
    return InsertAfter(first_->prev, v);
  }
  if (last_->vertex == v) return last_;
  return InsertAfter(last_, v);
}

MMeshContourNode* MMeshContour::Close() {
  if (closed_) {
    ReportWarning("Unable to close open contour", "Contour is already closed");
    return first_->prev;
  }
  if (count_ == 0) return nullptr;
  // Drops repeats of the first vertex at the end, so that A B C A closes as A B C. At least one
  // node remains, and it then links to itself.
  while (count_ > 1 && last_->vertex == first_->vertex) {
    MMeshContourNode* drop = last_;
    last_ = drop->prev;
    last_->next = nullptr;
    MEdgeBuffer::Release(drop);
    --count_;
  }
  last_->next = first_;
  first_->prev = last_;
  MMeshContourNode* last = last_;
  // A closed ring has no last_; InsertAfter and Reverse maintain it for open rings only.
  last_ = nullptr;
  closed_ = true;
  return last;
}

// Use counts are raised after Close, so that nodes dropped as repeats are not counted. With
// repeated vertices the ring ends up with fewer than three nodes and the result is still true.
bool MMeshContour::MakeTriangle(MVertex* a, MVertex* b, MVertex* c) {
  Clear();
  if (AddPoint(a) == nullptr || AddPoint(b) == nullptr || AddPoint(c) == nullptr) {
    Clear();
    return false;
  }
  Close();
  RaiseUseCounts();
  return true;
}

// Works on open and closed rings: the tail of an open ring has no successor to link back, and
// last_ must move on to the new node. The vertex's use count is left to the caller.
MMeshContourNode* MMeshContour::InsertAfter(MMeshContourNode* node, MVertex* v) {
  MMeshContourNode* added = MEdgeBuffer::Take();
  if (added == nullptr) return nullptr;
  added->vertex = v;
  added->prev = node;
  added->next = node->next;
  if (node->next != nullptr) node->next->prev = added;
  node->next = added;
  if (!closed_ && node == last_) last_ = added;
  ++count_;
  return added;
}

// Needs both neighbours, hence a closed ring, and more than one node: otherwise first_ would move
// on to the very node being taken out. The node itself is not released.
void MMeshContour::Unlink(MMeshContourNode* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  if (first_ == node) first_ = node->next;
  --count_;
}

void MMeshContour::RemoveNode(MMeshContourNode* node) {
  if (!closed_) {
    ReportWarning("Unable to remove edge from open contour", "");
    return;
  }
  // The only node is its own neighbour, so Unlink cannot be used; the ring goes back to the empty,
  // open state instead.
  if (count_ == 1) {
    if (node != first_) {
      ReportError("Unable to remove edge from contour", "");
      return;
    }
    LowerUseCount(*node->vertex);
    MEdgeBuffer::Release(node);
    count_ = 0;
    first_ = nullptr;
    closed_ = false;
    return;
  }
  // The use count must be lowered before the release, while the node's vertex may still be read.
  LowerUseCount(*node->vertex);
  Unlink(node);
  MEdgeBuffer::Release(node);
}

// Swaps the two links of each node. A closed ring keeps its first node and runs the other way; an
// open one also exchanges its ends. Weights are not recomputed, although each belongs to the
// corner after its node.
void MMeshContour::Reverse() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i) {
    MMeshContourNode* next = node->next;
    node->next = node->prev;
    node->prev = next;
    node = next;
  }
  if (!closed_ && count_ > 0) {
    MMeshContourNode* first = first_;
    first_ = last_;
    last_ = first;
  }
}

void MMeshContour::ComputeBox() {
  box_.Reset();
  const MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) {
    const MVertex& v = *node->vertex;
    box_.minX = v.x < box_.minX ? v.x : box_.minX;
    box_.minY = v.y < box_.minY ? v.y : box_.minY;
    box_.minZ = v.z < box_.minZ ? v.z : box_.minZ;
    box_.maxX = v.x > box_.maxX ? v.x : box_.maxX;
    box_.maxY = v.y > box_.maxY ? v.y : box_.maxY;
    box_.maxZ = v.z > box_.maxZ ? v.z : box_.maxZ;
  }
}

void MMeshContour::ClearUseCounts() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) node->vertex->mark = 0;
}

// Counts once per node, so a vertex that the ring passes twice is raised twice; this matches
// RemoveNode and CutEar, which lower it once for each node they remove.
void MMeshContour::RaiseUseCounts() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) RaiseUseCount(*node->vertex);
}

void MMeshContour::ClearWeights() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) node->weight = 0;
}

// Sums (ya + yb) · (xb − xa) over the edges, which is positive for a clockwise ring with y
// pointing up: (0,0) (0,10) (10,10) (10,0) gives 0 + 200 + 0 + 0 = 200, twice the area of 100.
Int128 MMeshContour::TwiceSignedArea() const {
  if (count_ < 3) return 0;
  Int128 twice = 0;
  const MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i) {
    const MMeshContourNode* next = After(node);
    const MVertex& a = *node->vertex;
    const MVertex& b = *next->vertex;
    // Both factors can need 33 bits, so their product may exceed 64 bits; widening one of them to
    // Int128 before multiplying keeps the sum exact.
    twice += Int128(int64_t(a.y) + b.y) * (int64_t(b.x) - a.x);
    node = next;
  }
  return twice;
}

double MMeshContour::SignedArea() const { return 0.5 * double(TwiceSignedArea()); }

// Sums the deviations from straight. A square whose corners measure 90 gives 4 · 90 = 360;
// traversed the other way its corners measure 270 and it gives −360. A figure of eight comes out
// near 0.
double MMeshContour::Turning() const {
  double turning = 0.0;
  const MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i) {
    turning += 180.0 - Angle2D(*Before(node)->vertex, *node->vertex, *After(node)->vertex);
    node = After(node);
  }
  return turning;
}

// Class 2 is a ring with positive area and a turning near 360, class 1 one with negative area and
// a turning near −360. Class 0 means that the two disagree or the ring winds otherwise, as a
// self-crossing one may. The tolerance of 10 degrees absorbs the rounding of the summed angles.
int MMeshContour::FirstTestClass(double turning, Int128 twiceArea, int32_t count) {
  if (count < 3) return 1;
  if (twiceArea > 0 && std::fabs(turning - 360.0) < 10.0) return 2;
  if (twiceArea >= 0) return 0;
  return std::fabs(turning + 360.0) < 10.0 ? 1 : 0;
}

int MMeshContour::FirstTestClass() const {
  return FirstTestClass(Turning(), TwiceSignedArea(), count_);
}

// Unlike FirstTestClass, this never yields 0: in doubtful cases a turning near ±360 outweighs the
// area's sign, and otherwise the sign decides. A turning of 720 with positive area gives 2.
int MMeshContour::Classify() {
  const double turning = Turning();
  const Int128 area = TwiceSignedArea();
  int c = FirstTestClass(turning, area, count_);
  if (c == 0) {
    if (std::fabs(turning - 360.0) < 10.0) {
      c = 2;
    } else if (std::fabs(turning + 360.0) < 10.0) {
      c = 1;
    } else {
      c = area > 0 ? 2 : 1;
    }
  }
  class_ = static_cast<uint8_t>(c);
  return c;
}

// Removes stretches that go out to a vertex and straight back, A X A becoming A. Vertices are
// compared by pointer, not by position.
void MMeshContour::RemoveSpikes() {
  if (!closed_) return;
  MMeshContourNode* node = first_;
  int32_t idle = 0;
  // Removing one spike can expose another further back, so each removal restarts the idle count;
  // the loop ends after more than a full round without a find.
  while (count_ >= 2 && idle < count_ + 3) {
    MMeshContourNode* a = node->next;
    MMeshContourNode* b = a->next;
    if (b->vertex != node->vertex) {
      node = a;
      ++idle;
      continue;
    }
    // With two nodes b is node itself, so the comparison above always holds. Clear does not lower
    // use counts, hence the two explicit calls.
    if (count_ == 2) {
      // A there-and-back: both nodes go.
      LowerUseCount(*node->vertex);
      LowerUseCount(*a->vertex);
      Clear();
      return;
    }
    // The tip and the second copy of the vertex go; node stays, so the walk can continue from it.
    RemoveNode(a);
    RemoveNode(b);
    idle = 0;
  }
}

// --- Edge relations ----------------------------------------------------------------------------

int SegmentEdgeRelation(const MVertex& a1, const MVertex& a2, const MMeshContourNode* b) {
  if (b->next == nullptr || b->next->vertex == nullptr) {
    ReportError("Error case", "Bad edge 3");
    return kSegmentsApart;
  }
  const MVertex& b1 = *b->vertex;
  const MVertex& b2 = *b->next->vertex;
  Vector3d meeting;
  const int code = SegmentIntersection2D(meeting, a1, a2, b1, b2);
  if (code != kSegmentEndTouches && code != kSegmentsShareEnd) return code;
  // The meeting point is rounded to the integer grid so that it can be compared with the vertices;
  // z plays no part in the 2D tests.
  const MVertex x(RoundDoubleToInt(meeting.x), RoundDoubleToInt(meeting.y), 0);
  if (PointsEqual2D(x, a1) || PointsEqual2D(x, a2)) return kSegmentEndTouches;
  const MMeshContourNode* before = b->prev;
  const MMeshContourNode* after = b->next->next;
  if (before == nullptr || after == nullptr) {
    ReportError("Error case", before == nullptr ? "Bad edge 5" : "Bad edge 6");
    return kSegmentsApart;
  }
  // The meeting point is an end of b, and the ring's neighbouring node lies at the same place, so
  // the edge between them has zero length and gets its own code.
  if ((PointsEqual2D(x, b1) && PointsEqual2D(x, *before->vertex)) ||
      (PointsEqual2D(x, b2) && PointsEqual2D(x, *after->vertex))) {
    return kSegmentZeroLength;
  }
  return ContourEdgeRelationAt(x, a1, a2, b1, b2);
}

int ContourEdgeRelation(const MMeshContourNode* a, const MMeshContourNode* b) {
  if (a == nullptr || b == nullptr) {
    ReportError("Error case", a == nullptr ? "Bad edge 1" : "Bad edge 2");
    return kSegmentsApart;
  }
  if (a->next == nullptr) {
    ReportError("Error case", "Bad edge 4");
    return kSegmentsApart;
  }
  return SegmentEdgeRelation(*a->vertex, *a->next->vertex, b);
}

int MMeshContourNode::MarkEdgeTriangle() const {
  if (next == nullptr) return 0;
  MTriangle* t = nullptr;
  const int count = vertex->FindEdge(next->vertex, &t, nullptr, 0);
  // Marks only when exactly one triangle is found at the edge; for any other number the count is
  // returned and nothing is marked.
  if (count == 1) t->SetMarked();
  return count;
}

MMeshContourNode* MMeshContour::MarkBorderTriangles() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_ && node != nullptr; ++i, node = node->next) {
    // done is set for each node, whether or not a triangle was marked for its edge.
    node->done = 1;
    node->MarkEdgeTriangle();
  }
  return first_;
}

// --- Ear clipping --------------------------------------------------------------------------------

// The ear clipping of a ring of projected mesh vertices, with its staged fallback: ordinary
// convex ears with a free diagonal first, then the degenerate corners, then ears that barely
// change the turning, convex ears without the diagonal test, and at last any ear.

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
  // In a class 2 ring the inner corners measure less than 180, in a class 1 ring more. For class 0
  // no corner counts as convex.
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

// Cutting mid changes only the corners at its two neighbours and replaces two edges by one. In the
// clockwise square of side 10, cutting (0,10) leaves the turning at 360 and changes twice the area
// by 100 − 0 − 200 = −100, from 200 to 100.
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
  // Lets Run chain several cuts without checking the size between them: once fewer than three
  // nodes remain, further cuts do nothing and succeed.
  if (ring_.Count() < 3) return true;
  // The change has to be taken before the cut, which releases the middle node and maps its vertex
  // back out of the projection.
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
  // Leaves out the ring edges that start or end at the diagonal's own nodes. In a ring of four
  // nothing remains to test and the diagonal counts as free.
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
  // Tests the ring as it would be after the cut, with one node less, without changing anything.
  return MMeshContour::FirstTestClass(turning_ + change.turning, area_ + change.area,
                                      ring_.Count() - 1) == r_;
}

MMeshContourNode* EarClipper::HeaviestNode() const {
  MMeshContourNode* best = ring_.First();
  MMeshContourNode* node = best->next;
  for (int32_t i = 1; i < ring_.Count(); ++i, node = node->next) {
    // The strict comparison gives ties to the node nearest the start of the ring.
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
  // The terms here are angle − 180, the negative of those in Removing, so old − now equals the
  // turning change that Removing gives for the same middle node.
  return old - now;
}

bool EarClipper::Run() {
  turning_ = ring_.Turning();
  area_ = ring_.TwiceSignedArea();
  // The class is fixed here for the whole run; ears are judged by whether they preserve it.
  r_ = MMeshContour::FirstTestClass(turning_, area_, ring_.Count());
  if (r_ == 2) ReportWarning("Triangulation case 1 :", "possible gaps in result");
  if (r_ == 0) ReportWarning("Triangulation case 2 :", "Polygon not triangulated");

  // f counts the refusals since the last cut and thereby selects the stage. With n = 10, values 0
  // to 9 try the heaviest nodes, 10 to 19 walk the ring with the same tests, 20 to 39 take
  // degenerate corners, 40 to 59 ears that hardly change the turning, 60 to 79 convex ones, and
  // from 80 any ear.
  int64_t f = 0;
  MMeshContourNode* current = ring_.First();
  while (ring_.Count() >= 4) {
    const int64_t n = ring_.Count();
    // A ring of class 0 has no orientation to test against, so each round starts at the stage that
    // cuts without a test.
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
        // The refused weight makes HeaviestNode turn to other nodes, until a cut nearby has the
        // weight recomputed.
        candidate->weight = kRefusedEarWeight;
        cut = false;
      }
    } else if (f < 4 * n) {
      // The ring returns to the same vertex after three edges. The first cut makes the triangle of
      // that loop, and the other two remove the leftover nodes without one, because they repeat a
      // vertex.
      if (end->next->vertex == candidate->vertex) {
        ok = Cut(candidate) && Cut(candidate) && Cut(candidate);
      } else if (angle == 0.0 || PointsEqual2D(*candidate->vertex, *mid->vertex)) {
        ok = Cut(candidate);
      } else if (IsBetween(*candidate->vertex, *end->vertex, *end->next->vertex)) {
        ok = Cut(candidate) && Cut(candidate);
      } else if (IsBetween(*end->vertex, *candidate->vertex, *candidate->prev->vertex)) {
        // The second cut removes candidate itself, so the node before it is the one that survives
        // and has its weight refreshed.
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
    // The corners that changed are those at cutAt and at its new successor, and their weights are
    // held by cutAt->prev and cutAt.
    cutAt->UpdateWeight();
    cutAt->prev->UpdateWeight();
    current = cutAt->next;
  }
  // The last three nodes form the final triangle and need no ear test; the two nodes left over are
  // released by Triangulate.
  if (ring_.Count() == 3) return Cut(ring_.First());
  return true;
}

// Removes the node after `node` and returns 1 with a triangle, 0 without one, −1 when the mesh has
// none to give. In that last case the ring is unchanged, as the triangle is requested before any
// node is touched.
int MMeshContour::CutEar(MTriangleMesh& mesh, MMeshContourNode* node, const float normal[3],
                         int mode, MTriangle** made) {
  MMeshContourNode* mid = node->next;
  MMeshContourNode* end = mid->next;
  MVertex* a = node->vertex;
  MVertex* b = mid->vertex;
  MVertex* c = end->vertex;
  MTriangle* t = nullptr;
  // A triangle needs three different vertices at three different places; otherwise the node is
  // dropped without one, which is how repeated points leave the ring.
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

// Each way out of Triangulate must come through here, or the remaining vertices would keep their
// projected coordinates. Use counts are not lowered for them.
void MMeshContour::Release(int mode, const float normal[3]) {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next)
    UndoProjection(*node->vertex, normal, mode);
  Clear();
}

// Stays at the same node after a cut, since the new corner may be degenerate too, and stops after
// a full round without one. If fewer than three nodes remain it releases the ring and returns
// true; Triangulate recognises this by the count.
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

// An open ring or one of fewer than three nodes counts as success without triangles. False means
// that the mesh failed to supply a triangle; those already added stay in the mesh. The ring is
// empty afterwards in either case.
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
