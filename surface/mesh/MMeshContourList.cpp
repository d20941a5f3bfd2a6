/*
 * Owns a linked list of vertex rings and fills the area they bound with triangles. A fill projects
 * the vertices, classifies the rings by direction and cuts away degenerate nodes; it then
 * repeatedly takes the ring of largest area, joins rings of opposite direction to it and clips the
 * result into triangles. Each ring node stands for one projection of its vertex, so the projection
 * count has to follow the nodes that joining adds, and what is left over is undone in one release
 * step at the end. The remaining operations search, total or reorder the list, or pass a call on
 * to its rings.
 */
#include "surface/mesh/MMeshContourList.h"

#include <cmath>

#include "foundation/MeshDiagnostics.h"
#include "surface/mesh/MPlane.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/SegmentGeometry.h"

namespace {

// Applies f to every node of a closed or open ring.
template <class F>
void ForEachNode(const MMeshContour& ring, F f) {
  // The count stops the walk on a closed ring, whose links never reach null. The next link is read
  // after f has run, so f must not release the node.
  MMeshContourNode* node = ring.First();
  for (int32_t i = 0; i < ring.Count() && node != nullptr; ++i, node = node->next) f(node);
}

uint8_t TransformCounter(const MVertex& v) { return v.flags & kVertexTransformCounter; }

// One more ring node refers to the projection of v (a vertex not projected is left alone).
void ShareProjection(MVertex& v) {
  // A copied node later undoes one projection when it leaves its ring, so without this entry the
  // vertex would be undone once too often.
  if (TransformCounter(v) != 0) EnterVertexTransform(v);
}

}  // namespace

void MMeshContourList::Clear() {
  while (first_ != nullptr) {
    MMeshContour* next = first_->next;
    delete first_;
    first_ = next;
  }
  count_ = 0;
}

// The list takes ownership: the ring must come from new and must not be in a list already, since
// its link is overwritten.
void MMeshContourList::AddFront(MMeshContour* contour) {
  contour->next = first_;
  first_ = contour;
  ++count_;
}

// Unlinks and deletes the ring and gives its follower, so a loop can go on from the result. A ring
// that is not in this list gives null and is not deleted.
MMeshContour* MMeshContourList::Remove(MMeshContour* contour) {
  MMeshContour** link = &first_;
  while (*link != nullptr && *link != contour) link = &(*link)->next;
  if (*link == nullptr) return nullptr;
  MMeshContour* next = contour->next;
  *link = next;
  --count_;
  delete contour;
  return next;
}

void MMeshContourList::RemoveSmall() {
  MMeshContour* c = first_;
  while (c != nullptr) c = c->Count() < 3 ? Remove(c) : c->next;
}

// Takes over the rings of the other list, which must be a different one. That list is left empty,
// so no ring has two owners.
void MMeshContourList::Append(MMeshContourList& other) {
  MMeshContour** link = &first_;
  while (*link != nullptr) link = &(*link)->next;
  *link = other.first_;
  count_ += other.count_;
  other.first_ = nullptr;
  other.count_ = 0;
}

void MMeshContourList::MoveLargestFirst() {
  MMeshContour* largest = nullptr;
  // Starting below zero lets a ring of zero area qualify; among equal areas the earliest ring
  // wins.
  double best = -1.0;
  for (MMeshContour* c = first_; c != nullptr; c = c->next) {
    const double area = std::fabs(c->SignedArea());
    if (area > best) {
      best = area;
      largest = c;
    }
  }
  if (largest == nullptr || largest == first_) return;
  MMeshContour** link = &first_;
  while (*link != largest) link = &(*link)->next;
  *link = largest->next;
  largest->next = first_;
  first_ = largest;
}

int32_t MMeshContourList::TotalNodes() const {
  int32_t total = 0;
  for (const MMeshContour* c = first_; c != nullptr; c = c->next) total += c->Count();
  return total;
}

MMeshContourNode* MMeshContourList::FindNode(const MVertex* v) const {
  for (const MMeshContour* c = first_; c != nullptr; c = c->next) {
    MMeshContourNode* node = c->First();
    for (int32_t i = 0; i < c->Count(); ++i, node = node->next) {
      if (node->vertex == v) return node;
    }
  }
  return nullptr;
}

// Holes run opposite to their outer ring and so subtract: doubled areas of 200 and -40 sum to 160,
// which gives 80. The sum stays in integers until the final halving.
double MMeshContourList::TotalArea() const {
  Int128 twice = 0;
  for (const MMeshContour* c = first_; c != nullptr; c = c->next) twice += c->TwiceSignedArea();
  return std::fabs(0.5 * double(twice));
}

// Gives the codes of the ring classification for the net area: 2 clockwise, 1 counter-clockwise, 0
// when the areas cancel or the list is empty.
int MMeshContourList::TotalOrientation() const {
  Int128 twice = 0;
  for (const MMeshContour* c = first_; c != nullptr; c = c->next) twice += c->TwiceSignedArea();
  return twice > 0 ? 2 : (twice < 0 ? 1 : 0);
}

void MMeshContourList::ClassifyAll() {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) c->Classify();
}

void MMeshContourList::ComputeBoxes() {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) c->ComputeBox();
}

void MMeshContourList::ClearBoxes() {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) c->ClearBox();
}

void MMeshContourList::ClearUseCounts() {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) c->ClearUseCounts();
}

void MMeshContourList::RaiseUseCounts() {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) c->RaiseUseCounts();
}

void MMeshContourList::ClearWeights() {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) c->ClearWeights();
}

void MMeshContourList::ProjectOntoPlane(MTriangleMesh& mesh, const MPlane& plane) {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) {
    ForEachNode(*c, [&plane](MMeshContourNode* node) { plane.ProjectVertexOnto(*node->vertex); });
  }
  mesh.MarkVertexSetUnordered();
}

bool MMeshContourList::SegmentCrossesBorder(const MVertex* a, const MVertex* b) const {
  for (const MMeshContour* c = first_; c != nullptr; c = c->next) {
    const MMeshContourNode* node = c->First();
    // On an open ring the walk ends at the last node, so the missing closing edge is not tested.
    for (int32_t i = 0; i < c->Count() && node->next != nullptr; ++i, node = node->next) {
      const MVertex* p = node->vertex;
      const MVertex* q = node->next->vertex;
      // An edge that shares an end vertex with the segment always meets it there, which does not
      // count as a crossing.
      if (p == a || p == b || q == a || q == b) continue;
      Vector3d meeting;
      if (SegmentIntersection2D(meeting, *a, *b, *p, *q) != kSegmentsApart) return true;
    }
  }
  return false;
}

void MMeshContourList::ReleaseProjected() {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) c->Release(projection_, nullptr);
  Clear();
}

bool MMeshContourList::TriangulateBorder(MTriangleMesh& mesh, const float normal[3]) {
  if (first_ == nullptr) return true;
  if (projection_ == 0) {
    ReportError("Unable to triangulate border", "No projection specified");
    return true;
  }
  ProjectContourList(*this, projection_);
  // The classes decide below which rings may be joined, and they are computed from projected x and
  // y, so this has to follow the projection.
  ClassifyAll();
  for (MMeshContour* c = first_; c != nullptr;) {
    if (!c->RemoveDegenerate(mesh, normal, projection_)) {
      ReleaseProjected();
      return false;
    }
    c = c->Count() == 0 ? Remove(c) : c->next;
  }
  // Each pass uses up one outer ring and the rings joined to it. Rings inside a hole get their own
  // pass later; the loop ends when no ring with a non-zero area is left.
  for (;;) {
    MMeshContour* outer = nullptr;
    double largest = 0.0;
    for (MMeshContour* c = first_; c != nullptr; c = c->next) {
      const double area = std::fabs(c->SignedArea());
      if (area > largest) {
        largest = area;
        outer = c;
      }
    }
    if (outer == nullptr) break;
    for (MMeshContour* c = first_; c != nullptr;) {
      if (c != outer && c->OrientationClass() != outer->OrientationClass() &&
          BridgeHole(outer, c)) {
        // The joined ring has been deleted, so the walk restarts. Rings refused earlier get
        // another try, as the outer ring now has more nodes to bridge from.
        c = first_;
      } else {
        c = c->next;
      }
    }
    const bool ok = outer->Triangulate(mesh, normal, projection_);
    Remove(outer);
    if (!ok) {
      ReleaseProjected();
      return false;
    }
  }
  ReleaseProjected();
  return true;
}

// Merges the hole into the outer ring, through a shared vertex or a pair of coincident bridge
// edges, and deletes the hole. False leaves both rings as they were.
bool MMeshContourList::BridgeHole(MMeshContour* outer, MMeshContour* hole) {
  if (!outer->IsClosed() || !hole->IsClosed() || outer->Count() == 0 || hole->Count() == 0)
    return false;
  const bool clockwise = outer->OrientationClass() == 2;
  auto joinHole = [this, outer, hole](int32_t added) {
    outer->count_ += hole->Count() + added;
    // The nodes now belong to the outer ring; the hole is emptied first so that its destructor
    // does not release them.
    hole->first_ = nullptr;
    hole->count_ = 0;
    hole->closed_ = false;
    Remove(hole);
  };
  // The corner angle of a node on the side the bridge may run into.
  auto inside = [clockwise](const MVertex& x, const MMeshContourNode* at) {
    const MVertex& before = *at->prev->vertex;
    const MVertex& after = *at->next->vertex;
    // The neighbours are swapped with the outer ring's direction. The same order serves the hole,
    // because with opposite directions the area to fill lies on the same hand of both rings.
    return clockwise ? IsInsideAngle(x, *at->vertex, before, after)
                     : IsInsideAngle(x, *at->vertex, after, before);
  };
  auto bridgeIsFree = [this](const MMeshContourNode* a, const MMeshContourNode* b) {
    for (const MMeshContour* c = first_; c != nullptr; c = c->next) {
      const MMeshContourNode* e = c->First();
      for (int32_t i = 0; i < c->Count(); ++i, e = e->next) {
        // The edges that start or end at the bridge's own nodes touch it by construction.
        if (e == a || e->next == a || e == b || e->next == b) continue;
        const int code = SegmentEdgeRelation(*a->vertex, *b->vertex, e);
        if (code != kSegmentsApart && code != kSegmentZeroLength) return false;
      }
    }
    return true;
  };

  MMeshContourNode* a = outer->First();
  for (int32_t i = 0; i < outer->Count(); ++i, a = a->next) {
    MMeshContourNode* b = hole->First();
    for (int32_t j = 0; j < hole->Count(); ++j, b = b->next) {
      if (a->vertex == b->vertex) {
        // The rings touch: one ring through the shared vertex twice.
        MMeshContourNode* afterA = a->next;
        MMeshContourNode* afterB = b->next;
        // Crossing the two next links makes one circle: a, the hole from after b round to b, then
        // the rest of the outer ring. Rings of 4 and 3 nodes give 7.
        a->next = afterB;
        afterB->prev = a;
        b->next = afterA;
        afterA->prev = b;
        joinHole(0);
        return true;
      }
      // A vertex with more than one projection, such as the end of an earlier bridge, is not used
      // for a new one.
      if (TransformCounter(*a->vertex) > 1 || TransformCounter(*b->vertex) > 1) continue;
      if (!inside(*b->vertex, a) || !inside(*a->vertex, b) || !bridgeIsFree(a, b)) continue;
      MMeshContourNode* a2 = MEdgeBuffer::Take();
      MMeshContourNode* b2 = MEdgeBuffer::Take();
      // Both nodes are had before any link changes, so a failure here leaves the rings intact.
      if (a2 == nullptr || b2 == nullptr) {
        MEdgeBuffer::Release(a2);
        MEdgeBuffer::Release(b2);
        return false;
      }
      a2->vertex = a->vertex;
      b2->vertex = b->vertex;
      ShareProjection(*a->vertex);
      ShareProjection(*b->vertex);
      MMeshContourNode* beforeA = a->prev;
      MMeshContourNode* beforeB = b->prev;
      // The circle becomes: up to the node before a, a2, b, round the hole to b2, then a and
      // onward. The bridge is thus walked once each way, and rings of 4 and 3 nodes give 9.
      beforeA->next = a2;
      a2->prev = beforeA;
      a2->next = b;
      b->prev = a2;
      beforeB->next = b2;
      b2->prev = beforeB;
      b2->next = a;
      a->prev = b2;
      joinHole(2);
      return true;
    }
  }
  return false;
}
